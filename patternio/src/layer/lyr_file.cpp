/*
 * Serves layer files through an outside component that reads and writes header records and
 * delivers rows. A header read lays defaults over the record, turns it into parameters and back,
 * and remembers both the bytes as read and the derived ones, so that a store changes only what
 * differs from the derived state. Rows come from the component directly or through the row ring
 * and may then pass a table built from the raster parameters. Open the file, then read the header,
 * then set up the cache, which is sized from the header. The screens share one record, ring and
 * table.
 */
#include "layer/lyr_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "imaging/imaging.h"
#include "layer/layer_graph.h"
#include "orv/appkey.h"
#include "orv/convert.h"
#include "orv/machine_records.h"
#include "rigsetup/rigsetup.h"
#include "sep/sep_header_mapping.h"
#include "units/speed_conversions.h"
#include "winsys/winsys.h"

namespace {

const char kSource[] = "LyrFile";
constexpr WORD kValid = 1;
// Must stay in lower case, because ApplyRasterGraph looks for it in the lowered file name.
constexpr char kCalibrationName[] = "qun-calibration.lyr";
constexpr char kDefaultGraphName[] = "QUNDEFAULT.GPH";
// Past this a cache is not made: memory is short, whatever the header claims.
constexpr uint64_t kMaxCacheBytes = 1ull << 30;
constexpr DWORD kSlotSpare = 150;

using H = SLayerHeader;

enum class Kind { Double, Dword, Word, Flag };
// One field of the record and the parameter it carries in a mapping.
struct Field {
  // Byte offset in the record; the kind decides how many bytes are read and written there.
  size_t offset;
  Kind kind;
  int index;
  bool read;  // false: only written back
};

// The circumference is only written back: for these machines HeaderToKGV takes it from the machine
// setup instead of the record.
constexpr Field kEngraverFields[] = {
    {H::kRepeatWidth, Kind::Double, KGV_ENG_REPEAT_WIDTH, true},
    {H::kRepeatHeight, Kind::Double, KGV_ENG_REPEAT_HEIGHT, true},
    {H::kDrop, Kind::Double, KGV_ENG_DROP, true},
    {H::kHorizontalRes, Kind::Double, KGV_ENG_RES_X, true},
    {H::kVerticalRes, Kind::Double, KGV_ENG_RES_Y, true},
    {H::kFlag, Kind::Flag, KGV_ENG_VALID, true},
    {H::kRepeats, Kind::Dword, KGV_ENG_REPEATS, true},
    {H::kCount, Kind::Dword, KGV_ENG_COUNT, true},
    {H::kWidth, Kind::Double, KGV_ENG_WIDTH, true},
    {H::kBegin, Kind::Double, KGV_ENG_BEGIN, true},
    {H::kSpeed, Kind::Double, KGV_ENG_SPEED, true},
    {H::kFocus, Kind::Double, KGV_ENG_FOCUS, true},
    {H::kPower, Kind::Double, KGV_ENG_LASER_POWER, true},
    {H::kPulseExtension, Kind::Double, KGV_ENG_PULSE_EXTENSION, true},
    {H::kEngraveMode, Kind::Word, KGV_ENG_MODE, true},
    {H::kCircumference, Kind::Double, KGV_CIRCUMFERENCE, false},
};

// The drop is absent here because HeaderToKGV and FillRecord scale it between repeat height and
// picture height themselves.
constexpr Field kPlotterFields[] = {
    {H::kRepeatWidth, Kind::Double, KGV_PLOT_REPEAT_WIDTH, true},
    {H::kRepeatHeight, Kind::Double, KGV_PLOT_REPEAT_HEIGHT, true},
    {H::kHorizontalRes, Kind::Double, KGV_PLOT_RES_X, true},
    {H::kVerticalRes, Kind::Double, KGV_PLOT_RES_Y, true},
    {H::kFlag, Kind::Flag, KGV_PLOT_VALID, true},
    {H::kCount, Kind::Dword, KGV_PLOT_COUNT, true},
    {H::kWidth, Kind::Double, KGV_PLOT_WIDTH, true},
    {H::kPlotHeight, Kind::Double, KGV_PLOT_HEIGHT, true},
    {H::kBegin, Kind::Double, KGV_PLOT_BEGIN, true},
    {H::kStartX, Kind::Double, KGV_PLOT_START_DELTA_X, true},
    {H::kStartY, Kind::Double, KGV_PLOT_START_DELTA_Y, true},
    {H::kSpeed, Kind::Double, KGV_PLOT_SPEED, true},
    {H::kFocus, Kind::Double, KGV_PLOT_FOCUS, true},
    {H::kPower, Kind::Double, KGV_PLOT_POWER, true},
    {H::kPlotMode, Kind::Word, KGV_PLOT_MODE, true},
    {H::kPlotCircumference, Kind::Double, KGV_PLOT_CIRCUMFERENCE, true},
};

// Used for both machine groups. The raster type read here lasts only until HeaderToKGV sets its
// own further down.
constexpr Field kRasterFields[] = {
    {H::kRasterType, Kind::Word, KGV_RASTER_TYPE, true},
    {H::kThreshold, Kind::Word, KGV_RASTER_THRESHOLD, true},
    {H::kRasterWidth, Kind::Double, KGV_RASTER_WIDTH, true},
    {H::kRasterAngle, Kind::Double, KGV_RASTER_ANGLE, true},
};

// The bytes of the record a field of the tables covers.
size_t FieldBytes(Kind kind) {
  // The sizes must match what KGVToFields writes, or RecordToStore would miss part of a changed
  // field. A flag counts 2 bytes because it is written as a 16-bit value, though only one byte of
  // it is read.
  switch (kind) {
    case Kind::Double: return 8;
    case Kind::Dword: return 4;
    case Kind::Word:
    case Kind::Flag: return 2;
  }
  return 0;
}

struct Span {
  size_t offset, size;
};

template <size_t N>
void AddSpans(const Field (&fields)[N], std::vector<Span>& out) {
  for (const Field& f : fields) out.push_back({f.offset, FieldBytes(f.kind)});
}

// Every part of the record that KGVToHeader fills, in either mapping.
const std::vector<Span>& FilledSpans() {
  // Built once and shared by all layer files. Spans may occur twice, which does no harm, as the
  // same bytes are copied again. A field newly written by FillRecord has to be added here too, or
  // RecordToStore leaves its changes out of the file.
  static const std::vector<Span> spans = [] {
    std::vector<Span> out = {{H::kRows, 4},        {H::kPixels, 4},
                             {H::kResX, 8},        {H::kResY, 8},
                             {H::kRasterName, H::kRasterNameBytes},
                             {H::kLongRemark, H::kLongRemarkBytes},
                             {H::kPower, 8},       {H::kDrop, 8}};
    AddSpans(kEngraverFields, out);
    AddSpans(kPlotterFields, out);
    AddSpans(kRasterFields, out);
    // One span for each graph entry, so a single changed entry is stored without touching its
    // neighbours.
    for (int i = 0; i < H::kGraphEntries; ++i) out.push_back({H::kGraph + 2 * static_cast<size_t>(i), 2});
    return out;
  }();
  return spans;
}

template <size_t N>
void FieldsToKGV(const Field (&fields)[N], const SLayerHeader& h, CKGVParameter& kgv) {
  for (const Field& f : fields) {
    if (!f.read) continue;
    switch (f.kind) {
      case Kind::Double: kgv.SetParameter(f.index, h.F64(f.offset), kValid); break;
      case Kind::Dword: kgv.SetParameter(f.index, h.U32(f.offset), kValid); break;
      case Kind::Word: kgv.SetParameter(f.index, h.U16(f.offset), kValid); break;
      case Kind::Flag: kgv.SetParameter(f.index, WORD{h.U8(f.offset)}, kValid); break;
    }
  }
}

template <size_t N>
void KGVToFields(const Field (&fields)[N], const CKGVParameter& kgv, SLayerHeader& h) {
  for (const Field& f : fields) {
    switch (f.kind) {
      case Kind::Double: h.SetF64(f.offset, kgv.Get<double>(f.index)); break;
      case Kind::Dword: h.SetU32(f.offset, kgv.Get<DWORD>(f.index)); break;
      case Kind::Word:
      case Kind::Flag: h.SetU16(f.offset, kgv.Get<WORD>(f.index)); break;
    }
  }
}

// A profile switch of "Settings", written back as 1 or 0.
bool ProfileSwitch(const char* key, int defaultValue) {
  SetAppRegistryKey(kOrvRegistryKey);
  const bool on = winsys::GetProfileInt("Settings", key, defaultValue) != 0;
  winsys::WriteProfileInt("Settings", key, on ? 1 : 0);
  return on;
}

// Lowers the letters A to Z only; other bytes, such as those of accented letters, stay as they
// are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

}  // namespace

