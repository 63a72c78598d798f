/*
 * Lays out a report as a list of positioned elements and draws them only in Print. BeginReport
 * opens the device, because text has to be measured during layout, and writes the first headers.
 * Rows, paragraphs and graphs then add elements at m_nCurrentY and move it down, while EjectPage
 * adds the footer and notes in m_PageEnds where the page stops. Print closes the last page,
 * replays the elements page by page and releases the device. Columns must be set after
 * BeginReport, which clears them and loads the font sizes they depend on.
 */
#include "report/easy_report.h"

#include <algorithm>

#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace {

// In UTF-8 the bytes 0x80 to 0xBF continue a character; a cut in front of one would split it.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte position after the character that starts at pos.
size_t NextChar(std::string_view text, size_t pos) {
  // pos must lie before the end of the text, otherwise the result points past it.
  ++pos;
  while (pos < text.size() && IsContinuation(text[pos])) ++pos;
  return pos;
}

// Byte position where the character before pos starts.
size_t PreviousChar(std::string_view text, size_t pos) {
  if (pos == 0) return 0;
  --pos;
  while (pos > 0 && IsContinuation(text[pos])) --pos;
  return pos;
}

// A missing heading still takes up one line; "a\nb" counts as two.
int CountLines(const char* text) {
  if (!text) return 1;
  return 1 + static_cast<int>(std::count(text, text + std::char_traits<char>::length(text), '\n'));
}

}  // namespace

CEasyReport::CEasyReport() : m_deviceFactory(&OpenPrintTargetDevice) {}

// During destruction the virtual call reaches this class's own Clear, not an override in a derived
// class.
CEasyReport::~CEasyReport() { Clear(); }

// The report owns the element; the returned pointer is good until Clear. Elements are drawn in the
// order they were added, and that order also decides which page they belong to.
template <class T, class... Args>
T* CEasyReport::Add(Args&&... args) {
  auto element = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = element.get();
  raw->SetReport(this);
  m_Elements.push_back(std::move(element));
  return raw;
}

void CEasyReport::Clear() {
  m_Elements.clear();
  m_PageEnds.clear();
  // Resets the device index to -1, which makes SelectFont skip the font until SetupTextMetrics has
  // created it again.
  for (SFontInfo& f : m_aFont) f = SFontInfo{};
}

void CEasyReport::SelectFont(CReportDevice& dc, int font) const {
  if (font >= 0 && font < FONT_COUNT && m_aFont[font].device >= 0) dc.SelectFont(m_aFont[font].device);
}

void CEasyReport::SetupTextMetrics(CReportDevice& dc) {
  // The stock font stands for the system's variable-width font.
  const SReportFont fonts[FONT_COUNT] = {
      {"DejaVu Serif", 20.0, true, true},
      {"DejaVu Serif", 10.0, true, true},
      {"DejaVu Sans Mono", 10.0, false, false},
      {"DejaVu Sans", 8.0, false, false},
  };
  // The index ties the table to the FONT_ constants, so both must keep the same order. Metrics are
  // read from the selected font, hence the selection before each query. The break character comes
  // from the data font, the one WriteParagraph wraps text in.
  for (int i = 0; i < FONT_COUNT; ++i) {
    m_aFont[i].device = dc.CreateFont(fonts[i]);
    dc.SelectFont(m_aFont[i].device);
    const SReportTextMetrics tm = dc.GetTextMetrics();
    m_aFont[i].averageWidth = tm.averageWidth;
    m_aFont[i].height = i == FONT_STOCK ? tm.height + tm.externalLeading : tm.height;
    if (i == FONT_DATA) m_cBreakChar = tm.breakChar;
  }
}

