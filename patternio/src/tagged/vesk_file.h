#pragma once

// The tagged pattern format (".D08", ".G08", ".D16", ".G16"): a 112-byte
// preamble followed by tagged records, found by a walk from the preamble or
// through the positions other records store. The file is only ever rewritten
// in place; records made on demand are appended.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "file/file_io.h"
#include "orv/export.h"
#include "tagged/row_translate.h"
#include "tagged/tag_records.h"

class ORV_EXPORT CFileVesk : public CFileIO {
 public:
  static constexpr DWORD kPreambleSize = 112;
  static constexpr DWORD kDecodeBytes = 2 * 128000;  // the widest 16-bit row
  static constexpr DWORD kLevels8 = 256, kLevels16 = 4096;
  static constexpr DWORD kNotFound = 0xFFFFFFFF;

  explicit CFileVesk(const char* name);
  ~CFileVesk() override;

  // The preamble, the scratch header and the grey palette; 0 when short of memory.
  int SetUpTags();

  int ReadHeader(PARAMETERSET set) override;
  int WriteHeader() override;
  int HeaderToKGV(PARAMETERSET set) override;
  int KGVToHeader(PARAMETERSET set) override;
  DWORD GetRowlen(DWORD row) override;
  DWORD GetRowpos(DWORD row) override;
  int ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) override;
  int MaskRow(char* row, DWORD rowNumber, DWORD rowBytes) override;
  void Recalculate2LVGraph(WORD level, BYTE* table) override;
  void SetGraphValues() override;
  DWORD EnableReadCache(DWORD size, int flag) override;
  DWORD EnableWriteCache(DWORD size, int flag) override;
  DWORD GetRealPatternLength() override;
  CBuffer* GetOverviewBuffer() override;
  CBuffer* GetOverviewBufferEx(DWORD* width, DWORD* height) override;
  Srgb GetPalettenEintrag(WORD index) override;
  WORD GetSchablonenanzahl() override { return m_wScreenCount; }
  void SetSchablonenindex(DWORD mask) override;
  DWORD GetSchablonenindex() override { return m_dwScreenIndex; }
  const char* GetScreenName(int screen) override;

  // Position of the first record of tag (and subTag unless any) in the walk, or kNotFound.
  DWORD FindTag(WORD tag, WORD subTag, bool anySubTag);
  // 1 when a record of tag / subTag lies at position.
  BOOL CheckTagAt(DWORD position, WORD tag, WORD subTag);

  tagged::ByteOrder Order() const { return tagged::ByteOrder{m_bSwapBytes != 0}; }
  const CTagDesignV102* FirstDesign() const { return m_pFirstDesign; }
  const CTagScreenInfoV100* CurrentScreenInfo() const { return m_pCurrentScreenInfo; }
  CTagMoreDesignV100* MoreDesign() { return m_pMoreDesign.get(); }
  // The remark lives in the design record, which not every file has.
  bool StoresParameter(int index) override;
  const std::vector<WORD>& CurrentTable() const { return *m_pCurrentTable; }
  bool IsCompressed() const { return m_bCompressed != 0; }

 private:
  using TableSet = std::vector<WORD>;
  int FailRead(const char* why);
  // The header read proper; ReadHeader drops what a failed one left behind.
  int ReadRecords(PARAMETERSET set);
  void ClearRecords();
  bool ReadDesigns();
  bool ReadScreens();
  void ReadOverlays();
  bool CheckGeometry();
  bool HasRows() const;
  DWORD Rows() const;
  DWORD Pixels() const;
  DWORD BytesPerPixel() const { return m_wBitsPerPixel == 16 ? 2 : 1; }
  DWORD TableSize() const { return m_wBitsPerPixel == 16 ? kLevels16 : kLevels8; }
  TableSet& LevelTable() { return m_wBitsPerPixel == 16 ? m_awLevel16 : m_awLevel8; }
  TableSet& GraphTable() { return m_wBitsPerPixel == 16 ? m_awGraph16 : m_awGraph8; }
  void BuildLevelTable();
  // Every write of a table calls it: the next row prepares the table again.
  void TablesChanged() { m_pPreparedFrom = nullptr; }
  // The values of the current screen: first value and count within the table.
  void ScreenRange(DWORD& first, DWORD& count) const;
  // length stored bytes of in to one byte a pixel in out (out may be in).
  void Translate(const BYTE* in, BYTE* out, DWORD& length, bool swap);
  // Decodes a stored row of stored bytes into pixels of target.
  void DecodeRow(const BYTE* stored, DWORD storedBytes, BYTE* target, DWORD pixels);
  bool ParameterRecordFromFile(PARAMETERSET set);
  void CopyEngraverToKGV(const CTagEngraverParameterV101& e);
  void CopyKGVToEngraver(CTagEngraverParameterV101& e) const;
  void CopyPlotterToKGV(const CTagPlotterParameterV101& p);
  void CopyKGVToPlotter(CTagPlotterParameterV101& p) const;
  bool WriteRecord(CTagBaseHeader& record);
  // Writes the records made on demand behind the file's end and points their
  // screen infos at them; when one finds no room, none is kept and the file
  // is as it was.
  bool AppendRecordsMadeOnDemand();

 public:
  // Members, in the order of the file object.
  std::vector<BYTE> m_abPreamble;
  std::unique_ptr<CTagBaseHeader> m_pScratchHeader;
  CTagDesignV102* m_pFirstDesign = nullptr;
  CTagDesignV102* m_pCurrentDesign = nullptr;
  std::unique_ptr<CTagDefinedColorV101> m_pDefinedColor;
  std::unique_ptr<CTagScreenV101> m_pScreen;
  CTagScreenInfoV100* m_pCurrentScreenInfo = nullptr;
  CTagOverlayV100* m_pCurrentOverlay = nullptr;
  std::unique_ptr<CTagOverviewV100> m_pOverview;
  std::unique_ptr<CTagImageCompV100> m_pMainImage;
  std::unique_ptr<CTagMoreDesignV100> m_pMoreDesign;
  struct SDesign {
    std::unique_ptr<CTagDesignV102> design;
    std::unique_ptr<CTagImageCompV100> compImage;
    std::unique_ptr<CTagImageUnCompV100> plainImage;
    std::unique_ptr<CTagMaskColorV100> maskColour;
  };
  std::vector<SDesign> m_DesignList;
  std::vector<std::unique_ptr<CTagScreenInfoV100>> m_ScreenInfoList;
  std::vector<std::unique_ptr<CTagOverlayV100>> m_OverlayList;
  BOOL m_bSwapBytes = FALSE;
  BOOL m_bOverlays = FALSE;
  BOOL m_bHeaderPending = TRUE;
  BOOL m_bCompressed = FALSE;
  BOOL m_bDesignCompressed = TRUE;
  BOOL m_bFirstRowRead = FALSE;
  DWORD m_dwDataStart = 0;
  // The payload bytes of the main image record: its rows end within them.
  DWORD m_dwImageBytes = 0;
  std::vector<BYTE> m_abPalette;
  // Written only where TablesChanged is called after.
  TableSet m_awLevel8, m_awLevel16, m_awGraph8, m_awGraph16;
  TableSet* m_pCurrentTable = &m_awLevel8;
  std::vector<BYTE> m_abDecode;
  tagged::PreparedTable m_preparedTable;  // the current table, prepared for the lookups
  // What m_preparedTable was made from; none after a table changed.
  const TableSet* m_pPreparedFrom = nullptr;
  WORD m_preparedBits = 0;
  orv::VectorPath m_preparedPath = orv::VectorPath::Scalar;
};

// The factory the handle table uses for the tagged names; runs the tag set-up.
ORV_EXPORT CFileIO* MakeFileVesk(const char* name);
