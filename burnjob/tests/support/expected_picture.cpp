/*
 * Computes the picture a run must give without calling the engine. ComputeExpected goes through
 * the run block by block, finds the engraved row under each valve, maps it to a file row, builds
 * that row's pixels and turns them around the drum, while a carried remainder gives the head
 * steps. Packed then turns a block's channels into card bytes, using the table functions for
 * three-plane grey. Truncating and rounding are chosen value by value, so changing one shifts the
 * result by a pulse, row or step.
 */
#include "support/expected_picture.h"

#include <algorithm>
#include <cmath>

namespace e2e {
namespace {

// Field value made whole: add 0.5 and truncate, clamped at the field's top.
uint32_t Field(double x, uint32_t top) {
  // Clamping comes before the cast, so a large x cannot overflow it: with top 63, 62.6 and 900
  // both give 63.
  const double whole = std::trunc(std::min(x, static_cast<double>(top)) + 0.5);
  return whole < 0 ? 0u : static_cast<uint32_t>(whole);
}

// The largest values of the mid and low fields, and the bit positions of the high and mid ones.
// Mode 2 has 7 high bits from bit 9, 5 mid bits from bit 4 and 4 low bits from bit 0.
struct Fields {
  uint32_t mid, low, highShift, midShift;
};

Fields ModeFields(int mode) {
  switch (mode) {
    case 2: return {31, 15, 9, 4};
    case 3: return {63, 7, 9, 3};
    case 4: return {127, 3, 9, 2};
    case 5: return {15, 15, 8, 4};
    case 6: return {31, 7, 8, 3};
    case 7: return {63, 3, 8, 2};
    default: return {0, 0, 0, 0};
  }
}

// dst[(i + shift) mod n] = src[i] over the first n bytes.
void Rotate(Bytes& row, uint32_t n, uint32_t shift) {
  // A zero n would divide by zero below. Bytes from n on keep their place; {a, b, c, d} turned by
  // 1 gives {d, a, b, c}.
  if (n == 0 || shift % n == 0) return;
  Bytes copy(row.begin(), row.begin() + n);
  for (uint32_t i = 0; i < n; ++i) row[(i + shift) % n] = copy[i];
}

// Nearest-pixel resampling: out[i] = in[min(floor(i * factor), size - 1)].
Bytes Zoom(const Bytes& in, uint32_t count, double factor) {
  // A factor of 0.5 doubles pixels: {7, 9} to a count of 4 gives {7, 7, 9, 9}.
  Bytes out(count, 0);
  if (in.empty()) return out;
  for (uint32_t i = 0; i < count; ++i) {
    const double at = std::floor(static_cast<double>(i) * factor);
    out[i] = in[std::min(static_cast<size_t>(at), in.size() - 1)];
  }
  return out;
}

Bytes Repeated(const Bytes& row, int repeats) {
  Bytes out;
  for (int r = 0; r < repeats; ++r) out.insert(out.end(), row.begin(), row.end());
  return out;
}

int64_t RoundHalfAway(double c) {
  return c > 0 ? static_cast<int64_t>(c + 0.5) : -static_cast<int64_t>(std::fabs(c) + 0.5);
}

}  // namespace

// Mode 1 splits 0 to 255 into three ramps of 85 steps, one per field; this one is full from 85 on.
// In modes 2 to 7 the field equals the value up to 127 and then stays there.
uint32_t TableHigh(int mode, int i) {
  if (mode == 1) return Field(63.0 * i * 0.011764705882352941, 63) << 10;
  if (mode < 2 || mode > 7) return 0;
  return Field(127.0 * i * 0.007874015748031496, 127) << ModeFields(mode).highShift;
}

// In modes 2 to 7 the ramp runs from 127 to 191: in mode 2, value 159 gives 31 * 32 / 64 = 15.5,
// made 16, then shifted by 4.
uint32_t TableMid(int mode, int i) {
  if (mode == 1) return i >= 85 ? Field(63.0 * (i - 85) * 0.011764705882352941, 63) : 0;
  if (mode < 2 || mode > 7) return 0;
  const Fields f = ModeFields(mode);
  return (i >= 127 ? Field(f.mid * (i - 127) * 0.015625, f.mid) : 0) << f.midShift;
}

// The last ramp, from 191 to 255 in modes 2 to 7. Mode 1 places this field at bits 6 to 9, between
// the other two.
uint32_t TableLow(int mode, int i) {
  if (mode == 1) return (i >= 170 ? Field(15.0 * (i - 170) * 0.011764705882352941, 15) : 0) << 6;
  if (mode < 2 || mode > 7) return 0;
  const Fields f = ModeFields(mode);
  return i >= 191 ? Field(f.low * (i - 191) * 0.015625, f.low) : 0;
}

// The pointers refer into blocks, so the run must outlive them and its blocks must not change
// meanwhile.
std::vector<const ExpectedBlock*> ExpectedRun::Written() const {
  std::vector<const ExpectedBlock*> out;
  for (const ExpectedBlock& b : blocks)
    if (b.hasData) out.push_back(&b);
  return out;
}

Bytes ExpectedRun::Packed(const ExpectedBlock& block) const {
  const uint32_t p = blockPixels;
  if (dataFormat == 1) {
    Bytes out(p * block.channels.size() / 8, 0);
    for (uint32_t c = 0; c < block.channels.size(); ++c)
      for (uint32_t y = 0; y < p; ++y)
        if (block.channels[c][y]) {
          const size_t bit = PackedBit(y, c);
          out[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
        }
    return out;
  }
  Bytes out(2 * p, 0);
  for (uint32_t y = 0; y < p; ++y) {
    uint32_t word = 0;
    if (dataFormat == 3) {
      // Times 257 repeats the byte in both halves of the word, so 255 becomes 65535.
      word = block.channels[2][y] * 257u;
    } else {
      word = TableHigh(bitMode, block.channels[2][y]) | TableMid(bitMode, block.channels[1][y]) |
             TableLow(bitMode, block.channels[0][y]);
    }
    // Words are stored low byte first.
    out[2 * y] = static_cast<uint8_t>(word);
    out[2 * y + 1] = static_cast<uint8_t>(word >> 8);
  }
  return out;
}

ExpectedRun ComputeExpected(const RunPlan& s, const Pattern& pattern, double ascent) {
  ExpectedRun run;
  const bool grey = pattern.grey;
  const int valves = s.singleBeam8 ? 1 : s.valves;
  // Single-beam mode overrides the plan with one valve on channel 2, the channel Packed reads for
  // format 3.
  const int offset = s.singleBeam8 ? 2 : s.valveOffset;
  const uint32_t ppt = static_cast<uint32_t>(s.circumferenceMM * s.res);
  run.pulsesPerTurn = ppt;
  // Four spare pixels, then up to a multiple of 4: 800 gives 804 and 801 gives 808.
  run.blockPixels = ppt + 4 + (4 - ppt % 4) % 4;
  run.rowsToEngrave = static_cast<uint32_t>(s.widthMM * s.res + 0.5);
  run.rowsBetweenValves = static_cast<uint32_t>(s.valveDistanceMM * s.res);
  run.dataFormat = grey ? (s.singleBeam8 ? 3 : 0) : 1;
  run.bitMode = s.bitMode;
  const uint32_t plotPulses = static_cast<uint32_t>(s.repeats * s.repeatHeightMM * s.res);
  // Endless: the start Y turns each row by its pulses, rounded, instead of
  // the machine starting there (truncated).
  const double startYMM = s.endless ? 0.0 : s.startYMM;
  const uint32_t repeatOffset = s.endless ? static_cast<uint32_t>(s.startYMM * s.res + 0.5) : 0;
  run.plotPulses = static_cast<uint32_t>(startYMM * s.res) + plotPulses;

  const int64_t R = run.rowsBetweenValves;
  const double n = static_cast<double>(pattern.rows.size());
  // Taken from the whole rows between valves, so that the valve distance is exactly R rows: 0.52
  // mm at 32 gives 16 rows, thus about 30.8 per mm.
  const double resMB = s.advanceFileResolution ? s.res : R / s.valveDistanceMM;
  double resAdvance = s.advanceFileResolution ? s.res
                      : s.valveDistanceMeasuredMM == 0 ? 5.0
                                                       : R / s.valveDistanceMeasuredMM;
  resAdvance = std::max(resAdvance, 5.0);
  // File rows per engraved row. A one-bit file holds three separations one after another, so just
  // a third of its rows spans the repeat width: 192 rows over 2 mm at 32 give 1.
  double step = n / s.repeatWidthMM / s.res;
  if (!grey) step *= 1.0 / 3.0;
  const double period = grey ? n : n * (1.0 / 3.0);
  const bool modeB = s.engraveMode >= 3;
  // For one-bit files this is true with either lacquer or an engrave mode of 3 and up, but not
  // with both. Grey rows ignore it.
  const bool polarity = modeB ^ !s.lacquer ^ !grey;

  // One valve's row before its Y rotations, and whether it has data.
  auto valveRow = [&](uint32_t fileRow, bool* data) {
    Bytes row(run.blockPixels, 0);
    *data = false;
    if (fileRow >= pattern.rows.size()) return row;  // beyond the file: not read
    const Bytes& stored = pattern.rows[fileRow];
    if (grey) {
      Bytes turned = stored;
      // The offset in the file's own pulses, truncated.
      const double height = pattern.pixels / s.fileResY;
      const double shift = std::trunc(height / s.repeatHeightMM / s.res * s.fileResY * repeatOffset);
      if (!turned.empty()) Rotate(turned, static_cast<uint32_t>(turned.size()), static_cast<uint32_t>(std::fmod(shift, turned.size())));
      // The screener keeps three-plane grey and takes the repeated row to the
      // engraving's pulses, each from the source pixel under its centre.
      const Bytes r = Repeated(turned, s.repeats);
      const uint64_t input = r.size();
      const auto output = static_cast<uint64_t>(input * (s.repeatHeightMM / height) / s.fileResY * s.res + 0.5);
      // Whole-number arithmetic finds the source pixel: 4 pixels taken to 8 use each one twice. An
      // empty row gives an output of 0, so nothing is divided.
      for (uint64_t y = 0; y < output && y < row.size(); ++y) row[y] = r[(2 * y + 1) * input / (2 * output)];
      *data = true;
      return row;
    }
    if (stored.empty()) {
      // Under the polarity an empty row is solid and counts as data. The plot's pulses must fit
      // the block row, as 640 do in 804.
      for (uint32_t i = 0; i < plotPulses; ++i) row[i] = polarity ? 255 : 0;
      *data = polarity;
      return row;
    }
    // Zoomed to one repeat height at the engraving resolution, then repeated;
    // not stretched to a turn.
    const double height = pattern.pixels / s.fileResY;
    // File pixels per engraved pixel: a file at 16 per mm engraved at 32 with equal heights gives
    // 0.5.
    const double factor = (s.fileResY / s.res) * (height / s.repeatHeightMM);
    Bytes zoomed = Zoom(stored, static_cast<uint32_t>(s.res * s.repeatHeightMM), factor);
    if (!zoomed.empty()) Rotate(zoomed, static_cast<uint32_t>(zoomed.size()), repeatOffset % zoomed.size());
    const Bytes bits = Repeated(zoomed, s.repeats);
    size_t set = 0;
    for (size_t i = 0; i < bits.size(); ++i) {
      set += bits[i] != 0;
      row[i] = (bits[i] != 0) != polarity ? 255 : 0;
    }
    *data = polarity ? set < bits.size() : set != 0;
    return row;
  };

  double fraction = 0.0;
  for (uint32_t b = 0;; ++b) {
    ExpectedBlock block;
    block.number = b;
    block.channels.assign(static_cast<size_t>(s.channels), Bytes(run.blockPixels, 0));
    for (int k = 0; k < valves; ++k) {
      const int channel = offset + k;
      // The last valve leads and each earlier one trails by R rows: with three valves and R = 16,
      // block 40 has rows 8, 24 and 40. The index is signed because trailing valves start below 0.
      const int64_t idx = b + (k - valves + 1) * R + RoundHalfAway(s.corrX[channel] * resMB);
      const bool inRange = idx >= 0 && idx + 1 <= run.rowsToEngrave;
      block.valveRow.push_back(inRange ? idx : -1);
      if (!inRange) continue;
      double pos = resMB * step * s.beginMM + static_cast<double>(idx) * step;
      while (pos >= period) pos -= period;
      if (pos < 0) pos = 0;
      // Each valve reads its own separation: with 192 rows, valve 0 starts at 128, valve 1 at 64
      // and valve 2 at 0.
      if (!grey) pos += (valves - 1 - k) * static_cast<double>(pattern.rows.size() / 3);
      bool data = false;
      Bytes row = valveRow(static_cast<uint32_t>(pos), &data);
      const double ys = s.corrY[channel] * s.res;
      const int64_t whole = static_cast<int64_t>(ys);
      // A negative correction becomes a forward turn: -3.2 pulses truncate to -3, which is 797 of
      // 800. The spare pixels behind the turn stay in place.
      Rotate(row, ppt, static_cast<uint32_t>(ys >= 0 ? whole : whole + ppt));
      Rotate(row, ppt, static_cast<uint32_t>(startYMM * s.res) % ppt);
      block.hasData = block.hasData || data;
      block.channels[static_cast<size_t>(channel)] = std::move(row);
    }
    // The rounding error is carried on, so it does not add up over the run: at 32 rows per mm and
    // 0.004 mm per step the blocks take 8, 8 and 7 steps.
    fraction += 1.0 / resAdvance;
    block.steps = static_cast<uint32_t>(fraction / ascent + 0.5);
    fraction -= block.steps * ascent;
    run.blocks.push_back(std::move(block));
    // The row the first valve would have in the next block. For 64 rows, three valves and R = 16
    // the run ends after block 96, one past the last block with a row in range.
    const double trailing = (b + 1.0) + static_cast<double>((0 - (valves - 1)) * R) +
                            static_cast<double>(RoundHalfAway(s.corrX[offset] * resMB));
    if (run.rowsToEngrave < trailing || run.blocks.size() > 1000000) break;
  }
  return run;
}

}  // namespace e2e
