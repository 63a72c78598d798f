/*
 * Keeps each parameter as a double, with a text, flag bits and a default beside it, and converts
 * between that double and the type a caller uses. The number setters all end in the double
 * overload, and the text setter parses first and then goes there. The getters round or format the
 * double, so the text stored with a number is not what they return. Units are converted only on
 * the way in or out, and an index outside the set is refused before an array is touched. Clamping
 * is a separate step, MakeParameterInrange.
 */
#include "params/kgv_parameter.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

#include "orv/convert.h"
#include "orv/text.h"
#include "params/kgv_table.h"
#include "params/number_text.h"
#include "units/unit_conversion.h"

using namespace patternio;

CKGVParameter::CKGVParameter() {
  for (int i = 0; i < kCount; ++i) {
    m_dValues[i] = 0.0;
    m_wFlags[i] = 0;
    // The table must have an entry for each index below kCount, as the pointer is used without a
    // test. The texts need no line here because a std::string starts empty.
    m_dDefaults[i] = KGVTableEntryOf(i)->defaultValue;
  }
  for (WORD& entry : m_wRastergraph) entry = 0;
}

// ---- Fixed tables -------------------------------------------------------------

PARTYPE CKGVParameter::GetTypeOf(int index) {
  const KGVTableEntry* e = KGVTableEntryOf(index);
  // An unknown index gives type 0 here and 0.0 as either end of the range below, so callers need
  // no test of their own.
  return e ? e->type : static_cast<PARTYPE>(0);
}

double CKGVParameter::GetMinimum(int index) {
  const KGVTableEntry* e = KGVTableEntryOf(index);
  return e ? e->minimum : 0.0;
}

double CKGVParameter::GetMaximum(int index) {
  const KGVTableEntry* e = KGVTableEntryOf(index);
  return e ? e->maximum : 0.0;
}

WORD CKGVParameter::GetUnitKind(int index) { return UnitKindOf(index); }

double CKGVParameter::ConvertUnit(int index, double value, int direction) const {
  // The table gives the kind of unit and the set gives the unit in use for each kind. Nothing is
  // stored: the result goes back to the caller.
  return ConvertUnitByKind(UnitKindOf(index), m_wResolutionUnit, m_wLengthUnit, value, direction);
}

// ---- Setters --------------------------------------------------------------------