// Null only when memory is short. A file whose component could not be made is still returned,
// marked as not valid.
CFileIO* MakeLyrFile(const char* name) { return new (std::nothrow) CLyrFile(name); }

CLyrFile::CLyrFile(const char* name) : CFileIO(name) {
  ITesmoFactory* factory = nullptr;
  if (DllGetClassFactory(&factory) && factory) {
    ILayerFile* object = nullptr;
    if (factory->CreateLayerFile(&object)) m_pLayer = object;
    // The factory is needed just for this one object and is let go whether or not it made one.
    factory->Release();
  }
  if (!m_pLayer) {
    // Without its component the file can do nothing at all.
    m_bValid = FALSE;
    ORVERROR_WriteToLOGFile("CLyrFile %s: the layer component could not be made\n", m_strName.c_str());
  }
  for (int i = 0; i < 256; ++i) {
    // Index 0 is white and 255 black, so a row value counts as the amount of ink.
    const BYTE v = static_cast<BYTE>(255 - i);
    m_palette[static_cast<size_t>(i)] = Srgb{v, v, v};
  }
}

// The file is closed before the component is released, because CloseORV still calls the component.
CLyrFile::~CLyrFile() {
  m_ring.Disable();
  if (m_bOpen) CloseORV();
  if (m_pLayer) m_pLayer->LayerRelease();
  m_pLayer = nullptr;
}

