// The parameter reaction: after the operator changed one engraver parameter,
// the others follow so that the repeat still fits the circumference and the
// time, speed and focus match.

#include <cmath>

#include "orv/convert.h"
#include "orv/machine_records.h"
#include "params/kgv_parameter.h"
#include "units/speed_conversions.h"

using namespace patternio;

namespace {

// Circles per millimetre of radius: only the material thickness on the Flexo6 drum needs it, in
// ReaktionFlexo6.
constexpr double kPi = 3.14159265359;

bool IsSeparationLike(int32_t fileType) { return fileType == FT_SEP || fileType == FT_MST; }

// Repeats that fit a circumference at a repeat height; never 0.
DWORD RepeatsFor(double circumference, double height) {
  // The added half rounds to the nearest count: 640 / 210 = 3.05 gives 3, and 640 / 250 = 2.56
  // gives 3 as well.
  const DWORD r = orv::ToInt<DWORD>(circumference / height + 0.5);
  // A height above twice the circumference would round to 0, and the callers divide by the count.
  return r == 0 ? 1 : r;
}

// The speed in m/s kept between the lowest and the highest drum speed.
double LimitSpeed(double speed, double circumference, double rpmMin, double rpmMax) {
  // Millimetres per turn become metres, turns per minute become turns per second: 640 mm at 60 rpm
  // is 0.64 m/s.
  const double lowest = circumference * 0.001 * rpmMin / 60.0;
  const double highest = circumference * 0.001 * rpmMax / 60.0;
  if (speed < lowest) speed = lowest;
  // Tested last, so the highest speed wins should the two limits ever cross.
  if (speed > highest) speed = highest;
  return speed;
}

}  // namespace

BOOL CKGVParameter::CalcEngravingParameterReaktion(const KGVFileContext& file, int changedIndex) {
  // The changed value is already in the set; the index only selects which values follow it.
  if (file.machineGroup == MASCHINENGRUPPE_FLEXO6)
    ReaktionFlexo6(file, changedIndex);
  else
    ReaktionEngraver(file, changedIndex);
  return TRUE;
}

