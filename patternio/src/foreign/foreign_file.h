#pragma once

// A foreign image: any name that is none of the library's own formats. The
// picture is loaded into memory as a whole, turned by the external rotation
// angle, greyed, mirrored and flipped as set up, and delivered row by row.
// Its engraving parameters travel in TIFF files as a private tag holding the
// raw format's parameter block.

#include <memory>

#include "file/file_io.h"
#include "foreign/orv_bitmap.h"
#include "orv/export.h"
#include "raw/pub_params.h"

class ORV_EXPORT CForeign : public CFileIO {
 public:
  explicit CForeign(const char* name);
  ~CForeign() override;

  int CreateORV(const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType) override;
  int OpenORV(int readOnly) override;
  int CloseORV() override;
  // The picture is held in memory: nothing to release for a while.
  int TempClose() override { return 1; }
  int TempOpen() override { return 1; }
  int LoadImage(int angle, bool grey, bool rotate) override;
  int FreeImage() override;
  int ReadHeader(PARAMETERSET set) override;
  int WriteHeader() override;
  int HeaderToKGV(PARAMETERSET set) override;
  int KGVToHeader(PARAMETERSET set) override;
  DWORD GetRowlen(DWORD row) override;
  int ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) override;
  DWORD GetRealPatternLength() override;
  void Recalculate2LVGraph(WORD level, BYTE* table) override;
  void SetGraphValues() override;
  void GenerateGraphTranslationTable() override;

  const LORVBitmapBase& GetBitmap() const { return m_bitmap; }
  const imaging::FileInfo& GetInfo() const { return m_info; }
  int GetRotationAngle() const { return m_nAngle; }

 private:
  bool CarriesTag() const { return imaging::IsTiffFormat(m_info.format); }
  // Reports the imaging result when it is not success; true on success.
  static bool Imaging(int result);
  // Records code, logs why and answers 0: a header write that stored nothing.
  int NotWritten(DWORD code, int line, const char* why);
  PubColumn Column() const;
  // Whether the picture decodes, loading it once to see when it was not yet.
  bool PictureLoads();

  LORVBitmapBase m_bitmap;
  imaging::FileInfo m_info;
  std::unique_ptr<SPubParams> m_pParams;
  bool m_bParamsHold = false;
  bool m_bRotated = false, m_bFlipped = false, m_bReversed = false;
  int m_nAngle = 90;
  // The angle the image in memory is turned by.
  int m_nAppliedAngle = 0;
  enum class Load { NotTried, Good, Failed };
  Load m_eLoad = Load::NotTried;
};

// The factory the handle table uses for every name of no own format.
ORV_EXPORT CFileIO* MakeForeign(const char* name);
