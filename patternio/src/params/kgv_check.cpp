// The engraver parameter check: error and warning marks on the engraver
// parameters that do not fit the file, the drum or each other.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "orv/machine_records.h"
#include "params/kgv_parameter.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTolerance = 0.001;  // mm
constexpr int32_t kMinPixelsAround = 2500;

bool Outside(int64_t v, int64_t lo, int64_t hi) { return v < lo || v > hi; }

}  // namespace

BOOL CKGVParameter::EngravingParameterFehlermarkierung(const KGVFileContext& file) {
  // Both marks are cleared on all parameters first, so a mark from an earlier check does not
  // outlive its cause; the valid marks stay. The result of the check lies in the flags, as the
  // return value is TRUE whatever is found.
  for (int i = 0; i < kCount; ++i) {
    ClearFehlerFlag(i);
    ClearWarningFlag(i);
  }
  if (file.machineGroup == MASCHINENGRUPPE_FLEXO6)
    FehlermarkierungFlexo6();
  else
    FehlermarkierungEngraver(file);
  return TRUE;
}

void CKGVParameter::FehlermarkierungEngraver(const KGVFileContext& file) {
  const double u = Value(KGV_CIRCUMFERENCE);
  const double rxe = Value(KGV_ENG_RES_X);
  const double rye = Value(KGV_ENG_RES_Y);
  const double b = Value(KGV_ENG_BEGIN);
  const double wr = Value(KGV_ENG_REPEAT_WIDTH);
  const double hr = Value(KGV_ENG_REPEAT_HEIGHT);
  const double dm = Value(KGV_ENG_DROP);
  const DWORD r = Get<DWORD>(KGV_ENG_REPEATS);
  const DWORD x = Get<DWORD>(KGV_PIXEL_X);
  const DWORD y = Get<DWORD>(KGV_PIXEL_Y);
  const DWORD d = Get<DWORD>(KGV_DROP);
  const double rx = Value(KGV_RES_X);
  const double ry = Value(KGV_RES_Y);

  // Pixels once around the drum, rounded: 30 per mm on 640 mm give 19200.
  const int64_t pixelsAround = orv::ToInt<int64_t>(rye * u + 0.5);
  const int64_t pMax = file.machineGroup == MASCHINENGRUPPE_MULTIBEAM ? 128000 : 120000;
  if (Outside(pixelsAround, kMinPixelsAround, pMax)) SetFehlerFlag(KGV_ENG_RES_Y);
  // This warns 80 pixels ahead of the upper limit: with a limit of 120000, 119950 is no error, but
  // 120030 is outside.
  if (Outside(pixelsAround + 80, kMinPixelsAround, pMax)) SetWarningFlag(KGV_ENG_RES_Y);
  if (rxe < 5.0 || rxe > 150.0) SetFehlerFlag(KGV_ENG_RES_X);
  // Negated instead of b >= wr, so that a NaN on either side is marked too.
  if (!(b < wr)) SetFehlerFlag(KGV_ENG_BEGIN);
  // This and the next two lines compare the engraved sizes with the pattern's own, pixels over
  // resolution, so a scaled pattern gives warnings and not errors.
  if (std::fabs(wr - x / rx) > kTolerance) SetWarningFlag(KGV_ENG_REPEAT_WIDTH);
  if (std::fabs(hr - y / ry) > kTolerance) SetWarningFlag(KGV_ENG_REPEAT_HEIGHT);
  if (std::fabs(dm - d / ry) > kTolerance) SetWarningFlag(KGV_ENG_DROP);
  if (b > kTolerance) SetWarningFlag(KGV_ENG_BEGIN);
  // The product is taken in 64 bits because two DWORDs could wrap to a small number and pass. A
  // pattern of 3000 pixels may repeat 42 times (126000); 43 times is 129000 and an error.
  if (static_cast<uint64_t>(y) * r >= 128001) SetFehlerFlag(KGV_ENG_REPEATS);
}