// Records the code and the reason and answers 0, so that a method can report and return its
// failure in one statement.
int CLyrFile::Fail(DWORD code, int line, const char* operation, const char* why) {
  ORVERROR_SetLastDebugError(code, 0, kSource, line);
  ORVERROR_WriteToLOGFile("CLyrFile::%s() %s: %s\n", operation, m_strName.c_str(), why);
  return 0;
}

int CLyrFile::ComponentSet(PARAMETERSET set) {
  switch (set) {
    case PARSET_PLOTTER: return 0;
    case PARSET_ENGRAVER_B: return 2;
    default: return 1;  // engraver, scanner and a header read without a group
  }
}

// Null unless the buffer can take the full overview: the component receives only an address and no
// size along with it.
BYTE* CLyrFile::OverviewData() {
  return m_pOverview && m_pOverview->IsValid() && m_pOverview->GetSize() >= compbridge::kOverviewBytes
             ? m_pOverview->GetData()
             : nullptr;
}

// ---- Open and close --------------------------------------------------------------

// Layer files are made by the component's own tools, never here.
int CLyrFile::CreateORV(const DWORD&, const DWORD&, WORD, PUBTYPE) {
  return Fail(ERR_FILE_OPEN, __LINE__, "CreateORV", "layer files cannot be created");
}

int CLyrFile::OpenORV(int readOnly) {
  if (!m_pLayer) return Fail(ERR_FILE_OPEN, __LINE__, "OpenORV", "no layer component");
  m_bReadOnly = readOnly ? TRUE : FALSE;
  m_ring.Forget();
  if (!m_pLayer->LayerOpen(m_strName.c_str(), readOnly)) {
    m_bOpen = FALSE;
    return Fail(ERR_FILE_OPEN, __LINE__, "OpenORV", "the component cannot open it");
  }
  // Set before the size check; a refused file is closed again and the flag taken back, so no
  // failed open leaves the component holding the file.
  m_bOpen = TRUE;
  if (!CheckDeclaredSizes()) {
    m_pLayer->LayerClose();
    m_bOpen = FALSE;
    return 0;
  }
  // A file opened anew has its header read anew.
  m_bHeaderReadNeeded = true;
  return 1;
}

// Goes through the headers of all screens, numbered from 1, before any row is asked for. A screen
// whose header cannot be read is passed over here and does not stop the open.
int CLyrFile::CheckDeclaredSizes() {
  const int screens = m_pLayer->LayerGetScreenCount();
  for (int screen = 1; screen <= screens; ++screen) {
    SLayerHeader record;
    if (!m_pLayer->LayerReadHeader(screen, record.Data(), nullptr)) continue;  // the header read says why
    const DWORD rows = record.U32(H::kRows), pixels = record.U32(H::kPixels);
    // The product is taken in 64 bits: 65536 rows of 65536 pixels would wrap to 0 in 32 bits and
    // pass the test.
    if (uint64_t{rows} * pixels > imaging::kMaxImageBytes) {
      const std::string why = "screen " + std::to_string(screen) + " declares " + std::to_string(rows) + " rows of " +
                              std::to_string(pixels) + " pixels, more than a picture may hold";
      return Fail(ERR_IMAGE_LIBRARY, __LINE__, "OpenORV", why.c_str());
    }
  }
  return 1;
}

int CLyrFile::CloseORV() {
  m_ring.Forget();
  m_bOpen = FALSE;
  return m_pLayer ? m_pLayer->LayerClose() : 0;
}

// The component keeps the file; nothing to let go of for a while.
int CLyrFile::TempClose() { return 1; }
int CLyrFile::TempOpen() { return 1; }

// ---- Header ----------------------------------------------------------------------

void CLyrFile::ApplyDefaultPower() {
  const double power = ProfileSwitch("DefaultPower", 1) ? 100.0 : std::min(m_header.F64(H::kPower), 100.0);
  m_pKGV->SetParameter(KGV_POWER_FACTOR, power, kValid);
}

