// For a real display: the splash as the start-up shows it, an info window
// opened over it and closed again, then start-up work that runs no message
// loop. What the server shows of the splash then must be the splash itself,
// not what the info window left. Saves both pictures into the folder given
// and exits 1 when they differ.
//   splash_uncover_probe <folder>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QThread>
#include <cstdio>

#include "framework/qt_sinks.h"
#include "rigstatus/rigstatus.h"
#include "splashwin/splashwin.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: splash_uncover_probe <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QApplication qt(argc, argv);
  const std::unique_ptr<framework::QtSinks> sinks = framework::InstallQtSinks();
  QWidget* splash = STARTUP_ShowStartupWithDefaultBitmap("Sleeve Engraving", "rigsetup 1.0");
  if (splash == nullptr) {
    std::fprintf(stderr, "no splash\n");
    return 1;
  }
  const DWORD info = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 3010, nullptr);
  QWidget* shown = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != splash && window->isVisible()) shown = window;
  if (shown == nullptr || !shown->frameGeometry().intersects(splash->frameGeometry())) {
    std::fprintf(stderr, "no info window over the splash\n");
    return 1;
  }
  QElapsedTimer hiding;
  hiding.start();
  HDWGUI_HideHDWInfo(info);
  std::printf("the info window went in %lld ms\n", static_cast<long long>(hiding.elapsed()));
  // The start-up goes on without a message loop; the server has long sent
  // whatever it sends when a window goes.
  QThread::msleep(300);

  const QRect area = splash->frameGeometry();
  const QImage seen = splash->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  const QImage own = splash->grab().toImage().convertToFormat(QImage::Format_RGB32);
  seen.save(folder + "/splash_uncovered_seen.png");
  own.save(folder + "/splash_uncovered_own.png");
  if (seen.size() != own.size()) {
    std::fprintf(stderr, "the screen's splash is %dx%d, the splash %dx%d\n", seen.width(), seen.height(), own.width(),
                 own.height());
    return 1;
  }
  int wrong = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x) wrong += (seen.pixel(x, y) & 0xFFFFFF) != (own.pixel(x, y) & 0xFFFFFF);
  std::printf("%d of %d pixels of the splash on the screen differ from the splash\n", wrong, own.width() * own.height());
  STARTUP_HideStartup();
  return wrong == 0 ? 0 : 1;
}
