/*
 * Moves the engraving parameter block between its little-endian bytes, the struct and the
 * parameter set. Four tables, one per value type, pair a byte offset with a struct member and the
 * parameter of either column; decoding, encoding and both copies walk the same tables, which keeps
 * them in step. Data comes in through Decode and then PubParamsToKGV, and goes out through
 * KGVToPubParams and then Encode. The raster name and the graph lie outside the tables and are
 * handled separately in each step.
 */
#include "raw/pub_params.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "orv/endian.h"
#include "orv/text.h"
#include "params/kgv_parameter.h"

namespace {

constexpr WORD kValid = 1;
// Marks a column without a parameter for the field; both copies then skip it, and the block keeps
// its value.
constexpr int kNone = -1;
constexpr size_t kNameOffset = 168;
// The graph starts where the 22 name bytes from 168 end, and its 256 words reach up to 702; the
// last two bytes of the block have no field.
constexpr size_t kGraphOffset = 190;

// One field of the block: where it lies and the parameter of each column.
template <typename T>
struct Field {
  size_t offset;
  T SPubParams::*member;
  int engraver;
  int plotter;
};

constexpr Field<double> kDoubles[] = {
    {0, &SPubParams::dRepeatWidth, KGV_ENG_REPEAT_WIDTH, KGV_PLOT_REPEAT_WIDTH},
    {8, &SPubParams::dRepeatHeight, KGV_ENG_REPEAT_HEIGHT, KGV_PLOT_REPEAT_HEIGHT},
    {16, &SPubParams::dDrop, KGV_ENG_DROP, KGV_PLOT_DROP},
    {24, &SPubParams::dResX, KGV_ENG_RES_X, KGV_PLOT_RES_X},
    {32, &SPubParams::dResY, KGV_ENG_RES_Y, KGV_PLOT_RES_Y},
    {56, &SPubParams::dCircumference, KGV_CIRCUMFERENCE, kNone},
    {64, &SPubParams::dPlotCircumference, kNone, KGV_PLOT_CIRCUMFERENCE},
    {72, &SPubParams::dWidth, KGV_ENG_WIDTH, KGV_PLOT_WIDTH},
    {80, &SPubParams::dHeight, kNone, KGV_PLOT_HEIGHT},
    {88, &SPubParams::dBegin, KGV_ENG_BEGIN, KGV_PLOT_BEGIN},
    {96, &SPubParams::dStartDeltaX, kNone, KGV_PLOT_START_DELTA_X},
    {104, &SPubParams::dStartDeltaY, kNone, KGV_PLOT_START_DELTA_Y},
    {112, &SPubParams::dSpeed, KGV_ENG_SPEED, KGV_PLOT_SPEED},
    {120, &SPubParams::dFocus, KGV_ENG_FOCUS, KGV_PLOT_FOCUS},
    {128, &SPubParams::dPower, KGV_ENG_LASER_POWER, KGV_PLOT_POWER},
    {136, &SPubParams::dPulseExtension, KGV_ENG_PULSE_EXTENSION, kNone},
    {152, &SPubParams::dRasterWidth, KGV_RASTER_WIDTH, KGV_RASTER_WIDTH},
    {160, &SPubParams::dRasterAngle, KGV_RASTER_ANGLE, KGV_RASTER_ANGLE},
};
constexpr Field<int32_t> kInts[] = {
    {40, &SPubParams::nValid, KGV_ENG_VALID, KGV_PLOT_VALID},
};
constexpr Field<DWORD> kDwords[] = {
    {44, &SPubParams::dwRepeats, KGV_ENG_REPEATS, kNone},
    {48, &SPubParams::dwCount, KGV_ENG_COUNT, KGV_PLOT_COUNT},
};
constexpr Field<WORD> kWords[] = {
    {144, &SPubParams::wMode, KGV_ENG_MODE, KGV_PLOT_MODE},
    {146, &SPubParams::wRasterType, KGV_RASTER_TYPE, KGV_RASTER_TYPE},
    {148, &SPubParams::wRasterThreshold, KGV_RASTER_THRESHOLD, KGV_RASTER_THRESHOLD},
};

template <typename T>
int IndexOf(const Field<T>& field, PubColumn column) {
  return column == PubColumn::Engraver ? field.engraver : field.plotter;
}

}  // namespace