// Passes the parameter set on to the component each time, but reads the record only when one is
// due, after an open or a WriteHeader. Otherwise the parameters stay as they are, including what
// the caller has changed.
int CLyrFile::ReadHeader(PARAMETERSET set) {
  if (!m_pLayer || !m_pKGV) return Fail(ERR_FILE_READ, __LINE__, "ReadHeader", "no layer component");
  m_pLayer->LayerSetParameterSet(CurrentScreen(), ComponentSet(set));
  if (!m_bHeaderReadNeeded) return 1;
  if (!m_pLayer->LayerReadHeader(CurrentScreen(), m_header.Data(), OverviewData()))
    return Fail(ERR_FILE_READ, __LINE__, "ReadHeader", "the component cannot read the header");
  // Taken before the defaults go in, so that RememberRecord gets the bytes as the file has them.
  const SLayerHeader asRead = m_header;
  CKGVParameter& kgv = *m_pKGV;
  m_header.SetF64(H::kWidth, m_header.F64(H::kRepeatWidth));
  // A count of 0 gets the default speed if the switch allows it. The record in memory changes, but
  // the file keeps its own speed until a caller sets another.
  if (m_header.U32(H::kCount) == 0 && ProfileSwitch("DefaultSpeed", 1)) m_header.SetF64(H::kSpeed, 6.4);
  kgv.SetParameter(KGV_CIRCUMFERENCE, HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM), kValid);
  kgv.SetParameter(KGV_ZOOM, 1.0, kValid);
  ApplyDefaultPower();
  if (ProfileSwitch("DefaultEndless", 1)) kgv.SetParameter(KGV_ENDLESS, WORD{1}, kValid);
  kgv.SetParameter(KGV_END_OFFSET_X, 0.0, kValid);
  HeaderToKGV(PARSET_ENGRAVER);
  // Has to follow HeaderToKGV, which sets the circumference anew for an engraver. The height also
  // goes into the machine setup, since later HeaderToKGV calls fetch the circumference there and
  // would bring the old one back.
  if (ProfileSwitch("UseHeightAsRepeat", 0)) {
    const double height = m_header.F64(H::kRepeatHeight);
    m_header.SetF64(H::kCircumference, height);
    m_header.SetF64(H::kPlotCircumference, height);
    kgv.SetParameter(KGV_CIRCUMFERENCE, height, kValid);
    kgv.SetParameter(KGV_PLOT_CIRCUMFERENCE, height, kValid);
    HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, height);
  }
  kgv.CalcEngravingParameterReaktion(GetKGVContext(), KGV_ENDLESS);
  // Brings the recalculated parameters back into the record, so that record and parameters agree
  // before RememberRecord copies them.
  KGVToHeader(PARSET_ENGRAVER);
  RememberRecord(asRead);
  m_bHeaderReadNeeded = false;
  return 1;
}

// Keeps two states: the record as the file has it, and the record as it looks after defaults and
// conversions. The second is filled from the parameters just as KGVToHeader does it, so without a
// change by the caller the two compare equal.
void CLyrFile::RememberRecord(const SLayerHeader& asRead) {
  m_stored = asRead;
  m_derived = m_header;
  FillRecord(m_derived);
  m_bStoredKnown = true;
}

// Starts from the file's bytes and lays over them only the spans in which the current record
// differs from the derived one. If the file has speed 2.0 and the read put in 6.4, both records in
// memory say 6.4 and the 2.0 is kept; a caller's 5.0 differs and is stored. Without a remembered
// record the current one is taken whole.
SLayerHeader CLyrFile::RecordToStore() const {
  if (!m_bStoredKnown) return m_header;
  SLayerHeader record = m_stored;
  for (const Span& span : FilledSpans())
    if (std::memcmp(m_header.Data() + span.offset, m_derived.Data() + span.offset, span.size) != 0)
      std::memcpy(record.Data() + span.offset, m_header.Data() + span.offset, span.size);
  return record;
}

bool CLyrFile::StoreRecord(int screen) {
  const SLayerHeader record = RecordToStore();
  // Nothing the caller changed: the file stays as it is, byte for byte.
  if (m_bStoredKnown && std::memcmp(record.Data(), m_stored.Data(), SLayerHeader::kSize) == 0) return true;
  if (!m_pLayer->LayerWriteHeader(screen, record.Data())) return false;
  // The written record becomes the new basis for comparison, so a second store without changes
  // writes nothing.
  m_stored = record;
  m_derived = m_header;
  return true;
}

// Stores the record as it stands. Changed parameters reach it through KGVToHeader, which has to
// run first.
int CLyrFile::WriteHeader() {
  if (!m_pLayer) return Fail(ERR_FILE_WRITE, __LINE__, "WriteHeader", "no layer component");
  // Set before the store, so the next ReadHeader fetches the record again even when this write
  // fails.
  m_bHeaderReadNeeded = true;
  if (!StoreRecord(CurrentScreen()))
    return Fail(ERR_FILE_WRITE, __LINE__, "WriteHeader", "the component cannot write the header");
  return 1;
}

