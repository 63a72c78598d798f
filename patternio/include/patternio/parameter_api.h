#pragma once

// The engraving parameter exports of the pattern file library: the 101
// parameters of a file's parameter set (KGVINDEX), their valid, error and
// warning marks, the raster graph, the unit system and the computations that
// keep the engraver parameters consistent.
//
// An unknown handle gives the result named at each group and changes nothing.
// The setters store a value and then clamp it into the parameter's range,
// which marks it valid, so a valid argument of 0 still ends valid. An index
// outside 0 .. 100 gives 0 and stores nothing. The *Unit forms convert between the file's unit
// system (ORVFILE_SetUnitSystem) and millimetres / pixels per millimetre.

#include "orv/export.h"
#include "orv/wintypes.h"
#include "patternio/patternio.h"

// ---- Values (result 1; unknown handle 0, output untouched) ----------------
ORV_EXPORT int ORVFILE_SetParameter(HORV h, KGVINDEX index, const WORD& value, const WORD& valid);
ORV_EXPORT int ORVFILE_SetParameter(HORV h, KGVINDEX index, const int& value, const WORD& valid);
ORV_EXPORT int ORVFILE_SetParameter(HORV h, KGVINDEX index, const DWORD& value, const WORD& valid);
ORV_EXPORT int ORVFILE_SetParameter(HORV h, KGVINDEX index, const double& value, const WORD& valid);
ORV_EXPORT int ORVFILE_SetParameter(HORV h, KGVINDEX index, const float& value, const WORD& valid);
// Keeps the text; a number parameter also takes the number the text starts with.
// A number its storage type cannot hold (beyond the double range either way,
// or an integer outside WORD / DWORD) is refused: 0 with ERR_PARAMETER_TEXT,
// the parameter unchanged.
ORV_EXPORT int ORVFILE_SetParameter(HORV h, KGVINDEX index, const char* text, const WORD& valid);

ORV_EXPORT int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const WORD& value, const WORD& valid);
ORV_EXPORT int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const int& value, const WORD& valid);
ORV_EXPORT int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const DWORD& value, const WORD& valid);
ORV_EXPORT int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const double& value, const WORD& valid);
ORV_EXPORT int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const float& value, const WORD& valid);
ORV_EXPORT int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const char* text, const WORD& valid);

// Integer forms round to the nearest whole number. The text form needs room
// for 1024 bytes; it receives at most 1023 characters and the terminating zero.
ORV_EXPORT int ORVFILE_GetParameter(HORV h, KGVINDEX index, WORD& value);
ORV_EXPORT int ORVFILE_GetParameter(HORV h, KGVINDEX index, int& value);
ORV_EXPORT int ORVFILE_GetParameter(HORV h, KGVINDEX index, DWORD& value);
ORV_EXPORT int ORVFILE_GetParameter(HORV h, KGVINDEX index, double& value);
ORV_EXPORT int ORVFILE_GetParameter(HORV h, KGVINDEX index, float& value);
ORV_EXPORT int ORVFILE_GetParameter(HORV h, KGVINDEX index, char* text);

ORV_EXPORT int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, WORD& value);
ORV_EXPORT int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, int& value);
ORV_EXPORT int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, DWORD& value);
ORV_EXPORT int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, double& value);
ORV_EXPORT int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, float& value);
ORV_EXPORT int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, char* text);

// ---- Raster graph, entries 0 .. 255 (result 1; unknown handle or index 0) ---
ORV_EXPORT int ORVFILE_SetRastergraph(HORV h, WORD index, WORD value, const WORD& valid);
ORV_EXPORT int ORVFILE_GetRastergraph(HORV h, WORD index, WORD& value);

