/*
 * Presents a picture read by the imaging library as a pattern file. ReadHeader gets the picture's
 * data and, where its format can carry one, a parameter block stored as a tag; HeaderToKGV turns
 * both into the parameter set. LoadImage brings the pixels into m_bitmap and turns, greys and
 * mirrors them there, and ReadRow copies rows out of it, so it needs LoadImage first. On the way
 * back KGVToHeader fills the block and WriteHeader stores it as the tag. The pixels as changed in
 * memory are not written back.
 */
#include "foreign/foreign_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "colour/graph_translation.h"
#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "orv/hdwinfo.h"
#include "orv/machine_records.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "units/speed_conversions.h"

namespace {

const char kSource[] = "Foreign";
constexpr WORD kValid = 1;
constexpr double kInchPerMm = 0.03937007874015748;
constexpr DWORD kInfoText = 3019;
constexpr int kSetupForeignFlip = 26;
constexpr int kSetupForeignReverse = 27;

// True for 0, 180 and -180, false for 90 and 270. The callers exchange the two axes when it is
// true.
bool MultipleOf180(int angle) { return angle % 180 == 0; }

// Both values are read before either is set. A second exchange puts a pair back, which is why
// HeaderToKGV and KGVToHeader can use the same function: 2000 x 1000 pixels become 1000 x 2000 and
// then 2000 x 1000 again.
void ExchangePairs(CKGVParameter& kgv) {
  static constexpr int kPairs[][2] = {{KGV_PIXEL_X, KGV_PIXEL_Y},
                                      {KGV_WIDTH, KGV_HEIGHT},
                                      {KGV_RES_X, KGV_RES_Y},
                                      {KGV_ENG_REPEAT_WIDTH, KGV_ENG_REPEAT_HEIGHT},
                                      {KGV_ENG_RES_X, KGV_ENG_RES_Y}};
  for (const auto& pair : kPairs) {
    const double a = kgv.Get<double>(pair[0]), b = kgv.Get<double>(pair[1]);
    kgv.SetParameter(pair[0], b, kValid);
    kgv.SetParameter(pair[1], a, kValid);
  }
}

// The format must take exactly one string; a text beyond 1023 characters is cut. Callers run
// HdwInfoFinish after the work and before they test its result, so a failure passes through it
// too.
void ShowInfo(const char* format, const std::string& path) {
  char text[1024];
  std::snprintf(text, sizeof text, format, path.c_str());
  const DWORD window = HdwInfoOpen();
  HDWGUI_ShowHDWInfo(window, kInfoText, text);
}

bool SetupOn(int id) { return static_cast<int>(HDWSETUP_GetSetupValue(id)) != 0; }

FILETYPE TypeForBits(int bits) {
  switch (bits) {
    case 1: return FT_FOREIGN_1BIT;
    case 8: return FT_FOREIGN_8BIT;
    case 16: return FT_FOREIGN_16BIT;
    case 24: return FT_FOREIGN_24BIT;
  }
  // Other depths, such as 4 or 32 bits, are still accepted and only share this type.
  return FT_FOREIGN_OTHER;
}

}  // namespace

CFileIO* MakeForeign(const char* name) {
  // The imaging library is set up before its first object.
  imaging::Initialise();
  // Null when there is no memory for the object; otherwise the caller owns it.
  return new (std::nothrow) CForeign(name);
}

CForeign::CForeign(const char* name) : CFileIO(name) {}

CForeign::~CForeign() = default;

// Records the library's error for a failed call. Calls whose failure is no error, such as a
// missing tag, or gets its own code compare with kSuccess directly.
bool CForeign::Imaging(int result) {
  if (result == imaging::kSuccess) return true;
  ORVFILE_GetLeadToolsErrorInformation(result);
  return false;
}

// Reading and writing the block both ask here, so the values go back into the column they came
// from as long as the machine group stays the same.
PubColumn CForeign::Column() const {
  return m_nMachineGroup == MASCHINENGRUPPE_PLOTTER ? PubColumn::Plotter : PubColumn::Engraver;
}

