/*
 * The arithmetic behind the progress bar, free of any widget: it maps positions to pixel spans,
 * divides a gradient into segments between colours and those into bands of one colour, moves the
 * snake and formats the text. The callers pass in all state and store the results themselves.
 */
#include "cylmain/controls/progress_math.h"

#include <algorithm>
#include <cstdlib>

#include "orv/convert.h"

namespace progress {

// A vertical bar grows from the bottom: in an area 100 high the span 0 to 30 starts 70 below the
// top. Reversed, it grows from the top, and a horizontal one from the right.
QRect SpanToRect(Span span, const QRect& area, bool vertical, bool reverse) {
  if (vertical) {
    const int top = area.top() + (reverse ? span.start : area.height() - span.end);
    return QRect(area.left(), top, area.width(), span.Length());
  }
  const int left = area.left() + (reverse ? area.width() - span.end : span.start);
  return QRect(left, area.top(), span.Length(), area.height());
}

int PositionAlong(int value, int lower, int upper, int length) {
  if (upper == lower) return 0;
  // Position 25 in 0 to 100 over 200 pixels gives 50. The differences are taken as doubles, so
  // extreme limits do not overflow, and a backwards range works because both signs cancel.
  return orv::ToInt<int>((static_cast<double>(value) - lower) * length / (static_cast<double>(upper) - lower));
}

bool ShowsBackgroundOnly(int position, int lower, int upper) {
  return lower == upper || position < std::min(lower, upper) || position > std::max(lower, upper);
}

namespace {

// Piece i of count pieces of equal real length; the last ends at the span's end.
Span Piece(Span span, double length, int i, int count) {
  // Both ends come from the real length and not from the piece before, so rounding errors do not
  // add up and each piece begins where the last one ended.
  const int start = span.start + orv::ToInt<int>(i * length);
  const int end = i == count - 1 ? span.end : span.start + orv::ToInt<int>((i + 1) * length);
  return {start, end};
}

// Spans that do not overlap give an end at or before the start.
Span Clamp(Span span, Span clip) { return {std::max(span.start, clip.start), std::min(span.end, clip.end)}; }

}  // namespace

// Each segment keeps its full span beside the drawn part, since the colours depend on the full
// one. Three colours over 0 to 200 with a clip of 0 to 50 give one segment, 0 to 100, drawn up to
// 50, which ends halfway between the first two colours.
std::vector<Segment> GradientSegments(Span gradient, Span clip, int colourCount) {
  std::vector<Segment> segments;
  if (colourCount < 2) return segments;
  const int count = colourCount - 1;
  const double length = static_cast<double>(gradient.Length()) / count;
  for (int i = 0; i < count; ++i) {
    const Span segment = Piece(gradient, length, i, count);
    if (segment.end < clip.start) continue;
    segments.push_back({i, segment, Clamp(segment, clip)});
    if (segment.end >= clip.end) break;
  }
  return segments;
}

std::vector<Band> GradientBands(Span span, Span clip, QColor from, QColor to) {
  std::vector<Band> bands;
  const int dr = to.red() - from.red(), dg = to.green() - from.green(), db = to.blue() - from.blue();
  int steps = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  // More bands than the largest colour difference would repeat colours, and more than the length
  // would be empty. Equal colours still need one band.
  steps = std::max(1, std::min(steps, span.Length()));
  const double length = static_cast<double>(span.Length()) / steps;
  for (int i = 0; i < steps; ++i) {
    const Span band = Piece(span, length, i, steps);
    if (band.end < clip.start) continue;
    auto component = [i, steps](int base, int difference) {
      // The last band stops one step short of the end colour: from red 0 to 10 in 10 steps it has
      // red 9. The next segment begins with the end colour itself.
      return (base + orv::ToInt<int>(i * (static_cast<double>(difference) / steps))) & 0xFF;
    };
    bands.push_back(
        {Clamp(band, clip), QColor(component(from.red(), dr), component(from.green(), dg), component(from.blue(), db))});
    if (band.end >= clip.end) break;
  }
  return bands;
}

// The caller stores the head clamped to the range, so while the snake leaves, the tail alone
// carries the progress. Range 0 to 100, tail size 40: a stored head of 100 with the tail at 70
// really stands at 110.
SnakeStep NextSnakeStep(int current, int value, bool relative, int lower, int upper, int tailPosition,
                        int tailSize) {
  // At the end the head stands beyond the range; the tail tells where.
  if (current == upper && current - tailPosition < tailSize) current = tailPosition + tailSize;
  SnakeStep step{relative ? std::abs(value) + current : value, 0, false, false};
  const int top = upper + tailSize;
  if (step.position > top) {
    // The head has gone a full tail length past the end, so the snake is out of sight and starts
    // again: with the numbers above, 150 becomes 150 - 140 = 10 and the direction flips. A step
    // too large for one turn is cut to the top.
    step.position += lower - tailSize - upper;
    if (step.position > top) step.position = top;
    step.flipReverse = true;
  } else if (step.position >= upper) {
    step.redrawAll = true;
  }
  // The tail waits at the lower end until the head is a full tail length away.
  step.tailPosition = std::max(step.position - tailSize, lower);
  return step;
}

// A small printf for one integer: the first conversion takes the value, and later or unknown ones
// stay in the text as written. "%d of %d" with 5 gives "5 of %d".
QString FormatValue(const QString& format, int value) {
  QString out;
  bool used = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Flags and width, then d, i or u.
    qsizetype j = i + 1;
    QString flags;
    while (j < format.size() && QStringLiteral("-+ 0").contains(format[j])) flags += format[j++];
    int width = 0;
    while (j < format.size() && format[j].isDigit() && width < 100) width = width * 10 + format[j++].digitValue();
    if (used || j >= format.size() || !QStringLiteral("diu").contains(format[j])) {
      out += format[i];
      continue;
    }
    used = true;
    QString number = format[j] == 'u' ? QString::number(static_cast<unsigned>(value)) : QString::number(value);
    if (flags.contains('+') && format[j] != 'u' && value >= 0) number.prepend('+');
    else if (flags.contains(' ') && format[j] != 'u' && value >= 0) number.prepend(' ');
    if (number.size() < width) {
      if (flags.contains('-')) number = number.leftJustified(width, ' ');
      else if (flags.contains('0')) {
        const bool sign = number.startsWith('-') || number.startsWith('+') || number.startsWith(' ');
        // The zeros go behind the sign: "%05d" with -42 gives "-0042".
        number.insert(sign ? 1 : 0, QString(width - number.size(), '0'));
      } else number = number.rightJustified(width, ' ');
    }
    out += number;
    i = j;
  }
  return out;
}

}  // namespace progress
