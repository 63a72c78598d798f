#include "cache/write_cache.h"

#include <cstring>
#include <new>

#include "faultbook/faultbook.h"
#include "file/file_io.h"

CWriteCache::CWriteCache(CFileIO* file, DWORD rows, DWORD startPosition, DWORD rowLength, DWORD cacheSize,
                         int32_t mode)
    : m_pFile(file), m_dwFilePosition(startPosition), m_dwRows(rows) {
  DWORD capacity = 0;
  if (rowLength != 0) {
    if (cacheSize != 1 && cacheSize >= rowLength)
      capacity = (cacheSize / rowLength) * rowLength;
    else if (rowLength < kLongRow)
      capacity = (kDefaultBlock / rowLength) * rowLength;
  }
  if (capacity != 0 && file) {
    m_pBuffer.reset(new (std::nothrow) CBuffer(capacity + kSpareBytes, mode));
    if (m_pBuffer && !m_pBuffer->IsValid()) m_pBuffer.reset();
  }
  if (!m_pBuffer) {
    ORVERROR_WriteToLOGFile("Could not create Write Cache \n");
    return;
  }
  m_bValid = TRUE;
}

CWriteCache::~CWriteCache() {
  // Waiting rows are written, not dropped, while the file can take them.
  if (m_dwWaiting != 0 && m_pFile && m_pFile->IsOpen()) Flush();
  IsEmpty();
}

BOOL CWriteCache::IsEmpty() const {
  if (m_dwWaiting == 0) return TRUE;
  ORVERROR_WriteToLOGFile("WriteCache is not empty !!\n");
  return FALSE;
}

BOOL CWriteCache::Flush() {
  if (!m_pBuffer) return FALSE;
  if (m_dwWaiting == 0) return TRUE;
  DWORD written = 0;
  try {
    written = m_pBuffer->WriteAt(m_pFile, m_dwFilePosition, m_dwWaiting);
  } catch (const CFileException&) {
    written = 0;
  }
  if (written < m_dwWaiting) return FALSE;
  m_dwFilePosition += written;
  m_dwWaiting = 0;
  return TRUE;
}

BOOL CWriteCache::WriteDirect(CBuffer* source, DWORD length, DWORD position) {
  DWORD written = 0;
  try {
    written = source->WriteAt(m_pFile, position, length);
  } catch (const CFileException&) {
    return FALSE;
  }
  if (written < length) return FALSE;
  m_dwFilePosition = position + length;
  return TRUE;
}

BOOL CWriteCache::WriteRow(DWORD row, CBuffer* source, DWORD length, DWORD position) {
  if (!m_pBuffer || !source || !source->GetData() || length > source->GetCapacity()) return FALSE;
  BOOL result = TRUE;
  const DWORD limit = m_pBuffer->GetSize();
  // Bytes are appended only when they continue the waiting ones in the file:
  // the next row, at the next position, with room left. Anything else flushes
  // first, so every row reaches its own place and the buffer never overflows.
  bool continues = m_dwWaiting != 0 && row == m_dwLastRow + 1 &&
                   position == m_dwFilePosition + m_dwWaiting &&
                   static_cast<uint64_t>(m_dwWaiting) + length <= limit;
  if (m_dwWaiting != 0 && !continues) {
    result = Flush();
    if (!result) return FALSE;
  }
  if (m_dwWaiting == 0) m_dwFilePosition = position;
  m_dwLastRow = row;
  if (length > limit) {
    // A row larger than the whole buffer goes straight to the file.
    result = WriteDirect(source, length, position);
  } else {
    std::memcpy(m_pBuffer->GetData() + m_dwWaiting, source->GetData(), length);
    m_dwWaiting += length;
  }
  if (m_dwRows == 0 || row >= m_dwRows - 1) {
    BOOL flushed = Flush();
    result = result && flushed;
  }
  return result;
}
