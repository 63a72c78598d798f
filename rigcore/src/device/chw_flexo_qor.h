/*
 * Declares the flexo machine as a CHwMultibeam whose overrides replace the inherited behaviour,
 * with a pressure flag of its own beside the inherited shutter state.
 */
#pragma once

#include "device/chw_multibeam.h"

namespace rigcore {

// The flexo machine: the one device the driver creates.
class ORV_EXPORT CHwFlexoQOR : public CHwMultibeam {
 public:
  CHwFlexoQOR();
  ~CHwFlexoQOR() override;
  using CDevice::GetDrumSpeed;
  using CDevice::StartingUp;

  BOOL GetAbsaugValue(WORD* value, WORD* level) override;
  double GetMinStartValue(double first, double second) override;
  void SetStatusError(const int* values) override;
  BOOL GravurVorbereiten(SGRAVURVORBEREITEN record) override;
  BOOL BlockSwabNecessary() override;
  BOOL TestFront() override;
  BOOL SendPressureKommando(WORD row, BOOL on) override;
  BOOL SetShutterOpen(BOOL open) override;
  BOOL SetStatusLamp(DWORD lamp, DWORD state) override;
  BOOL IsFlexoDevice() override;

  // Tells the outcome of the last switching that fully succeeded, without asking the machine; the
  // inherited IsPressureOn tests a status bit instead.
  BOOL IsPressureFlagOn() const { return m_pressureOn; }

 private:
  BOOL SendLamp(WORD row, bool on);
  BOOL m_pressureOn = FALSE;
};

}  // namespace rigcore
