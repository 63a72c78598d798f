// The engraving parameter exports: each looks its handle up and works on the
// file object's parameter set. A handle without a file object, or a file
// object without a parameter set, counts as unknown.

#include "api/handle_table.h"
#include "faultbook/faultbook.h"
#include "file/file_io.h"
#include "params/kgv_parameter.h"
#include "params/kgv_table.h"
#include "patternio/parameter_api.h"

namespace {

// These two are the unitSwitch values handed to the parameter set. The plain exports pass 0 and
// the Unit exports pass 1, which is the one difference between the two families.
constexpr WORD kNoConversion = 0;
constexpr WORD kConvert = 1;
const char kSource[] = "Orvfile";

// Folds both unknown cases into one null, so callers need a single test. The set is looked up
// afresh on each call and must not be kept, because closing the handle destroys the file object
// behind it.
CKGVParameter* SetOf(HORV h) {
  CFileIO* file = patternio::LookupFile(h);
  return file ? file->GetKGV() : nullptr;
}

// Store, then clamp: every value set through the exports ends in its range
// and valid. An index outside the table gives 0 and stores nothing.
template <typename T>
int SetAndClamp(HORV h, KGVINDEX index, const T& value, const WORD& valid, WORD unitSwitch) {
  CKGVParameter* set = SetOf(h);
  // Tested ahead of the store, so a bad handle or index returns 0 without recording an error. A
  // false from SetParameter below can then be reported as a refused text.
  if (!set || !CKGVParameter::IsIndex(index)) return 0;
  // A refused text leaves the parameter as it was.
  if (!set->SetParameter(index, value, valid, unitSwitch)) {
    ORVERROR_SetLastDebugError(ERR_PARAMETER_TEXT, 0, kSource, __LINE__);
    return 0;
  }
  // The clamp's own result is not looked at: the 1 returned below means that the value was stored,
  // not that it was stored unchanged. A caller who needs the value in force must read it back.
  set->MakeParameterInrange(index);
  return 1;
}

// The index is not tested here; the set's own answer decides. With an unknown handle value is not
// touched, so callers must look at the result before they use it.
template <typename T>
int Get(HORV h, KGVINDEX index, T& value, WORD unitSwitch) {
  CKGVParameter* set = SetOf(h);
  if (!set) return 0;
  return set->GetParameter(index, value, unitSwitch) ? 1 : 0;
}

// For exports that return nothing: op runs on a set that is known to exist, and an unknown handle
// passes without a sign to the caller.
template <typename Op>
void OnSet(HORV h, Op op) {
  if (CKGVParameter* set = SetOf(h)) op(*set);
}

}  // namespace

// ---- Values ------------------------------------------------------------------------

int ORVFILE_SetParameter(HORV h, KGVINDEX index, const WORD& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kNoConversion);
}
// The argument's type picks the overload: a plain 5 lands here, 5.0 in the double one and 5.0f in
// the float one. They all go through SetAndClamp, so a change there reaches each of them.
int ORVFILE_SetParameter(HORV h, KGVINDEX index, const int& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kNoConversion);
}
int ORVFILE_SetParameter(HORV h, KGVINDEX index, const DWORD& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kNoConversion);
}
int ORVFILE_SetParameter(HORV h, KGVINDEX index, const double& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kNoConversion);
}
int ORVFILE_SetParameter(HORV h, KGVINDEX index, const float& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kNoConversion);
}
int ORVFILE_SetParameter(HORV h, KGVINDEX index, const char* text, const WORD& valid) {
  return SetAndClamp(h, index, text, valid, kNoConversion);
}

// Takes the same path as ORVFILE_SetParameter, index test and clamp included. The clamp gets no
// unit switch, so it works on the value as the set holds it, not on the figure the caller passed.
int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const WORD& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kConvert);
}
int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const int& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kConvert);
}
int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const DWORD& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kConvert);
}
int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const double& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kConvert);
}
int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const float& value, const WORD& valid) {
  return SetAndClamp(h, index, value, valid, kConvert);
}
int ORVFILE_SetParameterUnit(HORV h, KGVINDEX index, const char* text, const WORD& valid) {
  return SetAndClamp(h, index, text, valid, kConvert);
}

int ORVFILE_GetParameter(HORV h, KGVINDEX index, WORD& value) { return Get(h, index, value, kNoConversion); }
int ORVFILE_GetParameter(HORV h, KGVINDEX index, int& value) { return Get(h, index, value, kNoConversion); }
int ORVFILE_GetParameter(HORV h, KGVINDEX index, DWORD& value) { return Get(h, index, value, kNoConversion); }
int ORVFILE_GetParameter(HORV h, KGVINDEX index, double& value) { return Get(h, index, value, kNoConversion); }
int ORVFILE_GetParameter(HORV h, KGVINDEX index, float& value) { return Get(h, index, value, kNoConversion); }
// No size travels with the pointer, so the caller must supply a buffer with room for the text.
int ORVFILE_GetParameter(HORV h, KGVINDEX index, char* text) { return Get(h, index, text, kNoConversion); }

