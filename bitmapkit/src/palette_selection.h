#pragma once

#include "winsys/gdi.h"

namespace bitmapkit {

// Selects and realizes a palette in the foreground for as long as it lives,
// then selects the context's previous palette again. A null palette changes
// nothing.
class PaletteSelection {
 public:
  PaletteSelection(HDC dc, HPALETTE palette) : dc_(dc) {
    if (!palette) return;
    previous_ = winsys::SelectPalette(dc, palette, FALSE);
    winsys::RealizePalette(dc);
  }
  ~PaletteSelection() {
    if (previous_) winsys::SelectPalette(dc_, previous_, FALSE);
  }
  PaletteSelection(const PaletteSelection&) = delete;
  PaletteSelection& operator=(const PaletteSelection&) = delete;

 private:
  HDC dc_;
  HPALETTE previous_ = nullptr;
};

// The screen context, given back when it goes.
class ScreenDc {
 public:
  ScreenDc() : dc_(winsys::GetDC(nullptr)) {}
  ~ScreenDc() { winsys::ReleaseDC(nullptr, dc_); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace bitmapkit
