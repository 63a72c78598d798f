/*
 * Draws curves of whole-number samples with a grid, a legend and a scroll bar. The setters only
 * change state and ask for a repaint; paintEvent then settles the position, brings the scroll bar
 * in line, draws graph and legend into images and copies those to the widget. position_ counts
 * samples and offset_ is the same place in pixels, so the two must change together. While
 * followNewest_ is set, each paint moves to the newest samples. A chart passes its scrolling on to
 * the charts linked to it.
 */
#include "cylmain/history/history_graph_ctrl.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <qdrawutil.h>

#include "framework/dialog_items.h"
#include "orv/convert.h"

namespace {

QFont LegendFont() { return QFont("Verdana", 8); }

// Floor division, for grid lines left of a negative offset.
int64_t FloorDiv(int64_t a, int64_t b) {
  // C++ division rounds towards zero: -120 / 50 gives -2 with a remainder, so the result here is
  // -3.
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

CHistoryGraphCtrl::CHistoryGraphCtrl(QWidget* parent) : QWidget(parent) {
  // Qt won't clear the background first, which holds because paintEvent fills the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The chart needs the focus to receive the End key; the scroll bar below takes none, so it can't
  // draw the keys away.
  setFocusPolicy(Qt::ClickFocus);
  scrollBar_ = new QScrollBar(Qt::Horizontal, this);
  framework::SetControlId(scrollBar_, kScrollBarId);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  scrollBar_->setRange(0, 0);
  scrollBar_->setPageStep(0);
  scrollBar_->setValue(0);
  scrollBarHeight_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar_);
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    // Changes made by SyncScrollBar during a paint are not the operator's, and must not alter
    // followNewest_ or reach the linked charts.
    if (!syncing_) OnScroll(value);
  });
  Layout();
}

CHistoryGraphCtrl::~CHistoryGraphCtrl() = default;

void CHistoryGraphCtrl::Invalidate() {
  // Many values arrive at once; one repaint takes them all.
  if (updatePending_) return;
  updatePending_ = true;
  update();
}

// The returned index is the one that AddValue, SetValues and the getters take.
int CHistoryGraphCtrl::AddCurve(const QString& name, QColor colour) {
  curves_.push_back({name, colour, {}});
  Invalidate();
  return static_cast<int>(curves_.size()) - 1;
}

void CHistoryGraphCtrl::AddValue(int curve, int32_t value) {
  if (curve < 0 || curve >= CurveCount()) return;
  curves_[curve].values.push_back(value);
  CountValues(curves_[curve].values.size());
}

void CHistoryGraphCtrl::SetValues(int curve, std::vector<int32_t> values) {
  if (curve < 0 || curve >= CurveCount()) return;
  curves_[curve].values = std::move(values);
  // Counted afresh over all curves, because the replaced one may have been the longest and the
  // count otherwise only grows.
  valueCount_ = 0;
  for (const Curve& c : curves_) CountValues(c.values.size());
}

void CHistoryGraphCtrl::CountValues(size_t size) {
  const int count = orv::Saturate<int>(size);
  if (count > valueCount_) valueCount_ = count;
  scrollRange_ = valueCount_;
  Invalidate();
}

// An unknown curve gives a shared empty vector. Don't keep the reference: replacing the values
// changes what it shows, and AddCurve may move the curves in memory.
const std::vector<int32_t>& CHistoryGraphCtrl::Values(int curve) const {
  static const std::vector<int32_t> none;
  return curve >= 0 && curve < CurveCount() ? curves_[curve].values : none;
}

QString CHistoryGraphCtrl::CurveName(int curve) const {
  return curve >= 0 && curve < CurveCount() ? curves_[curve].name : QString();
}

QColor CHistoryGraphCtrl::CurveColor(int curve) const {
  return curve >= 0 && curve < CurveCount() ? curves_[curve].colour : QColor();
}

void CHistoryGraphCtrl::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  Invalidate();
}

void CHistoryGraphCtrl::SetStep(int pixels) {
  // The page is the graph width over the step: no step of 0.
  step_ = std::max(1, pixels);
  // The same sample stays at the left edge: position 100 moves from pixel 100 to 300 when the step
  // goes from 1 to 3.
  offset_ = orv::Saturate<int>(static_cast<int64_t>(step_) * position_);
  Layout();
  Invalidate();
}

void CHistoryGraphCtrl::SetGridSpacing(int value) {
  gridSpacing_ = value;
  Invalidate();
}

void CHistoryGraphCtrl::SetBackgroundColor(QColor colour) {
  background_ = colour;
  Invalidate();
}

void CHistoryGraphCtrl::SetGridColor(QColor colour) {
  gridColour_ = colour;
  Invalidate();
}

void CHistoryGraphCtrl::SetTextColor(QColor colour) {
  textColour_ = colour;
  Invalidate();
}

void CHistoryGraphCtrl::SetLegendSize(int size) {
  legendSize_ = std::max(0, size);
  Layout();
  Invalidate();
}

