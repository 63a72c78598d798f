/*
 * Turns a bad pointer into a log entry and a thrown DataError, and hands CDataError's questions
 * and messages to the ORVERROR display functions.
 */
#include "cylmain/job/data_error.h"

#include "faultbook/faultbook.h"

void ThrowPointerError(const char* module, int line) {
  ORVERROR_WriteToLOGFile("Pointer-Error auf: %s, Line: %d\n", module, line);
  throw DataError{ERR_POINTER};
}

int CDataError::ShowQuestion(DWORD code, const char* text) const { return ORVERROR_ShowQuestionEx(code, text); }
void CDataError::ShowError(DWORD code, const char* text) const { ORVERROR_ShowErrorEx(code, text); }
void CDataError::ShowErrorCode(DWORD code) const { ORVERROR_ShowErrorEx(code, nullptr); }
