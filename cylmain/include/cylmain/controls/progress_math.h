#pragma once

// The arithmetic of the gradient progress bar, free of any drawing: spans
// along the bar, gradient segments and bands, the snake's next step and the
// text format.

#include <QColor>
#include <QRect>
#include <QString>
#include <vector>

#include "orv/export.h"

namespace progress {

// Pixels along the bar from its origin, end exclusive.
struct Span {
  int start = 0;
  int end = 0;
  int Length() const { return end - start; }
  bool Empty() const { return end <= start; }
  bool operator==(const Span&) const = default;
};

// Horizontal: from the left (from the right when reversed), full height.
// Vertical: from the bottom (from the top when reversed), full width.
ORV_EXPORT QRect SpanToRect(Span span, const QRect& area, bool vertical, bool reverse);

// truncate((value - lower) * length / (upper - lower)); 0 for an empty range.
ORV_EXPORT int PositionAlong(int value, int lower, int upper, int length);

// Only the background shows: an empty range or a position outside it.
ORV_EXPORT bool ShowsBackgroundOnly(int position, int lower, int upper);

struct Segment {
  int colour;  // the segment runs from colour index to colour index + 1
  Span span;   // the whole segment
  Span drawn;  // its part inside the clip
};
// The gradient span cut into count - 1 segments, those meeting the clip.
ORV_EXPORT std::vector<Segment> GradientSegments(Span gradient, Span clip, int colourCount);

struct Band {
  Span span;  // inside the clip
  QColor colour;
};
// One band per step of the largest colour difference (at most one per pixel),
// those meeting the clip.
ORV_EXPORT std::vector<Band> GradientBands(Span span, Span clip, QColor from, QColor to);

struct SnakeStep {
  int position;      // before the range clamps it
  int tailPosition;
  bool flipReverse;  // the snake wrapped: it now runs the other way
  bool redrawAll;
};
ORV_EXPORT SnakeStep NextSnakeStep(int current, int value, bool relative, int lower, int upper,
                                   int tailPosition, int tailSize);

// The value through a format with one integer conversion ("%d", "%3d%%");
// a conversion it cannot fill safely is left as it stands.
ORV_EXPORT QString FormatValue(const QString& format, int value);

}  // namespace progress