// ---- Marks (getters give 0 or 1; unknown handle: nothing, 0) ------------------
ORV_EXPORT void ORVFILE_SetValid(HORV h, KGVINDEX index);
ORV_EXPORT void ORVFILE_ClearValid(HORV h, KGVINDEX index);
ORV_EXPORT int ORVFILE_GetValid(HORV h, KGVINDEX index);
ORV_EXPORT void ORVFILE_SetFehlerFlag(HORV h, KGVINDEX index);
ORV_EXPORT void ORVFILE_ClearFehlerFlag(HORV h, KGVINDEX index);
ORV_EXPORT int ORVFILE_GetFehlerFlag(HORV h, KGVINDEX index);
ORV_EXPORT void ORVFILE_SetWarningFlag(HORV h, KGVINDEX index);
ORV_EXPORT void ORVFILE_ClearWarningFlag(HORV h, KGVINDEX index);
ORV_EXPORT int ORVFILE_GetWarningFlag(HORV h, KGVINDEX index);

// Storage type; 0 for an unknown handle.
ORV_EXPORT PARTYPE ORVFILE_GetType(HORV h, KGVINDEX index);

// ---- Clearing (numbers 0, texts "0.0", not valid) -------------------------------
// All parameters except the start position 85 .. 90.
ORV_EXPORT void ORVFILE_ClearValidAll(HORV h);
ORV_EXPORT void ORVFILE_ClearValidEngraver(HORV h);
ORV_EXPORT void ORVFILE_ClearValidPlotter(HORV h);
ORV_EXPORT void ORVFILE_ClearValidScanner(HORV h);
ORV_EXPORT void ORVFILE_ClearValidRaster(HORV h);
ORV_EXPORT void ORVFILE_ClearValidMaschine(HORV h);
// Reads parameters 0 .. 14 and 52 .. 69 and discards them: changes nothing.
ORV_EXPORT void ORVFILE_DebugParameter(HORV h);

// ---- Computations (unknown handle 0) -------------------------------------------
// The other engraver parameters follow a change of `changed`.
ORV_EXPORT int ORVFILE_CalcEngravingParameterReaktion(HORV h, KGVINDEX changed);
ORV_EXPORT int ORVFILE_CalcWemingParameterReaktion(HORV h, KGVINDEX changed);
ORV_EXPORT int ORVFILE_CalcDefaultEngravingParameter(HORV h);
ORV_EXPORT int ORVFILE_CalcDefaultRasterParameter(HORV h);
// Clamps into the range and marks valid.
ORV_EXPORT int ORVFILE_MakeParameterInrange(HORV h, KGVINDEX index);
ORV_EXPORT int ORVFILE_MakeEngravingParameterInrange(HORV h, KGVINDEX index);
// Sets the error and warning marks of the engraver parameters.
ORV_EXPORT int ORVFILE_EngravingParameterFehlermarkierung(HORV h);
ORV_EXPORT int ORVFILE_WemingParameterFehlermarkierung(HORV h);
// The values of index (millimetres, pixels per millimetre) that the check
// above accepts while the other parameters keep theirs, within the
// parameter's range: 1 with lo .. hi, where lo above hi means no value fits;
// 0 (lo, hi untouched) when the check never marks index, or an unknown handle.
ORV_EXPORT int ORVFILE_GetAcceptedRange(HORV h, KGVINDEX index, double& lo, double& hi);

// The range an exported set clamps index into (millimetres, pixels per
// millimetre, metres per second): 1 with lo .. hi; 0 for an unknown handle.
ORV_EXPORT int ORVFILE_GetParameterRange(HORV h, KGVINDEX index, double& lo, double& hi);

// Whether the file's format keeps a parameter that the operator enters (the
// remarks 12 and 92, the engrave begin 22, 93 .. 98) when the header is written
// and read again: 1 kept, 0 not kept, another index or an unknown handle.
ORV_EXPORT int ORVFILE_IsParameterStored(HORV h, KGVINDEX index);

// ---- Defaults and units ------------------------------------------------------------
ORV_EXPORT int ORVFILE_SetDefaultParameter(HORV h, KGVINDEX index, double value);
ORV_EXPORT double ORVFILE_GetDefaultParameter(HORV h, KGVINDEX index);
ORV_EXPORT int ORVFILE_SetUnitSystem(HORV h, UNITTYPE resolutionUnit, UNITTYPE lengthUnit);

// Copies the parameters, the raster graph and (from a C08 file) the palette;
// nothing when either handle is unknown. Not the file name, the open area or
// the start position.
ORV_EXPORT void ORVFILE_CopyParameter(HORV source, HORV target);
