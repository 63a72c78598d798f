#pragma once

// The error a failing call of the outside component turns into: a code, and
// where it was raised (the source file's name without its folder, the line).

#include <exception>
#include <string>
#include <string_view>

#include "orv/export.h"

class ORV_EXPORT CTesmoException : public std::exception {
 public:
  // The folder part of file is cut at the last "/" or "\".
  CTesmoException(int code, std::string_view file, int line);

  int Code() const { return m_nCode; }
  const std::string& File() const { return m_strFile; }
  int Line() const { return m_nLine; }
  // "component error <code> (<file>, line <line>)"
  const char* what() const noexcept override { return m_strText.c_str(); }

 private:
  int m_nCode;
  std::string m_strFile;
  int m_nLine;
  std::string m_strText;
};