void CKGVParameter::FehlermarkierungFlexo6() {
  const double u = Value(KGV_CIRCUMFERENCE);
  const double rye = Value(KGV_ENG_RES_Y);
  const double b = Value(KGV_ENG_BEGIN);
  const double we = Value(KGV_ENG_WIDTH);
  const double wr = Value(KGV_ENG_REPEAT_WIDTH);
  const double hr = Value(KGV_ENG_REPEAT_HEIGHT);
  const DWORD r = Get<DWORD>(KGV_ENG_REPEATS);
  const DWORD x = Get<DWORD>(KGV_PIXEL_X);
  const DWORD y = Get<DWORD>(KGV_PIXEL_Y);
  const double rx = Value(KGV_RES_X);
  const double ry = Value(KGV_RES_Y);
  const double sy = Value(KGV_START_Y);
  const double t = Value(KGV_THICKNESS);
  WORD endless = 0;
  WORD thicknessOff = 0;
  GetParameter(KGV_ENDLESS, endless);
  GetParameter(KGV_THICKNESS_OFF, thicknessOff);
  const double oy = endless != 0 ? 0.0 : Value(KGV_OFFSET_Y);  // an endless repeat has no top margin
  const bool markThickness = thicknessOff == 0;

  if (b > kTolerance) SetWarningFlag(KGV_ENG_BEGIN);
  // Compared without kTolerance, so even the smallest difference warns.
  if (wr != we) SetWarningFlag(KGV_ENG_WIDTH);
  if (we == 0.0) SetFehlerFlag(KGV_ENG_WIDTH);
  if (r != 1) SetWarningFlag(KGV_ENG_REPEATS);
  if (std::fabs(wr - x / rx) > kTolerance) SetWarningFlag(KGV_ENG_REPEAT_WIDTH);
  if (std::fabs(hr - y / ry) > kTolerance) {
    SetWarningFlag(KGV_ENG_REPEAT_HEIGHT);
    if (markThickness) SetWarningFlag(KGV_THICKNESS);
    SetWarningFlag(KGV_ENG_REPEATS);
    SetWarningFlag(KGV_ZOOM);
  }

  // The thickness counts as added radius and lengthens the circumference by 2 pi t: 640 mm with a
  // thickness of 1 mm become 646.28.
  const double uOuter = u + 2.0 * kPi * t;
  // One repeat of 640 with a top margin of 3 and a start of 4 needs 647 and does not fit into
  // 646.28. The 0.0001 lets an exact fit pass despite rounding.
  if (r * hr + oy + sy - uOuter > 0.0001) {  // the pattern does not fit the circumference
    ORVERROR_WriteToLOGFile(
        "dStartY %.2lf,  dRepeatHeight %.2lf,  dTopMargin %.2lf,  dCircumference %.2lf \n", sy, hr,
        oy, uOuter);
    SetFehlerFlag(KGV_START_Y);
    SetFehlerFlag(KGV_ENG_REPEAT_HEIGHT);
    SetFehlerFlag(KGV_ENG_REPEATS);
    SetFehlerFlag(KGV_OFFSET_Y);
    if (markThickness) SetFehlerFlag(KGV_THICKNESS);
    SetFehlerFlag(KGV_ZOOM);
  }

  // The pixel count uses the bare circumference u, without the thickness.
  const int64_t pixelsAround = orv::ToInt<int64_t>(rye * u + 0.5);
  if (Outside(pixelsAround, kMinPixelsAround, 128000)) SetFehlerFlag(KGV_ENG_RES_Y);
}

