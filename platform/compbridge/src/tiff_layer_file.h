#pragma once

// The layer-file object: the pages of a multi-page 8-bit grey TIFF as
// screens. Records are kept in memory from the open on; a write goes to the
// file at once (in place when the page has its record tag, else through a
// copy that replaces the file a link names) and is synced.

#include <tiffio.h>

#include <array>
#include <string>
#include <vector>

#include "compbridge/compbridge.h"

namespace compbridge {

class TiffLayerFile final : public ILayerFile {
 public:
  TiffLayerFile() = default;
  ~TiffLayerFile();

  int LayerOpen(const char* path, int readOnly) override;
  int LayerClose() override;
  int LayerReadHeader(int screen, BYTE* record, BYTE* overview) override;
  int LayerWriteHeader(int screen, const BYTE* record) override;
  int LayerGetRowLength(int screen, DWORD row, DWORD* length) override;
  int LayerReadRow(int screen, DWORD row, BYTE** data, DWORD* length) override;
  int LayerGetScreenCount() override;
  const char* LayerGetScreenName(int screen) override;
  void LayerRelease() override;
  void LayerSetParameterSet(int screen, int set) override;
  int LayerGetCurrentScreen() override;
  void LayerSelectScreen(int screen) override;
  int LayerGetRowsHeld(int screen, DWORD* rows) override;

  // The libraries' message of the last failure (for the log line).
  void NoteLibraryMessage(const char* module, const char* format, va_list args);

 private:
  struct Page {
    std::string name;
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t compression = 1;
    uint32_t rowsHeld = 0;
    uint64_t dirOffset = 0;
    bool hasRecords = false;
    std::array<BYTE, kLayerRecordBytes * kLayerRecordSets> records{};
    int set = 1;
  };

  // 0 with a log line naming the file and the reason.
  int Fail(const char* operation, const std::string& why);
  bool OpenFile(const std::string& path, bool readOnly);
  void CloseFile();
  bool ScanPage(Page& page, std::string& why);
  // The rows the page's strips can give, from their byte counts.
  uint32_t RowsHeld(const Page& page) const;
  // The bytes of a strip of the current page that lie in the file.
  uint64_t StoredBytes(uint32_t strip, uint64_t fileBytes) const;
  uint64_t FileBytes() const;
  Page* PageOf(int screen);
  bool ReadPageRow(int screen, uint32_t row, BYTE* out, std::string& why);
  void MakeOverview(int screen, BYTE* overview);
  // False with why when the open file no longer has its name.
  bool StillNamed(std::string& why) const;
  bool WriteInPlace(const Page& page, int set, const BYTE* record, std::string& why);
  bool WriteThroughCopy(int screen, const std::array<BYTE, kLayerRecordBytes * kLayerRecordSets>& records,
                        std::string& why);

  std::string m_path;
  TIFF* m_tif = nullptr;
  int m_fd = -1;  // for writes; -1 when read-only
  bool m_readOnly = true;
  std::vector<Page> m_pages;
  int m_current = 0;
  std::string m_message;
  // The strip last decoded.
  int m_stripScreen = 0;
  uint32_t m_strip = 0;
  std::vector<BYTE> m_stripBytes;
};

}  // namespace compbridge
