// The About box's texts, the sunken frame's pixels and the help id of the
// control under a point.

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cstring>
#include <memory>

#include "framework/dialog_items.h"
#include "framework/window_handle.h"
#include "winaidqt/winaidqt.h"

namespace {

TEST(AboutDialog, ShowsTheRecordsTextsEvenWhenAFieldIsFull) {
  SABOUTINFO info{};
  // Fills all 40 bytes, so the title expected below has exactly 40 letters and reading must stop
  // at the field's end.
  std::memset(info.szProduct, 'L', sizeof info.szProduct);  // no terminator inside the field
  std::strcpy(info.szTitle, "LYX - 32Bit");
  std::strcpy(info.szRevision, "Rev. 1.2.3");
  std::unique_ptr<QDialog> dialog(winaidqt::CreateAboutDialog(nullptr, info));
  EXPECT_EQ(dialog->windowTitle(), "About " + QString(40, 'L'));
  EXPECT_EQ(dialog->findChild<QLabel*>("title")->text(), "LYX - 32Bit");
  EXPECT_EQ(dialog->findChild<QLabel*>("revision")->text(), "Rev. 1.2.3");
}

TEST(Draw3DFrame, IsSunkenAndStaysInsideItsRectangle) {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::blue);
  {
    QPainter painter(&image);
    // Covers x 2 to 11 and y 2 to 7, since a QRect's right and bottom edges are left + width - 1
    // and top + height - 1; hence (12, 8) is already outside.
    HELPER_Draw3DFrame(painter, QRect(2, 2, 10, 6));
  }
  EXPECT_EQ(image.pixel(2, 2), qRgb(0x80, 0x80, 0x80));    // shadow top left
  EXPECT_EQ(image.pixel(11, 7), qRgb(0xFF, 0xFF, 0xFF));   // light bottom right
  EXPECT_EQ(image.pixel(3, 3), qRgb(0x40, 0x40, 0x40));    // inner shadow
  EXPECT_EQ(image.pixel(10, 6), qRgb(0xD4, 0xD0, 0xC8));   // inner light
  EXPECT_EQ(image.pixel(6, 5), qRgb(0, 0, 255));           // inside untouched
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));           // outside untouched
  EXPECT_EQ(image.pixel(12, 8), qRgb(0, 0, 255));
}

TEST(HelpIdFromChild, NamesTheInnermostControlWithAnId) {
  QWidget view;
  view.resize(200, 100);
  auto* group = new QWidget(&view);
  group->setGeometry(10, 10, 100, 50);
  framework::SetControlId(group, 500);
  auto* edit = new QWidget(group);
  edit->setGeometry(5, 5, 30, 20);
  framework::SetControlId(edit, 214);
  auto* inner = new QWidget(edit);  // a part of the edit without an id of its own
  inner->setGeometry(0, 0, 10, 10);
  const HWND handle = framework::WindowHandle(&view);
  // In view coordinates the group starts at (10, 10), and the edit and its inner part at (15, 15).
  // So (16, 16) hits the inner part and climbs to 214, (30, 30) hits the edit itself, (80, 40)
  // only the group, and (150, 80) no child. The last two points lie outside the view.
  const struct {
    int x, y, id;
  } cases[] = {{16, 16, HELP_ID_CONTROL_BASE + 214},
               {30, 30, HELP_ID_CONTROL_BASE + 214},
               {80, 40, HELP_ID_CONTROL_BASE + 500},
               {150, 80, 0},
               {-1, 5, 0},
               {500, 5, 0}};
  for (const auto& c : cases) EXPECT_EQ(HELPER_GetHelpIDFromChild(handle, c.x, c.y), c.id) << c.x << "," << c.y;
  EXPECT_EQ(HELPER_GetHelpIDFromChild(nullptr, 16, 16), 0);
}

TEST(HelpIdFromChild, AStaleHandleFindsNothing) {
  HWND handle;
  {
    QWidget view;
    view.resize(50, 50);
    handle = framework::WindowHandle(&view);
  }
  EXPECT_EQ(HELPER_GetHelpIDFromChild(handle, 5, 5), 0);
}

}  // namespace