bool CEasyReport::BeginReport() {
  // A report already under way goes on unchanged, with its pages and elements kept.
  if (m_pDevice) return true;
  // Done here and not in Print, so the elements of a finished report can still be read until the
  // next one begins.
  Clear();
  m_strDate = winsys::LocalTimeText(HDWSETUP_GetLanguage() != LANGUAGE_ENGLISH ? "Datum/Zeit: %Y.%m.%d / %H:%M"
                                                                               : "Date/Time: %Y.%m.%d / %H:%M");
  // Stays as the logged reason when no factory is set.
  std::string error = "no print device";
  std::unique_ptr<CReportDevice> device = m_deviceFactory ? m_deviceFactory(&error) : nullptr;
  if (!device) {
    ORVERROR_WriteToLOGFile("BeginReport: %s \n", error.c_str());
    return false;
  }
  m_pDevice = std::move(device);
  // The layout follows the sheet the device prints on.
  if (const SReportPaper paper = m_pDevice->GetPaper(); paper.width > 0 && paper.height > 0) {
    // A device that gives no usable size leaves the page dimensions as they were.
    m_nPageWidth = paper.width;
    m_nPageHeight = paper.height;
  }
  SetupTextMetrics(*m_pDevice);
  m_nCurrentY = m_nTopMargin;
  m_nPageCount = 0;
  m_nPrintedPage = 0;
  m_pDataCols = nullptr;
  m_nDataCols = 0;
  m_bRowPending = FALSE;
  // With the default sizes the report header starts at 127 and the page header at 327, which puts
  // the first row at 427.
  if (m_nReportHeaderHeight > 0) {
    WriteReportHeader({m_nLeftMargin, m_nCurrentY, m_nPageWidth - m_nRightMargin, m_nCurrentY + m_nReportHeaderHeight});
    m_nCurrentY += m_nReportHeaderHeight;
  }
  if (m_nPageHeaderHeight > 0) {
    WritePageHeader({m_nLeftMargin, m_nCurrentY, m_nPageWidth - m_nRightMargin, m_nCurrentY + m_nPageHeaderHeight});
    m_nCurrentY += m_nPageHeaderHeight;
  }
  return true;
}

void CEasyReport::WriteReportHeader(const SReportRect& rect) {
  Add<CTextBox>(rect, m_strCompany, FONT_TITLE, REPORT_ALIGN_CENTRE);
}

// A hook for derived classes; EjectPage does not call it while the report footer height is 0.
void CEasyReport::WriteReportFooter(const SReportRect&) {}

void CEasyReport::WritePageHeader(const SReportRect& rect) {
  Add<CTextBox>(rect, m_strReportTitle, FONT_CAPTION, REPORT_ALIGN_LEFT);
  const SReportRect rightHalf{(rect.left + rect.right) / 2, rect.top, rect.right, rect.bottom};
  Add<CTextBox>(rightHalf, m_strDate, FONT_CAPTION, REPORT_ALIGN_RIGHT);
  Add<CHline>(SReportRect{rect.left, rect.bottom - 10, rect.right, rect.bottom - 10});
}

void CEasyReport::WritePageFooter(const SReportRect& rect) {
  Add<CHline>(SReportRect{rect.left, rect.top + 10, rect.right, rect.top + 10});
  Add<CPageNum>(rect, FONT_CAPTION, REPORT_ALIGN_CENTRE);
}

// The tab stops hold one more entry than there are columns, so column i spans stops i to i + 1.
// With an average width of 20 and columns of 40, 30 and 20 characters they are 127, 927, 1527 and
// 1927.
void CEasyReport::SetDataCols(const SColumnDef* columns, int count) {
  m_anTabStops.clear();
  if (!columns || count <= 0) {
    m_pDataCols = nullptr;
    m_nDataCols = 0;
    // Headings still waiting for a first row are dropped.
    m_bRowPending = FALSE;
    const int step = 8 * m_aFont[FONT_DATA].averageWidth;
    // The step is 0 until fonts are loaded; without that check the loop would not end.
    for (int x = m_nLeftMargin; step > 0 && x <= m_nPageWidth - m_nRightMargin; x += step) m_anTabStops.push_back(x);
    return;
  }
  m_pDataCols = columns;
  m_nDataCols = count;
  int x = m_nLeftMargin;
  int lines = 1;
  m_anTabStops.push_back(x);
  for (int i = 0; i < count; ++i) {
    x += columns[i].nChars * m_aFont[FONT_DATA].averageWidth;
    m_anTabStops.push_back(x);
    lines = std::max(lines, CountLines(columns[i].pszHeading));
  }
  m_nHeadingHeight = m_aFont[FONT_CAPTION].height * lines;
  // The headings wait for the first AtTab, so a set without rows prints none and headings are not
  // parted from their first row.
  if (m_bDelayHeadings) {
    m_bRowPending = TRUE;
    return;
  }
  if (m_nCurrentY + m_nHeadingHeight + GetRowHeight() > RowLimit()) EjectPage(false);
  WriteColumnHeadings();
}