void CLyrFile::ApplyRasterGraph() {
  CKGVParameter& kgv = *m_pKGV;
  // A calibration file gets the straight graph, entry i = i, and the default graph file is not
  // consulted.
  if (Lower(m_strName).find(kCalibrationName) != std::string::npos) {
    for (int i = 0; i < 256; ++i) kgv.SetRastergraph(static_cast<WORD>(i), static_cast<WORD>(i), kValid);
    return;
  }
  char folder[1024] = {};
  HDWSETUP_GetDefaultPath(folder, sizeof folder);
  WORD graph[256];
  // Without a default graph file, the graph from the record and the raster type already set stay
  // in force.
  if (!ReadDefaultGraphFile(std::string(folder) + kDefaultGraphName, graph)) return;
  for (int i = 0; i < 256; ++i) kgv.SetRastergraph(static_cast<WORD>(i), graph[i], kValid);
  kgv.SetParameter(KGV_RASTER_TYPE, WORD{1}, kValid);
}

// Turns the record into parameters, by plotter or engraver fields depending on the machine group
// and not on the set, which is only remembered for a later change of screen. The order matters:
// the table fields go in first and the values computed from the picture replace some of them. For
// an engraver it also changes the record, which receives the circumference of the machine setup.
int CLyrFile::HeaderToKGV(PARAMETERSET set) {
  m_eHeaderSet = set;
  if (!m_pLayer || !m_pKGV) return Fail(ERR_FILE_READ, __LINE__, "HeaderToKGV", "no layer component");
  CKGVParameter& kgv = *m_pKGV;
  SLayerHeader& h = m_header;
  kgv.CalcDefaultMaschineParameter();
  const DWORD rows = h.U32(H::kRows), pixels = h.U32(H::kPixels);
  const double dropMm = h.F64(H::kDropMm), resX = h.F64(H::kResX), resY = h.F64(H::kResY);
  kgv.SetParameter(KGV_FILENAME, m_strName.c_str(), kValid);
  kgv.SetParameter(KGV_PIXEL_X, rows, kValid);
  kgv.SetParameter(KGV_PIXEL_Y, pixels, kValid);
  kgv.SetParameter(KGV_DROP, dropMm * resY, kValid);
  kgv.SetParameter(KGV_RES_X, resX, kValid);
  kgv.SetParameter(KGV_RES_Y, resY, kValid);
  kgv.SetParameter(KGV_WIDTH, SafeQuotient(rows, resX), kValid);
  kgv.SetParameter(KGV_HEIGHT, SafeQuotient(pixels, resY), kValid);
  kgv.SetParameter(KGV_DROP_MM, dropMm, kValid);
  kgv.SetParameter(KGV_ROWS_COMPRESSED, DWORD{0}, kValid);
  kgv.SetParameter(KGV_COLOUR_COUNT, DWORD{0}, kValid);

  const DWORD widthPixels = orv::ToInt<DWORD>(h.F64(H::kWidth) * resX);
  if (m_nMachineGroup == MASCHINENGRUPPE_PLOTTER) {
    FieldsToKGV(kPlotterFields, h, kgv);
    // The record's drop refers to the repeat height, the parameter to the picture height. A drop
    // of 0.5 at repeat height 200 in a picture 400 high becomes 0.25.
    kgv.SetParameter(KGV_PLOT_DROP,
                     SafeQuotient(h.F64(H::kDrop) * h.F64(H::kRepeatHeight), SafeQuotient(pixels, resY)), kValid);
    kgv.SetParameter(KGV_PLOT_TIME,
                     PlotTime(h.F64(H::kSpeed), h.F64(H::kCircumference), widthPixels, h.U16(H::kPlotMode)), kValid);
  } else {
    FieldsToKGV(kEngraverFields, h, kgv);
    const double circumference = HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM);
    h.SetF64(H::kCircumference, circumference);
    h.SetF64(H::kPlotCircumference, circumference);
    kgv.SetParameter(KGV_CIRCUMFERENCE, h.F64(H::kCircumference), kValid);
    kgv.SetParameter(KGV_PLOT_CIRCUMFERENCE, h.F64(H::kPlotCircumference), kValid);
    // Replaces the repeat width and resolution the table has just set by those of the picture:
    // 1000 rows at a resolution of 10 give a width of 100.
    kgv.SetParameter(KGV_ENG_REPEAT_WIDTH, SafeQuotient(rows, resX), kValid);
    kgv.SetParameter(KGV_ENG_RES_X, resX, kValid);
    kgv.SetParameter(KGV_ENG_TIME,
                     kgv.EngravingTime(m_nMachineGroup, h.F64(H::kSpeed), h.F64(H::kCircumference), widthPixels,
                                       h.U16(H::kEngraveMode)),
                     kValid);
  }
  FieldsToKGV(kRasterFields, h, kgv);
  kgv.SetParameter(KGV_RASTER_FILENAME, h.Text(H::kRasterName, H::kRasterNameBytes).c_str(), kValid);
  for (int i = 0; i < H::kGraphEntries; ++i) kgv.SetRastergraph(static_cast<WORD>(i), h.Graph(i), kValid);
  SetGraphValues();
  // The table is not rebuilt here; the next ReadRow does it from the finished parameters.
  m_bTableCurrent = false;
  const std::string remark = h.Text(H::kLongRemark, H::kLongRemarkBytes);
  if (!remark.empty()) kgv.SetParameter(KGV_LONG_REMARK, remark.c_str(), kValid);
  // Comes before the raster type, graph and power factor are set below, so this pass does not
  // alter those.
  for (int index = 1; index <= 100; ++index) kgv.MakeParameterInrange(index);
  // Overrides the type from the record. ApplyRasterGraph turns it into 1 when it finds a default
  // graph file, so it has to be called afterwards.
  kgv.SetParameter(KGV_RASTER_TYPE, WORD{2}, kValid);
  ApplyRasterGraph();
  ApplyDefaultPower();
  // What a read derives again is no change of the caller's to store.
  if (m_bStoredKnown) {
    m_derived = m_header;
    FillRecord(m_derived);
  }
  return 1;
}

