#pragma once

// The positioned elements a report is made of; each draws itself on the
// report's device when its page is printed.

#include <string>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"
#include "report/report_device.h"

class CEasyReport;

class ORV_EXPORT CElement {
 public:
  explicit CElement(const SReportRect& rect) : m_rect(rect) {}
  virtual ~CElement() = default;
  virtual void SetReport(CEasyReport* report) { m_pReport = report; }
  virtual void Draw(CReportDevice& dc);

  const SReportRect& GetRect() const { return m_rect; }

 protected:
  CEasyReport* m_pReport = nullptr;
  SReportRect m_rect;
};

class ORV_EXPORT CTextBox : public CElement {
 public:
  CTextBox(const SReportRect& rect, std::string text, int font, int align = REPORT_ALIGN_LEFT)
      : CElement(rect), m_nFont(font), m_strText(std::move(text)), m_nAlign(align) {}
  void Draw(CReportDevice& dc) override;

  int GetFont() const { return m_nFont; }
  const std::string& GetText() const { return m_strText; }
  int GetAlign() const { return m_nAlign; }

 protected:
  int m_nFont = -1;
  std::string m_strText;
  int m_nAlign = REPORT_ALIGN_LEFT;
};

// "Page: %d of %d" of the page being printed.
class ORV_EXPORT CPageNum : public CTextBox {
 public:
  CPageNum(const SReportRect& rect, int font, int align) : CTextBox(rect, "", font, align) {}
  void Draw(CReportDevice& dc) override;
};

// A line from (left, top) to (right, top) in the report's pen.
class ORV_EXPORT CHline : public CElement {
 public:
  explicit CHline(const SReportRect& rect) : CElement(rect) {}
  void Draw(CReportDevice& dc) override;
};

// A tone curve in percent over a frame with a 10 % grid.
class ORV_EXPORT CRasterGraph : public CElement {
 public:
  CRasterGraph(const SReportRect& rect, const BYTE* values, int count);
  void Draw(CReportDevice& dc) override;

  const std::vector<double>& GetPoints() const { return m_adbPoints; }

 private:
  std::vector<double> m_adbPoints;
};
