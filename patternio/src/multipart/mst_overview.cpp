// The 150 x 150 overview of a multi-part pattern, computed from its rows: one
// pattern row per column, the pixels of a row bottom to top, set pixels 0 on
// the background 239.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "multipart/mst_dorn_file.h"
#include "orv/convert.h"

namespace {

const char kSource[] = "CmstDorn";
constexpr BYTE kBackground = 239;
constexpr BYTE kSetPixel = 239;

// The resolutions are divisors further down, so 0, negative values, NaN and infinity are all
// refused.
bool IsPositive(double v) { return v > 0.0 && std::isfinite(v); }

}  // namespace

int CMstDornFile::GenerateOverview() {
  if (!m_pOverview || !m_pKGV) return 0;
  // The parameters give the picture's aspect; the header bounds what is read.
  const DWORD rowBytes = m_header.wBytesPerRow;
  // The smaller of the two counts wins when parameters and header disagree, which keeps the source
  // rows inside the pattern and y inside what a row of rowBytes can hold.
  const DWORD x = std::min(m_pKGV->Get<DWORD>(KGV_PIXEL_X), GetRows());
  const DWORD y = std::min(m_pKGV->Get<DWORD>(KGV_PIXEL_Y), m_header.PixelsPerRow());
  const double rx = m_pKGV->Get<double>(KGV_RES_X), ry = m_pKGV->Get<double>(KGV_RES_Y);
  const bool compressed = m_pKGV->Get<WORD>(KGV_ROWS_COMPRESSED) != 0;
  if (x == 0 || y == 0 || !IsPositive(rx) || !IsPositive(ry)) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("GenerateOverview: no overview of %s for %u rows of %u pixels at %f x %f\n",
                            m_strName.c_str(), x, y, rx, ry);
    return 0;
  }
  // This buffer serves twice, first for the stored bytes of a pattern row and then for its zoomed
  // column, so it must hold kOverviewSide bytes even when the rows are shorter.
  std::unique_ptr<CBuffer> row(new (std::nothrow) CBuffer(std::max<DWORD>(rowBytes, kOverviewSide)));
  std::unique_ptr<CBuffer> pixels(new (std::nothrow) CBuffer(y));
  if (!row || !row->IsValid() || !pixels || !pixels->IsValid()) {
    ORVERROR_SetLastDebugError(ERR_OUT_OF_MEMORY, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Insufficient Memory to generate overview\n");
    return 0;
  }
  m_pOverview->Fill(m_pOverview->GetSize(), kBackground);
  BYTE* overview = m_pOverview->GetData();

  // Width over height in millimetres: 3000 pixels at 10 per mm by 2000 at 20 per mm are 300 / 100
  // = 3, so 150 columns of height 50.
  const double aspect = (x / rx) / (y / ry);
  DWORD columns = kOverviewSide, height = kOverviewSide;
  if (aspect > 1.0)
    height = std::max<DWORD>(1, orv::ToInt<DWORD>(kOverviewSide / aspect));
  else
    columns = std::max<DWORD>(1, orv::ToInt<DWORD>(kOverviewSide * aspect));
  pixels->SetZoom(static_cast<double>(y) / height);

  int result = 1;
  for (DWORD c = 0; c < columns; ++c) {
    // 3000 rows on 150 columns take rows 0, 20 .. 2980; with fewer rows than columns some repeat.
    const DWORD source = std::min(orv::ToInt<DWORD>(c * (static_cast<double>(x) / columns)), x - 1);
    DWORD length = 0;
    if (!ReadRow(source, *row, length, ROW_RAW)) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      result = 0;
      continue;  // the column stays background
    }
    if (length == 0) {
      // Zeros stand for an already zoomed column without set pixels.
      row->Fill(kOverviewSide, 0);
    } else {
      const BOOL expanded =
          compressed ? ASM_BitByteCodierungLL(row->GetData(), length, pixels->GetData(), pixels->GetSize(), y, kSetPixel)
                     : ASM_BitByteCodierungPX(row->GetData(), length, pixels->GetData(), pixels->GetSize(), y, kSetPixel);
      if (!expanded || !pixels->Zoom(*row, height)) {
        ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
        ORVERROR_WriteToLOGFile("GenerateOverview: row %u of %u bytes does not hold %u pixels\n", source, length, y);
        // One failed row makes the result 0, but the remaining columns are still drawn.
        result = 0;
        continue;
      }
    }
    const BYTE* zoomed = row->GetData();
    // The column is written reversed, with the full side as stride even when the picture is
    // smaller.
    for (DWORD j = 0; j < height; ++j) overview[c + kOverviewSide * j] = zoomed[height - 1 - j] ? 0 : kBackground;
  }
  return result;
}