int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, WORD& value) { return Get(h, index, value, kConvert); }
int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, int& value) { return Get(h, index, value, kConvert); }
int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, DWORD& value) { return Get(h, index, value, kConvert); }
int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, double& value) { return Get(h, index, value, kConvert); }
int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, float& value) { return Get(h, index, value, kConvert); }
int ORVFILE_GetParameterUnit(HORV h, KGVINDEX index, char* text) { return Get(h, index, text, kConvert); }

// ---- Raster graph ----------------------------------------------------------------------

int ORVFILE_SetRastergraph(HORV h, WORD index, WORD value, const WORD& valid) {
  CKGVParameter* set = SetOf(h);
  // The && binds tighter than the ?:, so a null set ends the test and gives 0 before any call is
  // made on it. Unlike the parameter setters, this adds no clamp of its own.
  return set && set->SetRastergraph(index, value, valid) ? 1 : 0;
}

int ORVFILE_GetRastergraph(HORV h, WORD index, WORD& value) {
  CKGVParameter* set = SetOf(h);
  return set && set->GetRastergraph(index, value) ? 1 : 0;
}

// ---- Marks -------------------------------------------------------------------------------

void ORVFILE_SetValid(HORV h, KGVINDEX index) { OnSet(h, [&](CKGVParameter& s) { s.SetValid(index); }); }
void ORVFILE_ClearValid(HORV h, KGVINDEX index) { OnSet(h, [&](CKGVParameter& s) { s.ClearValid(index); }); }
// An unknown handle gives 0 as well, so the caller cannot tell it from a 0 that the set itself
// returned. The same holds for the Fehler and Warning getters below.
int ORVFILE_GetValid(HORV h, KGVINDEX index) {
  CKGVParameter* set = SetOf(h);
  return set ? set->GetValid(index) : 0;
}
void ORVFILE_SetFehlerFlag(HORV h, KGVINDEX index) { OnSet(h, [&](CKGVParameter& s) { s.SetFehlerFlag(index); }); }
void ORVFILE_ClearFehlerFlag(HORV h, KGVINDEX index) {
  OnSet(h, [&](CKGVParameter& s) { s.ClearFehlerFlag(index); });
}
int ORVFILE_GetFehlerFlag(HORV h, KGVINDEX index) {
  CKGVParameter* set = SetOf(h);
  return set ? set->GetFehlerFlag(index) : 0;
}
void ORVFILE_SetWarningFlag(HORV h, KGVINDEX index) {
  OnSet(h, [&](CKGVParameter& s) { s.SetWarningFlag(index); });
}
void ORVFILE_ClearWarningFlag(HORV h, KGVINDEX index) {
  OnSet(h, [&](CKGVParameter& s) { s.ClearWarningFlag(index); });
}
int ORVFILE_GetWarningFlag(HORV h, KGVINDEX index) {
  CKGVParameter* set = SetOf(h);
  return set ? set->GetWarningFlag(index) : 0;
}

PARTYPE ORVFILE_GetType(HORV h, KGVINDEX index) {
  CKGVParameter* set = SetOf(h);
  // Type 0 stands in when there is no set, so a 0 does not prove that the handle was found.
  return set ? set->GetType(index) : static_cast<PARTYPE>(0);
}

// ---- Clearing --------------------------------------------------------------------------------

void ORVFILE_ClearValidAll(HORV h) { OnSet(h, [](CKGVParameter& s) { s.ClearValidAll(); }); }
void ORVFILE_ClearValidEngraver(HORV h) { OnSet(h, [](CKGVParameter& s) { s.ClearValidEngraver(); }); }
void ORVFILE_ClearValidPlotter(HORV h) { OnSet(h, [](CKGVParameter& s) { s.ClearValidPlotter(); }); }
void ORVFILE_ClearValidScanner(HORV h) { OnSet(h, [](CKGVParameter& s) { s.ClearValidScanner(); }); }
void ORVFILE_ClearValidRaster(HORV h) { OnSet(h, [](CKGVParameter& s) { s.ClearValidRaster(); }); }
void ORVFILE_ClearValidMaschine(HORV h) { OnSet(h, [](CKGVParameter& s) { s.ClearValidMaschine(); }); }
void ORVFILE_DebugParameter(HORV h) { OnSet(h, [](CKGVParameter& s) { s.DebugParameter(); }); }

// ---- Computations ------------------------------------------------------------------------------

int ORVFILE_CalcEngravingParameterReaktion(HORV h, KGVINDEX changed) {
  // SetOf is not enough here: the calculation also takes the file's KGV context, and set and
  // context must come from the same file object.
  CFileIO* file = patternio::LookupFile(h);
  if (!file || !file->GetKGV()) return 0;
  return file->GetKGV()->CalcEngravingParameterReaktion(file->GetKGVContext(), changed) ? 1 : 0;
}

// Forwards to the Engraving export, so a change there alters both. The other Weming export does
// the same.
int ORVFILE_CalcWemingParameterReaktion(HORV h, KGVINDEX changed) {
  return ORVFILE_CalcEngravingParameterReaktion(h, changed);
}