void CHistoryGraphCtrl::SetLegendLeft(bool left) {
  legendLeft_ = left;
  Layout();
  Invalidate();
}

// Links go one way, from this chart to the other. They are QPointers, which turn null when the
// other chart is deleted, so the loops over them test each one.
void CHistoryGraphCtrl::LinkGraph(CHistoryGraphCtrl* other) {
  if (!other || other == this) return;
  linked_.emplace_back(other);
  other->ShowScrollBar(false);
  Invalidate();
}

void CHistoryGraphCtrl::ShowScrollBar(bool show) {
  scrollBar_->setHidden(!show);
  // A height of 0 gives the hidden bar's room to the graph in Layout.
  scrollBarHeight_ = show ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar_) : 0;
  Layout();
  Invalidate();
}

// Divides the widget into graph, scroll bar and legend. A left legend takes the full height;
// otherwise it lies below the scroll bar.
void CHistoryGraphCtrl::Layout() {
  const int w = width(), h = height();
  const int sb = scrollBarHeight_;
  if (legendLeft_) {
    graphRect_ = QRect(legendSize_, 0, std::max(0, w - legendSize_), std::max(0, h - sb));
    legendRect_ = QRect(0, 0, legendSize_, h);
  } else {
    graphRect_ = QRect(0, 0, w, std::max(0, h - legendSize_ - sb));
    const int legendTop = graphRect_.height() + sb;
    legendRect_ = QRect(0, legendTop, w, std::max(0, h - legendTop));
  }
  scrollBar_->setGeometry(graphRect_.left(), graphRect_.top() + graphRect_.height(), graphRect_.width(), sb);
  // Whole samples that fit: a width of 500 with step 3 gives 166.
  page_ = graphRect_.width() / step_;
  // New images have no drawn content until the next paint, so a call of Layout needs a repaint
  // after it. An empty size gives a null image, which the paint methods skip.
  graphImage_ = QImage(graphRect_.size(), QImage::Format_RGB32);
  legendImage_ = QImage(legendRect_.size(), QImage::Format_RGB32);
}

void CHistoryGraphCtrl::SyncScrollBar() {
  // The widget's last position is where the newest page starts.
  syncing_ = true;
  // The range comes before the value, because QScrollBar clamps a value to its present range. A
  // negative position, from fewer samples than a page, shows as 0.
  scrollBar_->setRange(0, std::max(0, scrollRange_ - page_ + 1));
  scrollBar_->setPageStep(std::max(1, page_));
  scrollBar_->setValue(std::max(0, position_));
  syncing_ = false;
}

void CHistoryGraphCtrl::OnScroll(int position) {
  position_ = position;
  offset_ = orv::Saturate<int>(static_cast<int64_t>(step_) * position);
  // With 1000 samples and a page of 200, scrolling to 800 or beyond turns following on, and 799
  // turns it off.
  followNewest_ = static_cast<int64_t>(position) >= static_cast<int64_t>(valueCount_) - page_;
  Invalidate();
  for (const QPointer<CHistoryGraphCtrl>& other : linked_)
    if (other) other->TakeScroll(position_, offset_, followNewest_);
}

// Doesn't pass the position on to its own links, so charts linked to each other can't call back
// and forth.
void CHistoryGraphCtrl::TakeScroll(int position, int offset, bool followNewest) {
  position_ = position;
  offset_ = offset;
  followNewest_ = followNewest;
  Invalidate();
}

// Sets only the flag; each chart works out its new position when it paints.
void CHistoryGraphCtrl::OnEndKey() {
  followNewest_ = true;
  Invalidate();
  for (const QPointer<CHistoryGraphCtrl>& other : linked_)
    if (other) {
      other->followNewest_ = true;
      other->Invalidate();
    }
}

void CHistoryGraphCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
  Invalidate();
}

