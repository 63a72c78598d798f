/*
 * Writes a print job as a PDF through cairo, files it in the protocol folder and passes it to the
 * default printer if there is one. Open creates a temporary file and a surface that streams into
 * it; drawing calls take tenths of a millimetre from the top left, and EndPage emits each page.
 * Finish completes the PDF, links it under its final name and only then prints it. A job destroyed
 * without Finish removes its temporary file. The state sits in Impl, and once its ended flag is
 * set the drawing calls do nothing.
 */
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "winsys/print.h"
#include "winsys/file_update.h"
#include "winsys/winsys.h"

namespace winsys {
namespace {

// A unit is a tenth of a millimetre, so 254 of them make an inch of 72 points: a side of 2970
// units is about 841.9 points.
constexpr double kPointsPerUnit = 72.0 / 254.0;
constexpr int kMaxStem = 64;
constexpr int kMaxNameTries = 100;

std::string Reason(const std::string& what, const std::string& path, int err) {
  return what + " '" + path + "': " + std::strerror(err);
}

int Round(double v) { return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0; }

// cairo refuses text that is not UTF-8 and then draws nothing more at all, so
// a stray byte from a pattern file's remark must not reach it.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A zero byte is refused as well, because the drawing calls pass the result on as a C string,
    // which would end there.
    bool ok = len != 0 && c != 0 && i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
    if (ok && len == 2) ok = c >= 0xC2;  // overlong
    if (ok && len >= 3) {
      uint32_t cp = c & (len == 3 ? 0x0F : 0x07);
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      // Rejects overlong forms, surrogates and values past 0x10FFFF: 0xE0 0x80 0x80 decodes to 0,
      // below 0x800, and comes out as three question marks.
      ok = (len == 3 ? cp >= 0x800 : cp >= 0x10000) && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (ok) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

// The printer's paper when it names one, else the locale's.
PrintPaper JobPaper() {
  if (const std::optional<std::string> media = CurrentPrinterBackend().DefaultMedia())
    if (const std::optional<PrintPaper> paper = PaperOfMedia(*media)) return *paper;
  return LocalePaper();
}

}  // namespace

struct PrintJob::Impl {
  struct Font {
    cairo_font_face_t* face = nullptr;
    double size = 0.0;
  };
  int fd = -1;
  int writeErrno = 0;
  std::string tempPath;
  std::string stamp;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::vector<Font> fonts;
  PrintPaper paper;
  bool ended = false;

  // cairo's output callback, with the Impl as closure. It loops because write may take only part
  // of the data, and keeps the first errno because cairo itself only reports that writing failed.
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<Impl*>(closure);
    while (length > 0) {
      ssize_t n = ::write(self->fd, data, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (self->writeErrno == 0) self->writeErrno = n < 0 ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
      }
      data += n;
      length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
  }

  // Closes everything; the temporary file stays only when keep is set.
  void Drop(bool keep) {
    // The order matters: destroying the surface may still send PDF data through Write, so fd must
    // stay open until it is gone.
    if (cr) cairo_destroy(cr);
    cr = nullptr;
    if (surface) cairo_surface_destroy(surface);
    surface = nullptr;
    for (Font& f : fonts) cairo_font_face_destroy(f.face);
    fonts.clear();
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!keep && !tempPath.empty()) ::unlink(tempPath.c_str());
    ended = true;
  }

