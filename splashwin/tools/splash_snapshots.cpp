// Saves PNGs of the splash window into the folder given on the command line:
// the default picture with title and version, a splash fitted to a picture
// file, and one of the template's own size with every line filled.

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "snapshot_folder.h"
#include "splashwin/splashwin.h"

namespace {

template <size_t N>
void Put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

void Save(orvtest::SnapshotFolder& shots, QWidget* window, const char* name) {
  if (window == nullptr) {
    std::fprintf(stderr, "no window for %s\n", name);
    shots.Fail();
    return;
  }
  shots.Save(*window, name);
}

// An 8-bit picture with a palette ramp: diagonal bands over a dark ground.
QImage BandPicture(int width, int height) {
  QImage image(width, height, QImage::Format_Indexed8);
  image.setColorCount(256);
  for (int i = 0; i < 256; ++i) image.setColor(i, qRgb(i / 3, 40 + i / 2, 90 + i * 160 / 255));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, ((x + y) / 12 % 2) ? (x * 255 / width) : 20);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  orvtest::SnapshotFolder shots;
  if (const int failed = shots.Open(argc, argv, "splash_home")) return failed;
  QApplication app(argc, argv);

  Save(shots, STARTUP_ShowStartupWithDefaultBitmap("Sleeve Engraving", "Version 5.1.2"), "splash_default");

  const QString picturePath = shots.Path() + "/splash_picture.bmp";
  STARTUPPARAMS fitted;
  STARTUP_InitDLL(&fitted);
  fitted.bFitToBitmap = 1;
  fitted.nTextColor = 1;
  Put(fitted.szTitle, "Plate Exposure");
  Put(fitted.szVersion, "Version 2.0");
  Put(fitted.szRights, "Copyright notice line");
  if (!BandPicture(320, 200).save(picturePath, "BMP")) {
    std::fprintf(stderr, "cannot write %s\n", picturePath.toLocal8Bit().constData());
    shots.Fail();
  }
  Put(fitted.szBitmapFile, picturePath.toLocal8Bit().constData());
  if (STARTUP_WithPictureName(&fitted, 0)) {
    // A splash without seconds is closed by no one but the one who showed it.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible() && window->width() == 320) {
        Save(shots, window, "splash_fitted");
        window->close();
      }
  } else {
    std::fprintf(stderr, "the fitted picture splash was refused\n");
    shots.Fail();
  }

  STARTUPPARAMS full;
  STARTUP_InitDLL(&full);
  full.nBitmapID = 405;
  Put(full.szTitle, "Title line");
  Put(full.szVersion, "Version line");
  Put(full.szInfo1, "Information line 1, left");
  Put(full.szInfo2, "Info line 2, left");
  Put(full.szInfo3, "Info line 3, left");
  Put(full.szRights, "Rights line, right");
  Put(full.szInfo4, "Info line 4, right");
  Put(full.szInfo5, "Info line 5, right");
  Save(shots, STARTUP_ShowStartup(&full), "splash_template");

  STARTUP_HideStartup();
  // The closed splashes delete themselves once their deferred deletes run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return shots.ExitCode();
}
