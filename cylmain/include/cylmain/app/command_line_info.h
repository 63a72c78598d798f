#pragma once

// The program's command line: its one own word "powerrecovery" (with or
// without a leading "/" or "-", case as written) and whatever else was given,
// which the application does not use.

#include <string>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"

class ORV_EXPORT CLyxCommandLineInfo {
 public:
  void ParseParam(const std::string& parameter);
  void ParseCommandLine(const std::vector<std::string>& arguments);

  BYTE m_bPowerRecovery = 0;
  // The words passed on to the framework's parser.
  std::vector<std::string> m_Others;
};
