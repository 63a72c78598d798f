// The engine object by machine group, and what one run at a time means.

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigswitch/rigswitch.h"

namespace {

using enginetest::EngineTest;
using enginetest::InstallPump;
using enginetest::TestEngine;
using enginetest::TheScript;

// An engine whose valve check records an error of its own and refuses. The table expects 4711 to
// come out of the run unchanged, one engine made and freed, no file handled and no start move, so
// the check must come before the machine moves.
class ValveCheckFails : public TestEngine {
 public:
  BOOL CheckValveCount() override {
    ORVERROR_SetLastDebugError(4711, 0, "test", 1);
    return FALSE;
  }
};

// Stands for a failed allocation: a null engine must end the run with error 5, with no test engine
// counted.
CEngTheFiles* MakeNothing() { return nullptr; }
CEngTheFiles* MakeValveCheckFails() { return new ValveCheckFails; }

TEST_F(EngineTest, EngineComesFromTheMachineGroup) {
  struct Case {
    const char* name;
    int group;
    EngineFactory factory;  // for the group; nullptr: the fixture's for 6 only
    BOOL result;
    DWORD error;
    int engines;  // test engines made (and freed again)
    bool moved;   // the run got as far as the start move
  };
  const Case cases[] = {
      {"plotter has no engine class", MASCHINENGRUPPE_PLOTTER, nullptr, FALSE, 5, 0, false},
      {"unknown group", MASCHINENGRUPPE_NONE, nullptr, FALSE, 2008, 0, false},
      // The library's single-beam engine ends the file: there is none to read.
      {"engraver", MASCHINENGRUPPE_ENGRAVER2, nullptr, FALSE, 1028, 0, true},
      {"flexo", MASCHINENGRUPPE_FLEXO6, nullptr, TRUE, 0, 1, true},
      {"no memory for the engine", MASCHINENGRUPPE_FLEXO5, MakeNothing, FALSE, 5, 0, false},
      {"valve check fails", MASCHINENGRUPPE_FLEXO5, MakeValveCheckFails, FALSE, 4711, 1, false},
  };
  HORV file = MakeFile(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SMASCHINENTYPE type{2, 0, c.group, MASCHINENTYPE_FLEXOQOR};
    ORVDEVIC_OverrideMaschinenTypeForTests(&type);
    if (c.factory) ORVLYXIO_SetEngineFactoryForTests(c.group, c.factory);
    // Script, error and machine records outlive a run, so they are cleared first and the counts
    // below belong to this case alone.
    TheScript() = {};
    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
    CEngraveSetup setup = MakeSetup({file});
    EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), c.result);
    EXPECT_EQ(ORVERROR_IsError() ? ORVERROR_GetLastError() : 0u, c.error);
    EXPECT_EQ(TheScript().constructed, c.engines);
    EXPECT_EQ(TheScript().destroyed, c.engines);
    EXPECT_EQ(TheScript().files.size(), c.result ? 1u : 0u);
    EXPECT_EQ(!iocards::sim::Moves().empty(), c.moved);
    // Gives the group back its usual factory. FLEXO5 is used by two cases, and the EXPECT checks
    // above don't leave the loop on failure, so this line is still reached.
    if (c.factory) ORVLYXIO_SetEngineFactoryForTests(c.group, nullptr);
  }
}

TEST_F(EngineTest, ASecondRunFromInsideARunIsRefusedAndTheFirstGoesOn) {
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10), MakeFile(10, 10)});
  CEngraveSetup second = MakeSetup({MakeFile(20, 10)});
  second.dbUmfang = 700.0;
  // Neither TRUE nor FALSE, so the comparison with FALSE below fails if the pump never got to
  // round 1.
  BOOL nested = -1;
  DWORD nestedError = 0;
  InstallPump([&](int round) {
    if (round != 1) return;
    nested = ORVLYXIO_EngraveAllFiles(&second, 2);
    nestedError = ORVERROR_GetLastError();
    // The error is shared with the outer run, which is still going; 2140 is kept in nestedError
    // and cleared here so that it doesn't count against the first run.
    ORVERROR_ClearError();
  });
  TheScript().onFile = [&](TestEngine& engine) {
    if (engine.GetFile() == 0) {
      for (int row = 0; row < 3; ++row) engine.CheckKeyboard();
    }
    return TRUE;
  };
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), TRUE);
  EXPECT_EQ(nested, FALSE);
  EXPECT_EQ(nestedError, 2140u);
  EXPECT_EQ(TheScript().constructed, 1);
  EXPECT_EQ(TheScript().destroyed, 1);
  EXPECT_EQ(TheScript().files.size(), 2u);
  // The refused setup carried 700, so 640 shows that it did not replace the running one.
  EXPECT_EQ(burnjob::EngineSetup()->dbUmfang, 640.0);
}

}  // namespace