void CEasyReport::WriteColumnHeadings() {
  for (int i = 0; i < m_nDataCols; ++i) {
    const SColumnDef& col = m_pDataCols[i];
    Add<CTextBox>(SReportRect{m_anTabStops[i], m_nCurrentY, m_anTabStops[i + 1], m_nCurrentY + m_nHeadingHeight},
                  col.pszHeading ? col.pszHeading : "", FONT_CAPTION, col.nAlign);
  }
  m_nCurrentY += m_nHeadingHeight;
}

// Writes a cell at the current y without moving down, so the cells of a row can be written one
// after another; NextRow ends the row. In free text mode the column is ignored.
void CEasyReport::AtTab(int column, std::string_view text) {
  if (m_nDataCols == 0) {
    WriteParagraph(text);
    return;
  }
  if (m_bRowPending) {
    // Room is needed for the headings and one row together.
    if (m_nHeadingHeight + m_nCurrentY + GetRowHeight() > RowLimit()) EjectPage(false);
    if (!m_bHeadingsPerPage) WriteColumnHeadings();
    m_bRowPending = FALSE;
  }
  // A column beyond the set takes the last one's place out to the right margin.
  column = std::max(column, 0);
  int align = REPORT_ALIGN_LEFT;
  SReportRect cell{0, m_nCurrentY, 0, m_nCurrentY + GetRowHeight()};
  if (column < m_nDataCols) {
    cell.left = m_anTabStops[static_cast<size_t>(column)];
    cell.right = m_anTabStops[static_cast<size_t>(column) + 1];
    align = m_pDataCols[column].nAlign;
  } else {
    cell.left = m_anTabStops[static_cast<size_t>(m_nDataCols) - 1];
    cell.right = m_nPageWidth - m_nRightMargin;
    align = m_pDataCols[m_nDataCols - 1].nAlign;
  }
  Add<CTextBox>(cell, std::string(text), FONT_DATA, align);
}

void CEasyReport::WriteParagraph(std::string_view text) {
  if (!m_pDevice) return;
  CReportDevice& dc = *m_pDevice;
  // Widths are measured in the font selected on the device, so it has to be the one the lines are
  // drawn in.
  SelectFont(dc, FONT_DATA);
  const int width = m_nPageWidth - m_nLeftMargin - m_nRightMargin;
  size_t pos = 0;
  while (pos < text.size()) {
    if (m_nCurrentY + GetRowHeight() > RowLimit()) EjectPage(false);
    const std::string_view rest = text.substr(pos);
    // Longest prefix that fits; every line takes at least one character, so
    // a width that fits nothing still comes to an end.
    size_t fit = 0;
    for (size_t next = NextChar(rest, 0); dc.GetTextWidth(rest.substr(0, next)) <= width; next = NextChar(rest, next)) {
      fit = next;
      if (next >= rest.size()) break;
    }
    size_t length = fit;
    // A line that would end inside a word goes back to the last blank: if "engraving spe" fits of
    // "engraving speed", the line is "engraving" and "speed" starts the next. Without a blank the
    // word is cut one character before the longest fit.
    if (length < rest.size() && rest[length] != m_cBreakChar) {
      const size_t blank = rest.substr(0, length).rfind(m_cBreakChar);
      length = blank != std::string_view::npos ? blank : PreviousChar(rest, length);
    }
    // Reached when nothing fits or the only blank is at the start; taking one character keeps the
    // loop moving.
    if (length == 0) length = NextChar(rest, 0);
    Add<CTextBox>(SReportRect{m_nLeftMargin, m_nCurrentY, m_nPageWidth - m_nRightMargin, m_nCurrentY + GetRowHeight()},
                  std::string(rest.substr(0, length)), FONT_DATA, REPORT_ALIGN_LEFT);
    m_nCurrentY += GetRowHeight();
    pos += length;
    // Only the blank at the break is swallowed; further blanks begin the next line.
    if (pos < text.size() && text[pos] == m_cBreakChar) ++pos;
  }
}

