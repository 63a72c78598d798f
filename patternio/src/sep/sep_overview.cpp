// The 150 x 150 overview of a separation file, computed from its rows. The
// picture is transposed: pattern rows run left to right, the pixels of a row
// bottom to top.

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "sep/sep_tarn_file.h"

namespace {

const char kSource[] = "CsepTarn";
constexpr BYTE kBackground = 239;
constexpr BYTE kSetPixel = 239;  // value of a set pixel once expanded; any nonzero would do
constexpr WORD kZoomNearest = 1;
// The row buffer takes the longest row a file may hold, compressed or plain,
// and the zoomed column.
constexpr DWORD kRowBufferBytes = 32000;
constexpr DWORD kPixelBufferBytes = 128150;

}  // namespace

int CSepTarnFile::GenerateOverview() {
  if (!m_pOverview || !m_pKGV) return 0;
  std::unique_ptr<CBuffer> rowBuffer(new (std::nothrow) CBuffer(kRowBufferBytes));
  std::unique_ptr<CBuffer> pixels(new (std::nothrow) CBuffer(kPixelBufferBytes));
  if (!rowBuffer || !rowBuffer->IsValid() || !pixels || !pixels->IsValid()) {
    ORVERROR_SetLastDebugError(ERR_OUT_OF_MEMORY, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Insufficient Memory to generate overview\n");
    return 0;
  }
  m_pOverview->Fill(m_pOverview->GetSize(), kBackground);
  BYTE* overview = m_pOverview->GetData();

  DWORD x = 0, y = 0;
  double rx = 0.0, ry = 0.0;
  WORD compressed = 0;
  m_pKGV->GetParameter(KGV_PIXEL_X, x);
  m_pKGV->GetParameter(KGV_PIXEL_Y, y);
  m_pKGV->GetParameter(KGV_RES_X, rx);
  m_pKGV->GetParameter(KGV_RES_Y, ry);
  m_pKGV->GetParameter(KGV_ROWS_COMPRESSED, compressed);
  // Sizes of 0 would divide by zero below; a row wider than the pixel buffer
  // cannot be expanded. Either way there is no picture to draw.
  if (x == 0 || y == 0 || !(rx > 0.0) || !(ry > 0.0) || !std::isfinite(rx) || !std::isfinite(ry) ||
      y > kPixelBufferBytes) {
    ORVERROR_SetLastDebugError(ERR_BAD_SEPARATION_HEADER, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("GenerateOverview: no overview for %u rows of %u pixels at %f x %f\n", x, y, rx, ry);
    return 0;
  }

  const double ratio = (x / rx) / (y / ry);
  DWORD nx = kOverviewSide, ny = kOverviewSide;
  if (ratio > 1.0)
    ny = std::max<DWORD>(1, orv::ToInt<DWORD>(kOverviewSide / ratio));
  else
    nx = std::max<DWORD>(1, orv::ToInt<DWORD>(kOverviewSide * ratio));
  const double zoom = static_cast<double>(y) / ny;
  pixels->SetZoom(zoom);

  const DWORD plainBytes = (y + 7) / 8;  // at most 16000: y fits the pixel buffer
  BYTE* row = rowBuffer->GetData();
  BYTE* pix = pixels->GetData();
  int result = 1;
  for (DWORD c = 0; c < nx; ++c) {
    const DWORD source = std::min(orv::ToInt<DWORD>(c * (static_cast<double>(x) / nx)), x - 1);
    DWORD length = 0;
    if (!ReadRow(source, *rowBuffer, length, ROW_RAW)) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      result = 0;
      break;
    }
    // A plain row stored shorter than its pixels (WriteRow allows it) has
    // its missing pixels unset.
    if (!compressed && length != 0 && length < plainBytes) {
      std::memset(row + length, 0, plainBytes - length);
      length = plainBytes;
    }
    if (length != 0) {
      const BOOL expanded =
          compressed ? ASM_BitByteCodierungLL(row, length, pix, kPixelBufferBytes, y, kSetPixel)
                     : ASM_BitByteCodierungPX(row, length, pix, kPixelBufferBytes, y, kSetPixel);
      if (!expanded || !ASM_Zoom(pix, y, row, kRowBufferBytes, ny, zoom, kZoomNearest)) {
        ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
        ORVERROR_WriteToLOGFile("GenerateOverview: row %u of %u bytes does not hold %u pixels\n", source, length,
                                y);
        result = 0;
        break;
      }
    } else {
      rowBuffer->Fill(kOverviewSide, 0);
    }
    for (DWORD j = 0; j < ny; ++j) overview[j * kOverviewSide + c] = row[ny - 1 - j] ? 0 : kBackground;
  }
  return result;
}