// The switch settles the geometry for the changed index; the part behind it recalculates speed,
// time and rounding for every index, even one without a case.
void CKGVParameter::ReaktionEngraver(const KGVFileContext& file, int k) {
  const DWORD x = Get<DWORD>(KGV_PIXEL_X);
  const DWORD y = Get<DWORD>(KGV_PIXEL_Y);
  const DWORD dPixels = Get<DWORD>(KGV_DROP);
  const double rx = Value(KGV_RES_X);
  const double ry = Value(KGV_RES_Y);
  double u = Value(KGV_CIRCUMFERENCE);
  const double rpmMin = Value(KGV_DRUM_RPM_MIN);
  const double rpmMax = Value(KGV_DRUM_RPM_MAX);
  // The drop as a fraction of the repeat height, so it scales with it: 250 of 1000 pixels is 0.25.
  // The cast avoids an integer division.
  const double d = static_cast<double>(dPixels) / y;
  const bool sepLike = IsSeparationLike(file.fileType);

  // Takes the stored height as a wish and replaces it by the nearest one that divides the
  // circumference: 210 mm on 640 mm becomes 3 repeats of 213.333 mm.
  auto fitHeight = [&]() {
    const DWORD r = RepeatsFor(u, Value(KGV_ENG_REPEAT_HEIGHT));
    SetDword(KGV_ENG_REPEATS, r);
    const double h = u / r;
    SetDouble(KGV_ENG_REPEAT_HEIGHT, h);
    SetDouble(KGV_ENG_DROP, h * d);
    if (sepLike) SetDouble(KGV_ENG_RES_Y, y / h);
  };

  switch (k) {
    case KGV_ENG_REPEAT_WIDTH:
      if (sepLike) {
        // The pixel count is fixed, so a new width means a new resolution: 1000 pixels over 80 mm
        // give 12.5 per mm.
        SetDouble(KGV_ENG_RES_X, x / Value(KGV_ENG_REPEAT_WIDTH));
        SetDouble(KGV_ENG_FOCUS, FocusFromResolution(Value(KGV_ENG_RES_X)));
      }
      break;
    case KGV_ENG_REPEATS: {
      DWORD r = Get<DWORD>(KGV_ENG_REPEATS);
      if (r == 0) r = 1;  // a header copy may have left 0
      const double h = u / r;
      // With 2000 x 1000 pixels (y by x) at 10 per mm the file is 200 mm high and 100 mm wide; 4
      // repeats on 640 mm give h = 160 and so w = 80.
      const double w = h / (y / ry) * (x / rx);  // the repeat keeps the file's aspect
      SetDword(KGV_ENG_REPEATS, r);
      SetDouble(KGV_ENG_REPEAT_WIDTH, w);
      SetDouble(KGV_ENG_REPEAT_HEIGHT, h);
      SetDouble(KGV_ENG_DROP, d * h);
      if (sepLike) {
        SetDouble(KGV_ENG_RES_X, x / w);
        SetDouble(KGV_ENG_RES_Y, y / h);
        SetDouble(KGV_ENG_FOCUS, FocusFromResolution(x / w));
      }
      break;
    }
    case KGV_ENG_RES_X:
      SetDouble(KGV_ENG_FOCUS, FocusFromResolution(Value(KGV_ENG_RES_X)));
      break;
    case KGV_CIRCUMFERENCE:
      // Must be set before fitHeight, which sees u by reference; the speed limits and the time
      // below use the new value too.
      u = CircumferenceFromSetup();
      SetDouble(KGV_CIRCUMFERENCE, u);
      fitHeight();
      break;
    case KGV_ENG_REPEAT_HEIGHT:
      fitHeight();
      break;
    default:
      break;
  }

  const double speed = LimitSpeed(Value(KGV_ENG_SPEED), u, rpmMin, rpmMax);
  SetDouble(KGV_ENG_SPEED, speed);
  WORD mode = 0;
  GetParameter(KGV_ENG_MODE, mode);
  const DWORD n = orv::ToInt<DWORD>(Value(KGV_ENG_WIDTH) * Value(KGV_ENG_RES_X) + 0.5);
  SetDouble(KGV_ENG_TIME, EngravingTime(file.machineGroup, speed, u, n, mode));
  // Rounded only after the time, which is thus calculated from the unrounded speed.
  SetDouble(KGV_ENG_SPEED, RoundToDecimals(Value(KGV_ENG_SPEED), 3));
  SetDouble(KGV_ENG_FOCUS, RoundToDecimals(Value(KGV_ENG_FOCUS), 0));
  SetDouble(KGV_ENG_LASER_POWER, RoundToDecimals(Value(KGV_ENG_LASER_POWER), 0));
  SetDouble(KGV_ENG_PULSE_EXTENSION, RoundToDecimals(Value(KGV_ENG_PULSE_EXTENSION), 1));
}

