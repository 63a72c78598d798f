#pragma once

// A printed report laid out as positioned elements on pages: rows of
// columned cells, free-text paragraphs, lines and graphs, with a report
// header on the first page and a page header and footer on every page.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"
#include "report/report_device.h"
#include "report/report_elements.h"

// One column of a row set; the caller keeps the array.
struct SColumnDef {
  const char* pszHeading;  // may hold line feeds
  int nChars;              // width in average characters of the data font
  int nAlign;              // 0 left, 1 centred, 2 or 3 right
};

class ORV_EXPORT CEasyReport {
 public:
  enum { FONT_TITLE = 0, FONT_CAPTION = 1, FONT_DATA = 2, FONT_STOCK = 3, FONT_COUNT = 4 };

  CEasyReport();
  virtual ~CEasyReport();
  CEasyReport(const CEasyReport&) = delete;
  CEasyReport& operator=(const CEasyReport&) = delete;

  // ---- Virtual operations, in slot order ------------------------------------
  // Deletes all elements, fonts and page starts.
  virtual void Clear();
  virtual void WriteReportHeader(const SReportRect& rect);
  virtual void WriteReportFooter(const SReportRect& rect);
  virtual void WritePageHeader(const SReportRect& rect);
  virtual void WritePageFooter(const SReportRect& rect);
  virtual void SetupTextMetrics(CReportDevice& dc);

  // False when no device can be had (the reason is logged).
  bool BeginReport();
  // Null or 0 columns: free text.
  void SetDataCols(const SColumnDef* columns, int count);
  void AtTab(int column, std::string_view text);
  void NextRow();
  void WriteParagraph(std::string_view text);
  void AddGraph(const BYTE* values, int count);
  // Ejects the page when the next `height` units would reach into its footer,
  // so that what belongs together (a label and what it names) is not split.
  void EjectPageUnlessRoom(int height);
  // The result only tells whether a report footer found room.
  bool EjectPage(bool last);
  // False when the document could not be written.
  bool Print();

  void SetCompanyName(std::string_view name) { m_strCompany = name; }
  void SetReportTitle(std::string_view title) { m_strReportTitle = title; }
  void SetPrintJobName(std::string_view name) { m_strPrintJobName = name; }
  // Where BeginReport gets its device (default: the print target).
  void SetDeviceFactory(ReportDeviceFactory factory) { m_deviceFactory = std::move(factory); }

  // ---- What the elements and tests read ---------------------------------------
  bool IsBegun() const { return m_pDevice != nullptr; }
  int GetPageCount() const { return m_nPageCount; }
  int GetPrintedPage() const { return m_nPrintedPage; }
  int GetCurrentY() const { return m_nCurrentY; }
  int GetRowHeight() const { return m_aFont[FONT_DATA].height; }
  int GetGraphHeight() const { return m_nGraphHeight; }
  int GetHeadingHeight() const { return m_nHeadingHeight; }
  int GetPenWidth() const { return m_nPenWidth; }
  const std::vector<int>& GetTabStops() const { return m_anTabStops; }
  const std::vector<std::unique_ptr<CElement>>& GetElements() const { return m_Elements; }
  const std::vector<size_t>& GetPageEnds() const { return m_PageEnds; }
  const std::string& GetDateText() const { return m_strDate; }
  // Selects one of the four fonts; an index outside them selects nothing.
  void SelectFont(CReportDevice& dc, int font) const;

  // Page and sections in report units.
  static constexpr int kPageHeight = 2794;
  static constexpr int kPageWidth = 2159;
  static constexpr int kMargin = 127;
  static constexpr int kReportHeaderHeight = 200;
  static constexpr int kReportFooterHeight = 0;
  static constexpr int kPageHeaderHeight = 100;
  static constexpr int kPageFooterHeight = 100;
  static constexpr int kGraphHeight = 600;

 protected:
  struct SFontInfo {
    int device = -1;
    int averageWidth = 0;
    int height = 0;
  };
  template <class T, class... Args>
  T* Add(Args&&... args);
  void WriteColumnHeadings();
  // The y beyond which no row may reach on this page.
  int RowLimit() const { return m_nPageHeight - m_nPageFooterHeight - m_nBottomMargin; }

  int m_nPageHeight = kPageHeight;
  int m_nPageWidth = kPageWidth;
  int m_nTopMargin = kMargin;
  int m_nBottomMargin = kMargin;
  int m_nLeftMargin = kMargin;
  int m_nRightMargin = kMargin;
  int m_nReportHeaderHeight = kReportHeaderHeight;
  int m_nReportFooterHeight = kReportFooterHeight;
  int m_nPageHeaderHeight = kPageHeaderHeight;
  int m_nPageFooterHeight = kPageFooterHeight;
  int m_nGraphHeight = kGraphHeight;
  int m_nPenWidth = 2;
  SFontInfo m_aFont[FONT_COUNT];
  char m_cBreakChar = ' ';

  ReportDeviceFactory m_deviceFactory;
  std::unique_ptr<CReportDevice> m_pDevice;
  int m_nPageCount = 0;
  int m_nPrintedPage = 0;
  int m_nCurrentY = 0;
  std::vector<std::unique_ptr<CElement>> m_Elements;
  std::vector<size_t> m_PageEnds;

  std::vector<int> m_anTabStops;
  const SColumnDef* m_pDataCols = nullptr;
  int m_nDataCols = 0;
  int m_nHeadingHeight = 0;
  BOOL m_bRowPending = FALSE;
  BOOL m_bHeadingsPerPage = FALSE;
  BOOL m_bDelayHeadings = TRUE;

  std::string m_strCompany = "Veldmark";
  std::string m_strReportTitle;
  std::string m_strDate;
  std::string m_strPrintJobName;
};
