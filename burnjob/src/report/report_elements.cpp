/*
 * Draws text boxes, page numbers, rules and tone curves on a report device. An element keeps its
 * rectangle and a pointer to its report; when that pointer is set, the derived classes first
 * select the report's font or pen, otherwise they draw with what the device has selected. A page
 * number becomes text only when drawn and then takes the text box's path.
 */
#include "report/report_elements.h"

#include <cstdio>

#include "report/easy_report.h"

void CElement::Draw(CReportDevice& dc) {
  dc.DrawText({0, 0, m_rect.right, m_rect.bottom}, "Must override draw method in derived classes", REPORT_ALIGN_LEFT);
}

void CTextBox::Draw(CReportDevice& dc) {
  if (m_pReport) m_pReport->SelectFont(dc, m_nFont);
  dc.DrawText(m_rect, m_strText, m_nAlign);
}

// The text is rebuilt at each draw because the report's current page is known only then. Pages
// count from 0, so page 0 of 3 prints "Page: 1 of 3".
void CPageNum::Draw(CReportDevice& dc) {
  if (m_pReport) {
    char text[64];
    std::snprintf(text, sizeof text, "Page: %d of %d", m_pReport->GetPrintedPage() + 1, m_pReport->GetPageCount());
    m_strText = text;
  }
  CTextBox::Draw(dc);
}

void CHline::Draw(CReportDevice& dc) {
  if (m_pReport) dc.SelectPen(m_pReport->GetPenWidth());
  dc.DrawLine(m_rect.left, m_rect.top, m_rect.right, m_rect.top);
}

// Scales bytes to percent: 51 becomes 20, 255 becomes 100. Null values or a count below 1 leave
// the curve empty, and Draw then shows just frame, grid and percent scale.
CRasterGraph::CRasterGraph(const SReportRect& rect, const BYTE* values, int count) : CElement(rect) {
  if (!values || count <= 0) return;
  m_adbPoints.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) m_adbPoints.push_back(values[i] * (1.0 / 255.0) * 100.0);
}

void CRasterGraph::Draw(CReportDevice& dc) {
  // The labels use the data font: its fixed pitch makes four widths hold "100%".
  if (m_pReport) {
    m_pReport->SelectFont(dc, CEasyReport::FONT_DATA);
    dc.SelectPen(m_pReport->GetPenWidth());
  }
  const SReportTextMetrics tm = dc.GetTextMetrics();
  const int left = m_rect.left + 4 * tm.maxWidth + 3;
  const int right = m_rect.right - 4 * tm.maxWidth / 2;
  const int top = m_rect.top;
  const int bottom = m_rect.bottom - tm.height;
  const int width = right - left;
  const int height = bottom - top;
  const int count = static_cast<int>(m_adbPoints.size());

  dc.DrawLine(left, top, right, top);
  dc.DrawLine(right, top, right, bottom);
  dc.DrawLine(right, bottom, left, bottom);
  dc.DrawLine(left, bottom, left, top);

  char text[32];
  const int halfLabel = 3 * tm.maxWidth;
  for (int p = 0; p < 100; p += 10) {
    const int x = left + width * p / 100;
    dc.DrawLine(x, top, x, bottom);
    if (count > 0) {
      // p ends at 90, so the index stays below count: 256 points at p = 50 give index 128.
      std::snprintf(text, sizeof text, "%3.1f%%", m_adbPoints[static_cast<size_t>(count * p / 100)]);
      dc.DrawText({x - halfLabel, bottom, x + halfLabel, bottom + tm.height}, text, REPORT_ALIGN_CENTRE);
    }
    const int y = top + height * p / 100;
    dc.DrawLine(left, y, right, y);
    // y grows downwards, so the top grid line (p = 0) is labelled 100%.
    std::snprintf(text, sizeof text, "%d%%", 100 - p);
    dc.DrawText({m_rect.left, y - tm.height / 2, left - 3, y + tm.height - tm.height / 2}, text, REPORT_ALIGN_RIGHT);
  }
  if (count == 0) return;  // no curve and no values to label
  std::snprintf(text, sizeof text, "%3.1f%%", m_adbPoints.back());
  dc.DrawText({right - halfLabel, bottom, right + halfLabel, bottom + tm.height}, text, REPORT_ALIGN_CENTRE);

  // The curve starts in the lower left corner, so its first segment rises straight up to the first
  // value.
  int x0 = left;
  int y0 = bottom;
  for (int i = 0; i < count; ++i) {
    // The product is formed in 64 bits so that many points on a wide graph cannot overflow an int.
    const int x = left + static_cast<int>(static_cast<long long>(i) * width / count);
    const int y = bottom - static_cast<int>(m_adbPoints[static_cast<size_t>(i)] * height / 100.0);
    dc.DrawLine(x0, y0, x, y);
    x0 = x;
    y0 = y;
  }
}
