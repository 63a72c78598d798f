/*
 * Holds the groundwork for the DIB operations: header access, validation of a source block, and
 * allocation of a result. Source locks a handle and lets Inspect judge it, then turns a fault into
 * the message its caller supplied. NewDib keeps its block locked while it is being filled, until
 * Release or the destructor. Sizes are computed in 64 bits before they are compared or allocated.
 */
#include "dib.h"

#include <cstring>

#include "faultbook/faultbook.h"
#include "orv/endian.h"

namespace bitmapkit {

// p must have 40 readable bytes. Reading little-endian values at fixed offsets makes the result
// independent of alignment and struct padding.
Header ReadHeader(const uint8_t* p) {
  Header h;
  h.size = orv::ReadLE32(p);
  h.width = orv::ReadLE32s(p + 4);
  h.height = orv::ReadLE32s(p + 8);
  h.planes = orv::ReadLE16(p + 12);
  h.bitCount = orv::ReadLE16(p + 14);
  h.compression = orv::ReadLE32(p + 16);
  h.sizeImage = orv::ReadLE32(p + 20);
  h.xPelsPerMeter = orv::ReadLE32s(p + 24);
  h.yPelsPerMeter = orv::ReadLE32s(p + 28);
  h.clrUsed = orv::ReadLE32(p + 32);
  h.clrImportant = orv::ReadLE32(p + 36);
  return h;
}

void WriteHeader(uint8_t* p, const Header& h) {
  orv::WriteLE32(p, h.size);
  orv::WriteLE32(p + 4, static_cast<uint32_t>(h.width));
  orv::WriteLE32(p + 8, static_cast<uint32_t>(h.height));
  orv::WriteLE16(p + 12, h.planes);
  orv::WriteLE16(p + 14, h.bitCount);
  orv::WriteLE32(p + 16, h.compression);
  orv::WriteLE32(p + 20, h.sizeImage);
  orv::WriteLE32(p + 24, static_cast<uint32_t>(h.xPelsPerMeter));
  orv::WriteLE32(p + 28, static_cast<uint32_t>(h.yPelsPerMeter));
  orv::WriteLE32(p + 32, h.clrUsed);
  orv::WriteLE32(p + 36, h.clrImportant);
}

uint32_t ColourCount(const Header& h) {
  // The stored count is returned unchecked, so Inspect tests its limit before calling this.
  if (h.clrUsed) return h.clrUsed;
  if (h.bitCount == 24) return 0;
  return h.bitCount <= 8 ? (uint32_t{1} << h.bitCount) : 0;
}

void Fail(const char* text) { faultbook::ShowText(faultbook::MessageKind::Warning, text, "BITMAPKIT.DLL", MB_OK); }

Locked::Locked(HGLOBAL handle)
    : handle_(handle),
      data_(handle ? static_cast<uint8_t*>(winsys::GlobalLock(handle)) : nullptr),
      size_(data_ ? winsys::GlobalSize(handle) : 0) {}

Locked::~Locked() {
  if (data_) winsys::GlobalUnlock(handle_);
}

Fault Inspect(const uint8_t* data, size_t size, Header* header, uint32_t* colours) {
  if (!data || size < 40) return Fault::NoDib;
  const Header h = ReadHeader(data);
  *header = h;
  // Tested before the other fields, because a 12-byte header lays them out differently.
  if (h.size == 12) return Fault::Os2;
  // Negative sizes must go before the casts to unsigned below; this also refuses top-down DIBs,
  // whose height is negative.
  if (h.size != 40 || h.width < 0 || h.height < 0) return Fault::NoDib;
  const uint16_t bpp = h.bitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return Fault::NoDib;
  if (h.clrUsed > (bpp <= 8 ? (uint32_t{1} << bpp) : 256u)) return Fault::NoDib;
  *colours = ColourCount(h);
  const uint64_t rowsAt = 40 + 4 * uint64_t{*colours};
  if (rowsAt > size) return Fault::NoDib;
  if (h.compression == BI_RGB) {
    // An 8-bit DIB of 10 x 2 with clrUsed 0 has rowsAt = 1064 and stride 12, so it needs 1088
    // bytes. The largest width and height at 32 bits still stay below 2^64, so the sum cannot
    // wrap.
    if (rowsAt + Stride(h.width, bpp) * static_cast<uint64_t>(h.height) > size) return Fault::NoDib;
    // A row of width 0 holds no byte, yet every operation passes over it:
    // no more rows than the block has bytes.
    if (static_cast<uint64_t>(h.height) > size) return Fault::NoDib;
    return Fault::None;
  }
  // Only run-length coding of the matching depth is known; bit-field masks are not.
  if ((h.compression == BI_RLE8 && bpp == 8) || (h.compression == BI_RLE4 && bpp == 4)) return Fault::Compressed;
  return Fault::NoDib;
}

Source::Source(HGLOBAL handle, const Accepts& accepts) : block_(handle) {
  const Fault fault = Inspect(block_.Data(), block_.Size(), &header_, &colours_);
  switch (fault) {
    case Fault::NoDib: Fail(accepts.noDib); return;
    case Fault::Os2: Fail(accepts.os2 ? accepts.os2 : accepts.noDib); return;
    case Fault::Compressed:
      if (accepts.compressed) {
        Fail(accepts.compressed);
        return;
      }
      break;
    case Fault::None: break;
  }
  if (accepts.bitCount && header_.bitCount != accepts.bitCount) {
    Fail(accepts.wrongDepth);
    return;
  }
  // Reached only when no refusal returned earlier, so ok_ also means that header_ and colours_ are
  // filled in.
  ok_ = true;
}

// tableEntries must equal ColourCount(header), since readers of the finished DIB find the rows by
// that count.
NewDib::NewDib(const Header& header, uint32_t tableEntries)
    : tableEntries_(tableEntries), stride_(bitmapkit::Stride(header.width, header.bitCount)) {
  if (header.width < 0 || header.height < 0) return;
  const uint64_t bytes = 40 + 4 * uint64_t{tableEntries} + stride_ * static_cast<uint64_t>(header.height);
  if (bytes > kMaxDibBytes) return;
  // GHND zeroes the block, so unused table entries and row padding need no clearing.
  handle_ = winsys::GlobalAlloc(GHND, static_cast<size_t>(bytes));
  if (!handle_) return;
  data_ = static_cast<uint8_t*>(winsys::GlobalLock(handle_));
  if (!data_) {
    winsys::GlobalFree(handle_);
    handle_ = nullptr;
    return;
  }
  WriteHeader(data_, header);
}

NewDib::~NewDib() {
  if (!handle_) return;
  winsys::GlobalUnlock(handle_);
  winsys::GlobalFree(handle_);
}

HGLOBAL NewDib::Release() {
  // Clearing handle_ keeps the destructor from freeing the block. Pointers from Row or Table must
  // not be used after this.
  HGLOBAL h = handle_;
  if (h) winsys::GlobalUnlock(h);
  handle_ = nullptr;
  data_ = nullptr;
  return h;
}

void CopyTable(uint8_t* dst, const uint8_t* src, uint32_t n) { std::memcpy(dst, src, 4 * static_cast<size_t>(n)); }

}  // namespace bitmapkit
