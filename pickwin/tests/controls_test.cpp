/*
 * Exercises two controls directly, without a dialog around them. The check list is changed both
 * from code and by simulated keys and clicks, so that the list of notified items shows which
 * changes count as the operator's. The bitmap preview is given memory blocks and files, and the
 * live block count of winsys shows when the preview frees what it holds.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "controls/bitmap_static.h"
#include "controls/check_list.h"
#include "patternio/patternio.h"
#include "pickwin_fixture.h"
#include "winsys/gdi.h"

namespace {

TEST(CheckList, OnlyTheOperatorsTogglesAreReported) {
  CCheckList list;
  list.resize(120, 80);
  EXPECT_EQ(list.AddString("SEP"), 0);
  EXPECT_EQ(list.AddString("GRT"), 1);
  std::vector<int> told;
  list.SetNotify([&](int item) { told.push_back(item); });

  EXPECT_EQ(list.SetCheck(1, 1), 1);
  EXPECT_EQ(list.GetCheck(1), 1);
  EXPECT_EQ(list.item(1)->checkState(), Qt::Checked);
  for (int bad : {-1, 2}) {
    EXPECT_EQ(list.SetCheck(bad, 1), -1);
    EXPECT_EQ(list.GetCheck(bad), -1);
  }
  // Changing the text also makes the item emit a change, so the list must tell that apart from a
  // new check state.
  list.item(0)->setText("SEP files");  // not the box
  EXPECT_TRUE(told.empty());

  list.show();
  list.setCurrentRow(0);
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_EQ(list.GetCheck(0), 1);
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_EQ(list.GetCheck(0), 0);
  // A click on the box toggles; a click on the text does not.
  const QRect box = list.visualItemRect(list.item(1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(box.left() + 9, box.center().y()));
  EXPECT_EQ(list.GetCheck(1), 0);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(box.left() + 60, box.center().y()));
  EXPECT_EQ(list.GetCheck(1), 0);
  // Two key presses on row 0 and one box click on row 1; the earlier SetCheck and the text click
  // leave no entry.
  EXPECT_EQ(told, std::vector<int>({0, 0, 1}));

  // Lower case "gr" finds "GRT", so the search ignores case and accepts a prefix.
  EXPECT_EQ(list.FindString("gr"), 1);
  EXPECT_EQ(list.FindString("SEP"), 0);
  EXPECT_EQ(list.FindString("TIF"), -1);
}

class BitmapStaticTest : public pwtest::PickwinTest {};

TEST_F(BitmapStaticTest, OwnsItsDibAndShowsAPreviewOrAnError) {
  const size_t before = winsys::LiveObjects().blocks;
  {
    CBitmapStatic preview;
    preview.resize(160, 160);
    HGLOBAL first = winsys::GlobalAlloc(GHND, 64);
    HGLOBAL second = winsys::GlobalAlloc(GHND, 64);
    preview.SetDIB(first);
    preview.SetDIB(second);
    EXPECT_EQ(winsys::GlobalSize(first), 0u) << "replaced, so freed";
    EXPECT_EQ(preview.DIB(), second);

    const std::string missing = home_.File("gone.SEP");
    preview.SetFile(missing.c_str(), 0);
    // A failed load also drops the block shown before, so no stale picture remains.
    EXPECT_EQ(preview.DIB(), nullptr);
    ASSERT_EQ(sink_.codes, std::vector<DWORD>({9}));
    EXPECT_NE(sink_.texts[0].find(missing), std::string::npos);

    // The overview drawn from a grey ramp is not black.
    const std::string path = home_.File("ramp.GRT");
    pwtest::WriteGreyRamp(path, 32, 8);
    preview.SetFile(path.c_str(), 1);
    ASSERT_NE(preview.DIB(), nullptr);
    const QImage shown = preview.grab().toImage();
    int brightest = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) brightest = std::max(brightest, qGray(shown.pixel(x, y)));
    EXPECT_GT(brightest, 150);
  }
  EXPECT_EQ(winsys::LiveObjects().blocks, before) << "the last DIB goes with the control";
}

}  // namespace
