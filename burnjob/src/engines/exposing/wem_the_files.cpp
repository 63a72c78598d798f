/*
 * Limits the engraving speed so that the drum's pulse frequency stays within what is allowed.
 * CheckPLLPulseFrequence works on the shared current speed by reference, so a reduction takes
 * effect for whoever reads that speed next. CEngTheFiles::AdjustSpeed calls it once the
 * circumference and the pulses per turn are known.
 */
#include "engines/exposing/wem_the_files.h"

#include <cstdio>

#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "run/library_state.h"
#include "winsys/winsys.h"

using namespace burnjob;

CWemTheFiles::CWemTheFiles() {
  ORVERROR_WriteToLOGFile("Konstruktor CWemTheFiles  \n");
  m_dwChannels = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_HEAD_256_CHANNELS)) == 1 ? 256 : 160;
}

CWemTheFiles::~CWemTheFiles() { ORVERROR_WriteToLOGFile("Destruktor CWemTheFiles  \n"); }

BOOL CWemTheFiles::FinishEngraving() { return TRUE; }

DWORD CWemTheFiles::GetMaxDrumRpm() { return orv::ToInt<DWORD>(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX)); }

double CWemTheFiles::ReducedSpeedMS(DWORD limitHz, double circumferenceMM, DWORD pulses) {
  // Whole division first: 12999 Hz counts as 12 kHz. With 12 kHz, 800 mm and 20000 pulses the
  // result is 0.48 m/s. The caller must rule out 0 pulses.
  const double kHz = static_cast<double>(limitHz / 1000);
  return orv::ToInt<int64_t>(kHz * circumferenceMM / pulses * 100.0) * 0.01;
}

BOOL CWemTheFiles::CheckPLLPulseFrequence(double circumferenceMM, DWORD pulses) {
  double& speed = CurrentSpeedMS();
  // Without a circumference or pulses there is no frequency to compare, so the speed stays as it
  // is.
  if (!(circumferenceMM > 0.0) || pulses == 0) return TRUE;
  const uint64_t hz = orv::ToInt<uint64_t>(pulses / circumferenceMM * speed * 1000.0);
  const DWORD limit = m_dwMaxPulseFrequency != 0 ? m_dwMaxPulseFrequency : 12000;
  if (hz <= limit) return TRUE;
  const double reduced = ReducedSpeedMS(limit, circumferenceMM, pulses);
  char text[120];
  std::snprintf(text, sizeof text, "Speed reduced from %3.2lf to %3.2lf m/s", speed, reduced);
  speed = reduced;
  ORVERROR_WriteToLOGFile("CheckPLLPulseFrequence  %s \n", text);
  // The operator reads what happened, not the check's name.
  const DWORD window = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
  HDWGUI_ShowHDWInfo(window, INFO_SPEED_CHECK, text);
  // Shows the message for up to 2.5 s; CheckKeyboard returning 0 ends the wait early but does not
  // fail the check.
  for (int wait = 0; wait < 10 && CheckKeyboard(); ++wait) winsys::Sleep(250);
  HDWGUI_HideHDWInfo(window);
  HDWGUI_ShowHDWInfo(INFO_WINDOW_FINISH, 0, nullptr);
  return TRUE;
}
