// An INI file of any bytes, as the profile store and the setup file read it:
// loaded, queried, changed, saved and loaded again. The files lie in the
// harness's memory-backed data folder, so a save costs no disk sync.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_home.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = orvfuzz::WriteInput("input.ini", data, size);
  winsys::IniFile file;
  file.Load(path);
  file.Get("Values", "80");
  file.Get("", "");
  file.Set("Values", "80", "1");
  if (!file.Save()) __builtin_trap();
  // What was saved reads back as it was held: the file holds what Save
  // serialised, and loading it again serialises to the same bytes.
  winsys::IniFile again;
  again.Load(path);
  const auto saved = winsys::ReadWholeFile(path);
  if (!saved || again.Serialise() != *saved) __builtin_trap();

  // The same bytes as the setup file.
  orvfuzz::WriteInput("setup.ini", data, size);
  rigsetup::Reset();
  for (int id : {SETUP_WRITE_PATTERN_HEADER, SETUP_CURRENT_REPEAT_MM, SETUP_DRUM_SPEED_DELAYS, 0, -1})
    HDWSETUP_GetSetupValue(id);
  char buffer[64];
  HDWSETUP_GetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, buffer, sizeof buffer);
  HDWSETUP_GetDefaultPath(buffer, sizeof buffer);
  HDWSETUP_GetCustomArray("Focus", 3);
  HDWSETUP_GetLanguage();
  HDWSETUP_GetResolution();
  HDWSETUP_GetExternalRotationAngle();
  HDWSETUP_GetExposingSMFrequence(1);
  rigsetup::Reset();
  orvfuzz::WriteInput("setup.ini", nullptr, 0);
  HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0);
  orvfuzz::TrimLog();
  return 0;
}
