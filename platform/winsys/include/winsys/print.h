#pragma once

// The print target: a print job drawn into a PDF in the data folder's
// protocol folder and, when a default printer is known, handed to it.
//
// Units are 0.1 mm with y growing downwards from the top of the page; the page
// is portrait, on the default printer's paper or else on the locale's. The
// PDF is written under a temporary name and gets
// its real name only when the job ends, so a job that is dropped or fails
// leaves no file behind.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orv/export.h"

namespace winsys {

// A sheet in print units, portrait.
struct PrintPaper {
  int width = 2100;
  int height = 2970;
  bool operator==(const PrintPaper&) const = default;
};
constexpr PrintPaper kPaperA4{2100, 2970};
constexpr PrintPaper kPaperLetter{2159, 2794};

// The sheet a printer's media name gives: a self-describing one
// ("iso_a4_210x297mm", "na_letter_8.5x11in") or a plain one ("A4", "Letter",
// "Legal", "A3", "A5"); nullopt when it names no size.
ORV_EXPORT std::optional<PrintPaper> PaperOfMedia(std::string_view media);
// The paper of the locale's LC_PAPER (the environment's); A4 when the locale
// cannot be had.
ORV_EXPORT PrintPaper LocalePaper();

enum class PrintAlign { Left, Centre, Right };

struct PrintFont {
  std::string family;
  double points = 10.0;
  bool bold = false;
  bool italic = false;
};

// Of one font, in print units (rounded).
struct PrintFontMetrics {
  int ascent = 0;
  int height = 0;           // ascent + descent
  int externalLeading = 0;  // the font's line gap beyond the height
  int averageWidth = 0;     // advance of "a" .. "z" / 26
  int maxWidth = 0;
  char breakChar = ' ';
};

// Takes a finished PDF to paper. The default talks to libcups; tests install
// one of their own so that nothing reaches a real printer.
class ORV_EXPORT PrinterBackend {
 public:
  virtual ~PrinterBackend() = default;
  // The default destination's name; nullopt when there is none.
  virtual std::optional<std::string> DefaultDestination() = 0;
  // The default destination's paper (its "media"); nullopt when not known.
  virtual std::optional<std::string> DefaultMedia() { return std::nullopt; }
  // False, with the reason, when the destination refused the job.
  virtual bool PrintFile(const std::string& destination, const std::string& path,
                         const std::string& title, std::string* error) = 0;
};
// nullptr restores the libcups backend. The caller keeps ownership.
ORV_EXPORT void SetPrinterBackend(PrinterBackend* backend);
ORV_EXPORT PrinterBackend& CurrentPrinterBackend();

// What became of a job when it ended.
struct PrintResult {
  bool written = false;      // the PDF is at path
  std::string path;
  std::string error;         // why it was not written
  std::string destination;   // the printer it was handed to; empty: none known
  bool printed = false;      // the printer took it
  std::string printerError;  // why the printer refused it
};

// <data folder>/protocols
ORV_EXPORT std::string ProtocolFolder();
// The name part of a protocol file: the title's ASCII letters, digits, '-'
// and '_', at most 64 of them.
ORV_EXPORT std::string PrintFileStem(std::string_view title);

class ORV_EXPORT PrintJob {
 public:
  // Starts the PDF. Null, with the reason, when the folder or the PDF cannot
  // be made.
  static std::unique_ptr<PrintJob> Open(std::string* error);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // The sheet every page of this job has: the default printer's, else the locale's.
  PrintPaper Paper() const;
  // Returns the font's number for SelectFont.
  int AddFont(const PrintFont& font);
  // An unknown number keeps the selected font.
  void SelectFont(int font);
  PrintFontMetrics Metrics() const;
  int TextWidth(std::string_view text) const;
  // Lines split at '\n', one font height apart, clipped to the rectangle.
  void DrawText(int left, int top, int right, int bottom, std::string_view text, PrintAlign align);
  void SetPenWidth(int width);
  void Line(int x0, int y0, int x1, int y1);
  void EndPage();
  // Ends the PDF, names it <yyyymmdd-hhmmss>-<stem of title>.pdf (the time
  // of Open) and hands it to the default printer with the title. The job
  // draws nothing afterwards.
  PrintResult Finish(std::string_view title);

 private:
  struct Impl;
  explicit PrintJob(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace winsys
