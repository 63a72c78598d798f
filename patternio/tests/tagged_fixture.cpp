/*
 * Builds a complete tagged pattern in memory, so that tests can read it back against known values.
 * Build first works out where each record up to the main image will start, stores those positions
 * in the passed struct, and then appends the bytes in the same order through Out. Overlays and
 * further designs come behind the main image and are linked by patching position fields that were
 * first written as 0. Engraver values and pictures are computed without outside randomness, so a
 * test can work out the expected content again.
 */
#include "tagged_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "params/kgv_parameter.h"
#include "patternio/patternio.h"

namespace tagfix {
namespace {

// Appends numbers to s in the byte order that big chooses: D(0x01020304) adds 01 02 03 04 when big
// is set, else 04 03 02 01. Header adds 10 bytes, the 10 in Build's position sums, and its length
// counts only what follows them. PatchD overwrites four bytes that must already exist, and leaves
// the size alone.
struct Out {
  bool big;
  std::string s;
  void W(WORD v) { big ? (s += char(v >> 8), s += char(v)) : (s += char(v), s += char(v >> 8)); }
  void D(DWORD v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * (big ? 3 - i : i)));
  }
  void F(double v) {
    unsigned char b[8];
    std::memcpy(b, &v, 8);
    for (int i = 0; i < 8; ++i) s += char(b[big ? 7 - i : i]);
  }
  void Fill(size_t n, char seed) {
    for (size_t i = 0; i < n; ++i) s += char(seed + i);
  }
  void Header(WORD tag, WORD sub, WORD version, DWORD length) {
    W(tag), W(sub), W(version), D(length);
  }
  void PatchD(size_t at, DWORD v) {
    Out o{big, {}};
    o.D(v);
    s.replace(at, 4, o.s);
  }
};

// An image record of rows, plain or run-length coded; words high byte first whatever the mark says.
void Image(Out& o, const std::vector<std::vector<WORD>>& rows, bool compressed, DWORD b) {
  // The length goes in as 0 and is patched once the payload size is known; it is the header's last
  // field, hence imageStart - 4.
  o.Header(500, compressed ? 30 : 20, 100, 0);
  const size_t imageStart = o.s.size();
  auto unit = [&](std::string& s, WORD v) {
    if (b == 2) s += char(v >> 8), s += char(v);
    else s += char(v);
  };
  if (!compressed) {
    for (const auto& row : rows)
      for (WORD v : row) unit(o.s, v);
  } else {
    std::string data;
    std::vector<DWORD> offsets, lengths;
    for (const auto& row : rows) {
      const std::vector<WORD> enc = Encode(row, b == 2 ? 32768 : 128);
      // Offsets count bytes from the payload start, past the two tables of 4 bytes per row: with 3
      // rows the first offset is 24. Lengths count units, so a length of 3 means 6 bytes when b is
      // 2.
      offsets.push_back(static_cast<DWORD>(8 * rows.size() + data.size()));
      lengths.push_back(static_cast<DWORD>(enc.size()));
      for (WORD v : enc) unit(data, v);
    }
    for (DWORD v : offsets) o.D(v);
    for (DWORD v : lengths) o.D(v);
    o.s += data;
  }
  o.PatchD(imageStart - 4, static_cast<DWORD>(o.s.size() - imageStart));
}

}  // namespace

const std::vector<Field>& EngraverFields() {
  static const std::vector<Field> fields = {
      {0, 'd', KGV_ENG_REPEAT_WIDTH}, {8, 'd', KGV_ENG_REPEAT_HEIGHT}, {16, 'd', KGV_ENG_DROP},
      {24, 'u', KGV_ENG_REPEATS},     {28, 'd', KGV_ENG_RES_X},        {36, 'd', KGV_ENG_RES_Y},
      {44, 'd', KGV_ENG_WIDTH},       {52, 'd', KGV_CIRCUMFERENCE},    {60, 'd', KGV_ENG_BEGIN},
      {68, 'u', KGV_ENG_MODE},        {72, 'd', KGV_ENG_LASER_POWER},  {80, 'd', KGV_ENG_SPEED},
      {88, 'd', KGV_ENG_FOCUS},       {96, 'd', KGV_ENG_PULSE_EXTENSION}, {104, 'u', KGV_ENG_TIME},
      {110, 'u', KGV_ENG_COUNT},      {650, 'd', KGV_OPEN_AREA},
  };
  return fields;
}

