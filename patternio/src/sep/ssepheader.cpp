/*
 * Converts the header between its bytes in the file and the struct, and decides whether a header
 * is acceptable. FromBytes takes the values as they are; CheckSepHeader then repairs what it can
 * in place and reports what makes the header unusable. SepHeaderReadable runs the same check on a
 * copy before a write, so that the writer does not produce a header the reader would refuse.
 * CheckTheFloat does the work for single float values.
 */
#include "sep/ssepheader.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "faultbook/faultbook.h"
#include "orv/endian.h"

namespace {

// Reads and writes walk the record in file order through one cursor, so a
// field can neither be skipped nor land at the wrong offset.
class Reader {
 public:
  // The cursor does not know where the record ends: the caller must supply all Ssepheader::kSize
  // bytes. Reading value by value in little-endian order makes the result independent of struct
  // padding and of the machine's byte order.
  explicit Reader(const BYTE* p) : p_(p) {}
  DWORD U32() { DWORD v = orv::ReadLE32(p_); p_ += 4; return v; }
  LONG S32() { LONG v = orv::ReadLE32s(p_); p_ += 4; return v; }
  WORD U16() { WORD v = orv::ReadLE16(p_); p_ += 2; return v; }
  float F32() { float v = orv::ReadLEFloat(p_); p_ += 4; return v; }
  void Bytes(void* out, size_t n) { std::memcpy(out, p_, n); p_ += n; }

 private:
  const BYTE* p_;
};

class Writer {
 public:
  explicit Writer(BYTE* p) : p_(p) {}
  void U32(DWORD v) { orv::WriteLE32(p_, v); p_ += 4; }
  // The detour through DWORD keeps the bit pattern: -1 is stored as four FF bytes and S32 reads it
  // back as -1.
  void S32(LONG v) { orv::WriteLE32(p_, static_cast<DWORD>(v)); p_ += 4; }
  void U16(WORD v) { orv::WriteLE16(p_, v); p_ += 2; }
  void F32(float v) { orv::WriteLEFloat(p_, v); p_ += 4; }
  void Bytes(const void* in, size_t n) { std::memcpy(p_, in, n); p_ += n; }

 private:
  BYTE* p_;
};

// Slack of the range test: one float32 epsilon.
constexpr double kRangeSlack = 1.1920929e-7;

}  // namespace

// Nothing is checked here, so the texts may lack their closing zero until CheckSepHeader has run.
void Ssepheader::FromBytes(const BYTE* bytes) {
  Reader r(bytes);
  lData = r.S32();
  fRevnr = r.F32();
  r.Bytes(szCustomer, sizeof szCustomer);
  r.Bytes(szDate, sizeof szDate);
  dwPixelX = r.U32();
  dwPixelY = r.U32();
  dwDrop = r.U32();
  fResx = r.F32();
  fResy = r.F32();
  fOparea = r.F32();
  wSepFlags = r.U16();
  // The number in the name is the offset: two values of 4 bytes, two texts of 20, six values of 4
  // and one of 2 make 74. Reserved fields are kept so that a rewritten header returns them
  // unchanged.
  wReserved74 = r.U16();
  wEngraveCount = r.U16();
  wPlotCount = r.U16();
  wEngraverValid = r.U16();
  wPlotterValid = r.U16();
  dwRepeats = r.U32();
  fSumfang = r.F32();
  fBas = r.F32();
  fHas = r.F32();
  fGhres = r.F32();
  fDruckbreite = r.F32();
  fGravurbeginn = r.F32();
  fCutspeed = r.F32();
  fEngrfokus = r.F32();
  fLaserpower = r.F32();
  wEngraveMode = r.U16();
  wEngraveTime = r.U16();
  fHaf = r.F32();
  fBaf = r.F32();
  fPlhres = r.F32();
  fPlothoehe = r.F32();
  fPlotbreite = r.F32();
  fPlotbeginn = r.F32();
  fPlotfokus = r.F32();
  fPlotpower = r.F32();
  fPlotspeed = r.F32();
  wPlotMode = r.U16();
  wPlotTime = r.U16();
  r.Bytes(szRemark, sizeof szRemark);
  dwOverviewPos = r.U32();
  r.Bytes(abReserved200, sizeof abReserved200);
  sep4data.fStartDeltaX = r.F32();
  sep4data.fStartDeltaY = r.F32();
  sep4data.fPulsverlaeng = r.F32();
  r.Bytes(abReserved216, sizeof abReserved216);
}

