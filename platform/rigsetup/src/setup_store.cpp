#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "default_list.h"
#include "setup_entries.h"
#include "faultbook/faultbook.h"
#include "orv/number_text.h"
#include "orv/text.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace {

constexpr const char* kValues = "Values";
constexpr const char* kTexts = "Texts";
constexpr const char* kArrays = "Arrays";
constexpr const char* kGeneral = "General";

std::mutex g_mutex;
winsys::IniFile g_file;
bool g_loaded = false;
// Values set while the file could not be saved: in effect until the program
// ends (or the next save of the same entry), under g_mutex.
std::map<std::pair<std::string, std::string>, std::string> g_unsaved;
// Names of entries not stored that the operator has not been told of yet.
std::vector<std::string> g_untold;
std::string g_startupNotice;
// Each damaged entry is logged once, not at every read of a polling loop.
std::mutex g_reportedMutex;
std::set<std::string> g_reported;
std::atomic<rigsetup::MeasureTextReplacer> g_replacer{nullptr};

std::pair<std::string, std::string> UnsavedKey(const char* section, const std::string& key) {
  std::string upper = key;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return {section, upper};
}

winsys::IniFile& File() {
  std::string path = rigsetup::SetupFilePath();
  if (!g_loaded || g_file.Path() != path) {
    g_file.Load(path);
    g_loaded = true;
  }
  return g_file;
}

