#pragma once

// The records of a tagged file, one class per record kind and version. Each
// declares its payload in Fields(); CTagBaseHeader runs that list to read and
// write the record in place. Bytes the system does not interpret are kept as
// read and written back unchanged.

#include <memory>
#include <string>
#include <vector>

#include "file/os_file.h"
#include "orv/export.h"
#include "orv/wintypes.h"
#include "tagged/tag_codec.h"

namespace tagged {
// Largest design the file may describe: rows and pixels per row.
constexpr double kMaxRows = 256000.0;
constexpr double kMaxPixels = 128000.0;
constexpr DWORD kHeaderSize = 10;
constexpr DWORD kSearchStart = 112;
}  // namespace tagged

class ORV_EXPORT CTagBaseHeader {
 public:
  CTagBaseHeader(WORD tag = 0, WORD subTag = 0, WORD version = 0, DWORD length = 0)
      : wTag(tag), wSubTag(subTag), wVersion(version), dwLength(length) {}
  virtual ~CTagBaseHeader() = default;

  // Reads the record at position: the header, then payloadCount payload bytes
  // (0: the header's dwLength). false when the file ends first or a field
  // does not fit the bytes read.
  virtual bool ReadTag(CFile& file, tagged::ByteOrder order, DWORD position, DWORD payloadCount = 0);
  // Writes header and declared payload at position (0: where it was read, or
  // appended when it never was). Nothing is written to a read-only file.
  virtual bool WriteTag(CFile& file, tagged::ByteOrder order, bool readOnly, DWORD position = 0);
  // The header alone, for the search.
  bool ReadHeaderAt(CFile& file, tagged::ByteOrder order, uint64_t position);

  // Payload bytes the writer encodes.
  size_t PayloadExtent() const;
  // The encoded record (header + declared payload), as the writer would write it.
  std::vector<BYTE> Encode(tagged::ByteOrder order) const;
  bool Decode(tagged::ByteOrder order, const BYTE* payload, size_t length);

  WORD wTag, wSubTag, wVersion;
  DWORD dwLength;
  DWORD m_dwPosition = 0;
  bool m_bMadeOnDemand = false;

 protected:
  virtual void Fields(tagged::FieldWalk&) {}
  std::vector<BYTE> m_kept;
};

class ORV_EXPORT CTagDesignV100 : public CTagBaseHeader {
 public:
  CTagDesignV100() : CTagBaseHeader(600, 0, 100, 110) {}
  DWORD Rows() const;
  DWORD Pixels() const;
  // Rows or pixels of a length at a resolution, as the image is sized.
  static DWORD CountOf(double resolution, double length);
  char szDesignName[10] = {};
  char szDesignText[60] = {};
  double dbWidth = 0, dbHeight = 0, dbDrop = 0, dbResY = 0, dbResX = 0;
  DWORD dwMaskColorPos = 0;
  WORD wImageSubTag = 0;
  DWORD dwImagePos = 0;
  DWORD dwDesignKind = 0;
  DWORD dwNextDesignPos = 0;

 protected:
  void Fields(tagged::FieldWalk& f) override;
};
class ORV_EXPORT CTagDesignV101 : public CTagDesignV100 {
 public:
  CTagDesignV101() { wVersion = 101; dwLength = 130; }
};
class ORV_EXPORT CTagDesignV102 : public CTagDesignV101 {
 public:
  CTagDesignV102() { wVersion = 102; dwLength = 174; }
};

class ORV_EXPORT CTagMoreDesignV100 : public CTagBaseHeader {
 public:
  CTagMoreDesignV100() : CTagBaseHeader(600, 20, 100, 128) {}
  size_t RemarkSize() const { return wVersion == 100 ? 60 : 120; }
  std::string Remark() const;
  void SetRemark(const std::string& text);
  char szRemark[120] = {};
  DWORD dwTextLength = 0;

 protected:
  void Fields(tagged::FieldWalk& f) override;
};

class ORV_EXPORT CTagDefinedColorV100 : public CTagBaseHeader {
 public:
  CTagDefinedColorV100() : CTagBaseHeader(200, 10, 100, 14) {}
  WORD wColourCount = 0;
  DWORD dwScreenPos = 0;

 protected:
  void Fields(tagged::FieldWalk& f) override;
};
class ORV_EXPORT CTagDefinedColorV101 : public CTagDefinedColorV100 {
 public:
  CTagDefinedColorV101() { wVersion = 101; dwLength = 18; }
};

class ORV_EXPORT CTagMaskColorV100 : public CTagBaseHeader {
 public:
  CTagMaskColorV100() : CTagBaseHeader(1400, 0, 100, 16) {}
  bool UsesScreen(WORD screen) const;
  DWORD dwMaskValue = 0;
  DWORD dwMaskScreens = 0;
  std::vector<WORD> awMaskScreen;
  DWORD dwTextLength = 0;

 protected:
  void Fields(tagged::FieldWalk& f) override;
};

class ORV_EXPORT CTagOverviewV100 : public CTagBaseHeader {
 public:
  static constexpr DWORD kMaxSide = 150;
  CTagOverviewV100() : CTagBaseHeader(1400, 0, 100, 8) {}
  // Never written back.
  bool WriteTag(CFile&, tagged::ByteOrder, bool, DWORD = 0) override { return true; }
  DWORD dwSide = 0;
  std::vector<BYTE> abPixels;  // top row first, 4 bytes a pixel

