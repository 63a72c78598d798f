// A snapshot program shows the unit labels the program writes, not the
// template's.

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "framework/dialog_items.h"
#include "rigsetup/rigsetup.h"
#include "snapshot_folder.h"
#include "test_home.h"

namespace {

TEST(SnapshotLabelsTest, ASnapshotProgramWritesTheUnitLabelsAsTheProgramDoes) {
  orvtest::TempHome home;
  // The replacer is global to the process, so one left set by another test could write these
  // labels; cleared first, it can only come from Open.
  rigsetup::SetMeasureTextReplacer(nullptr);
  std::string folder = home.File("shots");
  char program[] = "snapshots";
  char* argv[] = {program, folder.data()};
  orvtest::SnapshotFolder shots;
  ASSERT_EQ(shots.Open(2, argv, ""), 0);

  QWidget form;
  // Both starting texts differ from the expected ones, so a call that returned TRUE but left a
  // label alone would still fail.
  auto* resolution = new QLabel(QStringLiteral("mm"), &form);
  auto* speed = new QLabel(QStringLiteral("m/sec"), &form);
  framework::SetControlId(resolution, 1201);
  framework::SetControlId(speed, 1202);
  const SMEASUREITEM items[] = {{1201, 0, 0}, {1202, 1, 1}};
  EXPECT_EQ(HDWSETUP_ReplaceMeasureItemText(&form, items, 2), TRUE);
  EXPECT_EQ(resolution->text(), QStringLiteral("p/mm"));
  EXPECT_EQ(speed->text(), QStringLiteral("m/s"));
  rigsetup::SetMeasureTextReplacer(nullptr);
}

}  // namespace
