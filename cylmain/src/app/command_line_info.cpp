/*
 * Sorts the arguments: powerrecovery, bare or after one slash or dash, sets the flag; others,
 * "--powerrecovery" included, are kept whole in m_Others.
 */
#include "cylmain/app/command_line_info.h"

void CLyxCommandLineInfo::ParseParam(const std::string& parameter) {
  std::string_view word = parameter;
  if (!word.empty() && (word.front() == '/' || word.front() == '-')) word.remove_prefix(1);
  if (word == "powerrecovery") {
    m_bPowerRecovery = 1;
    return;
  }
  m_Others.push_back(parameter);
}

void CLyxCommandLineInfo::ParseCommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) ParseParam(argument);
}
