#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "default_list.h"
#include "faultbook/faultbook.h"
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
rigsetup::MeasureTextReplacer g_replacer = nullptr;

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

// Parses a stored number; text that is not a number is "not set".
double ParseDouble(const std::string& text) {
  static locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
  char* end = nullptr;
  double v = cLocale ? ::strtod_l(text.c_str(), &end, cLocale) : std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v)) return 0.0;
  return v;
}

bool Store(const char* section, const std::string& key, const std::string& value) {
  std::string error;
  if (File().SetAndSave(section, key, value, &error)) return true;
  ORVERROR_WriteToLOGFile("rigsetup: cannot save the setup file: %s\n", error.c_str());
  return false;
}

std::string GeneralText(const char* key, const std::string& fallback) {
  std::lock_guard lock(g_mutex);
  const std::string* v = File().Get(kGeneral, key);
  return v ? *v : fallback;
}

int GeneralInt(const char* key, int fallback) {
  std::string text = GeneralText(key, "");
  if (text.empty()) return fallback;
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

void SetGeneral(const char* key, const std::string& value) {
  std::lock_guard lock(g_mutex);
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
  std::lock_guard lock(g_mutex);
  if (const std::string* v = File().Get(kValues, std::to_string(id))) return ParseDouble(*v);
  const rigsetup::DefaultEntry* d = rigsetup::FindDefault(id);
  return d ? d->value : 0.0;
}

BOOL HDWSETUP_SetSetupValue(int id, double value) {
  if (!std::isfinite(value)) return FALSE;
  std::lock_guard lock(g_mutex);
  return Store(kValues, std::to_string(id), FormatDouble(value)) ? TRUE : FALSE;
}

BOOL HDWSETUP_GetSetupValueEx(int id, char* buffer, int size) {
  std::string text;
  {
    std::lock_guard lock(g_mutex);
    if (const std::string* v = File().Get(kTexts, std::to_string(id))) text = *v;
  }
  return CopyOut(buffer, size, text);
}

BOOL HDWSETUP_SetSetupValueEx(int id, const char* text) {
  if (!text) return FALSE;
  std::lock_guard lock(g_mutex);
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
  std::lock_guard lock(g_mutex);
  const std::string* v = File().Get(kArrays, ArrayKey(name, index));
  return v ? ParseDouble(*v) : 0.0;
}

BOOL HDWSETUP_SetCustomArray(const char* name, int index, double value) {
  if (!name || !*name || index < 0 || !std::isfinite(value)) return FALSE;
  std::lock_guard lock(g_mutex);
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
double HDWSETUP_GetExternalRotationAngle() { return ParseDouble(GeneralText("ExternalRotationAngle", "0")); }
double HDWSETUP_GetExposingSMFrequence(int index) {
  return ParseDouble(GeneralText(("ExposingSMFrequence" + std::to_string(index)).c_str(), "0"));
}

BOOL HDWSETUP_ReplaceMeasureItemText(void* window, const UINT* controlIds, int count) {
  if (HDWSETUP_IsMeasureMM() || !g_replacer) return TRUE;
  g_replacer(window, controlIds, count);
  return TRUE;
}

void HDWSETUP_InitDefaultList() {
  std::lock_guard lock(g_mutex);
  winsys::IniFile& file = File();
  winsys::IniFile before = file;
  bool changed = false;
  for (const auto* d = rigsetup::DefaultsBegin(); d != rigsetup::DefaultsEnd(); ++d) {
    std::string key = std::to_string(d->id);
    if (!file.Get(kValues, key)) changed |= file.Set(kValues, key, FormatDouble(d->value));
  }
  if (!file.Get(kGeneral, "Device")) changed |= file.Set(kGeneral, "Device", rigsetup::kDefaultDevice);
  std::string error;
  if (changed && !file.Save(&error)) {
    file = before;
    ORVERROR_WriteToLOGFile("rigsetup: cannot write the default list: %s\n", error.c_str());
  }
}

void HDWSETUP_CleanUpDLL() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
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

double DefaultValue(int id) {
  const DefaultEntry* d = FindDefault(id);
  return d ? d->value : 0.0;
}

void Reset() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
}

std::string SetupFilePath() { return winsys::DataFolder() + "/setup.ini"; }

void SetMeasureTextReplacer(MeasureTextReplacer replacer) { g_replacer = replacer; }

}  // namespace rigsetup