double EngraverValue(const Field& f) {
  const double lo = CKGVParameter::GetMinimum(f.param), hi = CKGVParameter::GetMaximum(f.param);
  // The fraction depends on the offset and stays from 0.2 to below 0.8, away from the limits:
  // offset 0 gives 0.2, offset 650 about 0.62.
  const double frac = 0.2 + 0.6 * (f.offset % 97) / 97.0;
  double v = lo + (hi - lo) * frac;
  // Rounding could step over a fractional limit, so the result is held to the whole numbers inside
  // the range. Double fields take this path too when their parameter is not PT_DOUBLE.
  if (f.kind != 'd' || CKGVParameter::GetTypeOf(f.param) != PT_DOUBLE) return std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return std::round(v * 8) / 8;
}

std::vector<std::vector<WORD>> RandomPicture(DWORD rows, DWORD pixels, WORD maxValue, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<std::vector<WORD>> out(rows, std::vector<WORD>(pixels));
  for (auto& row : out) {
    // Stretches of one value so that the encoder makes runs as well as literals.
    for (DWORD i = 0; i < pixels;) {
      const WORD v = static_cast<WORD>(gen() % (maxValue + 1));
      const DWORD n = gen() % 3 == 0 ? 1 + gen() % 9 : 1;
      for (DWORD k = 0; k < n && i < pixels; ++k) row[i++] = v;
    }
  }
  return out;
}

