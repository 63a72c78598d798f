/*
 * Thin adapters over the device facade, with two helpers that decide how a call ends. A head
 * service passes the facade's result through Logged, which leaves the error record to the facade;
 * a service the machine lacks goes to NotAvailable, which records the error itself. No service
 * reads its window, application or help file argument.
 */
#include "faultbook/faultbook.h"
#include "rigswitch/rigswitch.h"
#include "servicepad/servicepad.h"

namespace {
constexpr DWORD kErrNoDevice = 1061;
constexpr const char* kSrc = "servicepad";

// Expects the bare service name, as the format adds the prefix: "CheckFLC" is logged as
// ORVUTLRC_CheckFLC.
BOOL NotAvailable(const char* service) {
  ORVERROR_WriteToLOGFile("ORVUTLRC_%s not available on this machine \n", service);
  // __LINE__ is the same for every caller, so only the log line tells which service was asked for.
  ORVERROR_SetLastDebugError(kErrNoDevice, 0, kSrc, __LINE__);
  return FALSE;
}

// The facade records its own error when a move fails.
BOOL Logged(const char* service, BOOL result) {
  ORVERROR_WriteToLOGFile("ORVUTLRC_%s %s \n", service, result ? "done" : "failed");
  // Narrows whatever nonzero value comes in to exactly TRUE.
  return result ? TRUE : FALSE;
}
}  // namespace

BOOL ORVUTLRC_InitDLL(int) { return TRUE; }
BOOL ORVUTLRC_PreTranslateMessage(void*) { return FALSE; }
void ORVUTLRC_OnIdle() {}

BOOL ORVUTLRC_GoHome(HWND, DWORD, void*, const char*) { return Logged("GoHome", ORVDEVIC_GoHome()); }
BOOL ORVUTLRC_GoFront(HWND, DWORD, void*, const char*) { return Logged("GoFront", ORVDEVIC_GoFront()); }
BOOL ORVUTLRC_RepPosition(HWND, DWORD, void*, const char*) {
  return Logged("RepPosition", ORVDEVIC_SetRapportPos(TRUE));
}

BOOL ORVUTLRC_CheckEncoder(HWND, DWORD, void*, const char*) { return NotAvailable("CheckEncoder"); }
BOOL ORVUTLRC_CheckFLC(HWND, DWORD, void*, const char*) { return NotAvailable("CheckFLC"); }
BOOL ORVUTLRC_DefinedLeft(HWND, DWORD, void*, const char*) { return NotAvailable("DefinedLeft"); }
BOOL ORVUTLRC_DefinedRight(HWND, DWORD, void*, const char*) { return NotAvailable("DefinedRight"); }
BOOL ORVUTLRC_SpecialServices(HWND, DWORD, void*, const char*) { return NotAvailable("SpecialServices"); }
BOOL ORVUTLRC_CheckSpeed(HWND, DWORD, void*, const char*) { return NotAvailable("CheckSpeed"); }
BOOL ORVUTLRC_CheckSM(HWND, DWORD, void*, const char*) { return NotAvailable("CheckSM"); }
