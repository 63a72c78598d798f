/*
 * Builds the exception's text from code, file name and line.
 */
#include "cylmain/component/tesmo_exception.h"

CTesmoException::CTesmoException(int code, std::string_view file, int line)
    : m_nCode(code), m_nLine(line) {
  // Either slash counts: "src/a.cpp" becomes "a.cpp", a bare name stays whole.
  const size_t cut = file.find_last_of("/\\");
  m_strFile = std::string(cut == std::string_view::npos ? file : file.substr(cut + 1));
  m_strText = "component error " + std::to_string(code) + " (" + m_strFile + ", line " + std::to_string(line) + ")";
}
