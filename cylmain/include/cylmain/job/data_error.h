#pragma once

// Errors of the job: a failing operation throws a DataError with the error
// library's code; the entry points catch it and show it. CDataError is the
// base of the manager and the files, with the flag and the three displays.

#include "faultbook/faultbook.h"
#include "orv/export.h"
#include "orv/wintypes.h"

constexpr DWORD ERR_FILE_NOT_FOUND = 9;
constexpr DWORD ERR_NO_FILE_EXTENSION = 6;
constexpr DWORD ERR_FILE_NOT_USABLE = 22;
constexpr DWORD ERR_SAVE_HEADERS_QUESTION = 24;
constexpr DWORD ERR_SAVE_HEADER_FAILED = 25;
constexpr DWORD ERR_FILE_NOT_USABLE_2 = 28;
constexpr DWORD ERR_DROP_FILE = 85;
constexpr DWORD ERR_POINTER = 4512;
constexpr DWORD ERR_FILE_IN_JOB = 4515;
constexpr DWORD ERR_PUB_TYPE = 4520;
constexpr DWORD ERR_TESTOUTPUT_IN_CALIBRATION = 4528;
constexpr DWORD ERR_FILE_READ_ONLY = 4807;
constexpr DWORD ERR_FILE_MISSING = 4808;
constexpr DWORD ERR_SETUP_VALUE_MISSING = 4870;
// Also: a job of more files than the engraving record holds.
constexpr DWORD ERR_FILE_LIST_FULL = 52;

struct DataError : faultbook::CodedError {
  using CodedError::CodedError;
};

// Logs "Pointer-Error auf: <module>, Line: <line>" and throws ERR_POINTER.
[[noreturn]] ORV_EXPORT void ThrowPointerError(const char* module, int line);

class ORV_EXPORT CDataError {
 public:
  virtual ~CDataError() = default;
  int ShowQuestion(DWORD code, const char* text) const;
  void ShowError(DWORD code, const char* text) const;
  void ShowErrorCode(DWORD code) const;

  BOOL m_bModified = 0;
};
