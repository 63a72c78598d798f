/*
 * A progress bar with a colour gradient, an optional text and a snake mode in which a tail follows
 * the head. The setters change the state and ask for a repaint; paintEvent turns position and
 * range into pixel spans with the functions of the progress namespace and draws ground, gradient
 * and text in that order. Spans run along the bar from its start, and only SpanRect knows about
 * vertical and reversed bars. SetPos, OffsetPos and StepIt try the snake first and fall back to
 * SetStandardPos, which keeps the position inside the range.
 */
#include "cylmain/controls/progress_ctrl_x.h"

#include <QPainter>
#include <algorithm>

#include "orv/convert.h"

using progress::Span;

CProgressCtrlX::CProgressCtrlX(QWidget* parent) : QWidget(parent) {
  // Qt knows no caption colours; the selection colours stand in for them.
  const QPalette& colours = palette();
  gradient_ = {colours.color(QPalette::Highlight), colours.color(QPalette::Highlight).lighter(170)};
  background_ = colours.color(QPalette::Button);
  textOverBar_ = colours.color(QPalette::HighlightedText);
  textOverBackground_ = colours.color(QPalette::ButtonText);
  // Everything is painted, nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

framework::ControlFactory::Creator CProgressCtrlX::Creator() {
  return [](const uires::ControlTemplate& control, QWidget* parent) -> QWidget* {
    auto* bar = new CProgressCtrlX(parent);
    // SetStyle replaces all the bits, so the bar starts with this one alone.
    if (control.styles & uires::CS_VERTICAL) bar->SetStyle(kVertical);
    return bar;
  };
}

// The text bits that SetTextFormat sets live in the same word, so a style set afterwards has to
// contain them or the text disappears.
void CProgressCtrlX::SetStyle(uint32_t style) {
  style_ = style;
  update();
}

void CProgressCtrlX::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  // The old position may lie outside the new range and is clamped again.
  SetStandardPos(pos_);
  update();
}

int CProgressCtrlX::SetStandardPos(int pos) {
  const int previous = pos_;
  // The range may be given backwards, with lower above upper; clamp needs its bounds in order.
  pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
  if (pos_ != previous) update();
  return previous;
}

int CProgressCtrlX::SetPos(int pos) {
  int previous = 0;
  if (SetSnakePos(pos, false, &previous)) return previous;
  return SetStandardPos(pos);
}

int CProgressCtrlX::OffsetPos(int delta) {
  int previous = 0;
  if (SetSnakePos(delta, true, &previous)) return previous;
  return SetStandardPos(orv::Saturate<int>(static_cast<int64_t>(pos_) + delta));
}

int CProgressCtrlX::StepIt() {
  int previous = 0;
  if (SetSnakePos(step_, true, &previous)) return previous;
  // A step past the end starts over from the beginning.
  int64_t next = static_cast<int64_t>(pos_) + step_;
  // In 0 to 100, position 95 with step 10 gives 105 and starts over at 5, while landing on exactly
  // 100 stays there. A negative step does not wrap but stops at the lower end. The sums are made
  // in 64 bits so that they cannot overflow.
  if (next > upper_ && upper_ > lower_) next = lower_ + (next - upper_) % (static_cast<int64_t>(upper_) - lower_);
  return SetStandardPos(orv::Saturate<int>(next));
}

int CProgressCtrlX::SetStep(int step) {
  const int previous = step_;
  step_ = step;
  return previous;
}

void CProgressCtrlX::SetBarColor(QColor colour, QColor second) {
  // A single colour is stored twice, because the gradient needs a pair of colours to draw
  // anything.
  gradient_ = {colour, second.isValid() ? second : colour};
  update();
}

bool CProgressCtrlX::SetGradientColors(const std::vector<QColor>& colours) {
  // Fewer than two colours make no gradient; the old ones stay.
  if (colours.size() < 2) return false;
  gradient_ = colours;
  update();
  return true;
}

void CProgressCtrlX::SetBkColor(QColor colour) {
  background_ = colour;
  update();
}

void CProgressCtrlX::SetTextColors(QColor overBar, QColor overBackground) {
  textOverBar_ = overBar;
  textOverBackground_ = overBackground.isValid() ? overBackground : overBar;
  update();
}

// An empty format or no text bit switches the text off. The other style bits are left as they are.
void CProgressCtrlX::SetTextFormat(const QString& format, uint32_t bits) {
  bits &= kShowPercent | kShowPosition;
  style_ &= ~(kShowPercent | kShowPosition);
  if (format.isEmpty() || !bits) {
    format_.clear();
  } else {
    style_ |= bits;
    format_ = format;
  }
  update();
}

QString CProgressCtrlX::BarText() const {
  if (!(style_ & (kShowPercent | kShowPosition))) return {};
  const bool percent = style_ & kShowPercent;
  QString format = format_;
  if (format.isEmpty()) format = percent ? QStringLiteral("%d%%") : QStringLiteral("%d");
  int value = pos_;
  // The percentage is the share of the range, not of the upper limit: position 30 in 20 to 60
  // gives 25. An empty range gives 0 instead of a division by zero.
  if (percent) value = upper_ == lower_ ? 0 : orv::ToInt<int>((static_cast<double>(pos_) - lower_) * 100.0 /
                                                               (static_cast<double>(upper_) - lower_));
  return progress::FormatValue(format, value);
}

