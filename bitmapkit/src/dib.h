#pragma once

// The packed-DIB model every operation shares: the header read field by field,
// the checks made on entry, new DIBs and the warning box.

#include <cstddef>
#include <cstdint>

#include "bitmapkit/bitmapkit.h"

namespace bitmapkit {

constexpr int32_t kPelsPerMeter = 2953;
// No DIB the library makes or reads is larger; a bigger one is refused as out
// of memory rather than tried.
constexpr uint64_t kMaxDibBytes = uint64_t{1} << 30;

struct Header {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = kPelsPerMeter;
  int32_t yPelsPerMeter = kPelsPerMeter;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

Header ReadHeader(const uint8_t* p);
void WriteHeader(uint8_t* p, const Header& h);

inline uint64_t Stride(int64_t width, int bitCount) {
  return ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31) >> 5) * 4;
}
// biClrUsed when set; else none above 8 bits, else 1 << bits.
uint32_t ColourCount(const Header& h);

// Shows the warning box of the library; returns nothing useful so that
// `return Fail(...), nullptr` stays short.
void Fail(const char* text);

// A locked DIB handle, unlocked when it goes.
class Locked {
 public:
  explicit Locked(HGLOBAL handle);
  ~Locked();
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  HGLOBAL handle_;
  uint8_t* data_;
  size_t size_;
};

// The entry checks: header 40, a known depth, biClrUsed within 1 << bits
// (256 above 8 bits), no negative size, and header, colour table and rows
// inside the block, no more rows than it has bytes. A run-length DIB of its depth (header and table inside)
// is Compressed; a 12-byte header is Os2.
enum class Fault { None, NoDib, Os2, Compressed };
Fault Inspect(const uint8_t* data, size_t size, Header* header, uint32_t* colours);

// What an operation accepts; a null text means the case is not refused with a
// message of its own (OS/2: "no DIB"; compressed: allowed).
struct Accepts {
  const char* noDib;
  const char* os2 = nullptr;
  const char* compressed = nullptr;
  int bitCount = 0;  // 0: any depth
  const char* wrongDepth = nullptr;
};

// A source DIB checked on entry; a refusal has shown its message.
class Source {
 public:
  Source(HGLOBAL handle, const Accepts& accepts);
  bool Ok() const { return ok_; }
  const Header& H() const { return header_; }
  uint32_t Colours() const { return colours_; }
  const uint8_t* Table() const { return block_.Data() + 40; }
  const uint8_t* Bits() const { return block_.Data() + 40 + 4 * static_cast<size_t>(colours_); }
  // Bytes from the first row to the block's end.
  size_t BitsBytes() const { return block_.Size() - 40 - 4 * static_cast<size_t>(colours_); }
  uint64_t Stride() const { return bitmapkit::Stride(header_.width, header_.bitCount); }
  const uint8_t* Row(int64_t storedRow) const { return Bits() + Stride() * static_cast<uint64_t>(storedRow); }
  const uint8_t* Data() const { return block_.Data(); }
  size_t Size() const { return block_.Size(); }
  // For the reducers that diffuse into a DIB of their own.
  uint8_t* WritableRow(int64_t storedRow) const { return const_cast<uint8_t*>(Row(storedRow)); }

 private:
  Locked block_;
  Header header_;
  uint32_t colours_ = 0;
  bool ok_ = false;
};

// A new, zeroed DIB: header, room for tableEntries colours, and
// stride x height pixel bytes. Null when too large or out of memory.
class NewDib {
 public:
  NewDib(const Header& header, uint32_t tableEntries);
  ~NewDib();
  NewDib(const NewDib&) = delete;
  NewDib& operator=(const NewDib&) = delete;
  bool Ok() const { return data_ != nullptr; }
  uint8_t* Table() const { return data_ + 40; }
  uint8_t* Bits() const { return data_ + 40 + 4 * static_cast<size_t>(tableEntries_); }
  uint8_t* Row(int64_t storedRow) const { return Bits() + stride_ * static_cast<uint64_t>(storedRow); }
  uint64_t Stride() const { return stride_; }
  // Hands the DIB to the caller.
  HGLOBAL Release();

 private:
  HGLOBAL handle_ = nullptr;
  uint8_t* data_ = nullptr;
  uint32_t tableEntries_;
  uint64_t stride_;
};

// A DIB handle that is freed unless released (chains and copies).
class OwnedDib {
 public:
  explicit OwnedDib(HGLOBAL handle) : handle_(handle) {}
  ~OwnedDib() {
    if (handle_) winsys::GlobalFree(handle_);
  }
  OwnedDib(const OwnedDib&) = delete;
  OwnedDib& operator=(const OwnedDib&) = delete;
  HGLOBAL Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  HGLOBAL Release() {
    HGLOBAL h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  HGLOBAL handle_;
};

// first, then second on its result; the intermediate DIB is freed. A null
// DIB shows noDib; a failing step has shown its own message.
HGLOBAL Chain(HGLOBAL dib, const char* noDib, HGLOBAL (*first)(HGLOBAL), HGLOBAL (*second)(HGLOBAL));

// Copies n colour-table entries.
void CopyTable(uint8_t* dst, const uint8_t* src, uint32_t n);

}  // namespace bitmapkit
