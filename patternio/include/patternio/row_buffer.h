#pragma once

// The row buffer that carries pattern rows between the libraries. Callers make
// and free their own; the pattern file library reads its fields and memory, so
// its field order is an interface (pointers are native).

#include <cstddef>
#include <cstdint>

#include "orv/export.h"
#include "orv/wintypes.h"

class CFileIO;

class ORV_EXPORT CBuffer {
 public:
  // Bytes of slack behind the usable size: the bit-coding and zoom routines
  // may touch a little past the last pixel of a row.
  static constexpr DWORD kSlack = 1024;

  // mode does not change the allocation.
  explicit CBuffer(DWORD size, int32_t mode = 0);
  ~CBuffer();
  CBuffer(const CBuffer&) = delete;
  CBuffer& operator=(const CBuffer&) = delete;

  BYTE* GetData(DWORD offset = 0) const;
  DWORD GetSize() const { return m_dwSize; }
  // The whole block, slack included (0 when not valid).
  DWORD GetCapacity() const { return m_bValid ? m_dwSize + kSlack : 0; }
  BOOL IsValid() const { return m_bValid; }
  BOOL SetTag(WORD tag);
  WORD GetTag() const { return m_wTag; }

  // Indices count elements of the accessed width; out-of-block indices read 0
  // and write nothing.
  BYTE GetByte(DWORD i) const;
  WORD GetWord(DWORD i) const;
  DWORD GetDword(DWORD i) const;
  void SetByte(DWORD i, BYTE value);
  void SetWord(DWORD i, WORD value);
  void SetDword(DWORD i, DWORD value);
  // Sets the first count bytes (bounded by the block).
  void Fill(DWORD count, BYTE value);

  // Stores the factor and its ratio form. A factor of 0, below 0, NaN or
  // infinite means no zoom (1.0).
  void SetZoom(double factor);
  double GetZoom() const { return m_dZoom; }
  WORD GetZoomNum() const { return m_wZoomNum; }
  WORD GetZoomDen() const { return m_wZoomDen; }
  DWORD GetZoomInverse() const { return m_wZoomInverse; }

  // Resamples count values of this buffer into destination by the zoom factor
  // and the tag as zoom mode (ASM_Zoom). FALSE when the routine refuses.
  BOOL Zoom(CBuffer& destination, DWORD count);
  // count 1-bit pixels of this buffer to one byte per pixel (value for a set
  // bit, 0 otherwise) in destination: PX from a plain row, LL from a
  // compressed row of compressedLength bytes.
  BOOL BitsToBytesPX(CBuffer& destination, WORD count, BYTE value);
  BOOL BitsToBytesLL(CBuffer& destination, WORD count, BYTE value, DWORD compressedLength);

  // Positions the file and reads or writes length bytes at the data; a length
  // beyond the block is refused (0). File exceptions pass to the caller.
  DWORD ReadAt(CFileIO* file, DWORD position, DWORD length);
  DWORD WriteAt(CFileIO* file, DWORD position, DWORD length);

  void* m_hMem = nullptr;
  BYTE* m_pData = nullptr;
  DWORD m_dwSize = 0;
  WORD m_wTag = 1;
  WORD m_wPad14 = 0;
  double m_dZoom = 0.0;
  WORD m_wZoomNum = 0;
  WORD m_wZoomDen = 0;
  DWORD m_wZoomInverse = 0;
  BOOL m_bValid = FALSE;
};
static_assert(offsetof(CBuffer, m_hMem) == 0);
static_assert(offsetof(CBuffer, m_pData) == sizeof(void*));
static_assert(offsetof(CBuffer, m_dwSize) == 2 * sizeof(void*));
static_assert(offsetof(CBuffer, m_wTag) == 2 * sizeof(void*) + 4);
static_assert(offsetof(CBuffer, m_dZoom) == 2 * sizeof(void*) + 8);
static_assert(offsetof(CBuffer, m_wZoomNum) == 2 * sizeof(void*) + 16);
static_assert(offsetof(CBuffer, m_wZoomDen) == 2 * sizeof(void*) + 18);
static_assert(offsetof(CBuffer, m_wZoomInverse) == 2 * sizeof(void*) + 20);
static_assert(offsetof(CBuffer, m_bValid) == 2 * sizeof(void*) + 24);