namespace {

template <typename T>
std::optional<double> InTypeRange(std::optional<int64_t> n) {
  // The comparison is done in 64 bits before any narrowing, so a number too large cannot wrap: for
  // a WORD 65535 passes and 65536 gives no value, as does -1.
  if (!n || *n < 0 || static_cast<uint64_t>(*n) > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<double>(*n);
}

bool IsNumberType(PARTYPE type) { return type == PT_WORD || type == PT_DWORD || type == PT_DOUBLE; }

}  // namespace

BOOL CKGVParameter::SetParameter(int index, const double& value, const WORD& valid,
                                 WORD unitSwitch) {
  if (!IsIndex(index)) return FALSE;
  // Only a switch of exactly 1 converts; any other number stores the value as given. The stored
  // text is not touched, so one from an earlier text setter can stand beside a newer number, and
  // StoresTheSameAs compares both.
  m_dValues[index] = unitSwitch == 1 ? ConvertUnit(index, value, UNIT_INTO_SET) : value;
  SetFlag(index, kFlagValid, valid != 0);
  return TRUE;
}

BOOL CKGVParameter::SetParameter(int index, const WORD& value, const WORD& valid,
                                 WORD unitSwitch) {
  return SetParameter(index, static_cast<double>(value), valid, unitSwitch);
}

BOOL CKGVParameter::SetParameter(int index, const int& value, const WORD& valid, WORD unitSwitch) {
  return SetParameter(index, static_cast<double>(value), valid, unitSwitch);
}

BOOL CKGVParameter::SetParameter(int index, const DWORD& value, const WORD& valid,
                                 WORD unitSwitch) {
  return SetParameter(index, static_cast<double>(value), valid, unitSwitch);
}

BOOL CKGVParameter::SetParameter(int index, const float& value, const WORD& valid,
                                 WORD unitSwitch) {
  return SetParameter(index, static_cast<double>(value), valid, unitSwitch);
}

BOOL CKGVParameter::SetParameter(int index, const char* text, const WORD& valid,
                                 WORD unitSwitch) {
  if (!IsIndex(index)) return FALSE;
  if (!text) text = "";
  // The cut to kMaxText comes before parsing, so the number is taken from the same characters that
  // are stored. strnlen also keeps the scan from running past that length.
  const std::string kept(text, strnlen(text, kMaxText));
  // A number the storage type cannot hold is a bad text: refused whole, so no
  // substitute (an infinity, a saturated integer) reaches the range clamp.
  std::optional<double> value;
  switch (GetTypeOf(index)) {
    case PT_WORD:
      value = InTypeRange<WORD>(ParseLeadingInteger(kept.c_str()));
      break;
    case PT_DWORD:
      value = InTypeRange<DWORD>(ParseLeadingInteger(kept.c_str()));
      break;
    case PT_DOUBLE:
      value = ParseLeadingDouble(kept.c_str());
      break;
    default:  // a text parameter keeps its value
      break;
  }
  // The refusal comes before the first write, so value, text and valid mark all stay as they were.
  // For a WORD parameter the text "65536" ends here.
  if (IsNumberType(GetTypeOf(index)) && !value) return FALSE;
  // A number parameter keeps its text too, as it was given: with the unit switch only the number
  // is converted.
  m_texts[index] = kept;
  if (value) SetParameter(index, *value, valid, unitSwitch);
  // Needed for text parameters, which have no number and so skip the setter above that would have
  // set the mark.
  SetFlag(index, kFlagValid, valid != 0);
  return TRUE;
}

// ---- Getters --------------------------------------------------------------------

namespace {

// Rounded integer form of a value; with the switch the integer is converted
// and truncated again, never rounded twice.
template <typename T>
T IntegerForm(const CKGVParameter& set, int index, double value, WORD unitSwitch) {
  // 27.6 becomes 28. If the conversion then divides by 10, the 28 gives 2.8 and the result is 2;
  // converting 27.6 first and rounding would give 3.
  T n = orv::ToInt<T>(value + 0.5);
  if (unitSwitch == 1) n = orv::ToInt<T>(set.ConvertUnit(index, static_cast<double>(n), UNIT_OUT_OF_SET));
  return n;
}

float ToFloat(double value) {
  // NaN and infinity have a float form and pass through. A finite double beyond the float range
  // has none, and converting it is undefined in C++, so it is held at FLT_MAX with its sign.
  if (std::isnan(value) || std::isinf(value)) return static_cast<float>(value);
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

}  // namespace

BOOL CKGVParameter::GetParameter(int index, WORD& out, WORD unitSwitch) const {
  if (!IsIndex(index)) return FALSE;
  out = IntegerForm<WORD>(*this, index, m_dValues[index], unitSwitch);
  return TRUE;
}

BOOL CKGVParameter::GetParameter(int index, int& out, WORD unitSwitch) const {
  if (!IsIndex(index)) return FALSE;
  out = IntegerForm<int>(*this, index, m_dValues[index], unitSwitch);
  return TRUE;
}

BOOL CKGVParameter::GetParameter(int index, DWORD& out, WORD unitSwitch) const {
  if (!IsIndex(index)) return FALSE;
  out = IntegerForm<DWORD>(*this, index, m_dValues[index], unitSwitch);
  return TRUE;
}

BOOL CKGVParameter::GetParameter(int index, double& out, WORD unitSwitch) const {
  if (!IsIndex(index)) return FALSE;
  const double v = m_dValues[index];
  // The only number getter that neither rounds nor narrows; use it where a value has to survive a
  // read and a write unchanged.
  out = unitSwitch == 1 ? ConvertUnit(index, v, UNIT_OUT_OF_SET) : v;
  return TRUE;
}

BOOL CKGVParameter::GetParameter(int index, float& out, WORD unitSwitch) const {
  if (!IsIndex(index)) return FALSE;
  const double v = ToFloat(m_dValues[index]);
  // Limited a second time because the conversion can carry a value out of the float range again.
  // The value was already narrowed to float before the conversion.
  out = ToFloat(unitSwitch == 1 ? ConvertUnit(index, v, UNIT_OUT_OF_SET) : v);
  return TRUE;
}

std::string CKGVParameter::GetText(int index, WORD unitSwitch) const {
  if (!IsIndex(index)) return {};
  // Numbers take the way through the getter of their own type, so the text shows the same rounding
  // and conversion as the number form.
  switch (GetTypeOf(index)) {
    case PT_WORD: {
      WORD v = 0;
      GetParameter(index, v, unitSwitch);
      return FormatUnsigned(v);
    }
    case PT_DWORD: {
      DWORD v = 0;
      GetParameter(index, v, unitSwitch);
      return FormatUnsigned(v);
    }
    case PT_DOUBLE: {
      double v = 0.0;
      GetParameter(index, v, unitSwitch);
      // Three decimals remain, so 13.33333333 reads 13.333, and setting that text again stores the
      // shorter number.
      return FormatFixed3(v);
    }
    case PT_STRING:
      return m_texts[index];
    default:
      return "Illegal Type";
  }
}

BOOL CKGVParameter::GetParameter(int index, char* out, WORD unitSwitch) const {
  if (!IsIndex(index) || !out) return FALSE;
  // The caller's buffer must have room for kMaxText characters and the terminating zero, since its
  // size is not passed in.
  orv::CopyText(out, kMaxText + 1, GetText(index, unitSwitch));
  return TRUE;
}

// ---- Raster graph ------------------------------------------------------------------

BOOL CKGVParameter::SetRastergraph(WORD index, WORD value, const WORD& valid) {
  // The index is unsigned, so the upper limit is the only test needed.
  if (index >= kGraphSize) return FALSE;
  m_wRastergraph[index] = value;
  // One mark covers the whole graph, so the last call decides: writing a single entry with valid 0
  // marks all 256 as not valid.
  SetFlag(KGV_RASTERGRAPH, kFlagValid, valid != 0);
  return TRUE;
}

BOOL CKGVParameter::GetRastergraph(WORD index, WORD& value) const {
  if (index >= kGraphSize) return FALSE;
  // The entry is given whether or not the graph is marked valid; callers who care must ask
  // GetValid(KGV_RASTERGRAPH).
  value = m_wRastergraph[index];
  return TRUE;
}

// ---- Flags -------------------------------------------------------------------------

void CKGVParameter::SetFlag(int index, WORD bit, bool on) {
  // The one place where flags are changed. The index test here is what lets the public mark
  // functions below take any index.
  if (!IsIndex(index)) return;
  if (on)
    m_wFlags[index] = static_cast<WORD>(m_wFlags[index] | bit);
  else
    m_wFlags[index] = static_cast<WORD>(m_wFlags[index] & ~bit);
}

bool CKGVParameter::GetFlag(int index, WORD bit) const {
  return IsIndex(index) && (m_wFlags[index] & bit) != 0;
}

void CKGVParameter::SetValid(int index) { SetFlag(index, kFlagValid, true); }
void CKGVParameter::ClearValid(int index) { SetFlag(index, kFlagValid, false); }
BOOL CKGVParameter::GetValid(int index) const { return GetFlag(index, kFlagValid) ? 1 : 0; }
void CKGVParameter::SetFehlerFlag(int index) { SetFlag(index, kFlagError, true); }
void CKGVParameter::ClearFehlerFlag(int index) { SetFlag(index, kFlagError, false); }
BOOL CKGVParameter::GetFehlerFlag(int index) const { return GetFlag(index, kFlagError) ? 1 : 0; }
void CKGVParameter::SetWarningFlag(int index) { SetFlag(index, kFlagWarning, true); }
void CKGVParameter::ClearWarningFlag(int index) { SetFlag(index, kFlagWarning, false); }
BOOL CKGVParameter::GetWarningFlag(int index) const { return GetFlag(index, kFlagWarning) ? 1 : 0; }

// ---- Defaults and units -----------------------------------------------------------------

BOOL CKGVParameter::SetDefaultParameter(int index, double value) {
  if (!IsIndex(index)) return FALSE;
  // The current value does not change; it follows only when one of the default computations copies
  // m_dDefaults. The number is not checked against the parameter's range.
  m_dDefaults[index] = value;
  return TRUE;
}

double CKGVParameter::GetDefaultParameter(int index) const {
  return IsIndex(index) ? m_dDefaults[index] : 0.0;
}

BOOL CKGVParameter::SetUnitSystem(WORD resolutionUnit, WORD lengthUnit) {
  // Stored numbers are not recalculated. The new units take effect in later calls that ask for
  // conversion.
  m_wResolutionUnit = resolutionUnit;
  m_wLengthUnit = lengthUnit;
  return TRUE;
}

// ---- Clearing --------------------------------------------------------------------------

void CKGVParameter::ClearRange(int first, int last) {
  // Both ends are included. Error and warning marks stay, and so do the 256 entries of the raster
  // graph, which lie outside the numbered values; only the graph's valid mark can be cleared from
  // here.
  for (int i = first; i <= last; ++i) {
    SetParameter(i, "0.0", 0, 0);
    ClearValid(i);
  }
}

void CKGVParameter::ClearValidAll() {
  // The start position on the drum survives a new file.
  ClearRange(0, KGV_RESERVED_85 - 1);
  // The two calls leave out 85 to 90, both included.
  ClearRange(KGV_RESERVED_90 + 1, kCount - 1);
}

// The five groups follow each other without a gap from 15 to 84. The parameters 0 to 14 belong to
// none of them and are cleared only by ClearValidAll.
void CKGVParameter::ClearValidEngraver() { ClearRange(KGV_RESERVED_15, KGV_RESERVED_32); }
void CKGVParameter::ClearValidPlotter() { ClearRange(KGV_RESERVED_33, KGV_RESERVED_51); }
void CKGVParameter::ClearValidScanner() { ClearRange(KGV_RESERVED_52, KGV_RESERVED_69); }
void CKGVParameter::ClearValidRaster() { ClearRange(KGV_RESERVED_70, KGV_RESERVED_77); }
void CKGVParameter::ClearValidMaschine() { ClearRange(KGV_RESERVED_78, KGV_RESERVED_84); }

void CKGVParameter::DebugParameter() const {
  auto touch = [this](int i) {
    double v = 0.0;
    GetParameter(i, v);
    (void)GetText(i);
    (void)v;
  };
  for (int i = 0; i <= KGV_RESERVED_14; ++i) touch(i);
  for (int i = KGV_RESERVED_52; i <= KGV_RESERVED_69; ++i) touch(i);
}

// ---- Copy ------------------------------------------------------------------------------

void CKGVParameter::CopyOneFrom(const CKGVParameter& source, int index) {
  if (!IsIndex(index)) return;
  // Written past the setters, so the number is not rounded and the error and warning marks come
  // along. The units of the two sets are not compared: the number is taken as it stands.
  m_dValues[index] = source.m_dValues[index];
  m_texts[index] = source.m_texts[index];
  m_wFlags[index] = source.m_wFlags[index];
  // The graph has its own array, which the three indexed copies above do not reach.
  if (index == KGV_RASTERGRAPH) std::copy(source.m_wRastergraph, source.m_wRastergraph + kGraphSize, m_wRastergraph);
}

bool CKGVParameter::StoresTheSameAs(const CKGVParameter& other) const {
  for (int i = 0; i < kCount; ++i) {
    // Bit for bit: a value that only looks equal (NaN, -0.0) is a change.
    if (std::memcmp(&m_dValues[i], &other.m_dValues[i], sizeof(double)) != 0 || m_texts[i] != other.m_texts[i] ||
        (m_wFlags[i] & kFlagValid) != (other.m_wFlags[i] & kFlagValid))
      return false;
  }
  return std::equal(m_wRastergraph, m_wRastergraph + kGraphSize, other.m_wRastergraph);
}

void CKGVParameter::CopyParametersFrom(const CKGVParameter& source) {
  // The lists sort the indexes by the accessor used for the copy. An index in none of them, such
  // as 10, 11 or 97, keeps its value in this set, so a new parameter is copied only once it is
  // listed.
  static constexpr int kDwords[] = {2, 3, 4, 19};
  static constexpr int kDoubles[] = {5,  6,  7,  8,  9,  16, 17, 18, 20, 21, 22, 23, 25, 26, 27,
                                     28, 29, 34, 35, 36, 37, 38, 39, 40, 41, 43, 44, 45, 46, 47,
                                     48, 54, 55, 56, 57, 58, 59, 60, 62, 63, 64, 65, 66, 67, 68,
                                     73, 74, 79, 80, 81, 82, 83, 93, 94, 95, 96, 98};
  static constexpr int kWords[] = {13, 24, 30, 31, 42, 49, 50, 53, 61, 71, 72};
  static constexpr int kTexts[] = {12, 76};
  // Ascending index order, each with the accessor of its own type.
  for (int i = 0; i < kCount; ++i) {
    auto in = [i](const int* first, const int* last) {
      for (const int* p = first; p != last; ++p)
        if (*p == i) return true;
      return false;
    };
    if (in(std::begin(kDwords), std::end(kDwords))) {
      DWORD v = 0;
      source.GetParameter(i, v);
      // Integers pass through the rounding getter, so a stored 12.6 arrives as 13, while the
      // doubles below arrive unchanged. The mark is set whatever the source's mark was, and a text
      // stored beside a number is not taken over.
      SetParameter(i, v, kValid1);
    } else if (in(std::begin(kDoubles), std::end(kDoubles))) {
      double v = 0.0;
      source.GetParameter(i, v);
      SetParameter(i, v, kValid1);
    } else if (in(std::begin(kWords), std::end(kWords))) {
      WORD v = 0;
      source.GetParameter(i, v);
      SetParameter(i, v, kValid1);
    } else if (in(std::begin(kTexts), std::end(kTexts))) {
      const std::string text = source.GetText(i);
      SetParameter(i, text.c_str(), kValid1);
    }
  }
  for (int g = 0; g < kGraphSize; ++g) {
    WORD v = 0;
    source.GetRastergraph(static_cast<WORD>(g), v);
    // Each call also sets the valid mark of the graph, so it ends up valid even if the source's
    // was not.
    SetRastergraph(static_cast<WORD>(g), v, kValid1);
  }
}
