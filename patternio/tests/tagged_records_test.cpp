// The records of a tagged file field by field: each field read from its own
// offset, written back there and nowhere else, only in the versions that
// carry it, in both byte orders.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tagged/tag_records.h"

namespace {

using Bytes = std::vector<BYTE>;

// A field at a payload offset: 'w' 16-bit, 'u' 32-bit, 'd' double, 'l' a level
// (the file holds 255 - level), 'n' a 32-bit count of bytes that follow (read only:
// a changed count changes the record's size).
struct FieldCase {
  size_t at;
  char kind;
  // Returns the address of the member inside the given record, to be read or changed as the type
  // that kind names. It is valid only while that record lives.
  std::function<void*(CTagBaseHeader&)> field;
};

// One record in one version. The tests create it with make, set the version, decode a payload
// prepared with set, and then reach the members through fields.
struct RecordCase {
  const char* what;
  std::function<std::unique_ptr<CTagBaseHeader>()> make;
  WORD version;
  // Without the 10 header bytes. Where a record has counts, this size and the later offsets hold
  // only for the counts given in set.
  size_t extent;  // payload bytes the version reads and writes
  // Counts and flags set in the payload before it is read: {offset, size, value}.
  std::vector<std::tuple<size_t, size_t, DWORD>> set;
  std::vector<FieldCase> fields;
};

// Wraps a getter for a concrete record so that cases of different types fit in one list. The
// static_cast is unchecked: make must create an R or a class derived from it. The exposer case
// borrows the engraver's getters on that condition.
template <typename R>
std::function<void*(CTagBaseHeader&)> F(std::function<void*(R&)> get) {
  return [get](CTagBaseHeader& r) { return get(static_cast<R&>(r)); };
}
template <typename R>
std::function<std::unique_ptr<CTagBaseHeader>()> Make() {
  return [] { return std::make_unique<R>(); };
}

// Gathers size bytes into a number in the given byte order: 01 45 is 0x0145 = 325 when big, and 45
// 01 is the same number when not. Doubles are gathered the same way, as their 64-bit pattern.
uint64_t Number(const Bytes& b, size_t at, size_t size, bool big) {
  uint64_t v = 0;
  for (size_t i = 0; i < size; ++i) v |= uint64_t{b[at + i]} << (8 * (big ? size - 1 - i : i));
  return v;
}
// The inverse of Number; it writes exactly size bytes and drops the higher bits of v.
void Put(Bytes& b, size_t at, size_t size, uint64_t v, bool big) {
  for (size_t i = 0; i < size; ++i) b[at + i] = BYTE(v >> (8 * (big ? size - 1 - i : i)));
}
// The kinds 'w' and 'l' share the last branch with 2 bytes.
size_t SizeOf(char kind) { return kind == 'd' ? 8 : kind == 'u' || kind == 'n' ? 4 : 2; }

// The field's value as the bytes it occupies, in the file's form.
uint64_t Held(void* p, char kind) {
  // Doubles are compared as bits, not as values, because the test payload is an arbitrary pattern:
  // a NaN would not equal even itself, and a changed bit should show.
  if (kind == 'd') {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  if (kind == 'u' || kind == 'n') return *static_cast<DWORD*>(p);
  // The subtraction wraps at 16 bits, so stored words above 255 survive as well: 258 is held as
  // 65533, and 255 - 65533 cut to a WORD is 258 again.
  if (kind == 'l') return static_cast<WORD>(255 - *static_cast<WORD*>(p));
  return *static_cast<WORD*>(p);
}
// Gives the member a value that differs from the decoded one. The XOR masks have a bit set in each
// byte, so each byte of the number changes. Kind 'n' must not come here, since it would be treated
// as a 16-bit word; the caller skips it.
void Change(void* p, char kind) {
  // 12.5 has six zero bytes in a row in its bit pattern, which the stepped test payload cannot
  // contain, so this too is a real change.
  if (kind == 'd') *static_cast<double*>(p) = 12.5;
  else if (kind == 'u') *static_cast<DWORD*>(p) ^= 0x01020304;
  else *static_cast<WORD*>(p) ^= 0x0102;
}

// Builds the table afresh on each call. Older versions are mostly tried through the newest class
// with wVersion lowered, which shows that the version number and not the class decides what is
// read. Offsets behind a counted part are worked out for the count in set: a screen info with k =
// 3 has its levels in bytes 6 to 11, so the next field is at 12.
std::vector<RecordCase> Cases() {
  using D = CTagDesignV102;
  // Five doubles from 70 to 109, which end the 110 bytes of V100. Y resolution comes before X
  // here, while the engraver record has X first.
  std::vector<FieldCase> design = {
      {70, 'd', F<D>([](D& r) -> void* { return &r.dbWidth; })},
      {78, 'd', F<D>([](D& r) -> void* { return &r.dbHeight; })},
      {86, 'd', F<D>([](D& r) -> void* { return &r.dbDrop; })},
      {94, 'd', F<D>([](D& r) -> void* { return &r.dbResY; })},
      {102, 'd', F<D>([](D& r) -> void* { return &r.dbResX; })},
  };
  // Each version keeps the earlier offsets and adds fields behind them, so the lists grow by
  // copying. The bytes between listed fields are still covered by the comparison of the whole
  // payload.
  std::vector<FieldCase> design101 = design;
  design101.insert(design101.end(), {
                                        {112, 'u', F<D>([](D& r) -> void* { return &r.dwMaskColorPos; })},
                                        {116, 'w', F<D>([](D& r) -> void* { return &r.wImageSubTag; })},
                                        {118, 'u', F<D>([](D& r) -> void* { return &r.dwImagePos; })},
                                    });
  std::vector<FieldCase> design102 = design101;
  design102.insert(design102.end(), {
                                        {142, 'u', F<D>([](D& r) -> void* { return &r.dwDesignKind; })},
                                        {146, 'u', F<D>([](D& r) -> void* { return &r.dwNextDesignPos; })},
                                    });
  using M = CTagMoreDesignV100;
  using C = CTagDefinedColorV101;
  using K = CTagMaskColorV100;
  using S = CTagScreenV101;
  using I = CTagScreenInfoV100;
  using O = CTagOverlayV100;
  using E = CTagEngraverParameterV101;
  using P = CTagPlotterParameterV101;
  std::vector<FieldCase> engraver;
  // Paired by index with eFields below, so both lists need the same order and length. The gap at
  // 108 is the flag, and 114 to 649 is the raster block. Flag and threshold are converted when
  // read, so they are not compared as raw fields but given fitting values in set.
  const std::vector<std::pair<size_t, char>> eLayout = {
      {0, 'd'},  {8, 'd'},  {16, 'd'}, {24, 'u'}, {28, 'd'}, {36, 'd'}, {44, 'd'},  {52, 'd'}, {60, 'd'},
      {68, 'u'}, {72, 'd'}, {80, 'd'}, {88, 'd'}, {96, 'd'}, {104, 'u'}, {110, 'u'}, {650, 'd'}};
  std::vector<std::function<void*(E&)>> eFields = {
      [](E& r) -> void* { return &r.dbRepeatWidth; },    [](E& r) -> void* { return &r.dbRepeatHeight; },
      [](E& r) -> void* { return &r.dbDrop; },           [](E& r) -> void* { return &r.dwRepeats; },
      [](E& r) -> void* { return &r.dbResX; },           [](E& r) -> void* { return &r.dbResY; },
      [](E& r) -> void* { return &r.dbEngraveWidth; },   [](E& r) -> void* { return &r.dbCircumference; },
      [](E& r) -> void* { return &r.dbEngraveBegin; },   [](E& r) -> void* { return &r.dwMode; },
      [](E& r) -> void* { return &r.dbLaserPower; },     [](E& r) -> void* { return &r.dbSpeed; },
      [](E& r) -> void* { return &r.dbFocus; },          [](E& r) -> void* { return &r.dbPulseExtension; },
      [](E& r) -> void* { return &r.dwTime; },           [](E& r) -> void* { return &r.dwCount; },
      [](E& r) -> void* { return &r.dbOpenArea; }};
  for (size_t i = 0; i < eLayout.size(); ++i) engraver.push_back({eLayout[i].first, eLayout[i].second, F<E>(eFields[i])});
  engraver.push_back({114, 'd', F<E>([](E& r) -> void* { return &r.raster.dbRasterWidth; })});
  engraver.push_back({122, 'd', F<E>([](E& r) -> void* { return &r.raster.dbRasterAngle; })});
  engraver.push_back({130, 'u', F<E>([](E& r) -> void* { return &r.raster.dwRasterType; })});
  engraver.push_back({140, 'w', F<E>([](E& r) -> void* { return &r.raster.awGraph[0]; })});
  // Entry 254 is at 140 + 2 x 254 = 648, so the graph ends just where dbOpenArea begins at 650.
  engraver.push_back({648, 'w', F<E>([](E& r) -> void* { return &r.raster.awGraph[254]; })});
  std::vector<FieldCase> plotter;
  // Also paired by index, with pFields. The raster block has the engraver's inner layout but
  // starts at 118, 4 bytes later, which puts graph entry 254 at 652 and dbOpenArea at 654.
  const std::vector<std::pair<size_t, char>> pLayout = {
      {0, 'd'},  {8, 'd'},  {16, 'd'}, {24, 'd'}, {32, 'd'},  {40, 'd'},  {48, 'd'}, {56, 'd'}, {64, 'u'},
      {68, 'd'}, {76, 'd'}, {84, 'd'}, {92, 'd'}, {100, 'd'}, {108, 'u'}, {114, 'u'}, {654, 'd'}};
  std::vector<std::function<void*(P&)>> pFields = {
      [](P& r) -> void* { return &r.dbRepeatWidth; }, [](P& r) -> void* { return &r.dbRepeatHeight; },
      [](P& r) -> void* { return &r.dbDrop; },        [](P& r) -> void* { return &r.dbResX; },
      [](P& r) -> void* { return &r.dbResY; },        [](P& r) -> void* { return &r.dbPlotWidth; },
      [](P& r) -> void* { return &r.dbPlotHeight; },  [](P& r) -> void* { return &r.dbPlotBegin; },
      [](P& r) -> void* { return &r.dwMode; },        [](P& r) -> void* { return &r.dbStartDeltaX; },
      [](P& r) -> void* { return &r.dbStartDeltaY; }, [](P& r) -> void* { return &r.dbPower; },
      [](P& r) -> void* { return &r.dbSpeed; },       [](P& r) -> void* { return &r.dbFocus; },
      [](P& r) -> void* { return &r.dwTime; },        [](P& r) -> void* { return &r.dwCount; },
      [](P& r) -> void* { return &r.dbOpenArea; }};
  for (size_t i = 0; i < pLayout.size(); ++i) plotter.push_back({pLayout[i].first, pLayout[i].second, F<P>(pFields[i])});
  plotter.push_back({118, 'd', F<P>([](P& r) -> void* { return &r.raster.dbRasterWidth; })});
  plotter.push_back({134, 'u', F<P>([](P& r) -> void* { return &r.raster.dwRasterType; })});
  plotter.push_back({652, 'w', F<P>([](P& r) -> void* { return &r.raster.awGraph[254]; })});
  // Counts: screen info k = 3, overlay n = 2 and m = 3, mask screens 2, texts 5 bytes.
  // Flags read as 0 or 1 and thresholds on the stored grid come back as stored.
  return {
      {"design V100", Make<D>(), 100, 110, {}, design},
      {"design V101", Make<D>(), 101, 130, {}, design101},
      {"design V102", Make<D>(), 102, 174, {}, design102},
      {"more design V100", Make<M>(), 100, 60 + 60 + 4 + 5, {{120, 4, 5}},
       {{120, 'n', F<M>([](M& r) -> void* { return &r.dwTextLength; })}}},
      {"more design V101", Make<M>(), 101, 60 + 120 + 4 + 5, {{180, 4, 5}},
       {{180, 'n', F<M>([](M& r) -> void* { return &r.dwTextLength; })}}},
      {"defined colours V100", Make<C>(), 100, 14, {},
       {{4, 'w', F<C>([](C& r) -> void* { return &r.wColourCount; })},
        {6, 'u', F<C>([](C& r) -> void* { return &r.dwScreenPos; })}}},
      {"defined colours V101", Make<C>(), 101, 18, {},
       {{4, 'w', F<C>([](C& r) -> void* { return &r.wColourCount; })},
        {6, 'u', F<C>([](C& r) -> void* { return &r.dwScreenPos; })}}},
      {"mask colour", Make<K>(), 100, 16 + 4 + 5, {{8, 4, 2}, {16, 4, 5}},
       {{4, 'u', F<K>([](K& r) -> void* { return &r.dwMaskValue; })},
        {12, 'w', F<K>([](K& r) -> void* { return &r.awMaskScreen[0]; })},
        {14, 'w', F<K>([](K& r) -> void* { return &r.awMaskScreen[1]; })},
        {16, 'n', F<K>([](K& r) -> void* { return &r.dwTextLength; })}}},
      {"screen V100", Make<S>(), 100, 12, {},
       {{0, 'w', F<S>([](S& r) -> void* { return &r.wScreenCount; })},
        {4, 'u', F<S>([](S& r) -> void* { return &r.dwFirstScreenInfoPos; })},
        {8, 'u', F<S>([](S& r) -> void* { return &r.dwFirstOverlayPos; })}}},
      {"screen V101", Make<S>(), 101, 28, {},
       {{0, 'w', F<S>([](S& r) -> void* { return &r.wScreenCount; })},
        {8, 'u', F<S>([](S& r) -> void* { return &r.dwFirstOverlayPos; })}}},
      {"screen info", Make<I>(), 100, 74 + 6, {{4, 2, 3}, {30, 2, 1}},
       {{0, 'w', F<I>([](I& r) -> void* { return &r.wScreenNumber; })},
        {2, 'w', F<I>([](I& r) -> void* { return &r.wFirstValue; })},
        {6, 'l', F<I>([](I& r) -> void* { return &r.awLevel[0]; })},
        {10, 'l', F<I>([](I& r) -> void* { return &r.awLevel[2]; })},
        {12, 'w', F<I>([](I& r) -> void* { return &r.wMachineKind; })},
        {64, 'u', F<I>([](I& r) -> void* { return &r.dwNextScreenInfoPos; })},
        {68, 'u', F<I>([](I& r) -> void* { return &r.dwPlotterPos; })},
        {72, 'u', F<I>([](I& r) -> void* { return &r.dwEngraverPos; })},
        {76, 'u', F<I>([](I& r) -> void* { return &r.dwExposerPos; })}}},
      {"overlay", Make<O>(), 100, 4 + 4 + 6 + 12 + 12 + 4, {{0, 2, 2}, {2, 2, 3}},
       {{4, 'w', F<O>([](O& r) -> void* { return &r.awOverlayScreen[0]; })},
        {6, 'w', F<O>([](O& r) -> void* { return &r.awOverlayScreen[1]; })},
        {8, 'w', F<O>([](O& r) -> void* { return &r.awOverlayValue[0]; })},
        {12, 'w', F<O>([](O& r) -> void* { return &r.awOverlayValue[2]; })},
        {14, 'l', F<O>([](O& r) -> void* { return &r.awOverlayLevel[0]; })},
        {24, 'l', F<O>([](O& r) -> void* { return &r.awOverlayLevel[5]; })},
        {26, 'w', F<O>([](O& r) -> void* { return &r.awOverlayGraphIndex[0]; })},
        {36, 'w', F<O>([](O& r) -> void* { return &r.awOverlayGraphIndex[5]; })},
        {38, 'u', F<O>([](O& r) -> void* { return &r.dwNextOverlayPos; })}}},
      {"engraver", Make<E>(), 101, 666, {{108, 2, 1}, {114 + 24, 2, 325}}, engraver},
      {"exposer", Make<CTagExposerParameterV101>(), 101, 666, {{108, 2, 1}, {114 + 24, 2, 325}}, engraver},
      {"plotter", Make<P>(), 101, 670, {{112, 2, 1}, {118 + 24, 2, 325}}, plotter},
  };
}

TEST(TaggedRecordsTest, EveryFieldIsReadAndWrittenAtItsOwnOffsetOnly) {
  for (bool big : {true, false}) {
    const tagged::ByteOrder order{big};
    for (const RecordCase& c : Cases()) {
      const std::string what = std::string(c.what) + (big ? " MM" : " II");
      // Distinct bytes, with one more than the version reads: that byte must stay out.
      Bytes payload(c.extent + 1);
      // The step 37 is odd, so a byte value returns only after 256 positions. A field read from a
      // slightly wrong offset, or in the wrong byte order, therefore gives a different number.
      for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<BYTE>(i * 37 + 11);
      // Must follow the fill, which would otherwise leave arbitrary counts that ask for far more
      // bytes than the payload has.
      for (const auto& [at, size, value] : c.set) Put(payload, at, size, value, big);
      std::unique_ptr<CTagBaseHeader> record = c.make();
      // Has to be set before Decode, which chooses the fields to read by it.
      record->wVersion = c.version;
      // Succeeds although the payload is one byte longer than the version needs: extra bytes at
      // the end are no error.
      ASSERT_TRUE(record->Decode(order, payload.data(), payload.size())) << what;
      for (const FieldCase& f : c.fields)
        EXPECT_EQ(Held(f.field(*record), f.kind), Number(payload, f.at, SizeOf(f.kind), big))
            << what << " field at " << f.at;
      // Encode returns the 10 header bytes followed by the payload, hence the 10 added to offsets
      // from here on.
      const Bytes whole = record->Encode(order);
      ASSERT_EQ(whole.size(), 10 + c.extent) << what;
      // Covers the bytes that no field case names as well, so unlisted parts must also come back
      // unchanged. The surplus last byte is left out of the comparison.
      EXPECT_TRUE(Bytes(whole.begin() + 10, whole.end()) == Bytes(payload.begin(), payload.end() - 1)) << what;
      for (const FieldCase& f : c.fields) {
        if (f.kind == 'n') continue;
        // A fresh record for each field, so that exactly one member differs from the first
        // encoding and any other changed byte is the fault of that field.
        std::unique_ptr<CTagBaseHeader> changed = c.make();
        changed->wVersion = c.version;
        ASSERT_TRUE(changed->Decode(order, payload.data(), payload.size()));
        Change(f.field(*changed), f.kind);
        const Bytes bytes = changed->Encode(order);
        ASSERT_EQ(bytes.size(), whole.size());
        // Starts behind the header, so only payload bytes are compared. For a 'w' field at 116,
        // for example, only payload bytes 116 and 117 may differ.
        for (size_t i = 10; i < bytes.size(); ++i) {
          const bool inside = i - 10 >= f.at && i - 10 < f.at + SizeOf(f.kind);
          if (!inside) {
            ASSERT_EQ(bytes[i], whole[i]) << what << " field at " << f.at << " wrote payload byte " << i - 10;
          }
        }
        // The loop above would also pass if the change were never written; this shows that it
        // reached the field's own bytes.
        EXPECT_NE(Number(bytes, 10 + f.at, SizeOf(f.kind), big), Number(whole, 10 + f.at, SizeOf(f.kind), big))
            << what << " field at " << f.at;
      }
    }
  }
}

// Tries both sides of the limit: the exact extent is accepted and one byte less is refused. In
// cases that end in counted data, such as the 5 text bytes of the mask colour, the missing byte
// belongs to that data, so the counts are checked along with the fixed fields.
TEST(TaggedRecordsTest, ARecordShorterThanItsFieldsOrCountsIsRefused) {
  const tagged::ByteOrder order{true};
  for (const RecordCase& c : Cases()) {
    // Zeros are enough here, because only the size matters; the counts still have to be put in, or
    // the records would need fewer bytes than extent.
    Bytes payload(c.extent, 0);
    for (const auto& [at, size, value] : c.set) Put(payload, at, size, value, true);
    std::unique_ptr<CTagBaseHeader> record = c.make();
    record->wVersion = c.version;
    EXPECT_TRUE(record->Decode(order, payload.data(), payload.size())) << c.what;
    EXPECT_FALSE(record->Decode(order, payload.data(), payload.size() - 1)) << c.what << " one byte short";
  }
}

TEST(TaggedRecordsTest, ThresholdsAndLevelsConvertOnTheStoredGrid) {
  const tagged::ByteOrder order{true};
  Bytes payload(666, 0);
  CTagEngraverParameterV101 e;
  // A threshold is not stored as 255 - value like a level: 325 stands for 127, while 0 stands for
  // 255. The same record is decoded again for the second value, so Decode has to replace what it
  // held.
  Put(payload, 114 + 24, 2, 325, true);
  ASSERT_TRUE(e.Decode(order, payload.data(), payload.size()));
  EXPECT_EQ(e.raster.wThreshold, 127);
  Put(payload, 114 + 24, 2, 0, true);
  ASSERT_TRUE(e.Decode(order, payload.data(), payload.size()));
  EXPECT_EQ(e.raster.wThreshold, 255);
  e.raster.wThreshold = 127;
  // Encoding 127 must give back 325 exactly; the offset is the header, the raster block at 114 and
  // the threshold 24 bytes into it.
  EXPECT_EQ(Number(e.Encode(order), 10 + 114 + 24, 2, true), 325u);
  // A screen-info level stored as 0 is level 255, and goes back as 0.
  CTagScreenInfoV100 s;
  // One level only: the count at offset 4 is 1, which makes the size 74 + 2 and puts the level at
  // offset 6.
  Bytes info(74 + 2, 0);
  Put(info, 4, 2, 1, true);
  ASSERT_TRUE(s.Decode(order, info.data(), info.size()));
  EXPECT_EQ(s.awLevel.at(0), 255);
  EXPECT_EQ(Number(s.Encode(order), 10 + 6, 2, true), 0u);
}

// Checks what the constructors alone set, before any Decode or Encode. Unlike in Cases, each
// version here is its own class.
TEST(TaggedRecordsTest, NewRecordsCarryTheirKindsDefaults) {
  struct Default {
    const char* what;
    std::unique_ptr<CTagBaseHeader> record;
    WORD tag, sub, version;
    // The length a new record starts with, which can differ from the bytes its fields take: the
    // engraver starts with 668, while its fields read and write 666.
    DWORD length;
  };
  // A plain array, since the unique_ptr makes an entry movable but not copyable and a vector's
  // initializer list would have to copy it.
  Default cases[] = {
      {"design V100", std::make_unique<CTagDesignV100>(), 600, 0, 100, 110},
      {"design V101", std::make_unique<CTagDesignV101>(), 600, 0, 101, 130},
      {"design V102", std::make_unique<CTagDesignV102>(), 600, 0, 102, 174},
      {"more design", std::make_unique<CTagMoreDesignV100>(), 600, 20, 100, 128},
      {"defined colours V100", std::make_unique<CTagDefinedColorV100>(), 200, 10, 100, 14},
      {"defined colours V101", std::make_unique<CTagDefinedColorV101>(), 200, 10, 101, 18},
      {"mask colour", std::make_unique<CTagMaskColorV100>(), 1400, 0, 100, 16},
      {"overview", std::make_unique<CTagOverviewV100>(), 1400, 0, 100, 8},
      {"screen V100", std::make_unique<CTagScreenV100>(), 700, 0, 100, 12},
      {"screen V101", std::make_unique<CTagScreenV101>(), 700, 0, 101, 28},
      {"screen info", std::make_unique<CTagScreenInfoV100>(), 700, 10, 100, 80},
      {"overlay", std::make_unique<CTagOverlayV100>(), 800, 0, 100, 20},
      {"plotter", std::make_unique<CTagPlotterParameterV101>(), 900, 10, 101, 672},
      {"engraver", std::make_unique<CTagEngraverParameterV101>(), 900, 20, 101, 668},
      {"exposer", std::make_unique<CTagExposerParameterV101>(), 900, 30, 101, 668},
      {"plain image", std::make_unique<CTagImageUnCompV100>(), 500, 20, 100, 0},
      {"compressed image", std::make_unique<CTagImageCompV100>(), 500, 30, 100, 8},
  };
  for (const Default& d : cases) {
    EXPECT_EQ(d.record->wTag, d.tag) << d.what;
    EXPECT_EQ(d.record->wSubTag, d.sub) << d.what;
    EXPECT_EQ(d.record->wVersion, d.version) << d.what;
    EXPECT_EQ(d.record->dwLength, d.length) << d.what;
  }
}

}  // namespace