int ORVFILE_CalcDefaultEngravingParameter(HORV h) {
  CFileIO* file = patternio::LookupFile(h);
  if (!file || !file->GetKGV()) return 0;
  return file->GetKGV()->CalcDefaultEngravingParameter(file->GetKGVContext()) ? 1 : 0;
}

// Needs no file context, unlike the engraving defaults above, so the set alone will do.
int ORVFILE_CalcDefaultRasterParameter(HORV h) {
  CKGVParameter* set = SetOf(h);
  return set && set->CalcDefaultRasterParameter() ? 1 : 0;
}

// Here the set's answer is passed on as 1 or 0, whereas SetAndClamp ignores it.
int ORVFILE_MakeParameterInrange(HORV h, KGVINDEX index) {
  CKGVParameter* set = SetOf(h);
  return set && set->MakeParameterInrange(index) ? 1 : 0;
}

int ORVFILE_MakeEngravingParameterInrange(HORV h, KGVINDEX index) {
  return ORVFILE_MakeParameterInrange(h, index);
}

int ORVFILE_EngravingParameterFehlermarkierung(HORV h) {
  CFileIO* file = patternio::LookupFile(h);
  if (!file) return 0;
  // Asked of the file object and not of its set, so a file without a parameter set is not turned
  // away here. The class's number is returned as it is, not reduced to 0 or 1.
  return file->EngravingParameterFehlermarkierung();  // a class may check its own way
}

int ORVFILE_WemingParameterFehlermarkierung(HORV h) { return ORVFILE_EngravingParameterFehlermarkierung(h); }

int ORVFILE_GetAcceptedRange(HORV h, KGVINDEX index, double& lo, double& hi) {
  CFileIO* file = patternio::LookupFile(h);
  const CKGVParameter* set = SetOf(h);
  if (!file || !set) return 0;
  // Worked out in locals, so lo and hi keep the caller's values when the set gives no range; they
  // are written together or not at all.
  double low = 0.0, high = 0.0;
  if (!set->AcceptedRange(file->GetKGVContext(), index, low, high)) return 0;
  lo = low;
  hi = high;
  return 1;
}

int ORVFILE_GetParameterRange(HORV h, KGVINDEX index, double& lo, double& hi) {
  // The limits come from the parameter table by index alone, so they are the same for each open
  // file and the handle merely has to be known. ORVFILE_GetAcceptedRange instead asks the set,
  // with the file's context.
  const KGVTableEntry* entry = SetOf(h) ? KGVTableEntryOf(index) : nullptr;
  if (!entry) return 0;
  lo = entry->minimum;
  hi = entry->maximum;
  return 1;
}

int ORVFILE_IsParameterStored(HORV h, KGVINDEX index) {
  CFileIO* file = patternio::LookupFile(h);
  // The file object answers this, not the set, so a file without a parameter set can still reply.
  return file && file->StoresParameter(index) ? 1 : 0;
}

// ---- Defaults and units ------------------------------------------------------------------------

int ORVFILE_SetDefaultParameter(HORV h, KGVINDEX index, double value) {
  CKGVParameter* set = SetOf(h);
  return set && set->SetDefaultParameter(index, value) ? 1 : 0;
}

double ORVFILE_GetDefaultParameter(HORV h, KGVINDEX index) {
  CKGVParameter* set = SetOf(h);
  // An unknown handle gives 0.0, which looks the same as a default of 0.
  return set ? set->GetDefaultParameter(index) : 0.0;
}

// Returns 1 as soon as a set is found; the units themselves are not judged here. The casts keep
// the low 16 bits, so 65537 would arrive as the word 1.
int ORVFILE_SetUnitSystem(HORV h, UNITTYPE resolutionUnit, UNITTYPE lengthUnit) {
  CKGVParameter* set = SetOf(h);
  if (!set) return 0;
  // The set keeps 16-bit unit words; only the word 1 converts.
  set->SetUnitSystem(static_cast<WORD>(resolutionUnit), static_cast<WORD>(lengthUnit));
  return 1;
}

// ---- Copy --------------------------------------------------------------------------------------

void ORVFILE_CopyParameter(HORV source, HORV target) {
  CFileIO* from = patternio::LookupFile(source);
  CFileIO* to = patternio::LookupFile(target);
  // Both files and both sets are tested before anything is written, so a bad handle on either side
  // leaves the target as it was.
  if (!from || !to || !from->GetKGV() || !to->GetKGV()) return;
  to->GetKGV()->CopyParametersFrom(*from->GetKGV());
  // The source's type alone decides whether the palette goes along; the target's type is not
  // asked. Entries 0 to 255 are then handed over one by one.
  if (from->GetFiletype() == FT_C08) {
    for (int i = 0; i < 256; ++i) {
      const WORD index = static_cast<WORD>(i);
      to->SetPalettenEintrag(index, from->GetPalettenEintrag(index));
    }
    // Noted once after the whole palette, not once per entry; a source of another type does not
    // reach this call.
    to->NoteEdit();
  }
}