// Here height and zoom follow each other, zoom being the percentage of the file's own height. With
// endless set, whole repeats must also close around the material.
void CKGVParameter::ReaktionFlexo6(const KGVFileContext& file, int k) {
  const DWORD x = Get<DWORD>(KGV_PIXEL_X);
  const DWORD y = Get<DWORD>(KGV_PIXEL_Y);
  const double rx = Value(KGV_RES_X);
  const double ry = Value(KGV_RES_Y);
  double u = Value(KGV_CIRCUMFERENCE);
  const double rpmMin = Value(KGV_DRUM_RPM_MIN);
  const double rpmMax = Value(KGV_DRUM_RPM_MAX);
  const double patternHeight = y / ry;  // the file's own height in mm

  if (k == KGV_ENG_REPEATS) SetDword(KGV_ENG_REPEATS, Get<DWORD>(KGV_ENG_REPEATS));
  if (k == KGV_CIRCUMFERENCE) {
    u = CircumferenceFromSetup();
    SetDouble(KGV_CIRCUMFERENCE, u);
  }
  // The nested call runs the KGV_ENDLESS case with the thickness at 0. Back here, this index
  // matches no case below, so only the time is calculated again.
  if (k == KGV_THICKNESS_OFF) {
    SetDouble(KGV_THICKNESS, 0.0);
    CalcEngravingParameterReaktion(file, KGV_ENDLESS);  // ends there: 97 does not recurse
  }
  const double t = Value(KGV_THICKNESS);
  WORD endless = 0;
  GetParameter(KGV_ENDLESS, endless);

  double circumference = u;
  if (endless != 0) {
    // The thickness enlarges the radius: 3 mm on 640 mm give 658.85 mm.
    const double uOuter = u + 2.0 * kPi * t;  // circumference on the material
    circumference = uOuter;
    auto zoomStep = [&]() { SetDouble(KGV_ZOOM, Value(KGV_ENG_REPEAT_HEIGHT) / patternHeight * 100.0); };
    auto fitHeight = [&]() {
      const DWORD r = RepeatsFor(uOuter, Value(KGV_ENG_REPEAT_HEIGHT));
      SetDword(KGV_ENG_REPEATS, r);
      SetDouble(KGV_ENG_REPEAT_HEIGHT, uOuter / r);
      SetDword(KGV_ENG_REPEATS, r);
      zoomStep();
    };
    switch (k) {
      case KGV_ENG_REPEATS: {
        DWORD r = Get<DWORD>(KGV_ENG_REPEATS);
        if (r == 0) r = 1;
        SetDword(KGV_ENG_REPEATS, r);
        SetDouble(KGV_ENG_REPEAT_HEIGHT, uOuter / r);
        zoomStep();
        break;
      }
      case KGV_ZOOM:
        // The zoom is only a wish too: 100 % of 200 mm fits 658.85 mm 3 times, so the height
        // becomes 219.62 mm and the zoom 109.81 %.
        SetDouble(KGV_ENG_REPEAT_HEIGHT, patternHeight * Value(KGV_ZOOM) * 0.01);
        fitHeight();
        break;
      case KGV_ENG_REPEAT_HEIGHT:
      case KGV_CIRCUMFERENCE:
      case KGV_THICKNESS:
      case KGV_ENDLESS:
        fitHeight();
        break;
      default:
        break;
    }
  } else {
    // Nothing has to close around the drum here, so height and zoom convert directly and the
    // repeats stay.
    switch (k) {
      case KGV_ENG_REPEAT_HEIGHT:
        SetDouble(KGV_ZOOM, Value(KGV_ENG_REPEAT_HEIGHT) / patternHeight * 100.0);
        break;
      case KGV_ZOOM:
        SetDouble(KGV_ENG_REPEAT_HEIGHT, patternHeight * Value(KGV_ZOOM) * 0.01);
        break;
      case KGV_ENDLESS: {  // endless just switched off: one repeat of the file's own size
        SetDouble(KGV_ZOOM, 100.0);
        SetDouble(KGV_ENG_REPEAT_HEIGHT, patternHeight);
        SetDword(KGV_ENG_REPEATS, 1);
        const double w = x / rx;
        const double width = file.fileType == FT_SEP ? w * 0.3333333333333333 : w;
        SetDouble(KGV_ENG_REPEAT_WIDTH, width);
        SetDouble(KGV_ENG_WIDTH, width);
        break;
      }
      default:
        break;
    }
  }

  const double engWidth = Value(KGV_ENG_WIDTH);
  // Short widths triple, longer ones gain 90 mm; both rules meet at 45 mm with 135 mm. A width of
  // 20 mm counts as 60 mm.
  const double widthWithRunout = engWidth < 45.0 ? 3.0 * engWidth : engWidth + 90.0;
  const double speed = LimitSpeed(Value(KGV_ENG_SPEED), circumference, rpmMin, rpmMax);
  WORD mode = 0;
  GetParameter(KGV_ENG_MODE, mode);
  const DWORD n = orv::ToInt<DWORD>(widthWithRunout * Value(KGV_ENG_RES_X));
  SetDouble(KGV_ENG_TIME, EngravingTime(file.machineGroup, speed, circumference, n, mode));
}
