#pragma once

// A report device with fixed metrics that records what is drawn, page by page.

#include <array>
#include <string>
#include <vector>

#include "report/easy_report.h"
#include "report/report_device.h"

namespace reporttest {

struct DrawnText {
  int page;  // 0-based; -1 outside a page
  SReportRect rect;
  std::string text;
  int font;
  int align;
};

struct DrawnLine {
  int page;
  int x0, y0, x1, y1;
  int pen;
};

struct FakeLog {
  // Per font in creation order (title, caption, data, stock): every character
  // is averageWidth wide.
  std::array<SReportTextMetrics, 4> metrics{{{80, 0, 40, 40, ' '},
                                             {40, 0, 20, 20, ' '},
                                             {40, 0, 20, 20, ' '},
                                             {30, 4, 15, 15, ' '}}};
  // The sheet the layout figures of the tests are made on.
  SReportPaper paper{2159, 2794};
  int opened = 0;
  bool endDocResult = true;
  std::string docName;
  int pagesEnded = 0;
  bool docEnded = false;
  std::vector<DrawnText> texts;
  std::vector<DrawnLine> lines;

  // Texts drawn on a page (all pages for -1), in drawing order.
  std::vector<std::string> TextsOn(int page = -1) const;
  const DrawnText* Find(const std::string& text) const;
  // The texts drawn at the same page and top as the given one, left to right.
  std::vector<std::string> RowOf(const std::string& first) const;
};

class CFakeReportDevice final : public CReportDevice {
 public:
  explicit CFakeReportDevice(FakeLog& log) : m_log(log) {}
  SReportPaper GetPaper() override { return m_log.paper; }
  int CreateFont(const SReportFont& font) override;
  void SelectFont(int font) override;
  SReportTextMetrics GetTextMetrics() override;
  int GetTextWidth(std::string_view text) override;
  void DrawText(const SReportRect& rect, std::string_view text, int align) override;
  void SelectPen(int width) override { m_pen = width; }
  void DrawLine(int x0, int y0, int x1, int y1) override;
  void StartDoc(std::string_view jobName) override { m_log.docName = jobName; }
  void StartPage() override { m_page = m_log.pagesEnded; }
  void EndPage() override;
  bool EndDoc() override;

 private:
  FakeLog& m_log;
  int m_fonts = 0;
  int m_font = -1;
  int m_pen = 0;
  int m_page = -1;
};

ReportDeviceFactory FakeFactory(FakeLog& log);

}  // namespace reporttest
