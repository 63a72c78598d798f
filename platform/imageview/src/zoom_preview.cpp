#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bitmapkit/bitmapkit.h"
#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "imageview/imageview.h"
#include "patternio/patternio.h"

namespace {

// The bitmap is at most the pane it is made for; this bounds its memory.
constexpr int32_t kMaxOutSide = 16384;
constexpr BYTE kSetPixel = 0;
constexpr BYTE kClearPixel = 255;

struct Pattern {
  DWORD rows = 0, pixels = 0;
  double resX = 0, resY = 0;
  bool oneBit = false, compressed = false;
};

// A handle of its own, so the caller's file keeps its screen and read position.
class OpenPattern {
 public:
  explicit OpenPattern(const char* path) : h_(ORVFILE_GetHandle(path)) {
    if (h_ && !ORVFILE_OpenORVEx(h_, 1, PARSET_ENGRAVER)) {
      ORVFILE_DeleteHandle(h_);
      h_ = 0;
    }
  }
  ~OpenPattern() {
    if (h_) ORVFILE_DeleteHandle(h_);
  }
  OpenPattern(const OpenPattern&) = delete;
  OpenPattern& operator=(const OpenPattern&) = delete;
  HORV Handle() const { return h_; }

  bool Describe(Pattern& p) const {
    if (!h_) return false;
    const FILETYPE type = ORVFILE_GetFiletype(h_);
    WORD compressed = 0;
    if (!ORVFILE_GetParameter(h_, KGV_PIXEL_X, p.rows) || !ORVFILE_GetParameter(h_, KGV_PIXEL_Y, p.pixels))
      return false;
    ORVFILE_GetParameter(h_, KGV_RES_X, p.resX);
    ORVFILE_GetParameter(h_, KGV_RES_Y, p.resY);
    p.oneBit = type == FT_SEP;
    if (p.oneBit) ORVFILE_GetParameter(h_, KGV_ROWS_COMPRESSED, compressed);
    p.compressed = compressed != 0;
    return p.rows > 0 && p.pixels > 0 && p.rows <= 0x7FFFFFFF && p.pixels <= 0x7FFFFFFF;
  }

 private:
  HORV h_;
};

// The pattern fitted into width x height, its aspect in mm kept where the
// resolutions are known, in pixels otherwise.
ORVBMPSIZE Fit(const Pattern& p, int32_t width, int32_t height) {
  const bool physical = p.resX > 0 && p.resY > 0 && std::isfinite(p.resX) && std::isfinite(p.resY);
  const double w = physical ? p.rows / p.resX : p.rows;
  const double h = physical ? p.pixels / p.resY : p.pixels;
  ORVBMPSIZE fitted{width, height};
  if (w * height >= h * width)
    fitted.cy = static_cast<int32_t>(std::clamp(std::floor(width * h / w + 0.5), 1.0, static_cast<double>(height)));
  else
    fitted.cx = static_cast<int32_t>(std::clamp(std::floor(height * w / h + 0.5), 1.0, static_cast<double>(width)));
  return fitted;
}

// The source index of a scaled position: the pixel under its centre.
DWORD Sample(int64_t scaled, DWORD sourceCount, int64_t scaledCount) {
  // Both counts reach 2^31: the product needs more than 64 bits.
  const auto s = (static_cast<unsigned __int128>(2 * scaled + 1) * sourceCount) / (2 * static_cast<uint64_t>(scaledCount));
  return static_cast<DWORD>(std::min<unsigned __int128>(s, sourceCount - 1));
}

// One row of the pattern as one byte per pixel.
class RowReader {
 public:
  RowReader(HORV h, const Pattern& p) : h_(h), p_(p), pixels_(p.oneBit ? p.pixels : 0) {}

