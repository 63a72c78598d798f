/*
 * Draws a progress bar with the head position and the percentage written across it. After the
 * first paint, SetCurrent asks for another only if BarWidth or Text would now give something other
 * than what paintEvent last recorded in m_nPaintedBar and m_PaintedText. paintEvent derives bar
 * and text from the members at paint time, so several updates may end in one paint.
 */
#include "cylmain/output/progress.h"

#include <QPainter>
#include <cstdio>

CProgress::CProgress(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

framework::ControlFactory::Creator CProgress::Creator() {
  return [](const uires::ControlTemplate&, QWidget* parent) -> QWidget* { return new CProgress(parent); };
}

void CProgress::SetCurrent(DWORD current, bool repaintNow) {
  m_dwCurrent = current;
  // Most rows change neither the bar's pixels nor the text: nothing to paint.
  if (m_bPainted && BarWidth(width()) == m_nPaintedBar && Text() == m_PaintedText) return;
  if (repaintNow) repaint();
  else update();
}

// Gives -1 for a count beyond the total, which makes paintEvent draw nothing. The product comes
// before the division: with 300 free pixels, row 50 of 200 gives 300 x 50 / 200 = 75.
int CProgress::BarWidth(int clientWidth) const {
  if (m_dwCurrent > m_dwTotal) return -1;
  if (m_dwTotal == 0) return 0;
  const int64_t free = clientWidth - kDialogFrame;
  return free <= 0 ? 0 : static_cast<int>(free * m_dwCurrent / m_dwTotal);
}

unsigned CProgress::Percent() const {
  // In 64 bits: current x 100 overflows 32 bits past 42 million rows.
  return m_dwTotal == 0 ? 0u : static_cast<unsigned>(uint64_t{m_dwCurrent} * 100u / m_dwTotal);
}

QString CProgress::Text() const {
  char text[96];
  if (m_bInch)
    std::snprintf(text, sizeof text, " %0.3lf inch  %3u %% ", m_dbHeadPosition * 0.03937007874015748, Percent());
  else if (m_bTwoDecimals)
    std::snprintf(text, sizeof text, " %5.2lf mm  %3u %% ", m_dbHeadPosition, Percent());
  else
    std::snprintf(text, sizeof text, " %5.0lf mm  %3u %% ", m_dbHeadPosition, Percent());
  return QString::fromLatin1(text);
}

void CProgress::paintEvent(QPaintEvent*) {
  const int bar = BarWidth(width());
  m_nPaintedBar = bar;
  if (bar < 0) return;
  m_PaintedText = Text();
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QRect done(0, 0, bar, height());
  if (bar > 0) painter.fillRect(done, QColor(0, 0, 255));
  // The text in two colours, so each part reads on what lies under it.
  const int flags = Qt::AlignCenter | Qt::TextSingleLine;
  // Qt replaces the clip at each call, so the two halves meet at x = bar and no pixel of text is
  // drawn twice.
  painter.setClipRect(QRect(bar, 0, width() - bar, height()));
  painter.setPen(palette().windowText().color());
  painter.drawText(rect(), flags, m_PaintedText);
  painter.setClipRect(done);
  painter.setPen(QColor(255, 255, 255));
  painter.drawText(rect(), flags, m_PaintedText);
  m_bPainted = 1;
}
