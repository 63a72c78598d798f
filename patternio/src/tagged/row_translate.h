#pragma once

// The per-pixel table lookup of tagged rows. The vector paths are chosen at
// run time from what the processor offers (and the process allows); the
// scalar path is the fallback and what they are tested against.

#include <cstddef>
#include <memory>
#include <vector>

#include "orv/export.h"
#include "orv/vector_path.h"
#include "orv/wintypes.h"

namespace tagged {

// Each pixel of in becomes the low byte of its table entry in out: 8-bit pixels
// index 256 entries, 16-bit pixels 4096 by their 12 low bits, stored high byte
// first when highByteFirst. out may be in, or for 16-bit pixels lie before it.
// By the widest usable path, or by the path given (one the processor runs).
ORV_EXPORT void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, WORD bitsPerPixel, const WORD* table,
                             bool highByteFirst);
ORV_EXPORT void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, WORD bitsPerPixel, const WORD* table,
                             bool highByteFirst, orv::VectorPath path);
// A table prepared for the lookups of one path: its entries' low bytes and
// where they differ from a fill, in the form that path looks them up. Use
// compares the table and path with those prepared and prepares again only
// when they changed, which costs as much as a row of 4096 pixels. By the
// widest usable path, or by the path given (one the processor runs).
class ORV_EXPORT PreparedTable {
 public:
  PreparedTable();
  ~PreparedTable();
  PreparedTable(const PreparedTable&) = delete;
  PreparedTable& operator=(const PreparedTable&) = delete;
  void Use(const WORD* table, WORD bitsPerPixel);
  void Use(const WORD* table, WORD bitsPerPixel, orv::VectorPath path);
  struct Form;
  const Form& Prepared() const { return *form_; }

 private:
  std::vector<WORD> table_;
  WORD bits_ = 0;
  std::unique_ptr<Form> form_;
};

// The same with the table prepared, by the path it was prepared for.
ORV_EXPORT void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, const PreparedTable& table,
                             bool highByteFirst);
}  // namespace tagged