std::string FormatDouble(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// True the first time the entry is reported (the set is bounded).
bool FirstReport(const std::string& entry) {
  std::lock_guard lock(g_reportedMutex);
  return g_reported.size() < 1000 && g_reported.insert(entry).second;
}

// A stored value that is not a number of its type: its leading digits or a 0
// would silently change the machine (119=abc would switch the emulation
// off), so the caller gets the fallback and the log says which entry it was.
// Called without the store's lock: the log may show a message.
template <typename T>
T ParseOr(const char* section, const std::string& key, const std::string& text, T fallback) {
  if (auto v = orv::ParseNumber<T>(text)) return *v;
  if (FirstReport(std::string(section) + "/" + key + "=" + text))
    ORVERROR_WriteToLOGFile("rigsetup: [%s] %s='%s' in the setup file is not a number; %s is used\n", section,
                            key.c_str(), text.c_str(), FormatDouble(static_cast<double>(fallback)).c_str());
  return fallback;
}

std::string EntryText(int id) {
  const rigsetup::SetupEntryInfo* info = rigsetup::FindEntryInfo(id);
  std::string text = "Setup " + std::to_string(id);
  if (info) text += std::string(": ") + info->text;
  return text;
}

std::string EntryName(const char* section, const std::string& key) {
  if (section == std::string(kValues) || section == std::string(kTexts)) {
    if (auto id = orv::ParseNumber<int>(key)) return EntryText(*id);
  }
  return "[" + std::string(section) + "] " + key;
}

// Writes the list's entries the file lacks; their names and values go to
// *filled when given.
void FillDefaults(winsys::IniFile& file, std::vector<std::string>* filled) {
  for (const auto* d = rigsetup::DefaultsBegin(); d != rigsetup::DefaultsEnd(); ++d) {
    std::string key = std::to_string(d->id);
    if (file.Get(kValues, key)) continue;
    file.Set(kValues, key, FormatDouble(d->value));
    if (filled) filled->push_back(EntryText(d->id) + " = " + FormatDouble(d->value));
  }
  if (!file.Get(kGeneral, "Device")) {
    file.Set(kGeneral, "Device", rigsetup::kDefaultDevice);
    if (filled) filled->push_back(std::string("[General] Device = ") + rigsetup::kDefaultDevice);
  }
}

// A link whose file is not there (a share not mounted): the machine's file
// may be behind it, so nothing is written in its place.
bool IsDanglingLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool SetupFileMissing() {
  struct stat st {};
  return ::stat(rigsetup::SetupFilePath().c_str(), &st) != 0 && errno == ENOENT;
}

// Takes the store's lock itself and logs a failure after releasing it: the
// log may show a message, which must not run while the store is locked. A
// value that could not be saved is in effect all the same.
bool Store(const char* section, const std::string& key, const std::string& value) {
  std::string error;
  {
    std::lock_guard lock(g_mutex);
    // A new file starts as a whole one: a file that exists lacks no entry
    // of the list unless it was damaged.
    const bool saved = !IsDanglingLink(rigsetup::SetupFilePath()) &&
                       File().Update(
                           [&](winsys::IniFile& file) {
                             if (SetupFileMissing()) FillDefaults(file, nullptr);
                             return file.Set(section, key, value);
                           },
                           &error);
    if (!saved && error.empty()) error = "it is a link to a file that is not there";
    if (saved) {
      g_unsaved.erase(UnsavedKey(section, key));
      return true;
    }
    // Only a value the file could take holds in memory.
    winsys::IniFile check;
    if (check.Set(section, key, value) && g_unsaved.insert_or_assign(UnsavedKey(section, key), value).second)
      g_untold.push_back(EntryName(section, key));
  }
  ORVERROR_WriteToLOGFile("rigsetup: cannot save the setup file: %s; %s=%s holds until the program ends\n",
                          error.c_str(), key.c_str(), value.c_str());
  return false;
}

// The stored text of an entry, copied under the lock.
std::optional<std::string> Stored(const char* section, const std::string& key) {
  std::lock_guard lock(g_mutex);
  if (auto it = g_unsaved.find(UnsavedKey(section, key)); it != g_unsaved.end()) return it->second;
  const std::string* v = File().Get(section, key);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

std::string GeneralText(const char* key, const std::string& fallback) {
  return Stored(kGeneral, key).value_or(fallback);
}

// An operator writes a note after a value ("119 = 0 ; real machine"): a
// number ends where a comment begins.
std::string NumberPart(std::string_view text) {
  return std::string(orv::TrimBlanks(text.substr(0, text.find_first_of(";#"))));
}

template <typename T>
T StoredNumber(const char* section, const std::string& key, T fallback) {
  auto text = Stored(section, key);
  return text ? ParseOr<T>(section, key, NumberPart(*text), fallback) : fallback;
}

// The numbers of [General] with the value that holds without one.
struct GeneralEntry {
  const char* key;
  bool whole;
  double fallback;
};
constexpr GeneralEntry kGeneralNumbers[] = {
    {"Language", true, LANGUAGE_ENGLISH},    {"OperatorMode", true, 1},  {"CalibrationMode", true, 0},
    {"MeasureMM", true, 1},                  {"DrumSpeedMPS", true, 1},  {"Resolution", true, RESOLUTION_PIXEL_PER_MM},
    {"ExternalRotationAngle", false, 0},     {"ExposingSMFrequence", false, 0},
};

// ExposingSMFrequence stands for every ExposingSMFrequence<n>.
const GeneralEntry* FindGeneral(std::string_view key) {
  for (const GeneralEntry& g : kGeneralNumbers) {
    const std::string_view name = g.key;
    if (orv::EqualsNoCase(key, name)) return &g;
    if (name == "ExposingSMFrequence" && key.size() > name.size() && orv::EqualsNoCase(key.substr(0, name.size()), name) &&
        orv::ParseNumber<int>(key.substr(name.size())))
      return &g;
  }
  return nullptr;
}

template <typename T>
T GeneralNumber(const char* key) {
  const GeneralEntry* g = FindGeneral(key);
  return StoredNumber<T>(kGeneral, key, static_cast<T>(g ? g->fallback : 0));
}

int GeneralInt(const char* key) { return GeneralNumber<int>(key); }

void SetGeneral(const char* key, const std::string& value) {
  Store(kGeneral, key, value);
}

BOOL CopyOut(char* buffer, int size, const std::string& text) {
  if (!buffer || size <= 0) return FALSE;
  orv::CopyText(buffer, static_cast<size_t>(size), text);
  return text.size() < static_cast<size_t>(size) ? TRUE : FALSE;
}

std::string ArrayKey(const char* name, int index) { return std::string(name) + "." + std::to_string(index); }

// A value of the file outside its entry's range is no machine's: the
// fallback holds and the log names key and value once.
double InRangeOr(int id, double value, double fallback) {
  const rigsetup::SetupEntryInfo* info = rigsetup::FindEntryInfo(id);
  if (!info || (value >= info->min && value <= info->max)) return value;
  const std::string key = std::to_string(id);
  if (FirstReport("Values/" + key + "=" + FormatDouble(value)))
    ORVERROR_WriteToLOGFile("rigsetup: [Values] %s=%s in the setup file is outside %s to %s (%s); %s is used\n",
                            key.c_str(), FormatDouble(value).c_str(), FormatDouble(info->min).c_str(),
                            FormatDouble(info->max).c_str(), EntryText(id).c_str(), FormatDouble(fallback).c_str());
  return fallback;
}

// A file is text when it holds no control bytes but line ends and tabs.
bool IsText(const std::string& bytes) {
  for (unsigned char c : bytes)
    if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F) return false;
  return true;
}

// Keeps the damaged file as it is beside the setup file, under a name no
// earlier copy has; the name, or "" when it could not be written.
std::string KeepDamagedCopy(const std::string& bytes, std::string* error) {
  const std::string base = rigsetup::SetupFilePath() + ".damaged-" + winsys::LocalTimeText("%Y%m%d-%H%M%S");
  for (int n = 1; n < 100; ++n) {
    const std::string path = n == 1 ? base : base + "-" + std::to_string(n);
    if (winsys::ReadWholeFile(path) || errno != ENOENT) continue;
    return winsys::WriteFileAtomic(path, bytes, error) ? path : std::string();
  }
  if (error) *error = "no free name beside " + base;
  return std::string();
}

// What the file holds that the machine cannot take as it stands, one line
// each with the value in force instead. Takes the store's lock itself.
std::vector<std::string> UnusableValues() {
  struct Raw {
    const char* section;
    std::string key, number;
  };
  std::vector<Raw> raw;
  {
    std::lock_guard lock(g_mutex);
    const winsys::IniFile& file = File();
    for (const char* section : {kValues, kArrays, kGeneral})
      for (const std::string& key : file.Keys(section))
        if (const std::string* text = file.Get(section, key)) raw.push_back({section, key, NumberPart(*text)});
  }
  std::vector<std::string> lines;
  for (const Raw& r : raw) {
    const std::optional<double> value = orv::ParseNumber<double>(r.number);
    std::string why = value ? "" : "which is no number";
    std::string name;
    double inForce = 0.0;
    if (r.section == kValues) {
      const std::optional<int> id = orv::ParseNumber<int>(r.key);
      if (!id || std::to_string(*id) != r.key) continue;  // no entry reads it
      const rigsetup::SetupEntryInfo* info = rigsetup::FindEntryInfo(*id);
      if (value && info && (*value < info->min || *value > info->max))
        why = "outside " + FormatDouble(info->min) + " to " + FormatDouble(info->max);
      name = EntryText(*id);
      if (!why.empty()) inForce = HDWSETUP_GetSetupValue(*id);
    } else if (r.section == kGeneral) {
      const GeneralEntry* g = FindGeneral(r.key);
      if (!g) continue;  // a text
      if (value && g->whole && !orv::ParseNumber<int>(r.number)) why = "which is no whole number";
      name = EntryName(r.section, r.key);
      inForce = g->fallback;
    } else {
      name = EntryName(r.section, r.key);
    }
    if (why.empty()) continue;
    lines.push_back(name + " holds '" + r.number + "', " + why + "; now in force: " + FormatDouble(inForce));
  }
  return lines;
}

// Why a setup file that is there cannot be read, "" when it can or is not there.
std::string WhyUnreadable(const std::string& path) {
  if (winsys::ReadWholeFile(path)) return std::string();
  const int error = errno;
  struct stat st {};
  if (IsDanglingLink(path)) return "it is a link to a file that is not there";
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
  return S_ISREG(st.st_mode) ? std::strerror(error) : "it is no regular file";
}

// Why the emulation holds when the setup file does not plainly say 119=1,
// "" when it does (or the emulation is off). `readable` is false when the
// file could not be taken as written, which the notice says already.
std::string WhyEmulation(const std::optional<std::string>& text, const std::vector<std::string>& repeated,
                         bool readable) {
  if (std::trunc(HDWSETUP_GetSetupValue(SETUP_EMULATION)) == 0.0) return std::string();
  const std::string entry = EntryText(SETUP_EMULATION);
  if (!readable && !text) return "the shipped value of " + entry + " holds";
  if (!text) return "the setup file has no " + entry + "; the shipped value holds";
  const std::string number = NumberPart(*text);
  const std::string key = "[" + std::string(kValues) + "] " + std::to_string(SETUP_EMULATION);
  if (std::find_if(repeated.begin(), repeated.end(), [&](const std::string& r) { return orv::EqualsNoCase(r, key); }) !=
      repeated.end())
    return entry + " is given more than once; the last, '" + number + "', holds";
  const std::optional<double> value = orv::ParseNumber<double>(number);
  if (!value) return entry + " holds '" + number + "', which is no number; the shipped value holds";
  if (*value == 1.0) return std::string();
  return entry + " holds '" + number + "', which is neither 0 nor 1, and counts as emulation";
}

}  // namespace

