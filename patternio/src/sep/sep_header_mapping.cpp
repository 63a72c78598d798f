/*
 * Maps separation headers onto the parameter set and back, for a separation file and for the block
 * in a colour file. Reading copies at most one machine group, chosen by the kind of set and
 * guarded by that group's valid word. Writing fills the sizes first, then the engraver group, then
 * the plotter group, and recomputes the drop from the lengths of the set in use. Both variants
 * share the group helpers and differ in repeat width, plotter circumference and where the drop
 * fraction comes from. The order of steps matters, because later ones overwrite earlier values on
 * purpose.
 */
#include "sep/sep_header_mapping.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "faultbook/faultbook.h"
#include "file/file_io.h"
#include "orv/convert.h"
#include "orv/text.h"
#include "units/speed_conversions.h"

namespace {

constexpr WORD kValid = 1;
constexpr double kFixedPlotCircumference = 1207.5;

float ToFloat(double v) {
  // NaN needs its own test because it fails both comparisons below. The limits are checked before
  // the cast, since converting a double outside the range of float is undefined; 1e300 and
  // infinity both end as FLT_MAX.
  if (std::isnan(v)) return 0.0f;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

void SetD(CKGVParameter& kgv, int index, double value) { kgv.SetParameter(index, value, kValid); }
void SetDw(CKGVParameter& kgv, int index, DWORD value) { kgv.SetParameter(index, value, kValid); }
void SetW(CKGVParameter& kgv, int index, WORD value) { kgv.SetParameter(index, value, kValid); }

// Header floats saturate rather than carry an infinity or a NaN.
float GetF(const CKGVParameter& kgv, int index) { return ToFloat(kgv.Get<double>(index)); }

bool AllValid(const CKGVParameter& kgv, int first, int last) {
  // Both ends belong to the range, so the parameters of a group must have consecutive indices for
  // this test to cover it.
  for (int i = first; i <= last; ++i)
    if (!kgv.GetValid(i)) return false;
  return true;
}

void SetRemark(CKGVParameter& kgv, const Ssepheader& h) {
  const std::string remark(h.szRemark, orv::FieldLength(h.szRemark, sizeof h.szRemark));
  kgv.SetParameter(KGV_REMARK, remark.c_str(), kValid);
}

// Drop length for a repeat of length: the matched fraction of it, else the
// drop's share of the pixels.
double DropLength(double length, const std::optional<double>& fraction, DWORD drop, DWORD pixels) {
  // The exact fraction removes the rounding to whole pixels: a drop of 333 in 1000 pixels, matched
  // as 1/3, gives 100 for a length of 300, where the pixel share would give 99.9.
  if (fraction) return length * *fraction;
  return SafeQuotient(length * drop, pixels);
}

// The engraver fields into 16 .. 31 (and 12, 79).
void EngraverToKGV(const Ssepheader& h, CKGVParameter& kgv, const KGVFileContext& file,
                   const std::optional<double>& fraction) {
  SetD(kgv, KGV_ENG_REPEAT_WIDTH, h.fBas);
  SetD(kgv, KGV_ENG_REPEAT_HEIGHT, h.fHas);
  SetD(kgv, KGV_ENG_DROP, DropLength(h.fHas, fraction, h.dwDrop, h.dwPixelY));
  SetDw(kgv, KGV_ENG_REPEATS, h.dwRepeats);
  SetD(kgv, KGV_ENG_RES_X, h.fGhres);
  // The header value is not read for this resolution; it follows from the rows over the repeat
  // height, so 6400 rows over a height of 640 give 10, and a height of 0 gives 0.
  SetD(kgv, KGV_ENG_RES_Y, SafeQuotient(h.dwPixelY, h.fHas));
  SetD(kgv, KGV_ENG_BEGIN, h.fGravurbeginn);
  SetD(kgv, KGV_ENG_WIDTH, h.fDruckbreite);
  SetW(kgv, KGV_ENG_MODE, h.wEngraveMode);
  SetD(kgv, KGV_ENG_SPEED, h.fCutspeed);
  SetD(kgv, KGV_ENG_FOCUS, h.fEngrfokus);
  SetD(kgv, KGV_ENG_LASER_POWER, h.fLaserpower);
  SetRemark(kgv, h);
  // The sep4 fields count only when the header flags them; otherwise the parameter is still set as
  // valid, with 0.
  const bool sep4 = (h.wSepFlags & Ssepheader::kFlagSep4Data) != 0;
  SetD(kgv, KGV_ENG_PULSE_EXTENSION, sep4 ? h.sep4data.fPulsverlaeng : 0.0);
  // The product is formed in double, so a large width times resolution is not first rounded to
  // float precision. A width of 1000 at 10 gives 10000 pixels.
  const DWORD pixels = orv::ToInt<DWORD>(static_cast<double>(h.fDruckbreite) * h.fGhres);
  // The time is computed afresh from speed, circumference and pixels; the wEngraveTime stored in
  // the header is not consulted.
  SetD(kgv, KGV_ENG_TIME,
       kgv.EngravingTime(file.machineGroup, h.fCutspeed, h.fSumfang, pixels, h.wEngraveMode));
  SetD(kgv, KGV_CIRCUMFERENCE, h.fSumfang);
  SetW(kgv, KGV_ENG_VALID, 1);
  SetW(kgv, KGV_ENG_COUNT, h.wEngraveCount);
}

// The plotter fields into 34 .. 50 (and 12, 80).
void PlotterToKGV(const Ssepheader& h, CKGVParameter& kgv, double circumference,
                  const std::optional<double>& fraction) {
  SetD(kgv, KGV_PLOT_REPEAT_WIDTH, h.fBaf);
  SetD(kgv, KGV_PLOT_REPEAT_HEIGHT, h.fHaf);
  SetD(kgv, KGV_PLOT_DROP, DropLength(h.fHaf, fraction, h.dwDrop, h.dwPixelY));
  SetD(kgv, KGV_PLOT_RES_X, h.fPlhres);
  SetD(kgv, KGV_PLOT_RES_Y, SafeQuotient(h.dwPixelY, h.fHaf));
  SetD(kgv, KGV_PLOT_WIDTH, h.fPlotbreite);
  SetD(kgv, KGV_PLOT_HEIGHT, h.fPlothoehe);
  SetD(kgv, KGV_PLOT_BEGIN, h.fPlotbeginn);
  SetW(kgv, KGV_PLOT_MODE, h.wPlotMode);
  SetD(kgv, KGV_PLOT_POWER, h.fPlotpower);
  SetD(kgv, KGV_PLOT_SPEED, h.fPlotspeed);
  SetD(kgv, KGV_PLOT_FOCUS, h.fPlotfokus);
  SetRemark(kgv, h);
  const bool sep4 = (h.wSepFlags & Ssepheader::kFlagSep4Data) != 0;
  SetD(kgv, KGV_PLOT_START_DELTA_X, sep4 ? h.sep4data.fStartDeltaX : 0.0);
  SetD(kgv, KGV_PLOT_START_DELTA_Y, sep4 ? h.sep4data.fStartDeltaY : 0.0);
  const DWORD pixels = orv::ToInt<DWORD>(static_cast<double>(h.fPlotbreite) * h.fPlhres);
  // The circumference comes from the caller: the set's default for a separation file, the fixed
  // value for a block. Time and parameter must use the same one to agree.
  SetD(kgv, KGV_PLOT_TIME, patternio::PlotTime(h.fPlotspeed, circumference, pixels, h.wPlotMode));
  SetD(kgv, KGV_PLOT_CIRCUMFERENCE, circumference);
  SetW(kgv, KGV_PLOT_VALID, 1);
  SetW(kgv, KGV_PLOT_COUNT, h.wPlotCount);
}

void SetFlag(Ssepheader& h, WORD bit, bool on) {
  // The operands are promoted to int, so ~bit has high bits set that the cast back to WORD drops.
  h.wSepFlags = static_cast<WORD>(on ? (h.wSepFlags | bit) : (h.wSepFlags & ~bit));
}

// Sizes, flags and the repeat from the set (step shared by both variants);
// widthFactor is 3 for separation files, whose fBas holds three repeats.
void SizesToHeader(Ssepheader& h, const CKGVParameter& kgv, double widthFactor) {
  h.dwPixelX = kgv.Get<DWORD>(KGV_PIXEL_X);
  h.dwPixelY = kgv.Get<DWORD>(KGV_PIXEL_Y);
  // This drop is provisional: it is the value DropPixelsFromSet falls back on when the lengths of
  // the set give no number, so the sizes have to be copied before the drop is recomputed.
  h.dwDrop = kgv.Get<DWORD>(KGV_DROP);
  h.fResx = GetF(kgv, KGV_RES_X);
  h.fResy = GetF(kgv, KGV_RES_Y);
  SetFlag(h, Ssepheader::kFlagCompressed, kgv.Get<double>(KGV_ROWS_COMPRESSED) != 0.0);
  orv::CopyText(h.szRemark, kgv.GetText(KGV_REMARK));
  h.fOparea = GetF(kgv, KGV_OPEN_AREA);
  // The factor is applied in double and the result saturated afterwards, so the tripled width
  // cannot overflow either. A repeat width of 200 becomes 600 in a separation file and stays 200
  // in a block.
  h.fBas = ToFloat(kgv.Get<double>(KGV_ENG_REPEAT_WIDTH) * widthFactor);
  h.fHas = GetF(kgv, KGV_ENG_REPEAT_HEIGHT);
}

// Engraver fields from the set; returns whether 16 .. 31 are complete.
bool EngraverToHeader(Ssepheader& h, const CKGVParameter& kgv) {
  h.dwRepeats = kgv.Get<DWORD>(KGV_ENG_REPEATS);
  h.fGhres = GetF(kgv, KGV_ENG_RES_X);
  h.fGravurbeginn = GetF(kgv, KGV_ENG_BEGIN);
  h.fDruckbreite = GetF(kgv, KGV_ENG_WIDTH);
  h.wEngraveMode = kgv.Get<WORD>(KGV_ENG_MODE);
  h.fCutspeed = GetF(kgv, KGV_ENG_SPEED);
  h.fEngrfokus = GetF(kgv, KGV_ENG_FOCUS);
  h.fLaserpower = GetF(kgv, KGV_ENG_LASER_POWER);
  h.sep4data.fPulsverlaeng = GetF(kgv, KGV_ENG_PULSE_EXTENSION);
  // EngraverToKGV reads the pulse extension only under this flag; without it the value just stored
  // would come back as 0.
  SetFlag(h, Ssepheader::kFlagSep4Data, true);
  h.wEngraveTime = kgv.Get<WORD>(KGV_ENG_TIME);
  h.fSumfang = GetF(kgv, KGV_CIRCUMFERENCE);

  // The fields above are copied even from an incomplete group; the valid word 0 is what keeps a
  // later read from taking them over.
  const bool complete = AllValid(kgv, KGV_ENG_REPEAT_WIDTH, KGV_ENG_COUNT);
  h.wEngraverValid = complete ? 1 : 0;
  h.wEngraveCount = complete ? kgv.Get<WORD>(KGV_ENG_COUNT) : 0;
  return complete;
}

void SetIfValid(float& field, const CKGVParameter& kgv, int index) {
  if (kgv.GetValid(index)) field = GetF(kgv, index);
}
void SetIfValid(WORD& field, const CKGVParameter& kgv, int index) {
  if (kgv.GetValid(index)) field = kgv.Get<WORD>(index);
}

// Plotter fields from the set. Only an engraver or plotter copy fills the
// plotter group, so a field the set holds no valid value for keeps what the
// header has, and so does the valid word unless the set's group is complete:
// a file opened for engraving keeps its plotter settings. Returns whether the
// header then holds a complete plotter group.
bool PlotterToHeader(Ssepheader& h, const CKGVParameter& kgv) {
  SetIfValid(h.fBaf, kgv, KGV_PLOT_REPEAT_WIDTH);
  SetIfValid(h.fHaf, kgv, KGV_PLOT_REPEAT_HEIGHT);
  SetIfValid(h.fPlhres, kgv, KGV_PLOT_RES_X);
  SetIfValid(h.fPlotbreite, kgv, KGV_PLOT_WIDTH);
  SetIfValid(h.fPlothoehe, kgv, KGV_PLOT_HEIGHT);
  SetIfValid(h.fPlotbeginn, kgv, KGV_PLOT_BEGIN);
  SetIfValid(h.fPlotfokus, kgv, KGV_PLOT_FOCUS);
  SetIfValid(h.fPlotpower, kgv, KGV_PLOT_POWER);
  SetIfValid(h.fPlotspeed, kgv, KGV_PLOT_SPEED);
  SetIfValid(h.wPlotMode, kgv, KGV_PLOT_MODE);
  SetIfValid(h.wPlotTime, kgv, KGV_PLOT_TIME);
  SetIfValid(h.sep4data.fStartDeltaX, kgv, KGV_PLOT_START_DELTA_X);
  SetIfValid(h.sep4data.fStartDeltaY, kgv, KGV_PLOT_START_DELTA_Y);
  // Both start deltas are read back only under this flag.
  SetFlag(h, Ssepheader::kFlagSep4Data, true);

  // There is no else branch on purpose: an incomplete set must not clear a plotter group that the
  // header already holds, so the result may report a kept group.
  if (AllValid(kgv, KGV_PLOT_REPEAT_WIDTH, KGV_PLOT_COUNT)) {
    h.wPlotterValid = 1;
    h.wPlotCount = kgv.Get<WORD>(KGV_PLOT_COUNT);
  }
  return h.wPlotterValid == 1;
}

bool IsEngraverSet(PARAMETERSET set) { return set == PARSET_ENGRAVER || set == PARSET_ENGRAVER_B; }

}  // namespace

double SafeQuotient(double a, double b) {
  if (b == 0.0 || !std::isfinite(a) || !std::isfinite(b)) return 0.0;
  // Two finite operands can still overflow, as 1e300 / 1e-300 does, so the quotient is tested as
  // well.
  const double q = a / b;
  return std::isfinite(q) ? q : 0.0;
}

DWORD DropPixelsFromSet(const CKGVParameter& kgv, DWORD pixels, int dropIndex, int heightIndex, DWORD keep) {
  // Guards the remainders below against division by zero.
  if (pixels == 0) return 0;
  const double dropLength = kgv.Get<double>(dropIndex), repeatLength = kgv.Get<double>(heightIndex);
  // The negated comparison also catches a NaN height, which a test for <= 0 would let through.
  if (!(repeatLength > 0.0) || !std::isfinite(dropLength)) return keep % pixels;
  const double q = SafeQuotient(static_cast<double>(pixels) * dropLength, repeatLength);
  // Adding 0.5 rounds to the nearest pixel. With 1000 pixels and a repeat of 640, a drop of 160
  // gives 250, while a drop of 640 gives 1000 and folds to 0, a full repeat being no shift.
  return orv::ToInt<DWORD>(q + 0.5) % pixels;
}

std::optional<double> FindDropFraction(DWORD pixels, DWORD drop) {
  static constexpr double kFractions[] = {0.5, 0.25, 0.75, 1.0 / 3.0, 2.0 / 3.0};
  // LONG is signed, so a drop beyond its range is held at the limit instead of turning negative.
  const LONG d = orv::Saturate<LONG>(drop);
  // The first match wins; in a very small repeat more than one fraction may lie within the
  // tolerance, and then the order of the table decides.
  for (double f : kFractions)
    if (CFileIO::IsDropFraction(pixels, d, f)) return f;
  return std::nullopt;
}

PARAMETERSET EffectiveHeaderSet(PARAMETERSET remembered, PARAMETERSET argument) {
  return remembered == PARSET_SCANNER ? argument : remembered;
}

BOOL IsKGVBasicBlockValid(const CKGVParameter& kgv) {
  return AllValid(kgv, KGV_FILENAME, KGV_ROWS_COMPRESSED) ? TRUE : FALSE;
}

int SepHeaderToKGV(const Ssepheader& h, CKGVParameter& kgv, const KGVFileContext& file, const char* path,
                   PARAMETERSET set) {
  kgv.SetParameter(KGV_FILENAME, path ? path : "", kValid);
  SetDw(kgv, KGV_PIXEL_X, h.dwPixelX);
  SetDw(kgv, KGV_PIXEL_Y, h.dwPixelY);
  SetDw(kgv, KGV_DROP, h.dwDrop);
  SetD(kgv, KGV_RES_X, h.fResx);
  SetD(kgv, KGV_RES_Y, h.fResy);

  // Derived from pixels and resolution, and used again at the end for the repeat: 6000 pixels at
  // 10 give a width of 600 and a repeat width of 200.
  const double width = SafeQuotient(h.dwPixelX, h.fResx);
  const double height = SafeQuotient(h.dwPixelY, h.fResy);
  const std::optional<double> fraction = FindDropFraction(h.dwPixelY, h.dwDrop);
  SetD(kgv, KGV_WIDTH, width);
  SetD(kgv, KGV_HEIGHT, height);
  // The same choice as in DropLength, here for the general height.
  SetD(kgv, KGV_DROP_MM, fraction ? *fraction * height : SafeQuotient(h.dwDrop, h.fResy));

  SetW(kgv, KGV_ROWS_COMPRESSED, (h.wSepFlags & Ssepheader::kFlagCompressed) ? 1 : 0);
  SetD(kgv, KGV_OPEN_AREA, h.fOparea);
  SetW(kgv, KGV_COLOUR_COUNT, 1);

  // The defaults are computed once the general values are in the set, and before the groups, so
  // that values from the header have the last word over them.
  kgv.CalcDefaultMaschineParameter();
  kgv.CalcDefaultEngravingParameter(file);

  // Any valid word other than 0 admits the group here, while SepBlockToKGV asks for exactly 1.
  if (IsEngraverSet(set) && h.wEngraverValid != 0) EngraverToKGV(h, kgv, file, fraction);

  const double plotCircumference = kgv.GetDefaultParameter(KGV_PLOT_CIRCUMFERENCE);
  if (set == PARSET_PLOTTER && h.wPlotterValid != 0) PlotterToKGV(h, kgv, plotCircumference, fraction);

  // A separation holds three repeats along its rows, whatever fBas says.
  SetD(kgv, KGV_ENG_REPEAT_WIDTH, width / 3.0);
  return 1;
}

int SepKGVToHeader(Ssepheader& h, CKGVParameter& kgv, PARAMETERSET set) {
  if (!IsKGVBasicBlockValid(kgv)) {
    ORVERROR_WriteToLOGFile("KGV Parameterblock unvollstaendig");
    return 0;
  }
  // Has to precede the drop steps, which need dwPixelY and the provisional drop from here.
  SizesToHeader(h, kgv, 3.0);

  if (IsEngraverSet(set)) {
    h.dwDrop = DropPixelsFromSet(kgv, h.dwPixelY, KGV_ENG_DROP, KGV_ENG_REPEAT_HEIGHT, h.dwDrop);
    // Keeps the set in agreement with the header after rounding and folding.
    SetDw(kgv, KGV_DROP, h.dwDrop);
  }
  // Runs for each kind of set, so the engraver fields follow the set even on a plotter or scanner
  // copy; the result is not needed because the valid word already records it.
  EngraverToHeader(h, kgv);

  if (set == PARSET_PLOTTER) {
    h.dwDrop = DropPixelsFromSet(kgv, h.dwPixelY, KGV_PLOT_DROP, KGV_PLOT_REPEAT_HEIGHT, h.dwDrop);
    SetDw(kgv, KGV_DROP, h.dwDrop);
  }
  PlotterToHeader(h, kgv);

  // Must come after both group copies, because they would set the valid words and counts again
  // that are cleared here.
  if (set == PARSET_SCANNER) {
    h.dwDrop = DropPixelsFromSet(kgv, h.dwPixelY, KGV_SCAN_DROP, KGV_SCAN_REPEAT_HEIGHT, h.dwDrop);
    h.wEngraverValid = 0;
    h.wPlotterValid = 0;
    h.wEngraveCount = 0;
    h.wPlotCount = 0;
    // A separation header has no scanner fields, so a set that was never given
    // scan resolutions has none to offer: the header keeps its own then.
    if (kgv.GetValid(KGV_SCAN_RES_X)) h.fResx = GetF(kgv, KGV_SCAN_RES_X);
    if (kgv.GetValid(KGV_SCAN_RES_Y)) h.fResy = GetF(kgv, KGV_SCAN_RES_Y);
  }
  return 1;
}

int SepBlockToKGV(const Ssepheader& block, CKGVParameter& kgv, const KGVFileContext& file, PARAMETERSET set,
                  DWORD colourPixels, DWORD colourDrop, bool blockPresent) {
  // The fraction is found on the colour header's counts, not on the block's own dwPixelY and
  // dwDrop.
  const std::optional<double> fraction = FindDropFraction(colourPixels, colourDrop);
  if (IsEngraverSet(set) && block.wEngraverValid == 1) {
    // The open area is taken over only together with a group that is valid and asked for.
    SetD(kgv, KGV_OPEN_AREA, block.fOparea);
    EngraverToKGV(block, kgv, file, fraction);
  }
  if (set == PARSET_PLOTTER && block.wPlotterValid == 1) {
    SetD(kgv, KGV_OPEN_AREA, block.fOparea);
    PlotterToKGV(block, kgv, kFixedPlotCircumference, fraction);
  }
  // Runs last and for every kind of set, replacing the repeat width and resolution that
  // EngraverToKGV may have set. The full width counts as one repeat here, without the division by
  // three: 6000 pixels at 10 give 600.
  if (blockPresent) {
    SetD(kgv, KGV_ENG_REPEAT_WIDTH, SafeQuotient(block.dwPixelX, block.fResx));
    SetD(kgv, KGV_ENG_RES_X, block.fResx);
  }
  return 1;
}

SSepBlockGroups KGVToSepBlock(Ssepheader& block, const CKGVParameter& kgv, PARAMETERSET set) {
  SSepBlockGroups groups;
  // Factor 1, since a block stores a single repeat width. This also fills dwPixelY and the
  // provisional drop for the steps below.
  SizesToHeader(block, kgv, 1.0);
  if (IsEngraverSet(set))
    block.dwDrop = DropPixelsFromSet(kgv, block.dwPixelY, KGV_ENG_DROP, KGV_ENG_REPEAT_HEIGHT, block.dwDrop);
  // As in SepKGVToHeader, both groups are filled whatever the set; here the results are handed to
  // the caller. The set is const, so the recomputed drop stays in the block alone.
  groups.engraverComplete = EngraverToHeader(block, kgv);

  if (set == PARSET_PLOTTER)
    block.dwDrop = DropPixelsFromSet(kgv, block.dwPixelY, KGV_PLOT_DROP, KGV_PLOT_REPEAT_HEIGHT, block.dwDrop);
  groups.plotterComplete = PlotterToHeader(block, kgv);
  return groups;
}
