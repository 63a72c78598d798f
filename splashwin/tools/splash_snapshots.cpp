// Saves PNGs of the splash window into the folder given on the command line:
// the default picture with title and version, a splash fitted to a picture
// file, and one of the template's own size with every line filled.

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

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

void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// The picture as a run-length coded (RLE8) BMP, which Qt does not write:
// runs of equal pixels, bottom row first, each row ended, then the image.
bool SaveRle8(const QImage& image, const QString& path) {
  const uint32_t colours = static_cast<uint32_t>(image.colorCount()), offset = 54 + 4 * colours;
  std::string runs;
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width();) {
      const int value = image.pixelIndex(x, y);
      int count = 1;
      while (x + count < image.width() && count < 255 && image.pixelIndex(x + count, y) == value) ++count;
      runs += static_cast<char>(count);
      runs += static_cast<char>(value);
      x += count;
    }
    runs += std::string(2, '\0');
  }
  runs += std::string("\0\1", 2);
  std::string file(offset, '\0');
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(offset + runs.size()));
  Put32(file, 10, offset);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(image.width()));
  Put32(file, 22, static_cast<uint32_t>(image.height()));
  file[26] = 1;
  file[28] = 8;
  Put32(file, 30, 1);
  Put32(file, 34, static_cast<uint32_t>(runs.size()));
  for (uint32_t i = 0; i < colours; ++i) {
    const QRgb c = image.color(static_cast<int>(i));
    file[54 + 4 * i] = static_cast<char>(qBlue(c));
    file[55 + 4 * i] = static_cast<char>(qGreen(c));
    file[56 + 4 * i] = static_cast<char>(qRed(c));
  }
  FILE* out = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (!out) return false;
  file += runs;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

// A splash fitted to the picture file; false when it was refused.
bool ShowFitted(orvtest::SnapshotFolder& shots, const QString& picturePath, const char* name) {
  STARTUPPARAMS fitted;
  STARTUP_InitDLL(&fitted);
  fitted.bFitToBitmap = 1;
  fitted.nTextColor = 1;
  Put(fitted.szTitle, "Plate Exposure");
  Put(fitted.szVersion, "Version 2.0");
  Put(fitted.szRights, "Copyright notice line");
  Put(fitted.szBitmapFile, picturePath.toLocal8Bit().constData());
  if (!STARTUP_WithPictureName(&fitted, 0)) return false;
  // A splash without seconds is closed by no one but the one who showed it.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->width() == 320) {
      Save(shots, window, name);
      window->close();
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  orvtest::SnapshotFolder shots;
  if (const int failed = shots.Open(argc, argv, "splash_home")) return failed;
  QApplication app(argc, argv);

  Save(shots, STARTUP_ShowStartupWithDefaultBitmap("Sleeve Engraving", "rigsetup 1.0"), "splash_default");

  const QString picturePath = shots.Path() + "/splash_picture.bmp";
  const QString runsPath = shots.Path() + "/splash_picture_rle8.bmp";
  const QImage band = BandPicture(320, 200);
  if (!band.save(picturePath, "BMP") || !SaveRle8(band, runsPath)) {
    std::fprintf(stderr, "cannot write the pictures into %s\n", shots.Path().toLocal8Bit().constData());
    shots.Fail();
  }
  for (const auto& [path, name] : {std::pair{picturePath, "splash_fitted"}, std::pair{runsPath, "splash_fitted_rle8"}})
    if (!ShowFitted(shots, path, name)) {
      std::fprintf(stderr, "the fitted picture splash %s was refused\n", name);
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