// A foreign picture is never made by this library.
int CForeign::CreateORV(const DWORD&, const DWORD&, WORD, PUBTYPE) {
  ORVERROR_WriteToLOGFile("CForeign::CreateORV %s: foreign images cannot be created\n", m_strName.c_str());
  ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
  return 0;
}

int CForeign::OpenORV(int readOnly) {
  // Nothing is read yet, but a FIFO or device would block or act on the
  // first read: refused now, as the other formats refuse it.
  struct stat st {};
  if (::stat(m_strName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    ORVERROR_WriteToLOGFile("Error in OpenORV File: %s (not a regular file)\n", m_strName.c_str());
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
    m_bOpen = FALSE;
    return 0;
  }
  // No descriptor is opened: the imaging calls take the name, and m_bOpen alone marks the object
  // as open. A missing file passes here and is first noticed by GetInfo in ReadHeader.
  m_bitmap.SetFileName(m_strName);
  m_bReadOnly = readOnly ? TRUE : FALSE;
  m_bOpen = TRUE;
  return 1;
}

// Drops the bitmap and writes nothing; parameters reach the picture only through WriteHeader.
int CForeign::CloseORV() {
  FreeImage();
  m_bOpen = FALSE;
  return 1;
}

int CForeign::FreeImage() {
  if (m_bitmap.IsAllocated()) m_bitmap.Free();
  // These flags describe the bitmap just freed. Left set, they would make the next LoadImage skip
  // its steps on fresh pixels. m_nAngle stays, so a reload is turned to the same angle.
  m_bRotated = m_bFlipped = m_bReversed = false;
  m_nAppliedAngle = 0;
  return 1;
}

int CForeign::ReadHeader(PARAMETERSET) {
  m_bitmap.SetFileName(m_strName);
  if (!Imaging(imaging::GetInfo(m_strName, m_info))) {
    ORVERROR_WriteToLOGFile("CForeign::ReadHeader could not GetInfo() \n");
    return 0;
  }
  m_bitmap.SetFileInfo(m_info);
  if (CarriesTag()) {
    if (!m_pParams) m_pParams.reset(new (std::nothrow) SPubParams());
    std::vector<uint8_t> tag;
    // Only a tag of exactly the block's size is decoded. A missing tag or one of another length is
    // no error; the header still counts as read.
    if (m_pParams && imaging::ReadTag(m_strName, imaging::kParamsTag, tag) == imaging::kSuccess &&
        tag.size() == SPubParams::kSize) {
      m_pParams->Decode(tag.data());
      m_bParamsHold = true;
    }
  }
  // Only noted here; LoadImage does the turning.
  m_nAngle = static_cast<int>(HDWSETUP_GetExternalRotationAngle());
  m_eFileType = TypeForBits(m_info.bitsPerPixel);
  m_wBitsPerPixel = static_cast<WORD>(m_info.bitsPerPixel);
  m_bKnownType = TRUE;
  m_bValid = TRUE;
  return 1;
}

// angle counts only when rotate is set. The bitmap is loaded once, and the flags keep a repeated
// call from mirroring it again. A step that fails returns 0 but leaves the bitmap loaded, so a
// later call goes on from there.
int CForeign::LoadImage(int angle, bool grey, bool rotate) {
  if (!m_bitmap.IsAllocated()) {
    ShowInfo(" Image load %s \n", m_strName);
    const int loaded = m_bitmap.Load(m_strName);
    HdwInfoFinish();
    m_eLoad = loaded == imaging::kSuccess ? Load::Good : Load::Failed;
    if (!Imaging(loaded)) {
      ORVERROR_WriteToLOGFile("CForeign::LoadImage could not load the bitmap \n");
      return 0;
    }
  }
  // The first load is turned by the angle from the setup, later ones only on request. With 90
  // applied already, a request for 180 turns by the missing 90.
  if ((!m_bRotated && m_nAngle != 0) || (rotate && angle != 0)) {
    if (rotate) m_nAngle = angle;
    // An image already turned turns by the difference only.
    const int turn = m_nAngle % 90 != 0 ? m_nAngle : m_nAngle - m_nAppliedAngle;
    if (!Imaging(m_bitmap.Rotate(turn))) {
      ORVERROR_WriteToLOGFile("CForeign::LoadImage could not rotate the bitmap \n");
      return 0;
    }
    m_nAppliedAngle = m_nAngle;
    m_bRotated = true;
  }
  // The engine takes one byte a pixel: grey of 2, 4 or 16 bits is reduced too.
  if (grey && m_info.bitsPerPixel != 1 &&
      (m_bitmap.IsGrayScale() == imaging::kNotGrey || m_bitmap.BitsPerPixel() != 8)) {
    // m_info keeps the depth of the file after this, say 24, while the bitmap now has 8. Code that
    // follows must choose which of the two it means.
    if (!Imaging(m_bitmap.GrayScale())) {
      ORVERROR_WriteToLOGFile("CForeign::LoadImage could not 'grayscale' the bitmap \n");
      return 0;
    }
  }
  // The setup is asked only until the step is done: switching it off later has no effect on this
  // bitmap before FreeImage.
  if (!m_bReversed && SetupOn(kSetupForeignReverse)) {
    if (!Imaging(m_bitmap.Reverse())) {
      ORVERROR_WriteToLOGFile("CForeign::LoadImage could not reverse the bitmap \n");
      return 0;
    }
    m_bReversed = true;
  }
  if (!m_bFlipped && SetupOn(kSetupForeignFlip)) {
    if (!Imaging(m_bitmap.Flip())) {
      ORVERROR_WriteToLOGFile("CForeign::LoadImage could not flip the bitmap \n");
      return 0;
    }
    m_bFlipped = true;
  }
  return 1;
}

// Needs a successful ReadHeader, since the sizes come from m_info. Defaults are set first and then
// overwritten by what the picture and its block give.
int CForeign::HeaderToKGV(PARAMETERSET set) {
  m_eHeaderSet = set;
  if (!m_pKGV) return 0;
  CKGVParameter& kgv = *m_pKGV;
  kgv.CalcDefaultMaschineParameter();
  kgv.SetParameter(KGV_FILENAME, m_strName.c_str(), kValid);
  kgv.SetParameter(KGV_PIXEL_X, DWORD{m_info.width}, kValid);
  kgv.SetParameter(KGV_PIXEL_Y, DWORD{m_info.height}, kValid);
  kgv.SetParameter(KGV_DROP, DWORD{0}, kValid);
  // Pixels per inch become pixels per millimetre: 254 gives 10, and 2000 pixels are then 200 mm
  // wide.
  double resX = m_bitmap.GetXResolution() * kInchPerMm, resY = m_bitmap.GetYResolution() * kInchPerMm;
  // A picture without a resolution would make the divisions below divide by zero; with 10 pixels
  // per mm, 500 pixels count as 50 mm.
  if (resX == 0.0) resX = 10.0;
  if (resY == 0.0) resY = 10.0;
  ORVERROR_WriteToLOGFile("CForeign::HeaderToKGV  %3.2lf p/mm XResolution \n", resX);
  ORVERROR_WriteToLOGFile("CForeign::HeaderToKGV  %3.2lf p/mm YResolution \n", resY);
  kgv.SetParameter(KGV_RES_X, resX, kValid);
  kgv.SetParameter(KGV_RES_Y, resY, kValid);
  kgv.SetParameter(KGV_WIDTH, m_info.width / resX, kValid);
  kgv.SetParameter(KGV_HEIGHT, m_info.height / resY, kValid);
  kgv.SetParameter(KGV_DROP_MM, 0.0, kValid);
  kgv.SetParameter(KGV_ROWS_COMPRESSED, DWORD{0}, kValid);
  kgv.SetParameter(KGV_COLOUR_COUNT, DWORD{0}, kValid);

  const KGVFileContext context = GetKGVContext();
  if (m_pParams && m_bParamsHold) {
    const SPubParams& p = *m_pParams;
    // Applied after the picture's own values, so where both give a parameter the block wins.
    PubParamsToKGV(p, kgv, Column());
    // The time needs the width in pixels, which comes from the block's own values: 200 mm at 10
    // pixels per mm are 2000.
    const DWORD pixels = orv::ToInt<DWORD>(p.dWidth * p.dResX);
    if (Column() == PubColumn::Plotter) {
      kgv.SetParameter(KGV_PLOT_TIME, PlotTime(p.dSpeed, p.dCircumference, pixels, p.wMode), kValid);
      kgv.SetParameter(KGV_PLOT_CIRCUMFERENCE, p.dPlotCircumference, kValid);
    } else {
      kgv.SetParameter(KGV_ENG_TIME,
                       kgv.EngravingTime(context.machineGroup, p.dSpeed, p.dCircumference, pixels, p.wMode), kValid);
      kgv.SetParameter(KGV_CIRCUMFERENCE, p.dCircumference, kValid);
    }
    if (MultipleOf180(m_nAngle)) ExchangePairs(kgv);
  } else {
    // Exchanged before the defaults are computed, so that these start from the final width and
    // height.
    if (MultipleOf180(static_cast<int>(HDWSETUP_GetExternalRotationAngle()))) ExchangePairs(kgv);
    kgv.CalcDefaultEngravingParameter(GetKGVContext());
    kgv.CalcDefaultRasterParameter();
    m_bParamsHold = m_pParams != nullptr;
  }
  SetGraphValues();
  // Runs last because values from the block may lie outside their ranges; a parameter set after
  // this loop would go unchecked.
  for (int index = 1; index <= 100; ++index) kgv.MakeParameterInrange(index);
  return 1;
}

int CForeign::KGVToHeader(PARAMETERSET) {
  if (!m_pKGV) return 0;
  // A picture without a block has nothing to fill, which is no failure here; WriteHeader is the
  // one that refuses.
  if (!m_pParams) return 1;
  // The block keeps the file's orientation; the set stays as the caller has it.
  CKGVParameter copy;
  copy.CopyParametersFrom(*m_pKGV);
  if (MultipleOf180(m_nAngle)) ExchangePairs(copy);
  KGVToPubParams(copy, *m_pParams, Column());
  m_bParamsHold = true;
  return 1;
}

// Returns 0 so that a caller can return it directly, and takes the line from the caller so that
// the recorded error points to the check that refused.
int CForeign::NotWritten(DWORD code, int line, const char* why) {
  ORVERROR_SetLastDebugError(code, 0, kSource, line);
  ORVERROR_WriteToLOGFile("CForeign::WriteHeader %s: %s, its parameters are not written \n", m_strName.c_str(), why);
  return 0;
}

// All checks come before WriteTag, so a refusal leaves the file as it was. KGVToHeader must have
// run before, because the block is written as it stands.
int CForeign::WriteHeader() {
  if (!SetupOn(SETUP_WRITE_FOREIGN_FILE))
    return NotWritten(ERR_FILE_WRITE, __LINE__, "the setup does not let pictures be written");
  if (!CarriesTag()) return NotWritten(ERR_FILE_WRITE, __LINE__, "the picture's format cannot keep them");
  imaging::FileInfo info;
  if (imaging::GetInfo(m_strName, info) != imaging::kSuccess)
    return NotWritten(ERR_IMAGE_LIBRARY, __LINE__, "the picture cannot be read");
  if (!m_pParams) return NotWritten(ERR_OUT_OF_MEMORY, __LINE__, "there is no parameter block");
  if (!PictureLoads()) return NotWritten(ERR_IMAGE_LIBRARY, __LINE__, "the picture does not load");
  BYTE block[SPubParams::kSize];
  m_pParams->Encode(block);
  ShowInfo(" Image save %s \n", m_strName);
  const int written = imaging::WriteTag(m_strName, imaging::kParamsTag, block, SPubParams::kSize);
  HdwInfoFinish();
  if (!Imaging(written)) {
    ORVERROR_WriteToLOGFile("CForeign::WriteHeader could not write the parameters into %s \n", m_strName.c_str());
    return 0;
  }
  // The block is used up: ReadHeader has to make a new one before KGVToHeader and WriteHeader can
  // store parameters again.
  m_pParams.reset();
  m_bParamsHold = false;
  return 1;
}

// The outcome is kept in m_eLoad, which LoadImage sets too, so a picture already tried is not
// loaded again for the check. The trial uses its own bitmap and leaves m_bitmap alone.
bool CForeign::PictureLoads() {
  if (m_eLoad == Load::NotTried) {
    // As the picture is loaded anew before it is saved with the tag: a
    // damaged one is left as it is.
    imaging::Bitmap check;
    m_eLoad = check.Load(m_strName) == imaging::kSuccess ? Load::Good : Load::Failed;
  }
  return m_eLoad == Load::Good;
}

// The row number does not matter, as rows are equally long. Bits are rounded up to bytes: 1001
// pixels of 1 bit take 126. Once loaded, the bitmap's width counts, which a quarter turn changes.
DWORD CForeign::GetRowlen(DWORD) {
  const uint64_t width = m_bitmap.IsAllocated() ? m_bitmap.Width() : m_info.width;
  // A greyed picture has rows of a byte a pixel, whatever the file's depth.
  const int bits = m_bitmap.IsAllocated() ? m_bitmap.BitsPerPixel() : m_info.bitsPerPixel;
  return static_cast<DWORD>((width * static_cast<uint64_t>(bits) + 7) / 8);
}

int CForeign::ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) {
  // Cleared first, so a refused call does not leave an old length behind.
  length = 0;
  if (!m_bitmap.IsAllocated() || row >= m_bitmap.Height()) {
    ORVERROR_WriteToLOGFile("CForeign::ReadRow row %u of %s: %s \n", row, m_strName.c_str(),
                            m_bitmap.IsAllocated() ? "beyond the rows of the image" : "no image loaded");
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return 0;
  }
  DWORD len = static_cast<DWORD>(m_bitmap.Stride());
  // The buffer must hold the full stride even if less is delivered: 8-bit rows of 1001 pixels with
  // a stride of 1004 need 1004 bytes and return 1001.
  if (!buffer.IsValid() || buffer.GetSize() < len) {
    ORVERROR_WriteToLOGFile("CForeign::ReadRow RowLen is greater then allocated destination buffer \n");
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return 0;
  }
  if (m_bitmap.BitsPerPixel() == 8 && len > m_bitmap.Width()) len = m_bitmap.Width();
  BYTE* out = buffer.GetData();
  // Translation and inversion work on the caller's copy, so the bitmap stays unchanged and the
  // same row can be read again with another row type.
  std::memcpy(out, m_bitmap.Row(row), len);
  if (rowType == ROW_TRANSLATED && m_info.bitsPerPixel != 1)
    ASM_GrtReiheTransformieren(out, len, m_abGraphTable, sizeof m_abGraphTable);
  if (m_info.bitsPerPixel == 1 && m_bitmap.IsGrayScale() == imaging::kGreyOrdered) {
    ASM_InvertGRTBuffer(out, len);
    // The bits behind the last pixel stay clear.
    const unsigned used = m_bitmap.Width() % 8;
    if (used != 0 && len > 0) out[len - 1] &= static_cast<BYTE>(0xFF << (8 - used));
  }
  length = len;
  return 1;
}

DWORD CForeign::GetRealPatternLength() {
  if (!m_pKGV) return 0;
  // One byte a pixel, except for 1-bit pictures, where the total is rounded up once: 1001 x 10
  // pixels give 1252 bytes. The product is 64 bits wide, so 100000 x 50000 is capped at 0xFFFFFFFF
  // instead of wrapping to a small number.
  uint64_t product = uint64_t{m_pKGV->Get<DWORD>(KGV_PIXEL_X)} * m_pKGV->Get<DWORD>(KGV_PIXEL_Y);
  if (m_info.bitsPerPixel == 1) product = (product + 7) / 8;
  return product > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(product);
}

void CForeign::Recalculate2LVGraph(WORD level, BYTE* table) { FillTwoLevelGraph(level, table); }

void CForeign::SetGraphValues() { GenerateGraphTranslationTable(); }

// ReadRow uses the table as last built, so it must be built again after the parameters behind it
// change. Without a parameter set the old table stays.
void CForeign::GenerateGraphTranslationTable() {
  if (m_pKGV) BuildGraphTranslationTable(*m_pKGV, m_abGraphTable);
}