void SPubParams::Decode(const BYTE* b, DWORD length) {
  dwReadBytes = std::min(length, kSize);
  // The zero fill makes fields behind a short block decode as 0. From here on the loops read
  // abKept instead of the caller's buffer, so they can use every offset without running past
  // length.
  std::memset(abKept, 0, kSize);
  std::memcpy(abKept, b, dwReadBytes);
  b = abKept;
  for (const auto& f : kDoubles) {
    const double v = orv::ReadLEDouble(b + f.offset);
    // The replacement lasts: Encode writes the 0 over the kept bytes of such a number.
    this->*f.member = std::isfinite(v) ? v : 0.0;
  }
  for (const auto& f : kInts) this->*f.member = orv::ReadLE32s(b + f.offset);
  for (const auto& f : kDwords) this->*f.member = orv::ReadLE32(b + f.offset);
  for (const auto& f : kWords) this->*f.member = orv::ReadLE16(b + f.offset);
  std::memset(szRasterName, 0, sizeof szRasterName);
  const char* name = reinterpret_cast<const char*>(b + kNameOffset);
  orv::CopyText(szRasterName, std::string_view(name, orv::FieldLength(name, kRasterNameBytes)));
  for (int i = 0; i < kGraphEntries; ++i) awGraph[i] = orv::ReadLE16(b + kGraphOffset + 2 * i);
}

// A field counts only when its last byte was read: with 100 bytes, the double at 88 ends at 96 and
// is held, the one at 96 ends at 104 and is not.
bool SPubParams::Holds(size_t offset, size_t size) const { return offset + size <= dwReadBytes; }

void SPubParams::Encode(BYTE* b) const {
  // The kept bytes must go first, since the loops overwrite only the fields' own offsets; gaps
  // such as 52 to 55 keep what was read.
  std::memcpy(b, abKept, kSize);
  for (const auto& f : kDoubles) orv::WriteLEDouble(b + f.offset, this->*f.member);
  for (const auto& f : kInts) orv::WriteLE32(b + f.offset, static_cast<uint32_t>(this->*f.member));
  for (const auto& f : kDwords) orv::WriteLE32(b + f.offset, this->*f.member);
  for (const auto& f : kWords) orv::WriteLE16(b + f.offset, this->*f.member);
  const char* kept = reinterpret_cast<const char*>(abKept + kNameOffset);
  const std::string_view keptName(kept, orv::FieldLength(kept, kRasterNameBytes));
  // The name field is rewritten only when the name differs from the one read, because the bytes
  // behind its end would otherwise be lost. On a change the whole field is cleared first, so no
  // tail of a longer old name remains.
  if (keptName != std::string_view(szRasterName, orv::FieldLength(szRasterName, kRasterNameBytes))) {
    std::memset(b + kNameOffset, 0, kRasterNameBytes);
    std::memcpy(b + kNameOffset, szRasterName, orv::FieldLength(szRasterName, kRasterNameBytes));
  }
  for (int i = 0; i < kGraphEntries; ++i) orv::WriteLE16(b + kGraphOffset + 2 * i, awGraph[i]);
}

void PubParamsToKGV(const SPubParams& block, CKGVParameter& kgv, PubColumn column) {
  // Generic because each table has its own Field type; the setter receives the value in the type
  // of the field.
  auto each = [&](const auto& fields) {
    for (const auto& f : fields)
      if (const int index = IndexOf(f, column); index != kNone && block.Holds(f.offset, sizeof(block.*f.member)))
        kgv.SetParameter(index, block.*f.member, kValid);
  };
  each(kDoubles);
  each(kInts);
  each(kDwords);
  each(kWords);
  if (block.Holds(kNameOffset, SPubParams::kRasterNameBytes)) {
    const std::string name(block.szRasterName, orv::FieldLength(block.szRasterName, SPubParams::kRasterNameBytes));
    kgv.SetParameter(KGV_RASTER_FILENAME, name.c_str(), kValid);
  }
  // Each entry is tested by itself, so a block cut at 200 bytes still gives entries 0 to 4, the
  // last of which ends exactly at 200.
  for (int i = 0; i < SPubParams::kGraphEntries; ++i)
    if (block.Holds(kGraphOffset + 2 * size_t(i), 2)) kgv.SetRastergraph(static_cast<WORD>(i), block.awGraph[i], kValid);
}

void KGVToPubParams(const CKGVParameter& kgv, SPubParams& block, PubColumn column) {
  auto each = [&](const auto& fields) {
    for (const auto& f : fields)
      if (const int index = IndexOf(f, column); index != kNone) kgv.GetParameter(index, block.*f.member);
  };
  each(kDoubles);
  each(kInts);
  each(kDwords);
  each(kWords);
  std::memset(block.szRasterName, 0, sizeof block.szRasterName);
  orv::CopyText(block.szRasterName, kgv.GetText(KGV_RASTER_FILENAME));
  for (int i = 0; i < SPubParams::kGraphEntries; ++i) kgv.GetRastergraph(static_cast<WORD>(i), block.awGraph[i]);
  // Without this, a block that was read short would go on hiding its later fields from
  // PubParamsToKGV although they have now been filled.
  block.dwReadBytes = SPubParams::kSize;
}