  ~Impl() {
    if (!ended) Drop(false);
  }
};

PrintJob::PrintJob(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PrintJob::~PrintJob() = default;

std::string ProtocolFolder() { return DataFolder() + "/protocols"; }

// Keeps ASCII letters, digits, '-' and '_' and drops the rest, so no slash or dot reaches the file
// name: "Lot 7/b" becomes "Lot7b". It stops at 64 characters and may return an empty stem.
std::string PrintFileStem(std::string_view title) {
  std::string stem;
  for (char c : title) {
    if (static_cast<int>(stem.size()) == kMaxStem) break;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_';
    if (keep) stem.push_back(c);
  }
  return stem;
}

// A failure after the Impl exists returns through its destructor, which closes what was opened and
// unlinks the temporary file if it has a name.
std::unique_ptr<PrintJob> PrintJob::Open(std::string* error) {
  auto fail = [error](std::string reason) -> std::unique_ptr<PrintJob> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  const std::string folder = ProtocolFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail("cannot create the folder '" + folder + "': " + ec.message());

  auto impl = std::make_unique<Impl>();
  impl->stamp = LocalTimeText("%Y%m%d-%H%M%S");
  // Made in the target folder because Finish uses link, which cannot cross file systems.
  std::string temp = TemporaryPrefix(folder + "/" + kPrintJobStem) + "XXXXXX";
  impl->fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (impl->fd < 0) return fail(Reason("cannot create a file in", folder, errno));
  impl->tempPath = temp;

  impl->paper = JobPaper();
  // cairo keeps the raw Impl pointer for Write, so the Impl must stay at one address; moving the
  // unique_ptr does not change it.
  impl->surface = cairo_pdf_surface_create_for_stream(&Impl::Write, impl.get(), impl->paper.width * kPointsPerUnit,
                                                      impl->paper.height * kPointsPerUnit);
  if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS)
    return fail(std::string("cannot start the PDF: ") + cairo_status_to_string(cairo_surface_status(impl->surface)));
  impl->cr = cairo_create(impl->surface);
  if (cairo_status(impl->cr) != CAIRO_STATUS_SUCCESS)
    return fail(std::string("cannot start the PDF: ") + cairo_status_to_string(cairo_status(impl->cr)));
  cairo_scale(impl->cr, kPointsPerUnit, kPointsPerUnit);
  // Unhinted metrics: widths must not depend on a device resolution.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(impl->cr, options);
  cairo_font_options_destroy(options);
  cairo_set_source_rgb(impl->cr, 0, 0, 0);
  return std::unique_ptr<PrintJob>(new PrintJob(std::move(impl)));
}

PrintPaper PrintJob::Paper() const { return impl_->paper; }

// Returns the index SelectFont expects. Sizes are turned into paper units: 10 points / (72 / 254)
// is about 35.3.
int PrintJob::AddFont(const PrintFont& font) {
  Impl::Font f;
  f.face = cairo_toy_font_face_create(font.family.c_str(),
                                      font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                      font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  f.size = font.points / kPointsPerUnit;
  impl_->fonts.push_back(f);
  return static_cast<int>(impl_->fonts.size()) - 1;
}

void PrintJob::SelectFont(int font) {
  if (impl_->ended || font < 0 || font >= static_cast<int>(impl_->fonts.size())) return;
  cairo_set_font_face(impl_->cr, impl_->fonts[font].face);
  cairo_set_font_size(impl_->cr, impl_->fonts[font].size);
}

// Describes the selected font in whole paper units. The average width is the advance of the
// lowercase alphabet over 26; the leading is what the line height adds to ascent and descent,
// never below 0.
PrintFontMetrics PrintJob::Metrics() const {
  PrintFontMetrics m;
  if (impl_->ended) return m;
  cairo_font_extents_t fe;
  cairo_font_extents(impl_->cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(impl_->cr, "abcdefghijklmnopqrstuvwxyz", &te);
  m.ascent = Round(fe.ascent);
  m.height = Round(fe.ascent + fe.descent);
  m.externalLeading = std::max(0, Round(fe.height - fe.ascent - fe.descent));
  m.averageWidth = Round(te.x_advance / 26.0);
  m.maxWidth = Round(fe.max_x_advance);
  return m;
}

int PrintJob::TextWidth(std::string_view text) const {
  if (impl_->ended) return 0;
  cairo_text_extents_t te;
  cairo_text_extents(impl_->cr, ValidUtf8(text).c_str(), &te);
  return Round(te.x_advance);
}

// Splits at newlines but does not wrap: what runs past the rectangle is clipped. cairo places text
// by its baseline, so the first line sits one ascent below top.
void PrintJob::DrawText(int left, int top, int right, int bottom, std::string_view text, PrintAlign align) {
  if (impl_->ended) return;
  cairo_t* cr = impl_->cr;
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_save(cr);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_clip(cr);
  double baseline = top + fe.ascent;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = ValidUtf8(text.substr(start, end - start));
    cairo_text_extents_t te;
    cairo_text_extents(cr, line.c_str(), &te);
    double x = left;
    // With left 100, right 500 and an advance of 200, x is 200; a line wider than the rectangle
    // starts left of it and loses both ends.
    if (align == PrintAlign::Centre) x = (left + right - te.x_advance) / 2.0;
    if (align == PrintAlign::Right) x = right - te.x_advance;
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, line.c_str());
    baseline += fe.ascent + fe.descent;
    start = end + 1;
  }
  cairo_restore(cr);
}

void PrintJob::SetPenWidth(int width) {
  if (!impl_->ended) cairo_set_line_width(impl_->cr, width);
}

void PrintJob::Line(int x0, int y0, int x1, int y1) {
  if (impl_->ended) return;
  cairo_move_to(impl_->cr, x0, y0);
  cairo_line_to(impl_->cr, x1, y1);
  cairo_stroke(impl_->cr);
}

void PrintJob::EndPage() {
  if (!impl_->ended) cairo_show_page(impl_->cr);
}

PrintResult PrintJob::Finish(std::string_view title) {
  PrintResult result;
  Impl& im = *impl_;
  if (im.ended) {
    result.error = "the print job has already ended";
    return result;
  }
  // Read before the destroy, since errors from drawing are held by the context and go with it.
  cairo_status_t status = cairo_status(im.cr);
  cairo_destroy(im.cr);
  im.cr = nullptr;
  // Sends the rest of the PDF through Write, so the surface status and writeErrno are final only
  // after this.
  cairo_surface_finish(im.surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(im.surface);
  if (status != CAIRO_STATUS_SUCCESS || im.writeErrno != 0) {
    result.error = im.writeErrno != 0 ? Reason("cannot write", im.tempPath, im.writeErrno)
                                      : std::string("cannot write the PDF: ") + cairo_status_to_string(status);
    im.Drop(false);
    return result;
  }
  if (::fsync(im.fd) != 0 || ::close(im.fd) != 0) {
    result.error = Reason("cannot flush", im.tempPath, errno);
    im.fd = -1;
    im.Drop(false);
    return result;
  }
  im.fd = -1;

  // Never over an older protocol: one of the same job in the same second gets a number.
  const std::string stem = PrintFileStem(title);
  const std::string base = ProtocolFolder() + "/" + im.stamp + (stem.empty() ? "" : "-" + stem);
  for (int n = 1; n <= kMaxNameTries && !result.written; ++n) {
    std::string path = base;
    if (n != 1) path.append("-").append(std::to_string(n));
    path.append(".pdf");
    // link fails with EEXIST instead of replacing a file, so testing and claiming a name is one
    // step. The names run from base.pdf and base-2.pdf up to base-100.pdf.
    if (::link(im.tempPath.c_str(), path.c_str()) == 0) {
      result.written = true;
      result.path = path;
    } else if (errno != EEXIST) {
      result.error = Reason("cannot name the PDF", path, errno);
      break;
    }
  }
  if (!result.written && result.error.empty()) result.error = "no free name for the PDF '" + base + ".pdf'";
  // Removes the temporary name; after a successful link the PDF lives on under its final one.
  im.Drop(false);
  if (!result.written) return result;

  // The PDF counts as written whatever the printer does; the outcome of printing is kept apart in
  // printed and printerError.
  PrinterBackend& printer = CurrentPrinterBackend();
  if (std::optional<std::string> destination = printer.DefaultDestination()) {
    result.destination = *destination;
    result.printed = printer.PrintFile(*destination, result.path, ValidUtf8(title), &result.printerError);
  }
  return result;
}

}  // namespace winsys