 protected:
  void Fields(tagged::FieldWalk& f) override;
};

class ORV_EXPORT CTagScreenV100 : public CTagBaseHeader {
 public:
  CTagScreenV100() : CTagBaseHeader(700, 0, 100, 12) {}
  WORD wScreenCount = 0;
  DWORD dwFirstScreenInfoPos = 0;
  DWORD dwFirstOverlayPos = 0;

 protected:
  void Fields(tagged::FieldWalk& f) override;
};
class ORV_EXPORT CTagScreenV101 : public CTagScreenV100 {
 public:
  CTagScreenV101() { wVersion = 101; dwLength = 28; }
};

// The raster block both parameter records carry.
struct ORV_EXPORT STagRaster {
  void Fields(tagged::FieldWalk& f, size_t at);
  double dbRasterWidth = 0, dbRasterAngle = 0;
  DWORD dwRasterType = 0;
  WORD wThreshold = 0;  // the level, 0 .. 255; the file holds its own units
  WORD awGraph[256] = {};
};

class ORV_EXPORT CTagEngraverParameterV101 : public CTagBaseHeader {
 public:
  CTagEngraverParameterV101() : CTagBaseHeader(900, 20, 101, 668) {}
  double dbRepeatWidth = 0, dbRepeatHeight = 0, dbDrop = 0;
  DWORD dwRepeats = 0;
  double dbResX = 0, dbResY = 0, dbEngraveWidth = 0, dbCircumference = 0, dbEngraveBegin = 0;
  DWORD dwMode = 0;
  double dbLaserPower = 0, dbSpeed = 0, dbFocus = 0, dbPulseExtension = 0;
  DWORD dwTime = 0;
  WORD wValid = 0;
  DWORD dwCount = 0;
  STagRaster raster;
  double dbOpenArea = 0;

 protected:
  void Fields(tagged::FieldWalk& f) override;
};
class ORV_EXPORT CTagExposerParameterV101 : public CTagEngraverParameterV101 {
 public:
  CTagExposerParameterV101() { wSubTag = 30; }
};

class ORV_EXPORT CTagPlotterParameterV101 : public CTagBaseHeader {
 public:
  CTagPlotterParameterV101() : CTagBaseHeader(900, 10, 101, 672) {}
  double dbRepeatWidth = 0, dbRepeatHeight = 0, dbDrop = 0, dbResX = 0, dbResY = 0;
  double dbPlotWidth = 0, dbPlotHeight = 0, dbPlotBegin = 0;
  DWORD dwMode = 0;
  double dbStartDeltaX = 0, dbStartDeltaY = 0, dbPower = 0, dbSpeed = 0, dbFocus = 0;
  DWORD dwTime = 0;
  WORD wValid = 0;
  DWORD dwCount = 0;
  STagRaster raster;
  double dbOpenArea = 0;

 protected:
  void Fields(tagged::FieldWalk& f) override;
};

class ORV_EXPORT CTagScreenInfoV100 : public CTagBaseHeader {
 public:
  CTagScreenInfoV100() : CTagBaseHeader(700, 10, 100, 80) {}
  WORD wScreenNumber = 0, wFirstValue = 0, wValueCount = 0;
  std::vector<WORD> awLevel;  // levels; the file holds 255 - level
  WORD wMachineKind = 0;
  WORD wFlag = 0;
  DWORD dwNextScreenInfoPos = 0, dwPlotterPos = 0, dwEngraverPos = 0, dwExposerPos = 0;
  std::unique_ptr<CTagPlotterParameterV101> pPlotter;
  std::unique_ptr<CTagEngraverParameterV101> pEngraver;

 protected:
  void Fields(tagged::FieldWalk& f) override;
};

class ORV_EXPORT CTagOverlayV100 : public CTagBaseHeader {
 public:
  CTagOverlayV100() : CTagBaseHeader(800, 0, 100, 20) {}
  WORD wOverlayScreens = 0, wOverlayValues = 0;
  std::vector<WORD> awOverlayScreen, awOverlayValue, awOverlayLevel, awOverlayGraphIndex;
  DWORD dwNextOverlayPos = 0;

 protected:
  void Fields(tagged::FieldWalk& f) override;
};

class ORV_EXPORT CTagImageUnCompV100 : public CTagBaseHeader {
 public:
  CTagImageUnCompV100() : CTagBaseHeader(500, 20, 100, 0) {}
  bool WriteTag(CFile&, tagged::ByteOrder, bool, DWORD = 0) override { return true; }
};

class ORV_EXPORT CTagImageCompV100 : public CTagBaseHeader {
 public:
  CTagImageCompV100() : CTagBaseHeader(500, 30, 100, 8) {}
  bool WriteTag(CFile&, tagged::ByteOrder, bool, DWORD = 0) override { return true; }
  // Reads the header and the two tables of rows entries.
  bool ReadTables(CFile& file, tagged::ByteOrder order, DWORD position, DWORD rows);
  std::vector<DWORD> adwRowOffset, adwRowLength;
};

namespace tagged {
// The compressed sub-tags of an image record.
inline bool IsCompressedSubTag(WORD subTag) { return subTag == 10 || subTag == 30 || subTag == 50; }
}  // namespace tagged
