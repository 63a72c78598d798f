/*
 * Converts dialog units to pixels from the measured size of the dialog's font: a quarter of its
 * average letter width across, an eighth of its height down.
 */
#include "framework/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace framework {

namespace {
constexpr int kDialogDpi = 96;

// a * b / c rounded half away from zero, as MulDiv.
int MulDiv(int a, int b, int c) {
  // The 64-bit product avoids overflow. 7 * 5 / 4 is (35 + 2) / 4 = 9, and -7 gives -9.
  const long long p = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}
}  // namespace

QString FallbackFontFamily() { return QStringLiteral("DejaVu Sans"); }

QFont DialogFont(const char* family, int pointSize) {
  QString name = QString::fromUtf8(family ? family : "");
  // A family that is not installed is replaced here, before Qt could choose a substitute itself.
  if (name.isEmpty() || !QFontDatabase::families().contains(name, Qt::CaseInsensitive))
    name = FallbackFontFamily();
  QFont font(name);
  if (pointSize <= 0) pointSize = 8;
  // Negative height in points at 96 dpi: the character height in pixels.
  font.setPixelSize(MulDiv(pointSize, kDialogDpi, 72));
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

DialogUnits DialogUnits::FromFont(const QFont& font) {
  const QFontMetrics metrics(font);
  static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int width = metrics.horizontalAdvance(kLetters);
  // 52 letters measuring 312 pixels give (12 + 1) / 2 = 6, the rounded average.
  const int baseX = (width / 26 + 1) / 2;
  const int baseY = metrics.height();
  // A minimum of 1 keeps controls from collapsing to nothing.
  return DialogUnits(baseX > 0 ? baseX : 1, baseY > 0 ? baseY : 1);
}

int DialogUnits::X(int units) const { return MulDiv(units, baseX_, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, baseY_, 8); }

QRect DialogUnits::ToPixels(const uires::Rect& rect) const {
  return QRect(X(rect.x), Y(rect.y), X(rect.cx), Y(rect.cy));
}

}  // namespace framework
