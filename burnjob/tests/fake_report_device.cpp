/*
 * Records drawing calls in a log owned by the test, so a report's layout can be checked without a
 * printer. The factory holds the log by reference, and its devices stamp texts and lines with the
 * current page. The queries then read the log back. The log must outlive the factory and its
 * devices.
 */
#include "fake_report_device.h"

#include <algorithm>

namespace reporttest {

std::vector<std::string> FakeLog::TextsOn(int page) const {
  std::vector<std::string> out;
  for (const DrawnText& t : texts)
    if (page < 0 || t.page == page) out.push_back(t.text);
  return out;
}

const DrawnText* FakeLog::Find(const std::string& text) const {
  for (const DrawnText& t : texts)
    if (t.text == text) return &t;
  return nullptr;
}

std::vector<std::string> FakeLog::RowOf(const std::string& first) const {
  const DrawnText* anchor = Find(first);
  if (!anchor) return {};
  // The anchor is the first match drawn; equal left edges keep their drawing order.
  std::vector<const DrawnText*> row;
  for (const DrawnText& t : texts)
    if (t.page == anchor->page && t.rect.top == anchor->rect.top) row.push_back(&t);
  std::stable_sort(row.begin(), row.end(),
                   [](const DrawnText* a, const DrawnText* b) { return a->rect.left < b->rect.left; });
  std::vector<std::string> out;
  for (const DrawnText* t : row) out.push_back(t->text);
  return out;
}

int CFakeReportDevice::CreateFont(const SReportFont&) { return m_fonts++; }

void CFakeReportDevice::SelectFont(int font) {
  // An unknown handle leaves the earlier font selected.
  if (font >= 0 && font < m_fonts) m_font = font;
}

SReportTextMetrics CFakeReportDevice::GetTextMetrics() {
  return m_font >= 0 && m_font < 4 ? m_log.metrics[static_cast<size_t>(m_font)] : SReportTextMetrics{};
}

int CFakeReportDevice::GetTextWidth(std::string_view text) {
  int chars = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  return chars * GetTextMetrics().averageWidth;
}

void CFakeReportDevice::DrawText(const SReportRect& rect, std::string_view text, int align) {
  m_log.texts.push_back({m_page, rect, std::string(text), m_font, align});
}

void CFakeReportDevice::DrawLine(int x0, int y0, int x1, int y1) {
  m_log.lines.push_back({m_page, x0, y0, x1, y1, m_pen});
}

void CFakeReportDevice::EndPage() {
  // StartPage takes its index from this count, so the first page is 0 and the next 1.
  ++m_log.pagesEnded;
  m_page = -1;
}

bool CFakeReportDevice::EndDoc() {
  m_log.docEnded = true;
  return m_log.endDocResult;
}

ReportDeviceFactory FakeFactory(FakeLog& log) {
  return [&log](std::string*) -> std::unique_ptr<CReportDevice> {
    ++log.opened;
    return std::make_unique<CFakeReportDevice>(log);
  };
}

}  // namespace reporttest