void CEasyReport::NextRow() {
  m_nCurrentY += GetRowHeight();
  // Looks one row ahead, so a row always fits after the call. By default rows end at 2794 - 100 -
  // 127 = 2567: with a height of 42, y = 2525 stays on the page and 2526 starts a new one.
  if (m_nPageFooterHeight + m_nCurrentY + GetRowHeight() > m_nPageHeight - m_nBottomMargin) EjectPage(false);
}

// As wide as the text, and like a row never into the page footer.
void CEasyReport::AddGraph(const BYTE* values, int count) {
  EjectPageUnlessRoom(m_nGraphHeight);
  Add<CRasterGraph>(SReportRect{m_nLeftMargin, m_nCurrentY, m_nPageWidth - m_nRightMargin, m_nCurrentY + m_nGraphHeight},
                    values, count);
  m_nCurrentY += m_nGraphHeight;
}

// Headings still pending are not counted; the caller adds their height, as ProtocolEntry does.
void CEasyReport::EjectPageUnlessRoom(int height) {
  if (m_nCurrentY + height > RowLimit()) EjectPage(false);
}

bool CEasyReport::EjectPage(bool last) {
  const int bottom = m_nPageHeight - m_nBottomMargin;
  bool result = true;
  auto footerAt = [this](int top) {
    WritePageFooter({m_nLeftMargin, top, m_nPageWidth - m_nRightMargin, top + m_nPageFooterHeight});
  };
  if (!last) {
    if (m_nPageFooterHeight >= 1) footerAt(bottom - m_nPageFooterHeight);
  } else if (m_nCurrentY + m_nReportFooterHeight + m_nPageFooterHeight > bottom) {
    // No room for the report footer: it is left out, and the result is false if it has a height at
    // all.
    footerAt(bottom - m_nPageFooterHeight);
    result = m_nReportFooterHeight < 1;
  } else {
    footerAt(bottom - m_nReportFooterHeight - m_nPageFooterHeight);
    if (m_nReportFooterHeight != 0)
      WriteReportFooter({m_nLeftMargin, bottom - m_nReportFooterHeight, m_nPageWidth - m_nRightMargin, bottom});
  }
  // Stores the index after the page's last element. It must come after the footer is added and
  // before the next page header, or those would land on the wrong page.
  m_PageEnds.push_back(m_Elements.size());
  ++m_nPageCount;
  m_nCurrentY = m_nTopMargin;
  // Stops before a new page header, which would belong to no page.
  if (last) return result;
  if (m_nPageHeaderHeight > 0) {
    WritePageHeader({m_nLeftMargin, m_nCurrentY, m_nPageWidth - m_nRightMargin, m_nCurrentY + m_nPageHeaderHeight});
    m_nCurrentY += m_nPageHeaderHeight;
  }
  if (m_nDataCols > 0 && m_bHeadingsPerPage) {
    if (m_bDelayHeadings) m_bRowPending = TRUE;
    else WriteColumnHeadings();
  }
  return result;
}

bool CEasyReport::Print() {
  if (!m_pDevice) return false;
  EjectPage(true);
  m_nPrintedPage = 0;
  // The job is known by its pattern's whole name; the extension says nothing.
  std::string name = m_strPrintJobName.empty() ? "Print Report" : m_strPrintJobName;
  // Cuts at the last dot only: "PLATE.A.TIF" becomes "PLATE.A".
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);

  CReportDevice& dc = *m_pDevice;
  dc.StartDoc(name);
  size_t from = 0;
  for (size_t page = 0; page < m_PageEnds.size(); ++page) {
    // Set before drawing, so that elements can ask GetPrintedPage which page they are on.
    m_nPrintedPage = static_cast<int>(page);
    dc.StartPage();
    for (size_t i = from; i < m_PageEnds[page]; ++i) m_Elements[i]->Draw(dc);
    dc.EndPage();
    from = m_PageEnds[page];
  }
  const bool ok = dc.EndDoc();
  // Released on failure too, so a second Print returns false and BeginReport can open a new
  // report.
  m_pDevice.reset();
  return ok;
}