double HDWSETUP_GetSetupValue(int id) {
  const rigsetup::DefaultEntry* d = rigsetup::FindDefault(id);
  const double fallback = d ? d->value : 0.0;
  return InRangeOr(id, StoredNumber(kValues, std::to_string(id), fallback), fallback);
}

BOOL HDWSETUP_SetSetupValue(int id, double value) {
  if (!std::isfinite(value)) return FALSE;
  return Store(kValues, std::to_string(id), FormatDouble(value)) ? TRUE : FALSE;
}

BOOL HDWSETUP_GetSetupValueEx(int id, char* buffer, int size) {
  return CopyOut(buffer, size, Stored(kTexts, std::to_string(id)).value_or(""));
}

BOOL HDWSETUP_SetSetupValueEx(int id, const char* text) {
  if (!text) return FALSE;
  return Store(kTexts, std::to_string(id), text) ? TRUE : FALSE;
}

BOOL HDWSETUP_GetSetupEntry(int id, char* buffer, int size) { return CopyOut(buffer, size, EntryText(id)); }

double HDWSETUP_GetCustomArray(const char* name, int index) {
  if (!name || !*name || index < 0) return 0.0;
  return StoredNumber(kArrays, ArrayKey(name, index), 0.0);
}

BOOL HDWSETUP_SetCustomArray(const char* name, int index, double value) {
  if (!name || !*name || index < 0 || !std::isfinite(value)) return FALSE;
  return Store(kArrays, ArrayKey(name, index), FormatDouble(value)) ? TRUE : FALSE;
}

