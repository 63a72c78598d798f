/*
 * Runs the PackBits decoder, row checker and encoder against streams worked out by hand and
 * against random ones. A header of 0 to 127 announces header + 1 literal bytes, 129 to 255 repeats
 * the next byte 257 - header times, and 128 does nothing; the tables and expected sizes rest on
 * this. Small builders compose the data, and two wrappers hide the buffer handling of the decode
 * and encode calls. The round trip feeds encoder output to the decoder, while the random streams
 * hold decoder, checker and bit expansion to matching verdicts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fastbits/fastbits.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Repeat(BYTE b, size_t n) { return Bytes(n, b); }
// Values wrap at 256 and neighbours always differ, so the encoder finds no run in a ramp and has
// to store it as literals.
Bytes Ramp(size_t n, BYTE start = 0) {
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>(start + i);
  return v;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The 4096 bytes exceed what the streams passed in here decode to; the longest, from the round
// trip, stays under 1000. A failed call gives an empty vector, just as an empty stream does, so
// callers must look at the result too.
Bytes Decode(const Bytes& src, int* result) {
  Bytes out(4096, 0xEE);
  DWORD written = 0;
  *result = ASM_PackBitsDecode(src.data(), static_cast<DWORD>(src.size()), out.data(),
                               static_cast<DWORD>(out.size()), &written);
  out.resize(*result == ASM_PACKBITS_OK ? written : 0);
  return out;
}

// In {0xFD, 0x00, 0x01, 0x10, 0x20} the first header gives 257 - 253 = 4 zeros, then 0x01 takes
// the next two bytes as they are.
TEST(PackBitsDecodeTest, HandMadeStreams) {
  struct Case {
    const char* what;
    Bytes stream;
    Bytes expected;
  } cases[] = {
      {"empty", {}, {}},
      {"one literal byte", {0x00, 0x41}, {0x41}},
      {"literal of three", {0x02, 1, 2, 3}, {1, 2, 3}},
      {"repeat of two", {0xFF, 0x07}, {7, 7}},
      {"repeat of 128 (header 0x81)", {0x81, 0x55}, Repeat(0x55, 128)},
      {"header 128 is a no-op", {0x80, 0x00, 0x09, 0x80}, {9}},
      {"only no-ops", {0x80, 0x80}, {}},
      {"literal of 128 (header 0x7F)", Cat({{0x7F}, Ramp(128)}), Ramp(128)},
      {"a run across the 128 limit is two runs", {0x81, 0xAA, 0xFE, 0xAA}, Repeat(0xAA, 131)},
      {"literal after repeat", {0xFD, 0x00, 0x01, 0x10, 0x20}, {0, 0, 0, 0, 0x10, 0x20}},
  };
  for (const auto& c : cases) {
    int result = -1;
    EXPECT_EQ(Decode(c.stream, &result), c.expected) << c.what;
    EXPECT_EQ(result, ASM_PACKBITS_OK) << c.what;
  }
}

// Runs ahead of the fault stay in the destination, while the faulty run leaves no byte there, not
// even the part that would have fitted.
TEST(PackBitsDecodeTest, RefusesBadStreamsWithinTheDestination) {
  struct Case {
    const char* what;
    Bytes stream;
    DWORD room;
    int result;
    Bytes before;  // the runs decoded before the fault
  } cases[] = {
      {"literal cut short", {0x03, 1, 2}, 100, ASM_PACKBITS_TRUNCATED, {}},
      {"literal header at the end", {0x00, 5, 0x05}, 100, ASM_PACKBITS_TRUNCATED, {5}},
      {"repeat header without its byte", {0xFF, 1, 0xFE}, 100, ASM_PACKBITS_TRUNCATED, {1, 1}},
      {"output beyond the destination", {0x81, 0x11}, 127, ASM_PACKBITS_NO_ROOM, {}},
      {"literal beyond the destination", {0x02, 1, 2, 3}, 2, ASM_PACKBITS_NO_ROOM, {}},
      {"a second run beyond the destination", {0xFE, 4, 0x01, 7, 8}, 4, ASM_PACKBITS_NO_ROOM, {4, 4, 4}},
  };
  for (const auto& c : cases) {
    // Eight filler bytes lie past the room the decoder is told about, so a write beyond it shows
    // up in the comparison.
    Bytes out(c.room + 8, 0xEE);
    DWORD written = 12345;
    EXPECT_EQ(ASM_PackBitsDecode(c.stream.data(), static_cast<DWORD>(c.stream.size()), out.data(),
                                 c.room, &written),
              c.result)
        << c.what;
    EXPECT_EQ(written, 12345u) << c.what;
    Bytes expected = c.before;
    // Only the added elements get the filler: {4, 4, 4} with room 4 becomes three fours and nine
    // 0xEE.
    expected.resize(c.room + 8, 0xEE);
    EXPECT_EQ(out, expected) << c.what;
  }
  DWORD written = 0;
  BYTE one = 0;
  EXPECT_EQ(ASM_PackBitsDecode(nullptr, 2, &one, 1, &written), ASM_PACKBITS_BAD_ARGUMENT);
  const BYTE s[] = {0x00, 1};
  EXPECT_EQ(ASM_PackBitsDecode(s, 2, &one, 1, nullptr), ASM_PACKBITS_BAD_ARGUMENT);
  // Decoding into its own source would overwrite what it still reads.
  BYTE both[8] = {0x00, 1};
  // The source is both[0] and both[1], the destination both[1] to both[4]: one shared byte is
  // enough for a refusal.
  EXPECT_EQ(ASM_PackBitsDecode(both, 2, both + 1, 4, &written), ASM_PACKBITS_BAD_ARGUMENT);
}

// Runs are copied in fixed-size pieces: every length lands exactly, between two
// other runs and into a buffer of exactly the decoded size.
TEST(PackBitsDecodeTest, EveryRunLengthIsWrittenExactly) {
  for (DWORD n = 1; n <= 128; ++n) {
    const Bytes literal = Ramp(n, 1);
    // A repeat holds 2 to 128 bytes; one byte is a literal of one.
    const BYTE repeat = n == 1 ? 0x00 : static_cast<BYTE>(257 - n);
    // For n = 3 this is 00 A1, 02 01 02 03, FE B2, 00 C3, decoding to 8 bytes. The literal holds
    // values 1 to 128 only, so it cannot be mistaken for the marker bytes around it.
    const Bytes stream = Cat({{0x00, 0xA1}, {static_cast<BYTE>(n - 1)}, literal, {repeat, 0xB2}, {0x00, 0xC3}});
    const Bytes expected = Cat({{0xA1}, literal, Repeat(0xB2, n), {0xC3}});
    std::unique_ptr<BYTE[]> out(new BYTE[expected.size()]);
    DWORD written = 0;
    ASSERT_EQ(ASM_PackBitsDecode(stream.data(), static_cast<DWORD>(stream.size()), out.get(),
                                 static_cast<DWORD>(expected.size()), &written),
              ASM_PACKBITS_OK)
        << "run of " << n;
    // This has to stop the test on a mismatch, because the next line reads `written` bytes from an
    // array of exactly the expected size.
    ASSERT_EQ(written, expected.size());
    ASSERT_EQ(Bytes(out.get(), out.get() + written), expected) << "run of " << n;
  }
}

TEST(PackBitsCheckRowTest, ExactLengthOrTheReason) {
  const BYTE row[] = {0xFE, 0x00, 0x01, 0xAB, 0xCD};  // 3 + 2 = 5 bytes
  EXPECT_EQ(ASM_PackBitsCheckRow(row, 5, 5), ASM_PACKBITS_OK);
  // TRUNCATED covers both a row that decodes to fewer bytes than asked for and one whose source is
  // cut off; too many bytes is MALFORMED.
  EXPECT_EQ(ASM_PackBitsCheckRow(row, 5, 6), ASM_PACKBITS_TRUNCATED);
  EXPECT_EQ(ASM_PackBitsCheckRow(row, 5, 4), ASM_PACKBITS_MALFORMED);
  EXPECT_EQ(ASM_PackBitsCheckRow(row, 4, 5), ASM_PACKBITS_TRUNCATED);
  EXPECT_EQ(ASM_PackBitsCheckRow(nullptr, 0, 0), ASM_PACKBITS_OK);
}

// The bound is 0 for empty input, so the 4 extra bytes also keep the destination from being empty.
Bytes Encode(const Bytes& src) {
  Bytes out(ASM_PackBitsMaxEncodedSize(static_cast<DWORD>(src.size())) + 4, 0xEE);
  DWORD written = 0;
  EXPECT_EQ(ASM_PackBitsEncode(src.data(), static_cast<DWORD>(src.size()), out.data(),
                               static_cast<DWORD>(out.size()), &written),
            ASM_PACKBITS_OK);
  out.resize(written);
  return out;
}

// Several streams can decode to the same bytes; these cases pin which one is chosen. Keeping the
// pair in A B B A inside the literal costs 5 bytes, where splitting it out would cost 6.
TEST(PackBitsEncodeTest, HandMadeCases) {
  struct Case {
    const char* what;
    Bytes input;
    Bytes expected;
  } cases[] = {
      {"empty", {}, {}},
      {"single byte", {0x41}, {0x00, 0x41}},
      {"run then literal", {'A', 'A', 'A', 'A', 'B'}, {0xFD, 'A', 0x00, 'B'}},
      {"a pair starts a repeat", {'B', 'B', 'A'}, {0xFF, 'B', 0x00, 'A'}},
      {"a literal absorbs a pair", {'A', 'B', 'B', 'A'}, {0x03, 'A', 'B', 'B', 'A'}},
      {"a literal breaks for a triple", {'A', 'C', 'C', 'C'}, {0x00, 'A', 0xFE, 'C'}},
      {"run of 128", Repeat(7, 128), {0x81, 7}},
      {"run of 129 leaves a literal", Repeat(7, 129), {0x81, 7, 0x00, 7}},
      {"run of 130 leaves a pair", Repeat(7, 130), {0x81, 7, 0xFF, 7}},
      {"literal of 200 splits at 128", Ramp(200), Cat({{0x7F}, Ramp(128), {0x47}, Ramp(72, 128)})},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.input), c.expected) << c.what;
}

TEST(PackBitsEncodeTest, RoundTripsWithinTheBound) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; ++trial) {
    // Short runs of few values: the mix that makes literals and repeats alternate.
    Bytes input;
    const size_t len = rng() % 700;
    while (input.size() < len) {
      const BYTE b = static_cast<BYTE>(rng() % 4);
      // Every third trial draws runs of up to 300 and so crosses the 128 limit; the others stay at
      // 1 to 3. The last run may carry the input past len.
      const size_t run = 1 + rng() % (trial % 3 == 0 ? 300 : 3);
      input.insert(input.end(), run, b);
    }
    const Bytes coded = Encode(input);
    // Encode offers 4 bytes more than the bound, so a small excess is caught here and not as a
    // lack of room.
    EXPECT_LE(coded.size(), ASM_PackBitsMaxEncodedSize(static_cast<DWORD>(input.size())));
    int result = -1;
    EXPECT_EQ(Decode(coded, &result), input) << "trial " << trial;
    // The no-op header is never written: every header lies on a run boundary we can walk.
    size_t i = 0;
    while (i < coded.size()) {
      ASSERT_NE(coded[i], 0x80);
      // As a signed byte a literal header is not negative and spans its own byte plus header + 1
      // more: 0x03 advances by 5. A repeat takes 2.
      i += static_cast<int8_t>(coded[i]) >= 0 ? coded[i] + 2u : 2u;
    }
  }
  // Incompressible input needs the whole bound.
  const Bytes ramp = Ramp(256);
  EXPECT_EQ(Encode(ramp).size(), 258u);
  EXPECT_EQ(ASM_PackBitsMaxEncodedSize(256), 258u);
  EXPECT_EQ(ASM_PackBitsMaxEncodedSize(0), 0u);
  // The length plus one header per 128 bytes would not fit a DWORD, so the bound stays at the
  // largest value and does not wrap.
  EXPECT_EQ(ASM_PackBitsMaxEncodedSize(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(PackBitsEncodeTest, TightDestination) {
  const Bytes input = Repeat(3, 300);  // codes to 6 bytes: 128 + 128 + 44
  Bytes out(6, 0xEE);
  DWORD written = 0;
  EXPECT_EQ(ASM_PackBitsEncode(input.data(), 300, out.data(), 6, &written), ASM_PACKBITS_OK);
  EXPECT_EQ(out, (Bytes{0x81, 3, 0x81, 3, 0xD5, 3}));
  Bytes small(5, 0xEE);
  // Unlike the decoder, the encoder leaves nothing behind when room runs out, although the first
  // two repeats would have fitted in 5 bytes.
  EXPECT_EQ(ASM_PackBitsEncode(input.data(), 300, small.data(), 5, &written), ASM_PACKBITS_NO_ROOM);
  EXPECT_EQ(small, Bytes(5, 0xEE));
}

TEST(PackBitsDecodeTest, RandomStreamsStayInsideExactBuffers) {
  // Buffers are allocated at their exact sizes so that the sanitizers see any stray access.
  std::mt19937 rng(3);
  for (int trial = 0; trial < 2000; ++trial) {
    const size_t len = rng() % 40;
    std::unique_ptr<BYTE[]> src(new BYTE[len ? len : 1]);
    for (size_t i = 0; i < len; ++i) src[i] = static_cast<BYTE>(rng());
    const DWORD srcLen = static_cast<DWORD>(len);
    // Up to 39 source bytes can decode to 19 * 128 = 2432, so a room below 300 is often too small.
    const DWORD room = rng() % 300;
    std::unique_ptr<BYTE[]> dst(new BYTE[room ? room : 1]);
    DWORD written = 0;
    const int decoded = ASM_PackBitsDecode(src.get(), srcLen, dst.get(), room, &written);
    EXPECT_TRUE(decoded == ASM_PACKBITS_OK || decoded == ASM_PACKBITS_TRUNCATED ||
                decoded == ASM_PACKBITS_NO_ROOM);
    if (decoded == ASM_PACKBITS_OK) {
      EXPECT_LE(written, room);
      EXPECT_EQ(ASM_PackBitsCheckRow(src.get(), srcLen, written), ASM_PACKBITS_OK);
    }
    const DWORD pixels = room;
    // The expansion must succeed exactly when the row decodes to the bytes that hold the pixels:
    // 17 pixels need 3.
    const bool fits = ASM_PackBitsCheckRow(src.get(), srcLen, (pixels + 7) / 8) == ASM_PACKBITS_OK;
    EXPECT_EQ(ASM_BitByteCodierungLL(src.get(), srcLen, dst.get(), room, pixels, 255),
              fits ? TRUE : FALSE);
    DWORD set = 0;
    // The count is not compared; the call is made for its reads of the source alone.
    ASM_GetSettedPixelLL(src.get(), srcLen, &set);
  }
}

}  // namespace
