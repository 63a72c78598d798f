#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "default_list.h"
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
// Each damaged entry is logged once, not at every read of a polling loop.
std::mutex g_reportedMutex;
std::set<std::string> g_reported;
std::atomic<rigsetup::MeasureTextReplacer> g_replacer{nullptr};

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

// A stored value that is not a number of its type: its leading digits or a 0
// would silently change the machine (119=abc would switch the emulation
// off), so the caller gets the fallback and the log says which entry it was.
// Called without the store's lock: the log may show a message.
template <typename T>
T ParseOr(const char* section, const std::string& key, const std::string& text, T fallback) {
  if (auto v = orv::ParseNumber<T>(text)) return *v;
  bool first;
  {
    std::lock_guard lock(g_reportedMutex);
    first = g_reported.size() < 1000 && g_reported.insert(std::string(section) + "/" + key + "=" + text).second;
  }
  if (first)
    ORVERROR_WriteToLOGFile("rigsetup: [%s] %s='%s' in the setup file is not a number; %s is used\n", section,
                            key.c_str(), text.c_str(), FormatDouble(static_cast<double>(fallback)).c_str());
  return fallback;
}

// Takes the store's lock itself and logs a failure after releasing it: the
// log may show a message, which must not run while the store is locked.
bool Store(const char* section, const std::string& key, const std::string& value) {
  std::string error;
  {
    std::lock_guard lock(g_mutex);
    if (File().SetAndSave(section, key, value, &error)) return true;
  }
  ORVERROR_WriteToLOGFile("rigsetup: cannot save the setup file: %s\n", error.c_str());
  return false;
}

// The stored text of an entry, copied under the lock.
std::optional<std::string> Stored(const char* section, const std::string& key) {
  std::lock_guard lock(g_mutex);
  const std::string* v = File().Get(section, key);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

std::string GeneralText(const char* key, const std::string& fallback) {
  return Stored(kGeneral, key).value_or(fallback);
}

template <typename T>
T StoredNumber(const char* section, const std::string& key, T fallback) {
  auto text = Stored(section, key);
  return text ? ParseOr<T>(section, key, *text, fallback) : fallback;
}

template <typename T>
T GeneralNumber(const char* key, T fallback) {
  return StoredNumber<T>(kGeneral, key, fallback);
}

int GeneralInt(const char* key, int fallback) { return GeneralNumber<int>(key, fallback); }

void SetGeneral(const char* key, const std::string& value) {
  Store(kGeneral, key, value);
}

BOOL CopyOut(char* buffer, int size, const std::string& text) {
  if (!buffer || size <= 0) return FALSE;
  orv::CopyText(buffer, static_cast<size_t>(size), text);
  return text.size() < static_cast<size_t>(size) ? TRUE : FALSE;
}

std::string ArrayKey(const char* name, int index) { return std::string(name) + "." + std::to_string(index); }

}  // namespace

double HDWSETUP_GetSetupValue(int id) {
  const rigsetup::DefaultEntry* d = rigsetup::FindDefault(id);
  return StoredNumber(kValues, std::to_string(id), d ? d->value : 0.0);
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

BOOL HDWSETUP_GetSetupEntry(int id, char* buffer, int size) {
  const rigsetup::DefaultEntry* d = rigsetup::FindDefault(id);
  std::string text = "Setup " + std::to_string(id);
  if (d) text += std::string(" (") + d->name + ")";
  return CopyOut(buffer, size, text);
}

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

int HDWSETUP_GetLanguage() { return GeneralInt("Language", LANGUAGE_ENGLISH); }
int HDWSETUP_GetOperatorMode() { return GeneralInt("OperatorMode", 1); }
BOOL HDWSETUP_IsCalibrationModeOn() { return GeneralInt("CalibrationMode", 0) ? TRUE : FALSE; }
BOOL HDWSETUP_IsMeasureMM() { return GeneralInt("MeasureMM", 1) ? TRUE : FALSE; }
BOOL HDWSETUP_IsDrumSpeedMPS() { return GeneralInt("DrumSpeedMPS", 1) ? TRUE : FALSE; }
int HDWSETUP_GetResolution() { return GeneralInt("Resolution", RESOLUTION_PIXEL_PER_MM); }
double HDWSETUP_GetExternalRotationAngle() { return GeneralNumber("ExternalRotationAngle", 0.0); }
double HDWSETUP_GetExposingSMFrequence(int index) {
  return GeneralNumber(("ExposingSMFrequence" + std::to_string(index)).c_str(), 0.0);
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
  std::unique_lock lock(g_mutex);
  const bool saved = File().Update(
      [](winsys::IniFile& file) {
        for (const auto* d = rigsetup::DefaultsBegin(); d != rigsetup::DefaultsEnd(); ++d) {
          std::string key = std::to_string(d->id);
          if (!file.Get(kValues, key)) file.Set(kValues, key, FormatDouble(d->value));
        }
        if (!file.Get(kGeneral, "Device")) file.Set(kGeneral, "Device", rigsetup::kDefaultDevice);
        return true;
      },
      &error);
  lock.unlock();
  if (!saved) ORVERROR_WriteToLOGFile("rigsetup: cannot write the default list: %s\n", error.c_str());
}

void HDWSETUP_CleanUpDLL() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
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

void Reset() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
  std::lock_guard reportedLock(g_reportedMutex);
  g_reported.clear();
}

std::string SetupFilePath() { return winsys::DataFolder() + "/setup.ini"; }

void SetMeasureTextReplacer(MeasureTextReplacer replacer) { g_replacer = replacer; }
MeasureTextReplacer CurrentMeasureTextReplacer() { return g_replacer.load(); }

}  // namespace rigsetup