BOOL HDWSETUP_GetDefaultPath(char* buffer, int size) {
  std::string path = GeneralText("DefaultPath", winsys::DataFolder());
  if (path.empty() || path.back() != '/') path += "/";
  return CopyOut(buffer, size, path);
}

BOOL HDWSETUP_GetDevice(char* buffer, int size) {
  return CopyOut(buffer, size, GeneralText("Device", rigsetup::kDefaultDevice));
}

BOOL HDWSETUP_GetVersionInfo(char* buffer, int size) { return CopyOut(buffer, size, "rigsetup 1.0"); }

int HDWSETUP_GetLanguage() { return GeneralInt("Language"); }
int HDWSETUP_GetOperatorMode() { return GeneralInt("OperatorMode"); }
BOOL HDWSETUP_IsCalibrationModeOn() { return GeneralInt("CalibrationMode") ? TRUE : FALSE; }
BOOL HDWSETUP_IsMeasureMM() { return GeneralInt("MeasureMM") ? TRUE : FALSE; }
BOOL HDWSETUP_IsDrumSpeedMPS() { return GeneralInt("DrumSpeedMPS") ? TRUE : FALSE; }
int HDWSETUP_GetResolution() { return GeneralInt("Resolution"); }
double HDWSETUP_GetExternalRotationAngle() { return GeneralNumber<double>("ExternalRotationAngle"); }
double HDWSETUP_GetExposingSMFrequence(int index) {
  return GeneralNumber<double>(("ExposingSMFrequence" + std::to_string(index)).c_str());
}

