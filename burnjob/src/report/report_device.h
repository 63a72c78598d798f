#pragma once

// What the report writer draws on: the print target for real protocols, a
// fixed-metric fake in tests. Coordinates are report units (0.1 mm) with y
// growing downwards from the top of the page.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "orv/export.h"

struct SReportRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const SReportRect&) const = default;
};

struct SReportFont {
  std::string family;
  double points = 10.0;
  bool bold = false;
  bool italic = false;
};

struct SReportTextMetrics {
  int height = 0;
  int externalLeading = 0;
  int averageWidth = 0;
  int maxWidth = 0;
  char breakChar = ' ';
};

// The sheet a device prints on, portrait.
struct SReportPaper {
  int width = 0;
  int height = 0;
};

// Alignment of a text in its rectangle.
constexpr int REPORT_ALIGN_LEFT = 0;
constexpr int REPORT_ALIGN_CENTRE = 1;
constexpr int REPORT_ALIGN_RIGHT = 2;

class ORV_EXPORT CReportDevice {
 public:
  virtual ~CReportDevice() = default;
  virtual SReportPaper GetPaper() = 0;
  // Returns the font's number for SelectFont.
  virtual int CreateFont(const SReportFont& font) = 0;
  virtual void SelectFont(int font) = 0;
  // Of the selected font.
  virtual SReportTextMetrics GetTextMetrics() = 0;
  virtual int GetTextWidth(std::string_view text) = 0;
  virtual void DrawText(const SReportRect& rect, std::string_view text, int align) = 0;
  virtual void SelectPen(int width) = 0;
  virtual void DrawLine(int x0, int y0, int x1, int y1) = 0;
  virtual void StartDoc(std::string_view jobName) = 0;
  virtual void StartPage() = 0;
  virtual void EndPage() = 0;
  // False when the document could not be written.
  virtual bool EndDoc() = 0;
};

// Makes the device of a report being begun; null, with the reason, when none
// can be had.
using ReportDeviceFactory = std::function<std::unique_ptr<CReportDevice>(std::string* error)>;

// The print target: a PDF in the protocol folder, sent on to the default printer.
ORV_EXPORT std::unique_ptr<CReportDevice> OpenPrintTargetDevice(std::string* error);
