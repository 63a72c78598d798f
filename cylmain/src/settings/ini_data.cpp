#include "cylmain/settings/ini_data.h"

#include <charconv>

#include "winaid/winaid.h"
#include "winsys/winsys.h"

CINIData::CINIData(std::string_view section, std::string_view key, uint16_t defaultValue)
    : CINIData(section, key, std::string_view(std::to_string(defaultValue))) {}

CINIData::CINIData(std::string_view section, std::string_view key, std::string_view defaultText)
    : section_(section), key_(key) {
  Read(value_, defaultText);
}

CINIData::~CINIData() {
  if (autoSave_) Write();
}

bool CINIData::Read(std::string& destination, std::string_view defaultText) const {
  std::string stored = winsys::GetProfileString(section_, key_, defaultText);
  if (!stored.empty()) destination = std::move(stored);
  return !destination.empty();
}

bool CINIData::Write() {
  // The profile name goes with the write: swapping the process's own name for
  // one write would show other threads the wrong profile meanwhile.
  if (profileName_.empty()) return winsys::WriteProfileString(section_, key_, value_);
  return winsys::WriteNamedProfileString(profileName_, section_, key_, value_);
}

double CINIData::GetDouble() const { return HELPER_atof(value_.c_str()); }

CINIData& CINIData::SetString(std::string_view text) {
  value_ = std::string(text);
  return *this;
}

CINIData& CINIData::SetShort(uint16_t value) { return SetString(std::to_string(value)); }
CINIData& CINIData::SetInt(int32_t value) { return SetString(std::to_string(value)); }
CINIData& CINIData::SetLong(int32_t value) { return SetString(std::to_string(value)); }

CINIData& CINIData::SetDouble(double value) {
  // to_chars does not follow the process locale, which Qt sets from the
  // environment.
  char text[400];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
  return SetString(ec == std::errc() ? std::string_view(text, end - text) : std::string_view("0.00000"));
}