int CLyrFile::KGVToHeader(PARAMETERSET) {
  if (!m_pLayer || !m_pKGV) return Fail(ERR_FILE_WRITE, __LINE__, "KGVToHeader", "no layer component");
  FillRecord(m_header);
  m_bTableCurrent = false;
  return 1;
}

// Writes the parameters into any record handed in, which lets KGVToHeader fill the current one and
// RememberRecord the copy for comparison. Bytes outside FilledSpans keep their values.
void CLyrFile::FillRecord(SLayerHeader& h) const {
  const CKGVParameter& kgv = *m_pKGV;
  h.SetU32(H::kRows, kgv.Get<DWORD>(KGV_PIXEL_X));
  h.SetU32(H::kPixels, kgv.Get<DWORD>(KGV_PIXEL_Y));
  h.SetF64(H::kResX, kgv.Get<double>(KGV_RES_X));
  h.SetF64(H::kResY, kgv.Get<double>(KGV_RES_Y));
  if (m_nMachineGroup == MASCHINENGRUPPE_PLOTTER) {
    KGVToFields(kPlotterFields, kgv, h);
    // The inverse of the read's scaling, so that a read and a write keep the drop.
    h.SetF64(H::kDrop, SafeQuotient(kgv.Get<double>(KGV_PLOT_DROP) * SafeQuotient(h.U32(H::kPixels), h.F64(H::kResY)),
                                    h.F64(H::kRepeatHeight)));
  } else {
    KGVToFields(kEngraverFields, kgv, h);
  }
  KGVToFields(kRasterFields, kgv, h);
  h.SetText(H::kRasterName, H::kRasterNameBytes, kgv.GetText(KGV_RASTER_FILENAME));
  for (int i = 0; i < H::kGraphEntries; ++i) {
    WORD value = 0;
    kgv.GetRastergraph(static_cast<WORD>(i), value);
    h.SetGraph(i, value);
  }
  h.SetText(H::kLongRemark, H::kLongRemarkBytes, kgv.GetText(KGV_LONG_REMARK));
  // Must come after the field tables, since both write their laser power to this same offset and
  // the power factor is meant to remain there.
  h.SetF64(H::kPower, kgv.Get<double>(KGV_POWER_FACTOR));
}

// ---- Screens -----------------------------------------------------------------------

WORD CLyrFile::GetSchablonenanzahl() {
  if (!m_pLayer) return 0;
  return static_cast<WORD>(std::clamp(m_pLayer->LayerGetScreenCount(), 0, 0xFFFF));
}

DWORD CLyrFile::GetSchablonenindex() {
  const int current = CurrentScreen();
  // Gives the screen as a single bit: screen 3 is mask 4. A screen above 32 has no bit and gives
  // 0.
  return current >= 1 && current <= 32 ? DWORD{1} << (current - 1) : 0;
}

