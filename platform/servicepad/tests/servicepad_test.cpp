// The service commands on the simulated machine: the three that move the
// head, and the ones this installation does not have.

#include <gtest/gtest.h>

#include <string>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "servicepad/servicepad.h"
#include "test_home.h"

namespace {

using Service = BOOL (*)(HWND, DWORD, void*, const char*);

// Leaves the start of the machine to each test, because one of them needs a service call with no
// machine set up.
class ServicepadTest : public orvtest::HomeTest {
 protected:
  // The order matters: the simulation is reset and the device chosen before the facade is
  // initialised. Records and error are cleared last, so a test sees just what its own service
  // calls cause.
  void StartMachine() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 16);
    rigsetup::SetDevice("QUN7702");
    ASSERT_EQ(ORVDEVIC_InitEngraver(TRUE), TRUE);
    ASSERT_EQ(ORVDEVIC_InitHardware(), TRUE);
    iocards::sim::ClearRecords();
    ORVERROR_ClearError();
  }
  // Also runs after the test that starts no machine. That test depends on this cleanup when
  // another one ran before it in the same process.
  ~ServicepadTest() override { ORVDEVIC_ClearMaschinenType(); }
};

TEST_F(ServicepadTest, HeadServicesRunOnTheMachine) {
  StartMachine();
  const struct {
    const char* name;
    Service service;
  } cases[] = {{"GoHome", ORVUTLRC_GoHome}, {"GoFront", ORVUTLRC_GoFront}, {"RepPosition", ORVUTLRC_RepPosition}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    iocards::sim::ClearRecords();
    EXPECT_EQ(c.service(nullptr, 0, nullptr, "help"), TRUE);
    EXPECT_FALSE(ORVERROR_IsError());
    // Fails only when both lists are empty, since a service may reach the machine as a command or
    // as a move.
    EXPECT_FALSE(iocards::sim::Commands().empty() && iocards::sim::Moves().empty());
  }
}

TEST_F(ServicepadTest, AMoveWithoutAMachineFailsWithItsError) {
  ORVERROR_ClearError();
  // StartMachine is left out on purpose. The error checked next has to come from the facade, as
  // the service itself adds only a log line.
  EXPECT_EQ(ORVUTLRC_GoHome(nullptr, 0, nullptr, ""), FALSE);
  EXPECT_TRUE(ORVERROR_IsError());
}

TEST_F(ServicepadTest, MissingServicesSaySoAndRecordTheError) {
  StartMachine();
  const struct {
    const char* name;
    Service service;
  } cases[] = {{"CheckEncoder", ORVUTLRC_CheckEncoder},   {"CheckFLC", ORVUTLRC_CheckFLC},
               {"DefinedLeft", ORVUTLRC_DefinedLeft},     {"DefinedRight", ORVUTLRC_DefinedRight},
               {"SpecialServices", ORVUTLRC_SpecialServices}, {"CheckSpeed", ORVUTLRC_CheckSpeed},
               {"CheckSM", ORVUTLRC_CheckSM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, or the error of the service before it would satisfy the check.
    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
    EXPECT_EQ(c.service(nullptr, 0, nullptr, "help"), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), 1061u);
    EXPECT_NE(ORVERROR_GetMessageText(1061).find("available"), std::string::npos) << "the operator must read why";
    // An empty trace shows that the refusal came before any access to the machine.
    EXPECT_TRUE(iocards::sim::CallTrace().empty());
    // The log is not cleared between cases; the service name in the search text ties the line to
    // this case.
    EXPECT_NE(orvtest::ReadFile(ORVERROR_GetLogFilePath()).find(std::string("ORVUTLRC_") + c.name + " not available"), std::string::npos);
  }
}

}  // namespace
