#pragma once

// The colour formats: ".GRT" (8-bit grey), ".C08" (8 bits with a palette),
// ".C15" (16 bits), ".C24" (32 bits) and ".X24" (32 bits XYZ). Rows have one
// fixed length; the file starts with the colour header, the overview, the
// palette and an information text. A grey file may also carry a raster block
// and a separation block, placed behind the rows.

#include <memory>

#include "colour/col_header.h"
#include "colour/col_palette.h"
#include "colour/raster_block.h"
#include "file/file_io.h"
#include "orv/byte_table.h"
#include "sep/ssepheader.h"

class ORV_EXPORT CColTarnFile : public CFileIO {
 public:
  static constexpr DWORD kPaletteViewBytes = 90150;
  static constexpr DWORD kMaxGapBytes = 5000;

  explicit CColTarnFile(const char* name);
  ~CColTarnFile() override;

  int CreateORV(const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType) override;
  int ReadHeader(PARAMETERSET set) override;
  int WriteHeader() override;
  int HeaderToKGV(PARAMETERSET set) override;
  int KGVToHeader(PARAMETERSET set) override;
  DWORD GetRowlen(DWORD row) override;
  DWORD GetRowpos(DWORD row) override;
  int ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) override;
  int WriteRow(DWORD row, CBuffer& buffer, DWORD length) override;
  CBuffer* GetOverviewBuffer() override;
  CBuffer* GetOverviewBufferEx(DWORD* width, DWORD* height) override;
  int GenerateOverview() override;
  Srgb GetPalettenEintrag(WORD index) override;
  void SetPalettenEintrag(WORD index, const Srgb& entry) override;
  DWORD EnableReadCache(DWORD size, int flag) override;
  DWORD EnableWriteCache(DWORD size, int flag) override;
  DWORD GetRealPatternLength() override;
  void Recalculate2LVGraph(WORD level, BYTE* table) override;
  void SetGraphValues() override;
  void GenerateGraphTranslationTable() override;

  const SColHeader& Header() const { return m_header; }
  const SRasterBlock& RasterBlock() const { return m_raster; }
  const Ssepheader& SepBlock() const { return m_sep; }
  DWORD GetDataStart() const { return m_dwDataStart; }

  // Bytes per pixel and overview bytes of the file type.
  DWORD BytesPerPixel() const { return m_wBitsPerPixel / 8u; }
  DWORD OverviewBytes() const;

 private:
  SColLayout Layout() const;
  uint64_t RowLength64() const;
  // First byte behind the rows, in 64 bits.
  uint64_t DataEnd() const;
  // A block of 256 bytes at position must not touch the header area or the
  // rows, and must lie within the 32-bit positions.
  bool IsBlockPlaceable(DWORD position, uint64_t dataStart, uint64_t dataEnd) const;
  // The raster and separation blocks; false when a short read ends the
  // header read, *result 0 when a block failed its check.
  bool ReadBlocks(uint64_t fileLength, int* result);
  void RasterBlockToKGV();
  bool KGVToRasterBlock(PARAMETERSET set);
  int WriteZeros(DWORD position, DWORD count);
  int CreateParts();

  SColHeader m_header;
  SRasterBlock m_raster;
  Ssepheader m_sep;
  DWORD m_dwDataStart = 0;
  CColPalette m_palette;
  std::unique_ptr<CBuffer> m_pPaletteView;
  orv::PreparedByteTable m_graphLookup;  // the graph translation table, as last prepared
};
