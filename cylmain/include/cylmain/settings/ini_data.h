#pragma once

// One setting of the application's profile: section, key and the value as
// text. It reads the stored value when made and writes it back when it ends
// (unless autosave is cleared) or at once with Write. Numbers are stored as
// text in the "C" locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "cylmain/settings/ini_manager.h"
#include "orv/export.h"

class ORV_EXPORT CINIData : public CINIManager {
 public:
  // The default is the number in decimal.
  CINIData(std::string_view section, std::string_view key, uint16_t defaultValue);
  CINIData(std::string_view section, std::string_view key, std::string_view defaultText);
  ~CINIData() override;

  // The stored text into destination when there is one, else the default;
  // true when destination is not empty.
  bool Read(std::string& destination, std::string_view defaultText) const;
  // Into the application's profile, or into the named one when a profile name
  // is set; false when the store refused.
  virtual bool Write();

  const std::string& GetString() const { return value_; }
  // The whole text as a number; 0.0 when it is none.
  double GetDouble() const;
  CINIData& SetString(std::string_view text);
  CINIData& SetShort(uint16_t value);
  CINIData& SetInt(int32_t value);
  CINIData& SetLong(int32_t value);
  // Five decimals.
  CINIData& SetDouble(double value);

  const std::string& Section() const { return section_; }
  const std::string& Key() const { return key_; }
  void SetProfileName(std::string_view name) { profileName_ = std::string(name); }
  const std::string& ProfileName() const { return profileName_; }
  void SetAutoSave(bool on) { autoSave_ = on; }
  bool AutoSave() const { return autoSave_; }

 private:
  std::string section_;
  std::string key_;
  std::string value_;
  std::string profileName_;
  bool autoSave_ = true;
};
