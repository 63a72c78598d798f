#pragma once

// The raw format (".PUB"): a 100-byte header, fixed-length rows in one of five
// pixel formats, for 8-bit palette files the palette behind the rows, and an
// engraving parameter block behind those. The file reports the file type of
// its pixel format.

#include "colour/col_palette.h"
#include "file/file_io.h"
#include "orv/export.h"
#include "raw/pub_header.h"
#include "raw/pub_params.h"

class ORV_EXPORT CPubFile : public CFileIO {
 public:
  static constexpr DWORD kDataStart = SPubHeader::kSize;

  explicit CPubFile(const char* name);
  ~CPubFile() override;

  int CreateORV(const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType) override;
  int ReadHeader(PARAMETERSET set) override;
  int WriteHeader() override;
  int HeaderToKGV(PARAMETERSET set) override;
  int KGVToHeader(PARAMETERSET set) override;
  DWORD GetRowlen(DWORD row) override;
  DWORD GetRowpos(DWORD row) override;
  int ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) override;
  int WriteRow(DWORD row, CBuffer& buffer, DWORD length) override;
  Srgb GetPalettenEintrag(WORD index) override;
  void SetPalettenEintrag(WORD index, const Srgb& entry) override;
  WORD GetPubFileType() override;
  // The parameter block keeps the engrave begin, no remark.
  bool StoresParameter(int index) override;
  void SetGraphValues() override;
  void GenerateGraphTranslationTable() override;

  const SPubHeader& GetHeader() const { return m_header; }
  const SPubParams& GetParams() const { return m_params; }

 private:
  // The file type, bits per pixel and palette that go with the pixel format.
  void TakeType(WORD type);
  SPubLayout Layout() const { return PubLayoutFor(m_header.Type(), m_header.dwPubRows, m_header.dwPubPixels); }
  DWORD RowLength() const;
  int Refuse(DWORD code, DWORD row, const char* operation, const char* why);

  SPubHeader m_header;
  // The header in memory was read from the file or made by the create.
  bool m_bHeaderKnown = false;
  SPubParams m_params;
  CColPalette m_palette;
  DWORD m_dwDataStart = kDataStart;
};

// The factory the handle table uses for ".PUB" names.
ORV_EXPORT CFileIO* MakePubFile(const char* name);
