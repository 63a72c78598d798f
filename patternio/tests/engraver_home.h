// A test home on an engraver of group 2 with an 800 mm screen: the machine
// the header reads of every format ask for.
#pragma once

#include "orv/machine_records.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"

namespace orvtest {

class EngraverHomeTest : public HomeTest {
 protected:
  void SetUp() override {
    HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 800.0);
    static const SMASCHINENTYPE type{2, 0, MASCHINENGRUPPE_ENGRAVER2, 37};
    ORVDEVIC_OverrideMaschinenTypeForTests(&type);
  }
  void TearDown() override { ORVDEVIC_OverrideMaschinenTypeForTests(nullptr); }
};

}  // namespace orvtest
