#include "cache/read_cache.h"

#include <cstring>
#include <new>

#include "faultbook/faultbook.h"
#include "file/file_io.h"

namespace {
const char kSource[] = "Cache";
}

CReadCache::CReadCache(const SCacheDescription& description) : m_description(description) {
  SCacheDescription& d = m_description;
  CFileIO* file = d.pFile;
  if (!file || d.dwRows == 0 || d.dwTotal == 0 || (d.dwVarying == 0 && d.dwRowLength == 0)) {
    ORVERROR_WriteToLOGFile("ReadCache: no pattern data to cache (rows %u, bytes %u)\n", d.dwRows, d.dwTotal);
    return;
  }
  // A window can only hold what the file has. The row count comes from the
  // file's header: a pattern that claims more than the file holds would make
  // the offset table and every fill as large as the claim.
  try {
    const uint64_t length = file->GetLength();
    if (static_cast<uint64_t>(d.dwStart) + d.dwTotal > length) {
      ORVERROR_WriteToLOGFile("ReadCache: pattern data %u + %u bytes lies beyond the file's %llu bytes, no cache\n",
                              d.dwStart, d.dwTotal, static_cast<unsigned long long>(length));
      return;
    }
  } catch (const CFileException&) {
    ORVERROR_WriteToLOGFile("ReadCache: the file's length is not known, no cache\n");
    return;
  }
  try {
    m_offsets.assign(static_cast<size_t>(d.dwRows) + kSpareEntries, 0);
  } catch (const std::bad_alloc&) {
    ORVERROR_WriteToLOGFile("GlobalAlloc in CReadCache constructor failed\n");
    return;
  }
  if (d.dwSize >= d.dwTotal) {
    d.dwSize = d.dwTotal;
    m_bFillOnNextRead = TRUE;
  }
  // A window that cannot hold the longest row would have to read past it.
  // A fixed length that some row does not have would place every later row
  // wrongly: such rows are taken with their own lengths.
  for (DWORD row = 0; row < d.dwRows; ++row) {
    const DWORD n = file->GetRowlen(row);
    if (n > m_dwLongestRow) m_dwLongestRow = n;
    if (d.dwVarying == 0 && n != d.dwRowLength) {
      ORVERROR_WriteToLOGFile("ReadCache: row %u has %u bytes, not the fixed %u; lengths taken per row\n", row, n,
                              d.dwRowLength);
      d.dwVarying = 1;
      d.dwRowLength = 0;
    }
  }
  DWORD memory = d.dwSize;
  if (d.dwVarying == 0) memory = (d.dwSize / d.dwRowLength) * d.dwRowLength;
  if (memory == 0 || memory < m_dwLongestRow) {
    ORVERROR_WriteToLOGFile("ReadCache: %u bytes cannot hold the longest row of %u bytes, no cache\n", d.dwSize,
                            m_dwLongestRow);
    return;
  }
  // Room to place each window at its file position's offset within a page:
  // the kernel then copies page to page, which is several times faster.
  m_pMemory.reset(new (std::nothrow) BYTE[static_cast<size_t>(memory) + 2 * kPageSize]());
  if (!m_pMemory) {
    ORVERROR_WriteToLOGFile("GlobalAlloc in CReadCache constructor failed\n");
    return;
  }
  auto raw = reinterpret_cast<uintptr_t>(m_pMemory.get());
  m_pAligned = m_pMemory.get() + ((kPageSize - raw % kPageSize) % kPageSize);
  m_pWindow = m_pAligned;
  d.dwSize = memory;
  m_bValid = TRUE;
}

CReadCache::~CReadCache() { m_bValid = FALSE; }

