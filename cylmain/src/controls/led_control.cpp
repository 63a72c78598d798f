/*
 * Shows a number as a row of green digits on black cells. CLEDGroup replaces the placeholder
 * controls of a dialog by CLEDControl cells, keeps the text shown last and passes on the
 * characters that changed; each cell repaints when its value differs. The group deletes its cells,
 * unless their parent widget did so before.
 */
#include "cylmain/controls/led_control.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cstring>

#include "framework/dialog_items.h"

namespace {
// The frame height of a sizable window, which the cell's font gives up.
constexpr int kFrameHeight = 4;
}  // namespace

CLEDControl::CLEDControl(QWidget* parent) : QWidget(parent) {}

framework::ControlFactory::Creator CLEDControl::Creator() {
  return [](const uires::ControlTemplate&, QWidget* parent) -> QWidget* { return new CLEDControl(parent); };
}

void CLEDControl::SetDigit(uint16_t value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void CLEDControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = rect();
  painter.fillRect(r, Qt::black);

  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPixelSize(std::max(1, r.height() - kFrameHeight));
  const int width = r.width() - 4 * kFrameHeight;
  const int natural = QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
  // Stretches the digit to the cell's width whatever the font's own proportions: with 24 pixels
  // free and a natural width of 32 the stretch is 75 percent. The clamp keeps it in the range that
  // QFont takes.
  if (width > 0 && natural > 0) font.setStretch(std::clamp(100 * width / natural, 1, 4000));
  painter.setFont(font);
  painter.setPen(QColor(0, 255, 0));
  painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("  "));
  const QChar shown = Character();
  if (!shown.isNull()) painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString(shown));

  // Black, then white, light grey and grey outlines over the same rectangle:
  // the thinner ones are left on the outside.
  const QRect outline(0, 0, r.width() - 1, r.height() - 1);
  const std::pair<QColor, int> pens[] = {
      {Qt::black, 5}, {Qt::white, 1}, {QColor(192, 192, 192), 2}, {QColor(128, 128, 128), 1}};
  painter.setBrush(Qt::NoBrush);
  for (const auto& [colour, penWidth] : pens) {
    painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(outline);
  }
}

CLEDGroup::CLEDGroup(QWidget* parent, const uint32_t* ids, int count)
    : count_(std::clamp(count, 0, kMaxCells)), parent_(parent) {
  // The text starts as zeros, so a '0' in the first SetText is no change and is not sent to its
  // cell.
  std::fill(text_.begin(), text_.begin() + count_, '0');
  if (ids) std::copy(ids, ids + count_, ids_.begin());
  auto* items = dynamic_cast<framework::DialogItems*>(parent);
  for (int i = 0; i < count_ && items; ++i) {
    QWidget* item = items->GetDlgItem(static_cast<int>(ids_[i]));
    if (!item) continue;
    // The cell takes the control's place and id.
    auto* cell = new CLEDControl(item->parentWidget());
    cell->setGeometry(item->geometry());
    framework::SetControlId(cell, static_cast<int>(ids_[i]));
    cell->stackUnder(item);
    // Asks isHidden and not isVisible: while the dialog itself is not yet shown, isVisible is
    // false for all its controls and the cells would stay hidden.
    cell->setVisible(!item->isHidden());
    // The control goes after its place, order and visibility were copied, and before the cell is
    // entered under the same id.
    delete item;
    items->AddItem(static_cast<int>(ids_[i]), cell);
    cells_[i] = cell;
  }
}

CLEDGroup::~CLEDGroup() {
  // The cells are guarded pointers: one that was deleted with its parent reads as null here, and
  // deleting null does nothing.
  for (QPointer<CLEDControl>& cell : cells_) delete cell.data();
}

CLEDControl* CLEDGroup::Cell(int index) const {
  return index >= 0 && index < count_ ? cells_[index] : nullptr;
}

void CLEDGroup::SetText(const char* text) {
  const std::array<char, kMaxCells + 1> old = text_;
  // Reads at most count_ characters, so a longer text is cut and one without a terminator is not
  // read past that length.
  const size_t length = text ? strnlen(text, static_cast<size_t>(count_)) : 0;
  std::memcpy(text_.data(), text ? text : "", length);
  text_[length] = '\0';
  for (int i = 0; i < count_; ++i)
    if (text_[i] != old[i] && cells_[i])
      cells_[i]->SetDigit(static_cast<uint16_t>(static_cast<unsigned char>(text_[i]) - '0'));
}