// Changes the screen in a fixed order: store the record of the one left, select the new one, drop
// the cached rows, then read and convert the new header. Storing later would find the parameters
// of the wrong screen.
void CLyrFile::SetSchablonenindex(DWORD mask) {
  if (!m_pLayer || !m_pKGV) {
    ORVERROR_WriteToLOGFile("CLyrFile::SetSchablonenindex(0x%X) %s: no layer component\n", mask, m_strName.c_str());
    return;
  }
  // The lowest bit set decides: mask 6 means screen 2.
  const int screen = 1 + std::countr_zero(mask);
  // An empty mask needs its own test, as counting its zeros gives 32 and thus screen 33.
  if (mask == 0 || screen > m_pLayer->LayerGetScreenCount()) {
    ORVERROR_WriteToLOGFile("CLyrFile::SetSchablonenindex(0x%X) %s: no such screen, the screen stays %d\n", mask,
                            m_strName.c_str(), CurrentScreen());
    return;
  }
  const int current = CurrentScreen();
  // While a header read is still due, the parameters are not written back to the screen being
  // left.
  if (!m_bHeaderReadNeeded) {
    // The screen left keeps what was set for it.
    KGVToHeader(m_eHeaderSet);
    if (m_eHeaderSet == PARSET_ENGRAVER) m_pLayer->LayerSetParameterSet(current, 1);
    if (m_eHeaderSet == PARSET_PLOTTER) m_pLayer->LayerSetParameterSet(current, 0);
    // A file opened read-only keeps the changes of the screen left out of the file. A failed write
    // is reported, but the change of screen goes on.
    if (!m_bReadOnly && !StoreRecord(current))
      Fail(ERR_FILE_WRITE, __LINE__, "SetSchablonenindex", "the header of the screen left cannot be written");
  }
  m_pLayer->LayerSelectScreen(screen);
  // Rows of the screen left must not answer for the new one.
  m_ring.Forget();
  // The remembered record belongs to the screen left, so nothing may be compared with it until
  // RememberRecord takes the new one.
  m_bStoredKnown = false;
  if (!m_pLayer->LayerReadHeader(CurrentScreen(), m_header.Data(), OverviewData())) {
    Fail(ERR_FILE_READ, __LINE__, "SetSchablonenindex", "the component cannot read the header");
    return;
  }
  const SLayerHeader asRead = m_header;
  HeaderToKGV(m_eHeaderSet);
  if (m_eHeaderSet == PARSET_ENGRAVER &&
      m_pKGV->Get<double>(KGV_CIRCUMFERENCE) != m_pKGV->GetDefaultParameter(KGV_CIRCUMFERENCE))
    m_pKGV->CalcEngravingParameterReaktion(GetKGVContext(), KGV_CIRCUMFERENCE);
  RememberRecord(asRead);
}

const char* CLyrFile::GetScreenName(int screen) {
  const char* name = m_pLayer ? m_pLayer->LayerGetScreenName(screen) : nullptr;
  return name ? name : "";
}

Srgb CLyrFile::GetPalettenEintrag(WORD index) { return index < 256 ? m_palette[index] : Srgb{}; }

int CLyrFile::EngravingParameterFehlermarkierung() {
  const int result = CFileIO::EngravingParameterFehlermarkierung();
  // The base class marks its errors first; a record in this state then gets the flag on every
  // parameter.
  if (m_pKGV && m_header.U16(H::kLayerState) == H::kAllInError)
    for (int index = 0; index < CKGVParameter::kCount; ++index) m_pKGV->SetFehlerFlag(index);
  return result;
}

bool CLyrFile::StoresParameter(int index) {
  // While the default power is in force, the factor in the file is not used, so it does not count
  // as stored.
  if (index == KGV_POWER_FACTOR) return !ProfileSwitch("DefaultPower", 1);
  return CFileIO::StoresParameter(index);
}

// ---- Rows ------------------------------------------------------------------------------

DWORD CLyrFile::GetRowlen(DWORD row) {
  DWORD length = 0;
  if (!m_pLayer || !m_pLayer->LayerGetRowLength(CurrentScreen(), row, &length)) {
    Fail(ERR_FILE_READ, __LINE__, "GetRowlen", ("no length of row " + std::to_string(row)).c_str());
    return 0;
  }
  return length;
}

// Reads one row into the caller's memory and serves as the reader of the ring. On failure it gives
// the length the row needs: with room for 1150 bytes and a row of 3000 it answers false and 3000,
// and the ring grows the slot and asks again.
bool CLyrFile::ReadComponentRow(DWORD row, BYTE* dst, DWORD room, DWORD& length) {
  // Goes in as the room available and comes back as the length of the row.
  length = room;
  BYTE* data = dst;
  if (m_pLayer->LayerReadRow(CurrentScreen(), row, &data, &length)) {
    // A component may hand its own bytes instead of filling ours.
    length = std::min(length, room);
    // The component's bytes might overlap the target, which memmove allows for.
    if (data != dst && data) std::memmove(dst, data, length);
    return true;
  }
  // Tell the cache the room the row needs.
  length = 0;
  DWORD needed = 0;
  if (m_pLayer->LayerGetRowLength(CurrentScreen(), row, &needed)) length = needed;
  return false;
}