BOOL CReadCache::FillCache(DWORD firstRow, DWORD position) {
  if (!m_bValid) return FALSE;
  const SCacheDescription& d = m_description;
  const uint64_t start = d.dwStart, total = d.dwTotal, size = d.dwSize;
  if (position > start + total) {
    ORVERROR_WriteToLOGFile("ReadCache::FillCache() wanted position out of the pattern\n");
    ORVERROR_SetLastDebugError(ERR_FILE_SEEK, 0, kSource, __LINE__);
    return FALSE;
  }
  if (position < start) {
    ORVERROR_WriteToLOGFile("ReadCache::FillCache() wanted position %u before the pattern data at %u\n", position,
                            d.dwStart);
    ORVERROR_SetLastDebugError(ERR_FILE_SEEK, 0, kSource, __LINE__);
    return FALSE;
  }
  // Until the reads below succeed the window holds nothing usable.
  m_bFilled = FALSE;
  const DWORD rows = d.dwRows;
  firstRow %= rows;
  m_dwFirstRow = firstRow;
  m_bWalked = TRUE;
  if (d.dwVarying == 0) {
    // Fixed rows: each row's offset follows from its place after the first
    // (OffsetOf), and the window ends with its last whole row; walking every
    // row of the pattern at each fill cost a fiftieth of a cached read.
    const uint64_t held = size / d.dwRowLength;
    m_dwLastRow = held >= rows ? (firstRow + rows - 1) % rows : static_cast<DWORD>((firstRow + held - 1) % rows);
  } else {
    uint64_t sum = 0;
    bool lastFound = false;
    for (DWORD i = 0; i < rows; ++i) {
      DWORD k = static_cast<DWORD>((static_cast<uint64_t>(firstRow) + i) % rows);
      m_offsets[k] = sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(sum);
      sum += d.pFile->GetRowlen(k);
      if (!lastFound && sum >= size) {
        m_dwLastRow = k;
        lastFound = true;
      }
    }
    // The whole pattern fits: the window ends with the row before the first.
    if (!lastFound) m_dwLastRow = (firstRow + rows - 1) % rows;
  }

  uint64_t first = size, wrapped = 0;
  if ((position - start) + size > total) {
    wrapped = (position - start) + size - total;
    first = size - wrapped;
  }
  CFileIO* file = d.pFile;
  m_pWindow = m_pAligned + position % kPageSize;
  try {
    if (first) {
      file->Seek(position, CFile::begin);
      if (file->Read(m_pWindow, static_cast<UINT>(first)) < first) {
        ORVERROR_WriteToLOGFile("ReadCache::FillCache() readerror part 1\n");
        ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
        return FALSE;
      }
    }
    if (wrapped) {
      file->Seek(d.dwStart, CFile::begin);
      if (file->Read(m_pWindow + first, static_cast<UINT>(wrapped)) < wrapped) {
        ORVERROR_WriteToLOGFile("ReadCache::FillCache() readerror part 2\n");
        ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
        return FALSE;
      }
    }
  } catch (const CFileException&) {
    ORVERROR_WriteToLOGFile("ReadCache::FillCache() readerror part %d\n", first ? 1 : 2);
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return FALSE;
  }
  m_bFilled = TRUE;
  return TRUE;
}

BOOL CReadCache::ReadRow(DWORD row, void* destination, DWORD destinationSize) {
  return ReadRow(row, destination, destinationSize,
                 [](const BYTE* from, BYTE* to, DWORD bytes) { std::memcpy(to, from, bytes); });
}

BOOL CReadCache::ReadRow(DWORD row, void* destination, DWORD destinationSize, const RowCopy& copy) {
  if (!m_bValid) return FALSE;
  const SCacheDescription& d = m_description;
  if (row >= d.dwRows) {
    ORVERROR_WriteToLOGFile("ReadCache::ReadRow() row %u beyond the %u rows of the pattern\n", row, d.dwRows);
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return FALSE;
  }
  CFileIO* file = d.pFile;
  DWORD p = file->GetRowpos(row);
  DWORD n = file->GetRowlen(row);
  if (!destination || n > destinationSize) {
    ORVERROR_WriteToLOGFile("ReadCache::ReadRow() row %u of %u bytes does not fit the %u bytes given\n", row, n,
                            destinationSize);
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return FALSE;
  }
  if (n > d.dwSize || p < d.dwStart || static_cast<uint64_t>(p) + n > static_cast<uint64_t>(d.dwStart) + d.dwTotal) {
    ORVERROR_WriteToLOGFile("ReadCache::ReadRow() row %u at %u (%u bytes) lies outside the pattern data\n", row, p,
                            n);
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return FALSE;
  }
  if (OffsetOf(row) + n > d.dwSize || m_bFillOnNextRead) {
    m_bFilled = FALSE;
    m_bFillOnNextRead = FALSE;
  }
  if (!m_bFilled && !FillCache(row, p)) {
    m_dwNextPosition = p + n;
    m_dwNextRow = row + 1;
    return FALSE;
  }
  copy(m_pWindow + OffsetOf(row), static_cast<BYTE*>(destination), n);
  m_dwNextPosition = p + n;
  m_dwNextRow = row + 1;
  return TRUE;
}

BOOL CReadCache::Refresh() { return FillCache(m_dwNextRow, m_dwNextPosition); }

BOOL CReadCache::Refresh(DWORD row) {
  if (!m_bValid) return FALSE;
  if (row >= m_description.dwRows) {
    ORVERROR_WriteToLOGFile("ReadCache::Refresh() row %u beyond the %u rows of the pattern\n", row,
                            m_description.dwRows);
    ORVERROR_SetLastDebugError(ERR_FILE_SEEK, 0, kSource, __LINE__);
    return FALSE;
  }
  return FillCache(row, m_description.pFile->GetRowpos(row));
}

uint64_t CReadCache::OffsetOf(DWORD row) const {
  const SCacheDescription& d = m_description;
  if (d.dwVarying) return m_offsets[row];
  if (!m_bWalked) return 0;  // as the offset table before the first fill
  const DWORD after = row >= m_dwFirstRow ? row - m_dwFirstRow : d.dwRows - m_dwFirstRow + row;
  return uint64_t{after} * d.dwRowLength;
}

DWORD CReadCache::GetCurrentPosition() const {
  size_t index = static_cast<size_t>(m_dwNextRow) + 1;
  if (index >= m_description.dwRows) return 0;  // the spare entries, never set
  const uint64_t offset = OffsetOf(static_cast<DWORD>(index));
  return offset > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(offset);
}
