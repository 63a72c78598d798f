#pragma once

// Collects rows written one after the other and writes them to the file in
// large blocks. Waiting rows reach the file when the buffer is full, when a
// row does not continue the waiting ones, when the last row is written, and
// when the file is closed or the cache destroyed.

#include <memory>

#include "orv/export.h"
#include "orv/wintypes.h"
#include "patternio/row_buffer.h"

class CFileIO;

class ORV_EXPORT CWriteCache {
 public:
  static constexpr DWORD kDefaultBlock = 64000;
  static constexpr DWORD kLongRow = 32000;
  static constexpr DWORD kSpareBytes = 150;

  CWriteCache(CFileIO* file, DWORD rows, DWORD startPosition, DWORD rowLength, DWORD cacheSize,
              int32_t mode);
  ~CWriteCache();
  CWriteCache(const CWriteCache&) = delete;
  CWriteCache& operator=(const CWriteCache&) = delete;

  BOOL IsValid() const { return m_bValid; }
  // Takes the row whose place in the file is position.
  BOOL WriteRow(DWORD row, CBuffer* source, DWORD length, DWORD position);
  BOOL Flush();
  BOOL IsEmpty() const;
  DWORD GetLimit() const { return m_pBuffer ? m_pBuffer->GetSize() : 0; }
  DWORD GetWaiting() const { return m_dwWaiting; }
  DWORD GetFilePosition() const { return m_dwFilePosition; }

 private:
  BOOL WriteDirect(CBuffer* source, DWORD length, DWORD position);

  CFileIO* m_pFile;
  std::unique_ptr<CBuffer> m_pBuffer;
  BOOL m_bValid = FALSE;
  DWORD m_dwWaiting = 0;
  DWORD m_dwFilePosition = 0;
  DWORD m_dwRows = 0;
  DWORD m_dwLastRow = 0;
};
