#pragma once

#include "device/chw_multibeam.h"

namespace rigcore {

// The flexo machine: the one device the driver creates.
class CHwFlexoQOR : public CHwMultibeam {
 public:
  CHwFlexoQOR();
  ~CHwFlexoQOR() override;
  using CDevice::GetDrumSpeed;
  using CDevice::StartingUp;

  BOOL GravurVorbereiten(SGRAVURVORBEREITEN record) override;
  BOOL BlockSwabNecessary() override;
  BOOL SetShutterOpen(BOOL open) override;
  BOOL SetStatusLamp(DWORD lamp, DWORD state) override;
  BOOL IsFlexoDevice() override;

 private:
  BOOL SendLamp(WORD row, bool on);
  BOOL m_pressureOn = FALSE;
};

}  // namespace rigcore