void CHistoryGraphCtrl::keyReleaseEvent(QKeyEvent* event) {
  // A held key also sends release events as it repeats; only the real release counts.
  if (event->key() == Qt::Key_End && !event->isAutoRepeat()) {
    OnEndKey();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void CHistoryGraphCtrl::paintEvent(QPaintEvent*) {
  updatePending_ = false;
  if (followNewest_) {
    // Puts the newest sample at the right edge: 1000 samples and a page of 200 give 799, so sample
    // 999 is 200 steps in. With 10 samples the position is -191, and the short curve still ends at
    // the right.
    position_ = orv::Saturate<int>(static_cast<int64_t>(valueCount_) - page_ - 1);
    offset_ = orv::Saturate<int>(static_cast<int64_t>(step_) * position_);
  }
  SyncScrollBar();
  PaintGraph();
  PaintLegend();
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.drawImage(graphRect_.topLeft(), graphImage_);
  painter.drawImage(legendRect_.topLeft(), legendImage_);
}

void CHistoryGraphCtrl::PaintGraph() {
  if (graphImage_.isNull()) return;
  const int w = graphImage_.width(), h = graphImage_.height();
  QPainter p(&graphImage_);
  p.fillRect(0, 0, w, h, background_);
  p.setPen(QPen(gridColour_, 1));
  const int64_t offset = offset_;
  if (gridSpacing_ > 0) {
    // Upright lines stand every gridSpacing_ pixels and scroll with the curves. At offset 120 and
    // spacing 50 the first is k = 2 at x = -20, which is skipped, and the next is at 30.
    for (int64_t k = FloorDiv(offset, gridSpacing_); gridSpacing_ * k - offset < w; ++k) {
      const int64_t x = gridSpacing_ * k - offset;
      if (x >= 0) p.drawLine(static_cast<int>(x), 0, static_cast<int>(x), h);
    }
  }
  const int64_t range = static_cast<int64_t>(maximum_) - minimum_;
  if (gridSpacing_ > 0 && range > 0) {
    p.setFont(LegendFont());
    const int descent = QFontMetrics(p.font()).descent();
    // Lines denser than the pixel rows add nothing: at most two per row.
    int64_t lines = 0;
    for (int64_t value = 0; value <= range && lines <= 2 * static_cast<int64_t>(h) + 2;
         value += gridSpacing_, ++lines) {
      // Here the spacing counts in values: with a height of 275 and a range of 550, the line for
      // 50 lies at y = 250.
      const int y = static_cast<int>(h - h * value / range);
      p.setPen(QPen(gridColour_, 1));
      p.drawLine(0, y, w, y);
      p.setPen(textColour_);
      p.drawText(2, y - descent - 1, QString::asprintf("%d", static_cast<int>(value)));
    }
  }
  // The curves are scaled by dividing by the maximum, so at 0 they are left out.
  if (maximum_ == 0) return;
  const int64_t step = step_;
  const int64_t maximum = maximum_;
  for (const Curve& curve : curves_) {
    const std::vector<int32_t>& v = curve.values;
    if (v.size() < 2) continue;
    p.setPen(QPen(curve.colour, 1));
    // The first segment that can reach into the graph; nothing left of it is visited.
    int64_t first = offset > 0 ? offset / step - 1 : 0;
    // An offset smaller than the step gives -1 above: offset 3 with step 5 is 0 - 1.
    first = std::max<int64_t>(first, 0);
    for (int64_t j = first; j + 1 < static_cast<int64_t>(v.size()); ++j) {
      const int64_t x1 = step * j - offset, x2 = x1 + step;
      if (x1 > w) break;
      if (x2 < 0) continue;
      // A value of 0 lies on the bottom pixel row. With a height of 200 and a maximum of 550, 275
      // gives y = 99.
      const int64_t y1 = h - h * v[j] / maximum - 1;
      const int64_t y2 = h - h * v[j + 1] / maximum - 1;
      p.drawLine(QLineF(x1, y1, x2, y2));
    }
  }
}

void CHistoryGraphCtrl::PaintLegend() {
  if (legendImage_.isNull()) return;
  const int w = legendImage_.width(), h = legendImage_.height();
  QPainter p(&legendImage_);
  const QPalette& colours = palette();
  p.fillRect(0, 0, w, h, colours.color(QPalette::Button));
  qDrawWinPanel(&p, 0, 0, w, h, colours, false);
  p.setFont(LegendFont());
  const QFontMetrics metrics(p.font());
  const int textHeight = metrics.height();

  // Columns of entries first, so that a left legend can centre them.
  struct Entry {
    const Curve* curve;
    int x, y;
  };
  std::vector<Entry> entries;
  std::vector<std::pair<size_t, int>> columnEnds;  // first entry after the column, its height
  int x = 5, y = 5, columnWidth = 0;
  for (const Curve& curve : curves_) {
    // The test for y != 5 lets each column take at least one entry, even where the legend is too
    // low for a single line.
    if (y != 5 && y + textHeight > h - 5) {
      columnEnds.push_back({entries.size(), y - 5});
      x += columnWidth + 10;
      y = 5;
      columnWidth = 0;
    }
    entries.push_back({&curve, x, y});
    columnWidth = std::max(columnWidth, textHeight + 4 + metrics.horizontalAdvance(curve.name));
    y += textHeight + 2;
  }
  // Closes the last column, so each entry index is below some column end and the search in the
  // drawing loop stops in range.
  columnEnds.push_back({entries.size(), y - 5});

  size_t column = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    while (i >= columnEnds[column].first) ++column;
    int top = entries[i].y;
    // The 5 taken off is the top margin already in y. With a height of 38 and text 13 high, a
    // single entry makes a column of 15 and starts at 5 + 11 - 5 = 11.
    if (legendLeft_) top += (h - columnEnds[column].second) / 2 - 5;
    p.fillRect(entries[i].x, top, textHeight, textHeight, entries[i].curve->colour);
    p.setPen(colours.color(QPalette::ButtonText));
    p.drawText(QRect(entries[i].x + textHeight + 4, top, std::max(0, w - entries[i].x), textHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, entries[i].curve->name);
  }
}