// Unlike most methods here it answers 0 for success and 1 for failure. Running without a ring is
// also a success, since ReadRow then reads directly. The header must have been read, because the
// rows and pixels come from the record.
DWORD CLyrFile::EnableReadCache(DWORD slots, int option) {
  m_ring.Disable();
  m_bTableCurrent = false;
  if (!m_pLayer) {
    Fail(ERR_OUT_OF_MEMORY, __LINE__, "EnableReadCache", "no layer component");
    return 1;
  }
  const DWORD rows = m_header.U32(H::kRows);
  // A pattern with fewer rows than slots gets no ring: 5 rows and 8 slots give 0.
  DWORD n = rows < slots ? 0 : slots;
  if (n == 0) return 0;
  // A file gives no more rows than its stored bytes can hold, whatever it
  // declares: the ring is no longer than that, so a small file costs little.
  DWORD held = 0;
  if (!m_pLayer->LayerGetRowsHeld(CurrentScreen(), &held)) held = 0;
  if (held < n) {
    ORVERROR_WriteToLOGFile("CLyrFile::EnableReadCache(%u, %d) %s: screen %d declares %u rows, its stored bytes hold "
                            "%u at most: %u slots\n",
                            slots, option, m_strName.c_str(), CurrentScreen(), rows, held, held);
    n = held;
    if (n == 0) return 0;
  }
  // A slot holds one row as the file has it. Room for the rows around the
  // drum from the record's circumference and resolution is not taken: a
  // record may claim any, a file's rows are as long as its page is wide. A
  // longer row grows its slot when it comes.
  DWORD slot = m_header.U32(H::kPixels);
  DWORD first = 0;
  // The first row may be longer than the pixel count says, and the larger of the two sets the slot
  // size.
  if (m_pLayer->LayerGetRowLength(CurrentScreen(), 0, &first)) slot = std::max(slot, first);
  const uint64_t slotBytes = uint64_t{slot} + kSlotSpare;
  // The first test keeps the size with its slack within 32 bits. The second counts one slot more
  // than asked for, because the ring also makes a look-back slot.
  if (slotBytes > 0xFFFFFFFFull - CBuffer::kSlack || (slotBytes + CBuffer::kSlack) * (uint64_t{n} + 1) > kMaxCacheBytes ||
      !m_ring.Enable(n, static_cast<DWORD>(slotBytes))) {
    m_ring.Disable();
    ORVERROR_SetLastDebugError(ERR_OUT_OF_MEMORY, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Error CLyrFile::EnableReadCache(%d, %d), %d\n", static_cast<int>(n), option,
                            orv::Saturate<int>(slotBytes));
    return 1;
  }
  return 0;
}

// Fetches the row, fills in an empty one and applies the row type, all within the caller's buffer.
// The length is set only at the end, so a failure leaves it at 0.
int CLyrFile::ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) {
  length = 0;
  if (!m_pLayer) return Fail(ERR_FILE_READ, __LINE__, "ReadRow", "no layer component");
  if (!buffer.IsValid()) return Fail(ERR_FILE_READ, __LINE__, "ReadRow", "no buffer");
  BYTE* out = buffer.GetData();
  DWORD n = 0;
  if (m_ring.IsOn()) {
    auto read = [this](DWORD r, BYTE* dst, DWORD room, DWORD& got) { return ReadComponentRow(r, dst, room, got); };
    const BYTE* cached = m_ring.Row(row, m_header.U32(H::kRows), read, n);
    if (!cached) return Fail(ERR_FILE_READ, __LINE__, "ReadRow", ("row " + std::to_string(row) + " cannot be read").c_str());
    if (n > buffer.GetSize())
      return Fail(ERR_FILE_READ, __LINE__, "ReadRow", ("row " + std::to_string(row) + " is longer than the buffer").c_str());
    // Copied because the steps below change the bytes in place, and the cached row must stay as
    // the file has it.
    std::memcpy(out, cached, n);
  } else {
    if (!ReadComponentRow(row, out, buffer.GetSize(), n))
      return Fail(ERR_FILE_READ, __LINE__, "ReadRow", ("row " + std::to_string(row) + " cannot be read").c_str());
  }
  if (!m_bTableCurrent) GenerateGraphTranslationTable();
  // A row without bytes stands for a blank one: it becomes a full width of zeros, which then pass
  // the table like any other row.
  if (n == 0) {
    n = m_header.U32(H::kPixels);
    if (n > buffer.GetSize())
      return Fail(ERR_FILE_READ, __LINE__, "ReadRow", ("empty row " + std::to_string(row) + " is wider than the buffer").c_str());
    std::memset(out, 0, n);
  }
  // An inverted row is inverted first and then translated as well. Any row type other than these
  // two delivers the bytes as read.
  if (rowType == ROW_INVERTED) ASM_InvertGRTBuffer(out, n);
  if (rowType == ROW_TRANSLATED || rowType == ROW_INVERTED)
    ASM_GrtReiheTransformieren(out, n, m_abGraphTable, sizeof m_abGraphTable);
  length = n;
  return 1;
}

// Parameters changed directly show in translated rows only after this has run again. HeaderToKGV,
// KGVToHeader and EnableReadCache see to that by clearing the flag, and the next ReadRow then
// calls it.
void CLyrFile::GenerateGraphTranslationTable() {
  if (!m_pKGV) return;
  BuildLayerTranslationTable(*m_pKGV, m_abGraphTable);
  m_bTableCurrent = true;
}