QRect CProgressCtrlX::SpanRect(const DrawRecord& record, Span span) const {
  return progress::SpanToRect(span, record.area, record.style & kVertical, record.style & kReverse);
}

void CProgressCtrlX::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The record holds the values of this one paint, so that the drawing steps work from the same
  // style, area and range.
  DrawRecord record{painter, style_, rect(), pos_, lower_, upper_};
  painter.fillRect(record.area, background_);
  if (progress::ShowsBackgroundOnly(pos_, lower_, upper_)) return;
  const int length = style_ & kVertical ? record.area.height() : record.area.width();
  // In snake mode the bar begins at the tail, otherwise at the start of the control.
  const Span bar{style_ & kSnake ? progress::PositionAlong(tailPosition_, lower_, upper_, length) : 0,
                 progress::PositionAlong(pos_, lower_, upper_, length)};
  const Span full{0, length};
  // With kGradientOnBar the whole gradient is squeezed into the bar and moves with it. Without it
  // the gradient spans the control and the growing bar uncovers more of it.
  DrawMultiGradient(record, style_ & kGradientOnBar ? bar : full, bar);
  DrawBarText(record, full, bar);
}

void CProgressCtrlX::DrawMultiGradient(const DrawRecord& record, Span gradient, Span clip) {
  for (const progress::Segment& segment : progress::GradientSegments(gradient, clip, static_cast<int>(gradient_.size())))
    DrawGradient(record, segment.span, segment.drawn, gradient_[segment.colour], gradient_[segment.colour + 1]);
}

void CProgressCtrlX::DrawGradient(const DrawRecord& record, Span span, Span clip, QColor from, QColor to) {
  // A band that only touches the edge of the clip comes back empty and is skipped.
  for (const progress::Band& band : progress::GradientBands(span, clip, from, to))
    if (!band.span.Empty()) record.painter.fillRect(SpanRect(record, band.span), band.colour);
}

void CProgressCtrlX::DrawBarText(const DrawRecord& record, Span full, Span bar) {
  const QString text = BarText();
  if (text.isEmpty()) return;
  QPainter& painter = record.painter;
  const QFontMetrics metrics(font());
  const int cx = metrics.horizontalAdvance(text), cy = metrics.height();
  const bool vertical = record.style & kVertical;
  // The text is not rotated, so along a vertical bar it takes up its height.
  const int extent = vertical ? cy : cx;
  auto anchorIn = [cy](const QRect& area) {
    // The anchor is the middle of the text's bottom edge. In an area 100 by 20 at the origin, a
    // text 14 high gets (50, 17) and so fills the rows from 3 to 16.
    return QPoint(area.left() + area.width() / 2, area.top() + (area.height() + cy) / 2);
  };
  painter.save();
  painter.setFont(font());
  if (record.style & kTextOnBar) {
    // Text on the bar is left out while the bar is too short to hold it.
    if (extent <= bar.Length()) {
      painter.setPen(textOverBar_);
      DrawClippedText(record, bar, text, anchorIn(SpanRect(record, bar)));
    }
  } else {
    const QPoint anchor = anchorIn(record.area);
    if (textOverBar_ == textOverBackground_) {
      painter.setPen(textOverBar_);
      DrawClippedText(record, full, text, anchor);
    } else {
      painter.setPen(textOverBar_);
      // The same text is drawn at the same anchor for each piece, and the clip decides which part
      // shows. A letter across the end of the bar is thus split between the two colours.
      if (!bar.Empty()) DrawClippedText(record, bar, text, anchor);
      painter.setPen(textOverBackground_);
      if (Span after{bar.end, full.end}; !after.Empty()) DrawClippedText(record, after, text, anchor);
      // The ground before the bar is not empty when a snake's tail has left the start.
      if (Span before{full.start, bar.start}; !before.Empty()) DrawClippedText(record, before, text, anchor);
    }
  }
  painter.restore();
}

void CProgressCtrlX::DrawClippedText(const DrawRecord& record, Span span, const QString& text, QPoint anchor) {
  QPainter& painter = record.painter;
  const QFontMetrics metrics(painter.font());
  const int cx = metrics.horizontalAdvance(text), cy = metrics.height();
  painter.save();
  painter.setClipRect(SpanRect(record, span));
  // The box is twice the text width and centred on the anchor, so the text itself is not cut by
  // it.
  painter.drawText(QRect(anchor.x() - cx, anchor.y() - cy, 2 * cx, cy), Qt::AlignHCenter | Qt::AlignBottom, text);
  painter.restore();
}

bool CProgressCtrlX::SetSnakePos(int value, bool relative, int* previous) {
  if (!(style_ & kSnake)) return false;
  const progress::SnakeStep step =
      progress::NextSnakeStep(pos_, value, relative, lower_, upper_, tailPosition_, tailSize_);
  // When the snake has left at one end, the reversed direction lets it come back from there.
  if (step.flipReverse) style_ ^= kReverse;
  tailPosition_ = step.tailPosition;
  *previous = SetStandardPos(step.position);
  // The tail can move while the position stays clamped at the upper end, and SetStandardPos asks
  // for no repaint then.
  update();
  return true;
}