// Must list the fields in the same order and widths as FromBytes; a change in one needs the same
// change in the other.
void Ssepheader::ToBytes(BYTE* bytes) const {
  Writer w(bytes);
  w.S32(lData);
  w.F32(fRevnr);
  w.Bytes(szCustomer, sizeof szCustomer);
  w.Bytes(szDate, sizeof szDate);
  w.U32(dwPixelX);
  w.U32(dwPixelY);
  w.U32(dwDrop);
  w.F32(fResx);
  w.F32(fResy);
  w.F32(fOparea);
  w.U16(wSepFlags);
  w.U16(wReserved74);
  w.U16(wEngraveCount);
  w.U16(wPlotCount);
  w.U16(wEngraverValid);
  w.U16(wPlotterValid);
  w.U32(dwRepeats);
  w.F32(fSumfang);
  w.F32(fBas);
  w.F32(fHas);
  w.F32(fGhres);
  w.F32(fDruckbreite);
  w.F32(fGravurbeginn);
  w.F32(fCutspeed);
  w.F32(fEngrfokus);
  w.F32(fLaserpower);
  w.U16(wEngraveMode);
  w.U16(wEngraveTime);
  w.F32(fHaf);
  w.F32(fBaf);
  w.F32(fPlhres);
  w.F32(fPlothoehe);
  w.F32(fPlotbreite);
  w.F32(fPlotbeginn);
  w.F32(fPlotfokus);
  w.F32(fPlotpower);
  w.F32(fPlotspeed);
  w.U16(wPlotMode);
  w.U16(wPlotTime);
  w.Bytes(szRemark, sizeof szRemark);
  w.U32(dwOverviewPos);
  w.Bytes(abReserved200, sizeof abReserved200);
  w.F32(sep4data.fStartDeltaX);
  w.F32(sep4data.fStartDeltaY);
  w.F32(sep4data.fPulsverlaeng);
  w.Bytes(abReserved216, sizeof abReserved216);
}

BOOL CheckTheFloat(const char* name, float& value, float min, float max) {
  BOOL result = TRUE;
  DWORD bits = 0;
  // Taken before value can be cleared, because the test for 0xffffffff below needs the original
  // bits.
  std::memcpy(&bits, &value, sizeof bits);

  // A value that does not print as a number would poison every computation
  // behind it, so it fails the check as well as being cleared.
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  // A NaN compares false with both limits and would pass the range test, so it is set to 0 first.
  // The range test then still applies: with a lower limit of 1, a NaN ends as 1.
  if (!std::isfinite(value)) {
    value = 0.0f;
    ORVERROR_WriteToLOGFile("Illegal Float: %s found in CheckTheFloat\n", text);
    result = FALSE;
  }
  // This pattern is itself a NaN, so the branch above has already cleared it; here the log also
  // gets the parameter's name.
  if (bits == 0xFFFFFFFFu) {
    value = 0.0f;
    ORVERROR_WriteToLOGFile("Parameter %s in CheckTheFloat was illegal 0xffffffff, changed to 0\n", name);
    result = FALSE;
  }

  const double v = value;
  // The slack is absolute and forgives rounding near small limits: with min 0, -1e-7 stays as it
  // is and -2e-7 becomes 0. Around 100 neighbouring floats lie further apart than the slack, so
  // there it has no effect.
  if (v < static_cast<double>(min) - kRangeSlack) {
    value = min;
    ORVERROR_WriteToLOGFile("Parameter %s in CheckTheFloat was %f, changed to %f\n", name, v,
                            static_cast<double>(value));
    result = FALSE;
  } else if (v > static_cast<double>(max) + kRangeSlack) {
    value = max;
    ORVERROR_WriteToLOGFile("Parameter %s in CheckTheFloat was %f, changed to %f\n", name, v,
                            static_cast<double>(value));
    result = FALSE;
  }
  return result;
}

