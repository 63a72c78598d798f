#pragma once

// Dialog units to pixels, from the dialog's font as the Windows dialog manager
// computes them: the base width is the average width of the 52 letters
// rounded to whole pixels, the base height the font's full line height; a
// horizontal unit is a quarter of the base width, a vertical unit an eighth
// of the base height.

#include <QFont>
#include <QRect>
#include <QString>

#include "orv/export.h"
#include "uires/resource_types.h"

namespace framework {

// The dialog's font: the named family at the point size (96 dpi, as the
// templates were laid out), DejaVu Sans when the machine lacks the family.
ORV_EXPORT QFont DialogFont(const char* family, int pointSize);
// The family DialogFont falls back to.
ORV_EXPORT QString FallbackFontFamily();

class ORV_EXPORT DialogUnits {
 public:
  DialogUnits(int baseWidth, int baseHeight) : baseX_(baseWidth), baseY_(baseHeight) {}
  static DialogUnits FromFont(const QFont& font);

  int BaseWidth() const { return baseX_; }
  int BaseHeight() const { return baseY_; }
  // Rounded as MulDiv rounds.
  int X(int units) const;
  int Y(int units) const;
  QRect ToPixels(const uires::Rect& rect) const;
  QSize ToPixels(int cx, int cy) const { return QSize(X(cx), Y(cy)); }

 private:
  int baseX_;
  int baseY_;
};

}  // namespace framework
