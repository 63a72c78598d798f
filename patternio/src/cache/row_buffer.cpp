/*
 * Owns one zeroed block of memory and gives element access to it, row transfers between it and a
 * file, and expansion of its contents into another buffer. The constructor is where the block is
 * made; if that fails, m_pData stays null, and the accessors and transfers then return 0, FALSE or
 * do nothing. SetZoom() and SetTag() store settings that a later Zoom() passes to the kernel, so
 * they are called first.
 */
#include "patternio/row_buffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fastbits/fastbits.h"
#include "file/file_io.h"
#include "orv/convert.h"

CBuffer::CBuffer(DWORD size, int32_t /*mode*/) : m_dwSize(size) {
  // Added as size_t, so on a 64-bit platform a size near 2^32 does not wrap to a tiny block.
  size_t bytes = static_cast<size_t>(size) + kSlack;
  // On a cache line: the kernel copies a row read into it at the speed of an
  // aligned copy when the row lies on one in the file.
  void* block = nullptr;
  if (::posix_memalign(&block, 64, bytes) != 0) block = nullptr;
  if (block) {
    std::memset(block, 0, bytes);
    m_hMem = block;
    m_pData = static_cast<BYTE*>(block);
    m_bValid = TRUE;
  }
}

CBuffer::~CBuffer() {
  std::free(m_hMem);
  m_hMem = nullptr;
  m_pData = nullptr;
}

BYTE* CBuffer::GetData(DWORD) const { return m_pData; }

BOOL CBuffer::SetTag(WORD tag) {
  m_wTag = tag;
  return TRUE;
}

namespace {
// The index counts elements of T, not bytes: dword 3 needs (3 + 1) * 4 = 16 bytes. The sum is 64
// bits wide, so index 0xFFFFFFFF fails the test instead of wrapping to 0.
template <typename T>
bool InBlock(const CBuffer& b, DWORD i) {
  return b.m_pData && (static_cast<uint64_t>(i) + 1) * sizeof(T) <= b.GetCapacity();
}
}  // namespace

BYTE CBuffer::GetByte(DWORD i) const { return InBlock<BYTE>(*this, i) ? m_pData[i] : 0; }

WORD CBuffer::GetWord(DWORD i) const {
  if (!InBlock<WORD>(*this, i)) return 0;
  WORD v;
  // Copied rather than read through a WORD pointer, which the aliasing rules would not allow on a
  // byte block.
  std::memcpy(&v, m_pData + static_cast<size_t>(i) * 2, 2);
  return v;
}

DWORD CBuffer::GetDword(DWORD i) const {
  if (!InBlock<DWORD>(*this, i)) return 0;
  DWORD v;
  std::memcpy(&v, m_pData + static_cast<size_t>(i) * 4, 4);
  return v;
}

void CBuffer::SetByte(DWORD i, BYTE value) {
  if (InBlock<BYTE>(*this, i)) m_pData[i] = value;
}

void CBuffer::SetWord(DWORD i, WORD value) {
  if (InBlock<WORD>(*this, i)) std::memcpy(m_pData + static_cast<size_t>(i) * 2, &value, 2);
}

void CBuffer::SetDword(DWORD i, DWORD value) {
  if (InBlock<DWORD>(*this, i)) std::memcpy(m_pData + static_cast<size_t>(i) * 4, &value, 4);
}

void CBuffer::Fill(DWORD count, BYTE value) {
  if (!m_pData) return;
  if (count > GetCapacity()) count = GetCapacity();
  std::memset(m_pData, value, count);
}

void CBuffer::SetZoom(double factor) {
  // Zero, negative, NaN or infinite factors have no ratio form: no zoom.
  if (!(factor > 0.0) || !std::isfinite(factor)) factor = 1.0;
  m_dZoom = factor;
  double r;
  if (factor <= 1.0) {
    r = 1.0 / factor;
    m_wZoomInverse = 1;
  } else {
    r = factor;
    m_wZoomInverse = 0;
  }
  // r >= 1, so n >= d and the loop ends by d = 16384 at the latest; n
  // saturates instead of wrapping for factors beyond the 16-bit form.
  WORD d = 1;
  WORD n = orv::ToInt<WORD>(r);
  while (n < 16000 && d < 16384) {
    d = static_cast<WORD>(d * 2);
    n = orv::ToInt<WORD>(static_cast<double>(d) * r);
  }
  // The stored ratio is moved one step towards 1 for enlarging and one step up for reducing; a
  // ratio of exactly 1 stays 16384/16384. Factor 2 ends at d = 8192, n = 16384 and stores
  // 16383/8192; factor 0.5 gets the same pair and stores 16385/8192 with the inverse mark.
  if (n != d) {
    if (m_wZoomInverse == 0)
      --n;
    else if (n < 0xFFFF)
      ++n;
  }
  m_wZoomNum = n;
  m_wZoomDen = d;
}

DWORD CBuffer::ReadAt(CFileIO* file, DWORD position, DWORD length) {
  if (!file || !m_pData || length > GetCapacity()) return 0;
  file->Seek(position, CFile::begin);
  return file->Read(m_pData, length);
}

DWORD CBuffer::WriteAt(CFileIO* file, DWORD position, DWORD length) {
  if (!file || !m_pData || length > GetCapacity()) return 0;
  file->Seek(position, CFile::begin);
  // Write() gives no count here, so a failure has to arrive as an exception; callers need to catch
  // it.
  file->Write(m_pData, length);
  return length;
}

BOOL CBuffer::Zoom(CBuffer& destination, DWORD count) {
  if (!m_pData || !destination.m_pData) return FALSE;
  return ASM_Zoom(m_pData, GetCapacity(), destination.m_pData, destination.GetCapacity(), count, m_dZoom, m_wTag);
}

BOOL CBuffer::BitsToBytesPX(CBuffer& destination, WORD count, BYTE value) {
  if (!m_pData || !destination.m_pData) return FALSE;
  return ASM_BitByteCodierungPX(m_pData, GetCapacity(), destination.m_pData, destination.GetCapacity(), count,
                                value);
}

BOOL CBuffer::BitsToBytesLL(CBuffer& destination, WORD count, BYTE value, DWORD compressedLength) {
  if (!m_pData || !destination.m_pData || compressedLength > GetCapacity()) return FALSE;
  // The source size passed is the compressed length, not the capacity, so stale bytes behind the
  // data are not offered as input.
  return ASM_BitByteCodierungLL(m_pData, compressedLength, destination.m_pData, destination.GetCapacity(), count,
                                value);
}