std::vector<WORD> Encode(const std::vector<WORD>& row, WORD top) {
  // An empty row also passes all_of and becomes {0, 0}. The pair carries no count, so the row's
  // width has to be known from elsewhere.
  if (std::all_of(row.begin(), row.end(), [&](WORD v) { return v == row[0]; })) return {0, row.empty() ? WORD(0) : row[0]};
  std::vector<WORD> out;
  // Units below top announce a run, units above it a literal of unit - top values. With top 128 a
  // count ends at 127, so that 128 + 127 = 255 still fits one byte.
  const size_t maxLen = top - 1;
  for (size_t i = 0; i < row.size();) {
    size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i] && run < maxLen) ++run;
    if (run >= 2) {
      out.push_back(static_cast<WORD>(run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // A literal stops before the next equal pair, which then starts a run: {5, 5, 5, 7, 8} with
    // top 128 gives {3, 5, 130, 7, 8}.
    size_t lit = 1;
    while (i + lit < row.size() && lit < maxLen && !(i + lit + 1 < row.size() && row[i + lit] == row[i + lit + 1])) ++lit;
    out.push_back(static_cast<WORD>(top + lit));
    out.insert(out.end(), row.begin() + i, row.begin() + i + lit);
    i += lit;
  }
  return out;
}

std::string Build(TaggedFile& f) {
  const DWORD b = f.bitsPerPixel == 16 ? 2 : 1;
  const WORD k = f.valuesPerScreen;
  // Layout in file order.
  const DWORD designLen = 174, colourLen = 18, moreLen = 60 + 120 + 4 + 5, screenLen = 28;
  const DWORD infoLen = 74 + 2 * k, engLen = 668, plotLen = 672;
  // The 2 mark bytes and 110 filler bytes. From here pos must advance by exactly what is written
  // below, because records store positions of others that do not exist yet.
  DWORD pos = 112;
  const DWORD overviewLen = 4 + 4 * f.overviewSide * f.overviewSide;
  f.overviewPos = f.overviewSide ? pos : 0;
  if (f.overviewSide) pos += 10 + overviewLen;
  f.designPos = pos, pos += 10 + designLen;
  pos += 10 + colourLen;
  f.morePos = f.withMoreDesign ? pos : 0;
  if (f.withMoreDesign) pos += 10 + moreLen;
  const DWORD screenPos = pos;
  pos += 10 + screenLen;
  f.screenInfoPos = pos;
  pos += (10 + infoLen) * (f.screens + 1);
  f.engraverPos = f.withEngraver ? pos : 0;
  if (f.withEngraver) pos += 10 + engLen;
  f.plotterPos = f.withPlotter ? pos : 0;
  if (f.withPlotter) pos += 10 + plotLen;
  f.imagePos = pos;

  Out o{f.big, {}};
  o.s += f.big ? "MM" : "II";
  o.Fill(110, 'a');
  if (f.overviewSide) {
    o.Header(1400, 0, 100, overviewLen);
    o.D(f.overviewSide);
    o.Fill(overviewLen - 4, 'o');
  }
  // Design, version 102.
  o.Header(600, 0, 102, designLen);
  o.Fill(70, 'A');
  o.F(f.width), o.F(f.height), o.F(f.drop), o.F(f.resY), o.F(f.resX);
  o.W(0x1111), o.D(0), o.W(f.compressed ? 30 : 20), o.D(0), o.D(0x22222222), o.D(0x33333333);
  o.D(1), o.D(2), o.D(3), o.D(0), o.D(0);
  for (int i = 0; i < 6; ++i) o.D(0x40 + i);
  // Defined colours.
  o.Header(200, 10, 101, colourLen);
  o.W(7), o.W(8), o.W(3), o.D(screenPos), o.D(9), o.D(10);
  if (f.withMoreDesign) {
    o.Header(600, 20, 101, moreLen);
    o.Fill(60, 'm');
    std::string remark = f.remark;
    remark.resize(120, '\0');
    o.s += remark;
    o.D(5);
    o.s += "notes";
  }
  // Screens.
  o.Header(700, 0, 101, screenLen);
  o.W(f.screens), o.W(0x55), o.D(f.screenInfoPos), o.D(0);
  for (int i = 0; i < 4; ++i) o.D(0x60 + i);
  for (WORD s = 0; s <= f.screens; ++s) {
    const DWORD here = f.screenInfoPos + s * (10 + infoLen);
    o.Header(700, 10, 100, infoLen);
    // Info 0 and screen 1 both start at value 0; with k = 4, screen 2 starts at 4.
    const WORD first = s == 0 ? 0 : static_cast<WORD>((s - 1) * k);
    o.W(s), o.W(first), o.W(k);
    // Stored i: level 255 - i.
    for (WORD i = 0; i < k; ++i) o.W(f.storedLevels.empty() ? i : f.storedLevels.at(i));
    o.W(7), o.W(0x77), o.D(0x78787878);
    o.Fill(10, 'S');
    o.W(1);
    o.Fill(32, 's');
    o.D(s < f.screens ? here + 10 + infoLen : 0);
    // Screen 1 alone points at the machine records. Sub tag 30 moves the engraver position from
    // the third of these slots to the last.
    const bool exposer = f.engraverSubTag == 30;
    o.D(s == 1 ? f.plotterPos : 0), o.D(s == 1 && !exposer ? f.engraverPos : 0), o.D(s == 1 && exposer ? f.engraverPos : 0);
  }
  if (f.withEngraver) {
    o.Header(900, f.engraverSubTag, 101, engLen);
    const size_t start = o.s.size();
    // Zeros first, so that fields can be replaced at their offsets in any order; each replacement
    // has the size of what it covers.
    o.s.resize(start + 666, '\0');
    Out v{f.big, {}};
    for (const Field& fl : EngraverFields()) {
      v.s.clear();
      const double value = EngraverValue(fl);
      if (fl.kind == 'd') v.F(value);
      else v.D(static_cast<DWORD>(value));
      o.s.replace(start + fl.offset, v.s.size(), v.s);
    }
    v.s.clear(), v.W(1), o.s.replace(start + 108, 2, v.s);
    // Raster block at 114: width, angle, type 3, n.i., threshold 325 (level 127), graph.
    v.s.clear(), v.F(60.0), v.F(45.0), v.D(3), v.D(0xABCD), v.W(325);
    for (WORD i = 0; i < 255; ++i) v.W(static_cast<WORD>(f.graphValue >= 0 ? f.graphValue : (i * 7) % 251));
    o.s.replace(start + 114, v.s.size(), v.s);
    v.s.clear(), v.D(0x99999999), v.D(0x88888888), o.s.replace(start + 658, 8, v.s);
    o.s += "\xEE\xEE";
  }
  if (f.withPlotter) {
    o.Header(900, 10, 101, plotLen);
    o.Fill(670, 'p');
    Out v{f.big, {}};
    v.W(1);  // the valid flag reads and writes as 0 or 1
    // The payload start is found by counting back 670 bytes, so the two DD bytes may be added only
    // afterwards.
    o.s.replace(o.s.size() - 670 + 112, 2, v.s);
    v.s.clear(), v.W(325);  // a threshold on the stored grid
    o.s.replace(o.s.size() - 670 + 118 + 24, 2, v.s);
    o.s += "\xDD\xDD";
  }
  Image(o, f.rows, f.compressed, b);
  // Overlays, chained from the screen record.
  for (size_t i = 0; i < f.overlays.size(); ++i) {
    const Overlay& v = f.overlays[i];
    const DWORD n = static_cast<DWORD>(v.screens.size()), m = static_cast<DWORD>(v.values.size());
    const DWORD here = static_cast<DWORD>(o.s.size());
    // The first position goes into the screen record at payload offset 8, each later one into the
    // last four bytes of the overlay just written. Nothing may be appended between overlays.
    if (i == 0) o.PatchD(screenPos + 10 + 8, here);
    else o.PatchD(here - 4, here);
    // The length comes from n and m alone, so levels and graphIndex must hold n x m entries each:
    // 2 screens and 3 values give 42 bytes.
    o.Header(800, 0, 100, 4 + 2 * n + 2 * m + 4 * n * m + 4);
    o.W(static_cast<WORD>(n)), o.W(static_cast<WORD>(m));
    for (WORD x : v.screens) o.W(x);
    for (WORD x : v.values) o.W(x);
    for (WORD x : v.levels) o.W(static_cast<WORD>(255 - x));
    for (WORD x : v.graphIndex) o.W(x);
    o.D(0);
  }
  // Designs with images and masks, chained from the first design.
  size_t nextField = f.designPos + 10 + 146;
  for (const MaskDesign& d : f.maskDesigns) {
    const DWORD here = static_cast<DWORD>(o.s.size());
    o.PatchD(nextField, here);
    o.Header(600, 0, 102, designLen);
    o.Fill(70, 'B');
    o.F(d.width), o.F(d.height), o.F(0.0), o.F(d.resY), o.F(d.resX);
    // Taken before the fields are written: the mask position follows one word, the image position
    // another 4 + 2 bytes later.
    const size_t maskField = o.s.size() + 2, imageField = o.s.size() + 8;
    o.W(0), o.D(0), o.W(d.compressed ? 30 : 20), o.D(0), o.D(0), o.D(0);
    o.D(0), o.D(0), o.D(0), o.D(10), o.D(0);
    nextField = o.s.size() - 4;
    for (int i = 0; i < 6; ++i) o.D(0);
    if (d.withMaskColour) {
      o.PatchD(maskField, static_cast<DWORD>(o.s.size()));
      const DWORD c = static_cast<DWORD>(d.maskScreens.size());
      o.Header(200, 60, 100, 16 + 2 * c);
      o.D(0), o.D(d.maskValue), o.D(c);
      for (WORD x : d.maskScreens) o.W(x);
      o.D(0);
    }
    o.PatchD(imageField, static_cast<DWORD>(o.s.size()));
    Image(o, d.rows, d.compressed, b);
  }
  return o.s;
}

}  // namespace tagfix
