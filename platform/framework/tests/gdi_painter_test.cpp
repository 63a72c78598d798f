// The drawing objects of winsys through Qt.

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>

#include "framework/gdi_painter.h"

namespace {

TEST(GdiPainterTest, APainterContextReceivesBlitsInPlace) {
  HDC memory = winsys::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = winsys::CreateCompatibleBitmap(memory, 3, 2);
  HGDIOBJ stock = winsys::SelectObject(memory, bitmap);
  // The image shares the bitmap's memory, so the two pixels set below are what the blits copy.
  QImage view = framework::BitmapView(bitmap);
  ASSERT_EQ(view.size(), QSize(3, 2));
  view.setPixel(0, 0, qRgb(255, 0, 0));
  view.setPixel(2, 1, qRgb(0, 0, 255));
  EXPECT_EQ(view.constBits(), reinterpret_cast<const uchar*>(winsys::BitmapSurface(bitmap, nullptr, nullptr)))
      << "the view is the bitmap's own memory";

  // Counted before the painter's context exists, so the comparison after the scope shows that it
  // was released.
  const size_t contexts = winsys::LiveObjects().contexts;
  QImage canvas(8, 5, QImage::Format_RGB32);
  canvas.fill(qRgb(9, 9, 9));
  {
    QPainter painter(&canvas);
    framework::PainterDc dc(painter);
    // The 3 by 2 source doubles to 6 by 4 at (2, 1). Source pixel (2, 1) covers x 6 to 7 and y 3
    // to 4, so (7, 3) is blue; the second blit then puts source pixel (0, 0) on (7, 4) and turns
    // it red.
    ASSERT_TRUE(winsys::StretchBlt(dc.Handle(), 2, 1, 6, 4, memory, 0, 0, 3, 2, SRCCOPY));
    ASSERT_TRUE(winsys::BitBlt(dc.Handle(), 7, 4, 3, 2, memory, 0, 0, SRCCOPY)) << "clipped at the edge";
  }
  EXPECT_EQ(canvas.pixel(1, 1), qRgb(9, 9, 9));
  EXPECT_EQ(canvas.pixel(2, 1), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(3, 2), qRgb(255, 0, 0)) << "each pixel twice in each direction";
  EXPECT_EQ(canvas.pixel(4, 1), qRgb(0, 0, 0));
  EXPECT_EQ(canvas.pixel(7, 3), qRgb(0, 0, 255));
  EXPECT_EQ(canvas.pixel(7, 4), qRgb(255, 0, 0));
  EXPECT_EQ(winsys::LiveObjects().contexts, contexts) << "the painter's context went with it";

  // A bitmap must be out of the context before it is deleted, so the stock one goes back in first.
  winsys::SelectObject(memory, stock);
  winsys::DeleteObject(bitmap);
  winsys::DeleteDC(memory);
  EXPECT_TRUE(framework::BitmapView(bitmap).isNull());
}

TEST(GdiPainterTest, TheBusyCursorIsTheOverrideCursor) {
  framework::BusyCursorOverride seam;
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    // The two nest, and the override must be gone once both have ended.
    winsys::BusyCursor outer;
    winsys::BusyCursor inner;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