  const BYTE* Read(DWORD row) {
    const DWORD stored = ORVFILE_GetRowlen(h_, row);
    // No row of the formats is stored longer than two bytes a pixel; a longer
    // one is a damaged table and would only make the buffer grow.
    if (stored > 2 * static_cast<uint64_t>(p_.pixels) + 1024) return nullptr;
    // Tagged rows are decoded into the buffer: room for a 16-bit pixel each.
    const DWORD need = std::max<DWORD>(stored, p_.oneBit ? 0 : 2 * p_.pixels);
    if (!buffer_ || buffer_->GetSize() < need) {
      buffer_ = std::make_unique<CBuffer>(std::max<DWORD>(need, 1));
      if (!buffer_->IsValid()) return nullptr;
    }
    DWORD length = 0;
    if (!ORVFILE_ReadRowEx(h_, row, *buffer_, length, p_.oneBit ? ROW_RAW : ROW_TRANSLATED)) return nullptr;
    const BYTE* data = buffer_->GetData();
    if (!p_.oneBit) return length >= p_.pixels ? data : nullptr;
    if (length == 0) {  // an empty stored row has nothing set
      std::fill(pixels_.begin(), pixels_.end(), kClearPixel);
      return pixels_.data();
    }
    const BOOL expanded =
        p_.compressed ? ASM_BitByteCodierungLL(data, length, pixels_.data(), p_.pixels, p_.pixels, 1)
                      : ASM_BitByteCodierungPX(data, length, pixels_.data(), p_.pixels, p_.pixels, 1);
    if (!expanded) return nullptr;
    for (BYTE& v : pixels_) v = v ? kSetPixel : kClearPixel;
    return pixels_.data();
  }

 private:
  HORV h_;
  const Pattern& p_;
  std::unique_ptr<CBuffer> buffer_;
  std::vector<BYTE> pixels_;
};

bool TerminatedPath(const ZOOMDIBREQUEST& r) {
  return r.szPath[0] && std::memchr(r.szPath, '\0', sizeof r.szPath) != nullptr;
}

}  // namespace

HGLOBAL ORVBMP_ORVToZoomdeDIBStruct(ZOOMDIBREQUEST* request) {
  if (!request || request->nKind != ZOOM_REQUEST_SENT || !TerminatedPath(*request)) return nullptr;
  const ZOOMDIBREQUEST& r = *request;
  if (r.nOutWidth <= 0 || r.nOutHeight <= 0 || r.nWholeWidth <= 0 || r.nWholeHeight <= 0 || r.nOffsetX < 0 ||
      r.nOffsetY < 0 || r.nScreenIndex < 0 || r.nScreenIndex > 32)
    return nullptr;
  OpenPattern file(r.szPath);
  Pattern p;
  if (!file.Describe(p)) return nullptr;
  if (r.nScreenIndex > 0) ORVFILE_SetSchablonenindexEx(file.Handle(), DWORD{1} << (r.nScreenIndex - 1));

  // Asked for the fitted size, the picture is fitted into the whole size; else
  // the whole size is an enlargement of a fitted one and is taken as it stands.
  const ORVBMPSIZE whole = r.pFittedSize ? Fit(p, r.nWholeWidth, r.nWholeHeight)
                                         : ORVBMPSIZE{r.nWholeWidth, r.nWholeHeight};
  if (r.pFittedSize) {
    r.pFittedSize[0] = whole.cx;
    r.pFittedSize[1] = whole.cy;
  }
  const int32_t width = std::min({r.nOutWidth, kMaxOutSide, whole.cx - std::min(whole.cx, r.nOffsetX)});
  const int32_t height = std::min({r.nOutHeight, kMaxOutSide, whole.cy - std::min(whole.cy, r.nOffsetY)});
  if (width <= 0 || height <= 0) return nullptr;

  // Which pattern pixel each bitmap line shows (top-down: the last pixel of a row first).
  std::vector<DWORD> pixelOfLine(height);
  for (int32_t j = 0; j < height; ++j)
    pixelOfLine[j] = p.pixels - 1 - Sample(int64_t{r.nOffsetY} + j, p.pixels, whole.cy);

  std::vector<BYTE> out(static_cast<size_t>(width) * height);
  RowReader reader(file.Handle(), p);
  DWORD lastRow = 0;
  const BYTE* row = nullptr;
  for (int32_t i = 0; i < width; ++i) {
    // Columns sample the rows in ascending order: each row is read once.
    const DWORD source = Sample(int64_t{r.nOffsetX} + i, p.rows, whole.cx);
    if (!row || source != lastRow) {
      row = reader.Read(source);
      if (!row) {
        ORVERROR_WriteToLOGFile("ORVBMP_ORVToZoomdeDIBStruct: row %u of %s not read\n", source, r.szPath);
        return nullptr;
      }
      lastRow = source;
    }
    for (int32_t j = 0; j < height; ++j) out[static_cast<size_t>(j) * width + i] = row[pixelOfLine[j]];
  }
  return Create256ColDIB(out.data(), width, height, nullptr);
}

ORVBMPSIZE ORVBMP_GetDimension(const char* path) {
  if (!path || !*path) return {0, 0};
  OpenPattern file(path);
  Pattern p;
  if (!file.Describe(p)) return {0, 0};
  return {static_cast<int32_t>(p.rows), static_cast<int32_t>(p.pixels)};
}
