/*
 * Connects the report layout to winsys::PrintJob: the class implements CReportDevice and hands
 * fonts, measuring and drawing on to the job it owns. Nothing is finished until EndDoc, which has
 * the job write the document, logs what became of it and tells the operator if printing failed.
 * CEasyReport uses OpenPrintTargetDevice as its default device factory.
 */
#include <string>

#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "report/report_device.h"
#include "rigsetup/rigsetup.h"
#include "winsys/print.h"

namespace {

class CPrintTargetDevice final : public CReportDevice {
 public:
  // The job must not be null, as the methods use it without a check.
  explicit CPrintTargetDevice(std::unique_ptr<winsys::PrintJob> job) : m_job(std::move(job)) {}

  SReportPaper GetPaper() override {
    const winsys::PrintPaper paper = m_job->Paper();
    return {paper.width, paper.height};
  }
  int CreateFont(const SReportFont& font) override {
    return m_job->AddFont({font.family, font.points, font.bold, font.italic});
  }
  void SelectFont(int font) override { m_job->SelectFont(font); }
  SReportTextMetrics GetTextMetrics() override {
    const winsys::PrintFontMetrics m = m_job->Metrics();
    return {m.height, m.externalLeading, m.averageWidth, m.maxWidth, m.breakChar};
  }
  int GetTextWidth(std::string_view text) override { return m_job->TextWidth(text); }
  // Values from REPORT_ALIGN_RIGHT up are right-aligned; anything else that is not centred goes
  // left.
  void DrawText(const SReportRect& r, std::string_view text, int align) override {
    const winsys::PrintAlign a = align == REPORT_ALIGN_CENTRE ? winsys::PrintAlign::Centre
                                 : align >= REPORT_ALIGN_RIGHT ? winsys::PrintAlign::Right
                                                               : winsys::PrintAlign::Left;
    m_job->DrawText(r.left, r.top, r.right, r.bottom, text, a);
  }
  void SelectPen(int width) override { m_job->SetPenWidth(width); }
  void DrawLine(int x0, int y0, int x1, int y1) override { m_job->Line(x0, y0, x1, y1); }
  // The job takes its name only in Finish, so a copy is kept until then.
  void StartDoc(std::string_view jobName) override { m_name = jobName; }
  // The job is told only where pages end.
  void StartPage() override {}
  void EndPage() override { m_job->EndPage(); }

  // False means that no document was written. A missing printer or a failed print still returns
  // true, so ProtocolPrint does not record an error for it.
  bool EndDoc() override {
    const winsys::PrintResult r = m_job->Finish(m_name);
    if (!r.written) {
      ORVERROR_WriteToLOGFile("protocol not written: %s \n", r.error.c_str());
      return false;
    }
    // Checked before the printed flag, so that having no printer is logged but does not bring up a
    // warning.
    if (r.destination.empty()) {
      ORVERROR_WriteToLOGFile("protocol written to %s, not printed: no default printer \n", r.path.c_str());
    } else if (r.printed) {
      ORVERROR_WriteToLOGFile("protocol %s sent to printer %s \n", r.path.c_str(), r.destination.c_str());
    } else {
      // The engraving is done and the PDF is kept: the operator only needs to
      // know, in words of its own (the protocol's code says it was not written).
      const std::string text = "printer " + r.destination + ": " + r.printerError + "; kept as " + r.path;
      ORVERROR_WriteToLOGFile("protocol not printed, %s \n", text.c_str());
      // Here every language but German gets the English text, whereas the report itself is German
      // for every language but English.
      const char* notPrinted = ORVERROR_GetLanguage() == LANGUAGE_GERMAN
                                   ? "Das Gravurprotokoll wurde geschrieben, aber nicht gedruckt."
                                   : "The engraving report was written but not printed.";
      faultbook::ShowText(faultbook::MessageKind::Warning, std::string(notPrinted) + "\n" + text, "", MB_OK);
    }
    return true;
  }

 private:
  std::unique_ptr<winsys::PrintJob> m_job;
  std::string m_name;
};

}  // namespace

std::unique_ptr<CReportDevice> OpenPrintTargetDevice(std::string* error) {
  std::unique_ptr<winsys::PrintJob> job = winsys::PrintJob::Open(error);
  // BeginReport logs the error text and returns false when it gets null.
  if (!job) return nullptr;
  return std::make_unique<CPrintTargetDevice>(std::move(job));
}
