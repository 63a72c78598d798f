#pragma once

// The engraving parameter set of one pattern file: 101 numbered parameters
// (KGV_* of KGVINDEX) with their values, texts, valid/error/warning marks and
// defaults, the raster graph, the file's unit system, and the computations
// that keep the engraver parameters consistent.
//
// The set is owned by the file object (CFileIO), which forwards the parameter
// operations to it. The computations need two facts of the file that only the
// file object knows, its machine group and its file type; they are handed in
// as a KGVFileContext on each call, so a set never holds a link to its owner.

#include <string>

#include "orv/export.h"
#include "orv/wintypes.h"
#include "patternio/patternio.h"  // KGVINDEX, PARTYPE, UNITTYPE, FILETYPE

// What the computations need to know of the owning file.
struct KGVFileContext {
  int32_t machineGroup = 0;  // MASCHINENGRUPPE_* taken when the file object was made
  int32_t fileType = -1;     // FILETYPE of the file at the time of the call
};

class ORV_EXPORT CKGVParameter {
 public:
  static constexpr WORD kCount = 101;      // parameters 0 .. 100
  static constexpr int kGraphSize = 256;   // raster graph entries 0 .. 255
  static constexpr size_t kMaxText = 1023; // characters a text keeps

  // Flag bits of each parameter.
  static constexpr WORD kFlagValid = 0x0001;
  static constexpr WORD kFlagError = 0x0002;
  static constexpr WORD kFlagWarning = 0x0004;

  // Values 0, texts empty, flags clear, defaults from the fixed table,
  // raster graph 0, both units metric.
  CKGVParameter();

  // ---- Fixed tables (the same for every file) ----------------------------
  // Storage type, range and unit kind (0 none, 1 resolution, 2 length) of a
  // parameter; an index outside 0 .. 100 gives 0.
  static PARTYPE GetTypeOf(int index);
  static double GetMinimum(int index);
  static double GetMaximum(int index);
  static WORD GetUnitKind(int index);
  static bool IsIndex(int index) { return index >= 0 && index < kCount; }
  WORD GetCount() const { return m_wCount; }

  // ---- Setters ------------------------------------------------------------
  // All operations take an index 0 .. 100; any other index does nothing and
  // returns 0 (getters leave their output untouched). unitSwitch 1 converts a
  // number from the unit system into the set (setters) or out of it (getters).
  // valid not 0 sets the valid flag, 0 clears it. None of them clamps: the
  // exports run MakeParameterInrange afterwards.
  BOOL SetParameter(int index, const WORD& value, const WORD& valid, WORD unitSwitch = 0);
  BOOL SetParameter(int index, const int& value, const WORD& valid, WORD unitSwitch = 0);
  BOOL SetParameter(int index, const DWORD& value, const WORD& valid, WORD unitSwitch = 0);
  BOOL SetParameter(int index, const double& value, const WORD& valid, WORD unitSwitch = 0);
  BOOL SetParameter(int index, const float& value, const WORD& valid, WORD unitSwitch = 0);
  // Stores the text (at most 1023 characters kept); a number parameter also
  // takes the number the text starts with. An integer beyond the storage
  // type's range saturates to it, it never wraps.
  BOOL SetParameter(int index, const char* text, const WORD& valid, WORD unitSwitch = 0);

  // ---- Getters ------------------------------------------------------------
  // Integer forms: value + 0.5 truncated (saturated to the type); with the
  // switch that integer is converted and truncated again.
  BOOL GetParameter(int index, WORD& out, WORD unitSwitch = 0) const;
  BOOL GetParameter(int index, int& out, WORD unitSwitch = 0) const;
  BOOL GetParameter(int index, DWORD& out, WORD unitSwitch = 0) const;
  BOOL GetParameter(int index, double& out, WORD unitSwitch = 0) const;
  BOOL GetParameter(int index, float& out, WORD unitSwitch = 0) const;
  // Text form: "%u", "%lu" or "%.3lf" of the number in the "C" locale, the
  // stored text of a text parameter. out must hold 1024 bytes; at most the
  // text and its terminating zero are written.
  BOOL GetParameter(int index, char* out, WORD unitSwitch = 0) const;
  std::string GetText(int index, WORD unitSwitch = 0) const;
  // The value in one of the number forms above, without conversion; 0 for an
  // index outside the set.
  template <typename T>
  T Get(int index) const {
    T value{};
    GetParameter(index, value);
    return value;
  }

  // ---- Raster graph (index 0 .. 255) ---------------------------------------
  // valid sets or clears the valid flag of KGV_RASTERGRAPH.
  BOOL SetRastergraph(WORD index, WORD value, const WORD& valid);
  BOOL GetRastergraph(WORD index, WORD& value) const;

