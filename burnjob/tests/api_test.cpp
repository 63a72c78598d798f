// Initialisation, the exports' guard before it, the plain relays and the host
// hooks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "burnjob/burnjob.h"
#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"
#include "toolpad/toolpad.h"

namespace {

using enginetest::Callback;
using enginetest::Callbacks;
using enginetest::EngineTest;

// Starts each test with the library cleared, where EngineTest would already have run both inits.
// Recording is on so that a test can prove from the call trace that a refused export never reached
// a card.
class UninitialisedTest : public orvtest::HomeTest {
 protected:
  SENGRAVEINIT init_;  // the engine keeps its address
  UninitialisedTest() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 16);
    ORVLYXIO_ClearLyxio();
    // Cleared last, so no error from the steps above or from an earlier test is left pending.
    ORVERROR_ClearError();
  }
};

// In a process of its own: the library's first call logs its start, once,
// before anything else it logs.
TEST_F(UninitialisedTest, TheFirstCallLogsTheLibrarysStartOnce) {
  // The threadsafe style runs the test binary again for the child, so the library's first call
  // falls inside it even when other tests have already used the library in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child can only report through its exit code: 0 when the start line occurs exactly once and
  // ahead of the init's own line. The empty pattern accepts whatever the child prints.
  EXPECT_EXIT(
      {
        SENGRAVEINIT init;
        init.bEmulation = 1;
        ORVLYXIO_InitLyxioSoftware(&init);
        ORVLYXIO_SetHost(nullptr, nullptr);
        const std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
        const std::string line = "BURNJOB.DLL InitInstance \n";
        const size_t at = log.find(line);
        const bool once = at != std::string::npos && log.find(line, at + 1) == std::string::npos;
        std::exit(once && at < log.find("ORVLYXIO_InitLyxioSoftware begin") ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Runs the same table of exports after each of two failed inits, so a half-finished init cannot
// open the guard.
TEST_F(UninitialisedTest, ExportsRefuseUntilAnInitSucceeded) {
  CEngraveSetup setup;
  setup.dbUmfang = 640.0;
  setup.wFileCount = 1;
  // The lambdas give exports with different parameters one signature. Those that need the record
  // hold it by reference, so it must outlive the table.
  const std::pair<const char*, std::function<BOOL()>> cases[] = {
      {"InitLyxioHardware", [] { return ORVLYXIO_InitLyxioHardware(); }},
      {"EngraveAllFiles", [&] { return ORVLYXIO_EngraveAllFiles(&setup, 1); }},
      {"FokusTest", [&] { return ORVLYXIO_FokusTest(&setup, 40, 1); }},
      {"ClearStatusLamp", [] { return ORVLYXIO_ClearStatusLamp(); }},
      {"CheckSystemStatus", [] { return ORVLYXIO_CheckSystemStatus(0, 0); }},
      {"CheckSystemStatusForPause", [] { return ORVLYXIO_CheckSystemStatusForPause(); }},
      {"SmTest", [] { return ORVLYXIO_SmTest(0); }},
      {"UserAction", [] {
         // This call yields no result to check, so the lambda supplies FALSE and the error number
         // alone shows the refusal.
         ORVLYXIO_UserAction(USERACTION_STOP);
         return FALSE;
       }},
  };
  // A null block and a machine that cannot be identified both leave the
  // library uninitialised.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 0) {
      EXPECT_EQ(ORVLYXIO_InitLyxioSoftware(nullptr), FALSE);
      EXPECT_EQ(ORVERROR_GetLastError(), 2110u);
    } else {
      rigsetup::SetDevice("no such machine");
      EXPECT_EQ(ORVLYXIO_InitLyxioSoftware(&init_), FALSE);
      EXPECT_EQ(ORVERROR_GetLastError(), 2008u);  // the facade's own error, passed back
    }
    for (const auto& [name, call] : cases) {
      // Without this the 2110 left by the null init or by the previous case would satisfy the
      // check below.
      ORVERROR_ClearError();
      // Drops earlier card calls, so the empty trace speaks for this export alone.
      iocards::sim::ClearRecords();
      EXPECT_EQ(call(), FALSE) << name;
      EXPECT_EQ(ORVERROR_GetLastError(), 2110u) << name;
      EXPECT_TRUE(iocards::sim::CallTrace().empty()) << name;
    }
  }
  // These three are only asked for FALSE; no error number is expected of them here.
  EXPECT_EQ(ORVLYXIO_IsEngraving(), FALSE);
  EXPECT_EQ(ORVLYXIO_PauseEngraving(), FALSE);
  EXPECT_EQ(ORVLYXIO_EnableContinue(), FALSE);
}

// The fixture has already initialised the library and emptied its records, so the test clears it
// and repeats the init to see the first card calls.
TEST_F(EngineTest, InitIdentifiesTheMachineAndHandsTheCallbackOnInEmulation) {
  // An init reaches the cards in emulation...
  ORVLYXIO_ClearLyxio();
  iocards::sim::Reset();
  iocards::sim::SetRecording(1 << 16);
  rigsetup::SetDevice("QUN7702");
  ASSERT_EQ(ORVLYXIO_InitLyxioSoftware(&init_), TRUE);
  auto trace = Trace();
  // Stops the test here if the trace is too short for the two indexed reads below.
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[0], "CARDTarn_CreateCardObjects");
  EXPECT_EQ(trace[1], "CARDTarn_SetEmulation 1");
  EXPECT_FALSE(ORVERROR_IsError());
  // ...the facade keeps the callback, and the tool library calls it with the
  // caller's context.
  EXPECT_EQ(ORVDEVIC_GetHDWCallback(), &enginetest::RecordingCallback);
  ASSERT_EQ(ORVLYXIO_InitLyxioHardware(), TRUE);
  // Removes whatever the hardware init reported, so the list compared below holds just the
  // utility's one call. Its context is the address of page, passed through as an integer.
  Callbacks().clear();
  int page = 0;
  ASSERT_EQ(ORVUTILS_Utilities(UTILITY_HEAD_CALIBRATION, 0.0, &page), TRUE);
  EXPECT_EQ(Callbacks(), (std::vector<Callback>{{102, 7777.0, reinterpret_cast<DWORD_PTR>(&page)}}));
}

TEST_F(EngineTest, RelaysAnswerAsTheFacadeDoes) {
  EXPECT_EQ(ORVLYXIO_ClearStatusLamp(), TRUE);
  // Compared with a direct call to the facade rather than a fixed value, so the test checks the
  // relay and not the machine's status.
  EXPECT_EQ(ORVLYXIO_CheckSystemStatus(0, 0), ORVDEVIC_CheckSystemStatus(0, 0));
  EXPECT_EQ(ORVLYXIO_CheckSystemStatusForPause(), ORVDEVIC_CheckForPauseBecauseOfWaterORTemperature());
  EXPECT_EQ(ORVLYXIO_ShotFokusringe(1, 2), TRUE);
  EXPECT_EQ(ORVLYXIO_ShotPowerringe(1, 2), TRUE);
  // The stepper test is not a tool of this library.
  ORVERROR_ClearError();
  EXPECT_EQ(ORVLYXIO_SmTest(0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2001u);
  // Without a run there is nothing to pause or continue, and nothing is sent.
  Callbacks().clear();
  EXPECT_EQ(ORVLYXIO_IsEngraving(), FALSE);
  EXPECT_EQ(ORVLYXIO_PauseEngraving(), FALSE);
  EXPECT_EQ(ORVLYXIO_EnableContinue(), FALSE);
  EXPECT_TRUE(Callbacks().empty());
  // After the clear the hardware init is refused with 2110 again, so clearing takes the library
  // back behind its guard.
  EXPECT_EQ(ORVLYXIO_ClearLyxio(), TRUE);
  EXPECT_EQ(ORVLYXIO_InitLyxioHardware(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2110u);
}

namespace host {
// Plain globals, because the hooks are bare function pointers and cannot carry a test's state. The
// test resets only the idle counters; its exact filter and broadcast counts rely on starting from
// zero.
int g_filtered = 0;
int g_idleCalls = 0;
int g_idleWants = 0;
int g_broadcasts = 0;
void Broadcast() { ++g_broadcasts; }
BOOL Filter(void* message) {
  ++g_filtered;
  return message != nullptr;
}
// Asks for more until g_idleWants calls were made, given a count that rises from 0: with 5 wanted,
// counts 0 to 3 return TRUE and count 4 returns FALSE, which makes five calls.
BOOL Idle(long count) {
  ++g_idleCalls;
  return count + 1 < g_idleWants ? TRUE : FALSE;
}
}  // namespace host

TEST_F(EngineTest, HostHooksForwardTheFilterAndBoundTheIdleWork) {
  int msg = 0;
  EXPECT_EQ(ORVLYXIO_PreTranslateMessage(&msg), FALSE);  // no host: nothing filtered
  EXPECT_EQ(ORVLYXIO_OnIdle(), FALSE);
  // Must simply return when no hook is set.
  burnjob::BroadcastLaserValues();
  SHostHooks hooks;
  hooks.pfnBroadcastLaserValues = host::Broadcast;
  hooks.pfnPreTranslateMessage = host::Filter;
  hooks.pfnOnIdle = host::Idle;
  SHostState state;
  ORVLYXIO_SetHost(&state, &hooks);
  EXPECT_EQ(burnjob::HostState(), &state);
  EXPECT_EQ(ORVLYXIO_PreTranslateMessage(&msg), TRUE);
  EXPECT_EQ(ORVLYXIO_PreTranslateMessage(nullptr), FALSE);
  EXPECT_EQ(host::g_filtered, 2);
  // 1 and 5 end by the hook's own answer; 1000000 would go on, so the engine's limit of 1000 calls
  // ends it. OnIdle answers FALSE in each case.
  for (int wants : {1, 5, 1000000}) {
    host::g_idleCalls = 0;
    host::g_idleWants = wants;
    EXPECT_EQ(ORVLYXIO_OnIdle(), FALSE);
    EXPECT_EQ(host::g_idleCalls, std::min(wants, 1000)) << wants;
  }
  burnjob::BroadcastLaserValues();
  EXPECT_EQ(host::g_broadcasts, 1);
  // Detaches the local state and hooks before they go out of scope. Afterwards a broadcast no
  // longer reaches the hook, and HostState gives another, non-null state, so callers need no null
  // check.
  ORVLYXIO_SetHost(nullptr, nullptr);
  burnjob::BroadcastLaserValues();
  EXPECT_EQ(host::g_broadcasts, 1);
  EXPECT_NE(burnjob::HostState(), &state);
  EXPECT_NE(burnjob::HostState(), nullptr);
}

}  // namespace
