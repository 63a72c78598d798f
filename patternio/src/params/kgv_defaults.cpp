// Clamping and the default engraving, raster and machine parameters.

#include <cmath>

#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "orv/machine_records.h"
#include "params/kgv_parameter.h"
#include "params/kgv_table.h"
#include "rigsetup/rigsetup.h"
#include "units/speed_conversions.h"

using namespace patternio;

BOOL CKGVParameter::MakeParameterInrange(int index) {
  if (!IsIndex(index)) return FALSE;
  const KGVTableEntry* e = KGVTableEntryOf(index);
  double v = m_dValues[index];
  // NaN needs its own test, since it compares false with both bounds and would pass unchanged.
  if (std::isnan(v) || v < e->minimum) v = e->minimum;
  if (v > e->maximum) v = e->maximum;
  // Only the number and its valid mark are written; a text stored for the parameter stays as it
  // was.
  SetDouble(index, v);
  return TRUE;
}

double CKGVParameter::CircumferenceFromSetup() const {
  const double u = HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM);
  if (std::isfinite(u) && u > 0.0) return u;
  // An unset setup value would make every repeat height 0 and every
  // resolution infinite.
  double fallback = m_dDefaults[KGV_CIRCUMFERENCE];
  // The set's own default can be any number given to SetDefaultParameter, so it must pass the same
  // test before the table's default is the last resort.
  if (!(std::isfinite(fallback) && fallback > 0.0)) fallback = KGVTableEntryOf(KGV_CIRCUMFERENCE)->defaultValue;
  ORVERROR_WriteToLOGFile(
      "Setup value %d (current repeat) is not set, circumference %.2f mm taken instead\n",
      SETUP_CURRENT_REPEAT_MM, fallback);
  return fallback;
}

double CKGVParameter::EngravingTime(int32_t machineGroup, double speed, double circumference,
                                    DWORD pixels, WORD mode) const {
  // The engraving width is read from the set, so it must be written before the time is computed.
  return EngravingTimeForGroup(machineGroup, m_dValues[KGV_ENG_WIDTH], speed, circumference,
                               pixels, mode);
}

namespace {

bool IsSeparationLikeForDefaults(int32_t fileType) {
  return fileType == FT_SEP || fileType == FT_MST || fileType == FT_FOREIGN_1BIT;
}

}  // namespace

BOOL CKGVParameter::CalcDefaultEngravingParameter(const KGVFileContext& file) {
  const bool flexo6 = file.machineGroup == MASCHINENGRUPPE_FLEXO6;
  const double u = CircumferenceFromSetup();
  SetDouble(KGV_CIRCUMFERENCE, u);
  SetDouble(KGV_DRUM_RPM_MIN, m_dDefaults[KGV_DRUM_RPM_MIN]);
  SetDouble(KGV_DRUM_RPM_MAX, m_dDefaults[KGV_DRUM_RPM_MAX]);

  // The pixel counts, the resolutions and the drop must already be in the set; everything below is
  // derived from them and the circumference.
  const DWORD x = Get<DWORD>(KGV_PIXEL_X);
  const DWORD y = Get<DWORD>(KGV_PIXEL_Y);
  const DWORD d = Get<DWORD>(KGV_DROP);
  const double w = x / Value(KGV_RES_X);
  double h = y / Value(KGV_RES_Y);
  DWORD r = 1;
  if (!flexo6) {
    // Takes the nearest whole number of repeats and then stretches the height until they close the
    // circumference: 6000 pixels at 30 per mm are 200 mm, 640 / 200 + 0.5 gives 3, and h becomes
    // 213.33. A pattern more than twice as high as the circumference would give 0 and is raised to
    // 1.
    r = orv::ToInt<DWORD>(u / h + 0.5);
    if (r < 1) r = 1;
    h = u / r;
  }

  SetParameter(KGV_REMARK, "No Remark", kValid1);
  SetDouble(KGV_ENG_REPEAT_WIDTH, w);
  SetDouble(KGV_ENG_REPEAT_HEIGHT, h);
  // The drop is stretched with the height: 3000 of 6000 pixels become 106.67 mm. The cast prevents
  // an integer division.
  SetDouble(KGV_ENG_DROP, static_cast<double>(d) / y * h);
  SetDword(KGV_ENG_REPEATS, r);

  if (IsSeparationLikeForDefaults(file.fileType)) {
    SetDouble(KGV_ENG_RES_X, x / w);
    // Each pattern row and pixel is engraved once: 6000 / 213.33 is 28.125 per mm, so three
    // repeats make 18000 pixels around.
    SetDouble(KGV_ENG_RES_Y, y / h);
  } else {
    SetDouble(KGV_ENG_RES_X, 13.33333333);
    SetDouble(KGV_ENG_RES_Y, 30.0);
  }

  SetDouble(KGV_ENG_BEGIN, 0.0);
  SetDouble(KGV_ENG_SPEED, 6.4);
  if (flexo6) {
    SetDouble(KGV_ENG_WIDTH, w);
    SetWord(KGV_ENG_MODE, 1);
  } else {
    SetDouble(KGV_ENG_WIDTH, 1600.0);
    SetWord(KGV_ENG_MODE, 2);
  }

  // Focus and time read the resolution and width written above, so they have to follow them.
  SetDouble(KGV_ENG_FOCUS, FocusFromResolution(Value(KGV_ENG_RES_X)));
  SetDouble(KGV_ENG_LASER_POWER, 500.0);
  SetDouble(KGV_ENG_PULSE_EXTENSION, 0.0);
  const DWORD n = orv::ToInt<DWORD>(Value(KGV_ENG_RES_X) * 1600.0);
  SetDouble(KGV_ENG_TIME, EngravingTime(file.machineGroup, 6.4, u, n, 2));
  SetWord(KGV_ENG_VALID, 0);
  SetWord(KGV_ENG_COUNT, 0);
  return TRUE;
}

void CKGVParameter::DeriveZoomFromRepeatHeight() {
  // Without a height the zoom keeps its value, as the division would make it infinite. A repeat of
  // 213.33 on a height of 200 gives 106.67 percent.
  if (const double height = Get<double>(KGV_HEIGHT); height > 0.0)
    SetDouble(KGV_ZOOM, Get<double>(KGV_ENG_REPEAT_HEIGHT) / height * 100.0);
}

BOOL CKGVParameter::CalcDefaultRasterParameter() {
  SetWord(KGV_RASTER_TYPE, 1);
  SetWord(KGV_RASTER_THRESHOLD, 127);
  SetDouble(KGV_RASTER_WIDTH, 27.0);
  SetDouble(KGV_RASTER_ANGLE, 15.0);
  // This number is the parameter's own value; the entries go to a separate table under the same
  // valid mark, as a ramp falling from 255 to 0.
  SetWord(KGV_RASTERGRAPH, 256);
  for (int i = 0; i < kGraphSize; ++i)
    SetRastergraph(static_cast<WORD>(i), static_cast<WORD>(255 - i), kValid1);
  return TRUE;
}

BOOL CKGVParameter::CalcDefaultMaschineParameter() {
  // The loop takes in every index between the two names. The circumference comes from the defaults
  // here, not from the setup as in CalcDefaultEngravingParameter.
  for (int i = KGV_CIRCUMFERENCE; i <= KGV_DRUM_RPM_MAX; ++i) SetDouble(i, m_dDefaults[i]);
  return TRUE;
}