  // ---- Flags ----------------------------------------------------------------
  void SetValid(int index);
  void ClearValid(int index);
  BOOL GetValid(int index) const;
  void SetFehlerFlag(int index);
  void ClearFehlerFlag(int index);
  BOOL GetFehlerFlag(int index) const;
  void SetWarningFlag(int index);
  void ClearWarningFlag(int index);
  BOOL GetWarningFlag(int index) const;

  PARTYPE GetType(int index) const { return GetTypeOf(index); }

  // ---- Defaults and units -----------------------------------------------------
  BOOL SetDefaultParameter(int index, double value);
  double GetDefaultParameter(int index) const;
  BOOL SetUnitSystem(WORD resolutionUnit, WORD lengthUnit);
  WORD GetResolutionUnit() const { return m_wResolutionUnit; }
  WORD GetLengthUnit() const { return m_wLengthUnit; }
  // Value of parameter index converted into the set (direction 1) or out of
  // it (direction 0), by the parameter's unit kind and this set's units.
  double ConvertUnit(int index, double value, int direction) const;

  // ---- Clearing -------------------------------------------------------------
  // Numbers become 0, texts "0.0", valid flags clear. All spares 85 .. 90.
  void ClearValidAll();
  void ClearValidEngraver();   // 15 .. 32
  void ClearValidPlotter();    // 33 .. 51
  void ClearValidScanner();    // 52 .. 69
  void ClearValidRaster();     // 70 .. 77
  void ClearValidMaschine();   // 78 .. 84
  void DebugParameter() const;

  // ---- Computations (each writes with valid 1 and no unit conversion) ----------
  // Clamps into the parameter's range (NaN gives the minimum), marks valid.
  BOOL MakeParameterInrange(int index);
  BOOL CalcDefaultEngravingParameter(const KGVFileContext& file);
  BOOL CalcDefaultRasterParameter();
  // For a format that keeps no zoom: what the repeat height makes of the
  // pattern's own height, in percent.
  void DeriveZoomFromRepeatHeight();
  BOOL CalcDefaultMaschineParameter();
  BOOL CalcEngravingParameterReaktion(const KGVFileContext& file, int changedIndex);
  // The engraver check: clears every error and warning mark, then marks the
  // engraver parameters that do not fit together.
  BOOL EngravingParameterFehlermarkierung(const KGVFileContext& file);
  // The values of index that the engraver check accepts while every other
  // parameter keeps its value, within the parameter's own range: true with
  // lo .. hi (lo above hi when no value fits); false when the check never
  // marks index as an error. A bound the check itself excludes (the begin
  // must stay below the repeat width) is given as that bound.
  bool AcceptedRange(const KGVFileContext& file, int index, double& lo, double& hi) const;

  // Engraving time in whole minutes on this file's machine group; uses this
  // set's KGV_ENG_WIDTH for the multi-beam and flexo-5 formulas.
  double EngravingTime(int32_t machineGroup, double speed, double circumference, DWORD pixels,
                       WORD mode) const;

  // Parameters, raster graph and valid marks of ORVFILE_CopyParameter (the
  // palette is the file object's); no clamping, no conversion.
  void CopyParametersFrom(const CKGVParameter& source);
  // Value, text and marks of one parameter as the source holds them (for
  // KGV_RASTERGRAPH the raster graph too); no clamping, no conversion.
  void CopyOneFrom(const CKGVParameter& source, int index);
  // The same values, texts, valid marks and raster graph: what a header
  // write would store. Defaults, units and the error and warning marks are
  // not stored and not compared.
  bool StoresTheSameAs(const CKGVParameter& other) const;

 private:
  double Value(int index) const { return m_dValues[index]; }
  void SetDouble(int index, double value) { SetParameter(index, value, kValid1); }
  void SetDword(int index, DWORD value) { SetParameter(index, value, kValid1); }
  void SetWord(int index, WORD value) { SetParameter(index, value, kValid1); }
  void ClearRange(int first, int last);
  void SetFlag(int index, WORD bit, bool on);
  bool GetFlag(int index, WORD bit) const;
  double CircumferenceFromSetup() const;
  void ReaktionEngraver(const KGVFileContext& file, int k);
  void ReaktionFlexo6(const KGVFileContext& file, int k);
  void FehlermarkierungEngraver(const KGVFileContext& file);
  void FehlermarkierungFlexo6();

  static constexpr WORD kValid1 = 1;

  double m_dValues[kCount];
  std::string m_texts[kCount];
  WORD m_wFlags[kCount];
  double m_dDefaults[kCount];
  WORD m_wCount = kCount;
  WORD m_wRastergraph[kGraphSize];
  WORD m_wResolutionUnit = 0;
  WORD m_wLengthUnit = 0;
};
