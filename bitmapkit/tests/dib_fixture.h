#pragma once

// Test-side DIB writers and readers, written from the byte layout, and a
// fixture that records the warning boxes and finds leaked handles.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmapkit/bitmapkit.h"
#include "faultbook/faultbook.h"
#include "test_home.h"

namespace bktest {

using Bytes = std::vector<uint8_t>;

struct Layout {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  uint32_t headerSize = 40;
  int32_t pelsPerMeter = 3780;
};

inline size_t StrideOf(int64_t width, int bpp) { return static_cast<size_t>(((width * bpp + 31) >> 5) * 4); }

// Header, colour table (0xRRGGBB each) and the stored rows as given.
Bytes PackDib(const Layout& layout, const std::vector<uint32_t>& table, const Bytes& rows);
// A palette DIB (1, 4 or 8 bits) whose pixel x, y (stored row y) has index
// (3x + 5y + 1) mod colours; colour i is 0xRRGGBB of a spread of hues.
Bytes IndexedDib(int width, int height, int bitCount, uint32_t colours);
uint32_t TableColour(uint32_t i);
HGLOBAL ToHandle(const Bytes& bytes);
Bytes FromHandle(HGLOBAL dib);
// A 24-bit DIB of an image, through the test's own writer.
Bytes Dib24Of(const QImage& image);
// Qt's own reading of a DIB (a BMP file of the block), as RGB32.
QImage QtDecode(const Bytes& dib);
// Equal sizes and pixels; names the first pixel that differs.
::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected);
uint32_t Field32(const Bytes& dib, size_t offset);
uint16_t Field16(const Bytes& dib, size_t offset);

// Frees a DIB handle when the test ends.
class Dib {
 public:
  explicit Dib(HGLOBAL handle = nullptr) : handle_(handle) {}
  explicit Dib(const Bytes& bytes) : handle_(ToHandle(bytes)) {}
  ~Dib() {
    if (handle_) winsys::GlobalFree(handle_);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  HGLOBAL Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  Bytes Content() const { return FromHandle(handle_); }

 private:
  HGLOBAL handle_;
};

struct Shown {
  faultbook::MessageKind kind;
  std::string text;
  std::string caption;
  UINT buttons;
};

class RecordingSink : public faultbook::MessageSink {
 public:
  int Show(const faultbook::MessageRequest& r) override {
    shown.push_back({r.kind, r.text, r.caption, r.buttons});
    return IDOK;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown) texts.push_back(s.text);
    return texts;
  }
  std::vector<Shown> shown;
};

// Installs the recording sink; at the end no DIB, palette, bitmap or context
// made during the test may be left.
class BitmapTest : public orvtest::HomeTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  RecordingSink sink_;
  winsys::ObjectCounts before_{};
};

}  // namespace bktest