BOOL HDWSETUP_ReplaceMeasureItemText(void* window, const SMEASUREITEM* items, int count) {
  if (count < 0 || (!items && count > 0)) return FALSE;
  rigsetup::MeasureTextReplacer replacer = g_replacer.load();
  if (!replacer) return TRUE;
  const int resolution = HDWSETUP_GetResolution();
  const char* resolutionLabel = resolution == RESOLUTION_DPI          ? "dpi"
                                : resolution == RESOLUTION_MICROMETRE ? "\u00b5m"
                                                                      : "p/mm";
  const char* lengthLabel = HDWSETUP_IsMeasureMM() ? "mm" : "inch";
  const char* speedLabel = HDWSETUP_IsDrumSpeedMPS() ? "m/s" : "cm/s";
  for (int i = 0; i < count; ++i) {
    const SMEASUREITEM& item = items[i];
    const char* label = item.a == 0 ? resolutionLabel : item.b == 1 ? speedLabel : lengthLabel;
    replacer(window, item.controlId, label);
  }
  return TRUE;
}

void HDWSETUP_InitDefaultList() {
  std::string error;
  std::string damage;  // why the file on disk is no whole setup file
  std::string keptAs;
  std::string keepError;
  std::vector<std::string> shipped;  // entries of a damaged file filled from the list
  std::unique_lock lock(g_mutex);
  const std::string path = rigsetup::SetupFilePath();
  struct stat st {};
  const bool firstStart = ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
  const bool danglingLink = IsDanglingLink(path);
  const bool saved = File().Update(
      [&](winsys::IniFile& file) {
        if (danglingLink) return false;
        // A file that exists is a machine's: every entry of the list was
        // written into it at its first start, and the values set since.
        const std::optional<std::string> bytes = winsys::ReadWholeFile(path);
        const bool text = !bytes || IsText(*bytes);
        if (!text) {
          damage = "it is not a text file";
          file.Clear();
        }
        std::vector<std::string> missing;
        FillDefaults(file, &missing);
        if (!bytes) return true;
        if (damage.empty() && !missing.empty()) damage = "entries are missing; it may have been cut short";
        if (damage.empty()) return true;
        shipped = std::move(missing);
        keptAs = KeepDamagedCopy(*bytes, &keepError);
        // Without a copy the damaged file stays as it is; the list's values
        // hold in memory only.
        return !keptAs.empty();
      },
      &error);
  const std::vector<std::string> repeated = File().Repeated();
  const std::string* emulationEntry = File().Get(kValues, std::to_string(SETUP_EMULATION));
  const std::optional<std::string> emulationText =
      emulationEntry ? std::optional<std::string>(*emulationEntry) : std::nullopt;
  lock.unlock();
  std::string notice;
  const std::string why = damage.empty() && !saved ? WhyUnreadable(path) : std::string();
  if (!damage.empty()) {
    std::string list;
    for (const std::string& entry : shipped) list += "\n" + entry;
    const std::string kept = !keptAs.empty() ? "It is kept as " + keptAs + "."
                                             : "No copy of it could be written (" + keepError + "); it is left as it is.";
    ORVERROR_WriteToLOGFile("rigsetup: the setup file %s cannot be read as it was written (%s). %s Values from the shipped list:%s\n",
                            path.c_str(), damage.c_str(), kept.c_str(), list.c_str());
    notice = "The setup file " + path + " cannot be read as it was written (" + damage + "). " + kept +
             "\nThese values now come from the shipped list:" + list;
  } else if (!why.empty()) {
    // Nothing is written over it: it may be the machine's file, out of reach for now.
    notice = "The setup file " + path + " cannot be read (" + why + "). Every value is the shipped one until it can be.";
    ORVERROR_WriteToLOGFile("rigsetup: %s\n", notice.c_str());
  } else if (!saved) {
    ORVERROR_WriteToLOGFile("rigsetup: cannot write the default list: %s\n", error.c_str());
  }
  const std::vector<std::string> unusable = UnusableValues();
  if (!unusable.empty()) {
    // Left in the file: the operator mends what was meant, no guess of ours replaces it.
    std::string part = "The setup file " + path + " holds values the machine cannot take; they stay in the file as written:";
    for (const std::string& line : unusable) part += "\n" + line;
    ORVERROR_WriteToLOGFile("rigsetup: %s\n", part.c_str());
    notice += (notice.empty() ? "" : "\n\n") + part;
  }
  if (!repeated.empty()) {
    std::string part = "The setup file " + path + " names entries more than once; the last value of each holds:";
    for (const std::string& name : repeated) part += "\n" + name;
    ORVERROR_WriteToLOGFile("rigsetup: %s\n", part.c_str());
    notice += (notice.empty() ? "" : "\n\n") + part;
  }
  const std::string emulation = firstStart ? std::string() : WhyEmulation(emulationText, repeated, damage.empty() && why.empty());
  if (notice.empty() && emulation.empty()) return;
  if (std::trunc(HDWSETUP_GetSetupValue(SETUP_EMULATION)) != 0.0) {
    const std::string sentence = "The machine now runs in emulation: an engraving drives nothing" +
                                 (emulation.empty() ? std::string() : " (" + emulation + ")") +
                                 ". Check the setup values (119=0 is the machine, 119=1 emulation).";
    if (!emulation.empty()) ORVERROR_WriteToLOGFile("rigsetup: %s\n", sentence.c_str());
    notice += (notice.empty() ? "" : "\n\n") + sentence;
  }
  std::lock_guard noticeLock(g_mutex);
  g_startupNotice = notice;
}

