/*
 * Holds the splash's dialog template, notice text and default picture, and registers them under
 * this module's handle. The first ModuleHandle call does the registering; later calls return the
 * same handle. The picture is computed at its first use, as 8-bit pixels that index a palette of
 * 256 four-byte entries.
 */
#include "splash_resources.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "framework/module_resources.h"

namespace splashwin {

namespace {

using uires::ControlKind;

// Each rectangle is x, y, width, height. The title starts at x 94 while the picture reaches 7 +
// 123 = 130, so the two overlap.
constexpr uires::ControlTemplate kStartupControls[] = {
    {IDC_STARTUP_PICTURE, ControlKind::Picture, uires::CS_NONE, ".", {7, 8, 123, 111}, nullptr},
    {IDC_STARTUP_INFO1, ControlKind::StaticText, uires::CS_NONE, ".", {7, 5, 215, 8}, nullptr},
    {IDC_STARTUP_INFO2, ControlKind::StaticText, uires::CS_NONE, ".", {134, 15, 88, 8}, nullptr},
    {IDC_STARTUP_INFO3, ControlKind::StaticText, uires::CS_NONE, ".", {134, 25, 88, 8}, nullptr},
    {IDC_STARTUP_TITLE, ControlKind::StaticText, uires::CS_NONE, ".", {94, 36, 128, 29}, nullptr},
    {IDC_STARTUP_VERSION, ControlKind::StaticText, uires::CS_RIGHT, ".", {83, 70, 139, 13}, nullptr},
    {IDC_STARTUP_RIGHTS, ControlKind::StaticText, uires::CS_RIGHT, ".", {83, 86, 139, 8}, nullptr},
    {IDC_STARTUP_INFO4, ControlKind::StaticText, uires::CS_RIGHT, ".", {83, 96, 139, 8}, nullptr},
    {IDC_STARTUP_INFO5, ControlKind::StaticText, uires::CS_RIGHT, ".", {83, 107, 139, 8}, nullptr},
    {IDC_STARTUP_FOOTER, ControlKind::StaticText, uires::CS_NONE, ".", {7, 131, 213, 10}, nullptr},
    {IDC_STARTUP_LINE, ControlKind::BlackRectangle, uires::CS_NONE, "", {6, 126, 214, 1}, nullptr},
};

constexpr uires::DialogTemplate kStartupTemplate = {
    IDD_STARTUP, "IDD_STARTUP", "", uires::DS_POPUP | uires::DS_BORDER, 227, 145, "MS Sans Serif", 8,
    kStartupControls, std::size(kStartupControls)};

constexpr int kPictureWidth = 388;
constexpr int kPictureHeight = 267;

// Night blue fading to steel (0..127) and a grey ramp (128..255); the picture
// is the end view of a screen cylinder with its engraved rings.
uires::BitmapResource DrawDefaultPicture() {
  uires::BitmapResource bitmap{IDB_STARTUP_DEFAULT, kPictureWidth, kPictureHeight, 8, {}, {}};
  bitmap.palette.resize(256 * 4);
  for (int i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    if (i < 128) {
      // Both ends are reached exactly: from i = 0 to 127 red runs from 10 to 70, green from 20 to
      // 110 and blue from 60 to 200.
      r = static_cast<uint8_t>(10 + i * 60 / 127);
      g = static_cast<uint8_t>(20 + i * 90 / 127);
      b = static_cast<uint8_t>(60 + i * 140 / 127);
    } else {
      r = g = b = static_cast<uint8_t>((i - 128) * 2);
    }
    // Entries are stored blue, green, red; the fourth byte stays 0 from the resize.
    bitmap.palette[i * 4 + 0] = b;
    bitmap.palette[i * 4 + 1] = g;
    bitmap.palette[i * 4 + 2] = r;
  }
  // Rows are padded to a multiple of four bytes. A width of 388 is one already, so the stride is
  // 388 as well.
  const int stride = (kPictureWidth + 3) & ~3;
  bitmap.pixels.assign(static_cast<size_t>(stride) * kPictureHeight, 0);
  const double cx = 82, cy = 128, outer = 66, bore = 26;
  for (int y = 0; y < kPictureHeight; ++y) {
    // Rows are stored bottom up: y = 0, the top of the picture, goes into row 266.
    uint8_t* row = &bitmap.pixels[static_cast<size_t>(kPictureHeight - 1 - y) * stride];
    for (int x = 0; x < kPictureWidth; ++x) {
      // Ground: dark at the top right where the texts go, lighter below left.
      int index = 8 + (y * 50 / kPictureHeight) + ((kPictureWidth - x) * 30 / kPictureWidth);
      // The factor flattens the rings a little: straight above the centre the outer edge lies at
      // 66 / 1.05, about 63 pixels, not 66.
      const double d = std::hypot(x - cx, (y - cy) * 1.05);
      if (d <= outer && d >= bore) {
        const double shade = (x - cx + (cy - y)) / (2 * outer);  // light from the top left
        // Two of every nine pixels of radius are darker: distances 27 and 28 leave 0 and 1 and
        // lose 40.
        const int ring = static_cast<int>(d) % 9 < 2 ? 40 : 0;
        // Shade stays within about 0.69 either way, so the index stays between 131 and 225, inside
        // the grey half of the palette.
        index = 128 + 70 + static_cast<int>(shade * 40) - ring;
      } else if (d < bore) {
        index = 4;
      } else if (d <= outer + 3) {
        index = 128 + 30;
      }
      // Drawn last, over the ground: rows 237 and 238, columns 13 to 375.
      if (y > 236 && y < 239 && x > 12 && x < kPictureWidth - 12) index = 120;
      row[x] = static_cast<uint8_t>(index < 0 ? 0 : index > 255 ? 255 : index);
    }
  }
  return bitmap;
}

class SplashResources : public framework::TableResources {
 public:
  SplashResources() {
    AddDialog(&kStartupTemplate);
    AddString(IDS_STARTUP_NOTICE, "This program is protected by copyright.");
    AddBitmap(&DefaultPicture());
  }
};

// An object of this module: its address names the module.
const char kInModule = 0;

}  // namespace

const uires::DialogTemplate& StartupTemplate() { return kStartupTemplate; }

const uires::BitmapResource& DefaultPicture() {
  static const uires::BitmapResource picture = DrawDefaultPicture();
  return picture;
}

void* ModuleHandle() {
  // A static's initializer runs once even when threads call together, so the resources are
  // registered a single time. They are static too, since the registration is given their address.
  static void* const handle = [] {
    static const SplashResources resources;
    void* module = framework::ModuleHandleOf(&kInModule);
    framework::RegisterModuleResources(module, &resources);
    return module;
  }();
  return handle;
}

}  // namespace splashwin
