/*
 * Checks how a configured device name, the driver's record and the test override decide the
 * machine's group and type. The parameterised test sets a name and reads both answers through the
 * facade; the others cover the refusal of an unknown name and the override, which is asked before
 * the name.
 */
#include <gtest/gtest.h>

#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"

namespace {

using FacadeTest = orvtest::HomeTest;

struct NameCase {
  const char* name;
  int group;
  int type;
};

class IdentificationTest : public orvtest::HomeTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(IdentificationTest, ConfiguredNameGivesGroupAndType) {
  rigsetup::SetDevice(GetParam().name);
  EXPECT_EQ(ORVDEVIC_GetMaschinenGruppe(), GetParam().group);
  EXPECT_EQ(ORVDEVIC_GetMaschinenType(), GetParam().type);
}

// Only the exact name matches. Another case, a trailing space, an extra character and an empty
// name each give group 7 and type 0, the "none" record.
INSTANTIATE_TEST_SUITE_P(Names, IdentificationTest,
                         ::testing::Values(NameCase{"QUN7702", 6, 37}, NameCase{"qun7702", 7, 0},
                                           NameCase{"QUN7702 ", 7, 0}, NameCase{"QUN77021", 7, 0},
                                           NameCase{"", 7, 0}));

TEST_F(FacadeTest, UnknownMachineRefusesInitEngraverWith2008) {
  rigsetup::SetDevice("qun7702");
  EXPECT_EQ(ORVDEVIC_InitEngraver(TRUE), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2008u);
}

TEST_F(FacadeTest, OverrideAnswersUntilCleared) {
  rigsetup::SetDevice("QUN7702");
  SMASCHINENTYPE t{};
  t.wClass = 1;
  // Group 4 and type 12 differ from the 6 and 37 of the configured name, so the answers show which
  // source was used.
  t.nGruppe = 4;
  t.nType = 12;
  ORVDEVIC_OverrideMaschinenTypeForTests(&t);
  EXPECT_EQ(ORVDEVIC_GetMaschinenGruppe(), 4);
  EXPECT_EQ(ORVDEVIC_GetMaschinenType(), 12);
  // The override lasts until it is cleared, so it would otherwise answer for later tests too.
  ORVDEVIC_OverrideMaschinenTypeForTests(nullptr);
  EXPECT_EQ(ORVDEVIC_GetMaschinenGruppe(), 6);
}

}  // namespace