void HDWSETUP_CleanUpDLL() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
  g_unsaved.clear();
  g_untold.clear();
  g_startupNotice.clear();
  std::lock_guard reportedLock(g_reportedMutex);
  g_reported.clear();
}

namespace rigsetup {

void SetDevice(const std::string& name) { SetGeneral("Device", name); }
void SetLanguage(int language) { SetGeneral("Language", std::to_string(language)); }
void SetOperatorMode(int mode) { SetGeneral("OperatorMode", std::to_string(mode)); }
void SetMeasureMM(bool mm) { SetGeneral("MeasureMM", mm ? "1" : "0"); }
void SetDrumSpeedMPS(bool mps) { SetGeneral("DrumSpeedMPS", mps ? "1" : "0"); }
void SetResolutionUnit(int unit) { SetGeneral("Resolution", std::to_string(unit)); }
void SetCalibrationMode(bool on) { SetGeneral("CalibrationMode", on ? "1" : "0"); }
void SetDefaultPath(const std::string& folder) { SetGeneral("DefaultPath", folder); }
void SetExternalRotationAngle(double degrees) { SetGeneral("ExternalRotationAngle", std::to_string(degrees)); }

double DefaultValue(int id) {
  const DefaultEntry* d = FindDefault(id);
  return d ? d->value : 0.0;
}

std::string TakeStartupNotice() {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_startupNotice, std::string());
}

std::vector<std::string> TakeUnsavedValues() {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_untold, {});
}

void Reset() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
  g_unsaved.clear();
  g_untold.clear();
  g_startupNotice.clear();
  std::lock_guard reportedLock(g_reportedMutex);
  g_reported.clear();
}

std::string SetupFilePath() { return winsys::DataFolder() + "/setup.ini"; }

void SetMeasureTextReplacer(MeasureTextReplacer replacer) { g_replacer = replacer; }
MeasureTextReplacer CurrentMeasureTextReplacer() { return g_replacer.load(); }

}  // namespace rigsetup