// Faults have different weight: bad sizes, resolutions or area give 0, bad engraver or plotter
// values only clear their valid flag, and the revision and sep4data are repaired without further
// effect. Since floats are clamped in place, a header refused for its resolution can pass a second
// call.
int CheckSepHeader(Ssepheader& h, FILETYPE fileType) {
  const bool separation = fileType == FT_SEP;
  int result = 1;

  if (separation && h.lData < 0) {
    ORVERROR_WriteToLOGFile("pSep->lData out of range\n");
    result = 0;
  }

  CheckTheFloat("fRevnr", h.fRevnr, 0.0f, FLT_MAX);

  // Forces an end on each text, which may come from the file without one.
  h.szCustomer[19] = '\0';
  h.szDate[19] = '\0';
  h.szRemark[27] = '\0';

  if (separation) {
    // Sizes are refused, not clamped, since the row table and the data start depend on them.
    if (h.dwPixelX < 1 || h.dwPixelX > Ssepheader::kMaxRows) {
      ORVERROR_WriteToLOGFile("pSep->dwPixelX %u out of range\n", h.dwPixelX);
      result = 0;
    }
    if (h.dwPixelY < 1 || h.dwPixelY > Ssepheader::kMaxPixels) {
      ORVERROR_WriteToLOGFile("pSep->dwPixelY %u out of range\n", h.dwPixelY);
      result = 0;
    }
    if (h.dwDrop > h.dwPixelY) {
      ORVERROR_WriteToLOGFile("pSep->dwDrop %u out of range\n", h.dwDrop);
      result = 0;
    }
  }

  constexpr auto kMin = static_cast<float>(ORV_SEP_RES_MIN), kMax = static_cast<float>(ORV_SEP_RES_MAX);
  if (!CheckTheFloat("fResx", h.fResx, kMin, kMax)) result = 0;
  if (!CheckTheFloat("fResy", h.fResy, kMin, kMax)) result = 0;
  if (!CheckTheFloat("fOparea", h.fOparea, 0.0f, 100.0f)) result = 0;

  struct Field {
    const char* name;
    float& value;
  };
  const Field engraver[] = {
      {"fSumfang", h.fSumfang},         {"fBas", h.fBas},
      {"fHas", h.fHas},                 {"fGhres", h.fGhres},
      {"fDruckbreite", h.fDruckbreite}, {"fGravurbeginn", h.fGravurbeginn},
      {"fCutspeed", h.fCutspeed},       {"fEngrfokus", h.fEngrfokus},
      {"fLaserpower", h.fLaserpower},
  };
  // Field holds references, so repairs reach the header itself. The limits span the whole float
  // range, which leaves only infinities and NaN to be caught. The loop goes on after a bad value
  // so that the rest are repaired too.
  for (const Field& f : engraver)
    if (!CheckTheFloat(f.name, f.value, -FLT_MAX, FLT_MAX)) h.wEngraverValid = 0;

  const Field plotter[] = {
      {"fHaf", h.fHaf},               {"fBaf", h.fBaf},
      {"fPlhres", h.fPlhres},         {"fPlothoehe", h.fPlothoehe},
      {"fPlotbreite", h.fPlotbreite}, {"fPlotbeginn", h.fPlotbeginn},
      {"fPlotfokus", h.fPlotfokus},   {"fPlotpower", h.fPlotpower},
      {"fPlotspeed", h.fPlotspeed},
  };
  for (const Field& f : plotter)
    if (!CheckTheFloat(f.name, f.value, -FLT_MAX, FLT_MAX)) h.wPlotterValid = 0;

  CheckTheFloat("sep4data.fStartDeltaX", h.sep4data.fStartDeltaX, -FLT_MAX, FLT_MAX);
  CheckTheFloat("sep4data.fStartDeltaY", h.sep4data.fStartDeltaY, -FLT_MAX, FLT_MAX);
  CheckTheFloat("sep4data.fPulsverlaeng", h.sep4data.fPulsverlaeng, -FLT_MAX, FLT_MAX);
  return result;
}

bool SepHeaderReadable(const Ssepheader& header, FILETYPE fileType, const std::string& file, const char* source) {
  // The copy takes the clamping, so the caller's header stays unchanged and the message shows the
  // values that led to the refusal.
  Ssepheader copy = header;
  if (CheckSepHeader(copy, fileType)) return true;
  ORVERROR_WriteToLOGFile("%s: the separation header is not written, its reader would refuse it (resolutions %f x %f "
                          "p/mm, range %g to %g)\n",
                          file.c_str(), static_cast<double>(header.fResx), static_cast<double>(header.fResy),
                          ORV_SEP_RES_MIN, ORV_SEP_RES_MAX);
  ORVERROR_SetLastDebugError(ERR_BAD_SEPARATION_HEADER, 0, source, __LINE__);
  return false;
}
