#pragma once

// A window of consecutive rows of one pattern in memory, so that reading row
// after row costs one large read per window. The window wraps from the last
// row back to row 0, because an endless engraving reads the pattern again and
// again.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"

class CFileIO;

// What a format tells the cache about its pattern data.
struct SCacheDescription {
  CFileIO* pFile = nullptr;   // rows are read through its GetRowlen, GetRowpos and file
  DWORD dwRowLength = 0;      // fixed row length, 0 when rows vary
  DWORD dwSize = 0;           // wanted cache size in bytes
  DWORD dwStart = 0;          // file position of row 0
  DWORD dwTotal = 0;          // bytes of pattern data
  DWORD dwRows = 0;
  DWORD dwVarying = 0;        // not 0: rows vary in length
  LONG nMemoryKind = 0;       // above 0 fixed memory, 0 movable (the same here)
};

class ORV_EXPORT CReadCache {
 public:
  static constexpr DWORD kSpareEntries = 150;

  explicit CReadCache(const SCacheDescription& description);
  ~CReadCache();
  CReadCache(const CReadCache&) = delete;
  CReadCache& operator=(const CReadCache&) = delete;

  BOOL IsValid() const { return m_bValid; }
  // Loads the window that starts with row firstRow at file position position.
  BOOL FillCache(DWORD firstRow, DWORD position);
  // Copies one row into destination, which holds destinationSize bytes.
  BOOL ReadRow(DWORD row, void* destination, DWORD destinationSize);
  // The same with the row's bytes handed from the window to copy, which
  // writes them into destination: a row that is changed on its way out is
  // read and written once.
  using RowCopy = std::function<void(const BYTE* from, BYTE* to, DWORD bytes)>;
  BOOL ReadRow(DWORD row, void* destination, DWORD destinationSize, const RowCopy& copy);
  // Refills from the row after the last one delivered.
  BOOL Refresh();
  // Refills from the given row.
  BOOL Refresh(DWORD row);

  DWORD GetFirstRow() const { return m_dwFirstRow; }
  DWORD GetLastRow() const { return m_dwLastRow; }
  DWORD GetCurrentPosition() const;
  DWORD GetMemorySize() const { return m_description.dwSize; }
  DWORD GetLongestRow() const { return m_dwLongestRow; }
  BOOL IsFilled() const { return m_bFilled; }

 private:
  SCacheDescription m_description;
  static constexpr uintptr_t kPageSize = 4096;
  std::unique_ptr<BYTE[]> m_pMemory;
  BYTE* m_pAligned = nullptr;  // first page boundary in m_pMemory
  BYTE* m_pWindow = nullptr;   // where the current window starts
  BOOL m_bValid = FALSE;
  BOOL m_bFilled = FALSE;
  BOOL m_bFillOnNextRead = FALSE;
  DWORD m_dwNextPosition = 0;
  DWORD m_dwNextRow = 0;
  DWORD m_dwFirstRow = 0;
  DWORD m_dwLastRow = 0;
  BOOL m_bWalked = FALSE;        // a fill has placed the rows
  std::vector<DWORD> m_offsets;  // rows of varying length: each row's offset in the window
  DWORD m_dwLongestRow = 0;
  // Where row lies in the window, or beyond its end for a row outside it.
  uint64_t OffsetOf(DWORD row) const;
};