// Solves the conditions of the two check methods for one parameter while the others keep their
// values. The limits stand in both places and must change together, or a value offered here would
// be marked there. On false, lo and hi are left as they were.
bool CKGVParameter::AcceptedRange(const KGVFileContext& file, int index, double& lo, double& hi) const {
  if (!IsIndex(index)) return false;
  const bool flexo6 = file.machineGroup == MASCHINENGRUPPE_FLEXO6;
  const double u = Value(KGV_CIRCUMFERENCE);
  const DWORD y = Get<DWORD>(KGV_PIXEL_Y);
  const DWORD r = Get<DWORD>(KGV_ENG_REPEATS);
  const double hr = Value(KGV_ENG_REPEAT_HEIGHT);
  // What the check allows, before the parameter's own range.
  double low = -HUGE_VAL, high = HUGE_VAL;
  switch (index) {
    case KGV_ENG_RES_Y: {
      // The pixels around the drum, rounded, within 2500 .. the machine's maximum.
      const double pMax = !flexo6 && file.machineGroup != MASCHINENGRUPPE_MULTIBEAM ? 120000.0 : 128000.0;
      if (u <= 0.0) return false;
      // The half pixels undo the rounding of the check: on 640 mm the low end is 2499.5 / 640 =
      // 3.9055, which just rounds up to 2500. The high end is where the count would round to pMax
      // + 1, so it is a bound and not itself accepted.
      low = (kMinPixelsAround - 0.5) / u;
      high = (pMax + 0.5) / u;
      break;
    }
    case KGV_ENG_RES_X:
      if (flexo6) return false;
      low = 5.0;
      high = 150.0;
      break;
    case KGV_ENG_BEGIN:
      if (flexo6) return false;
      high = Value(KGV_ENG_REPEAT_WIDTH);
      break;
    case KGV_ENG_WIDTH:
      if (!flexo6) return false;
      // Anything but 0.
      low = std::nextafter(0.0, 1.0);
      break;
    case KGV_ENG_REPEATS:
      if (!flexo6) {
        high = y == 0 ? HUGE_VAL : std::floor(128000.0 / y);
        break;
      }
      // On this machine group the repeats are limited by the room on the circumference, as the
      // four parameters below are.
      [[fallthrough]];
    case KGV_START_Y:
    case KGV_ENG_REPEAT_HEIGHT:
    case KGV_OFFSET_Y:
    case KGV_THICKNESS: {
      if (!flexo6) return false;
      WORD endless = 0, thicknessOff = 0;
      GetParameter(KGV_ENDLESS, endless);
      GetParameter(KGV_THICKNESS_OFF, thicknessOff);
      if (index == KGV_THICKNESS && thicknessOff != 0) return false;
      if (index == KGV_OFFSET_Y && endless != 0) return false;  // counts as 0 then
      const double t = Value(KGV_THICKNESS);
      const double oy = endless != 0 ? 0.0 : Value(KGV_OFFSET_Y);
      const double sy = Value(KGV_START_Y);
      // The room left on the circumference, and what each part may take of it.
      // (The zoom is marked too, but it reaches the fit only through the
      // repeat height.)
      const double slack = u + 2.0 * kPi * t - r * hr - oy - sy;
      switch (index) {
        // Adding r * hr back gives the room for all repeats together. The 0.0001 is the tolerance
        // of the check; without it, rounding could turn an exact fit of 4 repeats into 3.
        case KGV_ENG_REPEATS: high = hr > 0.0 ? std::floor((slack + r * hr + 0.0001) / hr) : HUGE_VAL; break;
        case KGV_ENG_REPEAT_HEIGHT: high = r > 0 ? (slack + r * hr) / r : HUGE_VAL; break;
        case KGV_OFFSET_Y: high = oy + slack; break;
        case KGV_START_Y: high = sy + slack; break;
        // More thickness makes more room, so this is a lower bound: in the same example 1 + 0.72 /
        // 6.28 = 1.11.
        case KGV_THICKNESS: low = t - slack / (2.0 * kPi); break;
        default: break;
      }
      break;
    }
    default: return false;
  }
  lo = std::max(low, GetMinimum(index));
  hi = std::min(high, GetMaximum(index));
  return true;
}
