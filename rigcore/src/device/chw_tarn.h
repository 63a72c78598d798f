#pragma once

#include "device/cdevice.h"

namespace rigcore {

// Tarn-series device on the Tarn I/O, DCA and FLC cards.
class ORV_EXPORT CHwTarn : public CDevice {
 public:
  CHwTarn();
  ~CHwTarn() override;
  using CDevice::StartingUp;

  BOOL IsPLLInRange() override;
  BOOL StartingUp(WORD rpm, WORD previousRpm) override;
  BOOL WaitForPLL() override;
  BOOL WaitForDrumSpeed(WORD rpm, WORD previousRpm) override;
  BOOL CreateCards() override;
  void SetEmulation(BOOL emulation) override;
  BOOL InitElectronik() override;
  BOOL IOD_Init() override;
  BOOL DCA_Init() override;
  BOOL FLC_Init() override;
  BOOL SetFLCPulses(DWORD pulses) override;
  BOOL OtherCardsInit() override;
  BOOL SetSpeed(WORD rpm) override;
  BOOL GetDeviceReady() override;
  BOOL GetDrumSpeed(WORD* rpm) override;
  BOOL SetFokusValue(double value) override;
  BOOL TestFokstat() override;
  BOOL WaitForTurnOffPossible() override;
  BOOL GravurVorbereiten(SGRAVURVORBEREITEN record) override;
  BOOL DcaHitzeTest() override;
  BOOL TestSensor(int side) override;
  BOOL TestSchalter(int side) override;
  BOOL TestFront() override;
  BOOL SetShutterOpen(BOOL open) override;
  void SetSWShutterOpen(BOOL open) override;
  BOOL IsFixrolChangeSpeed(WORD* rpm) override;
  BOOL OneSmStep() override;
  BOOL SetSMDirection(DWORD direction) override;
  DWORD GetEncoderPulses() override;
  DWORD GetFLCPulses() override;
  BOOL SendKommando(const char* text) override;
  BOOL SendKommandoWithAnswer(const char* text, char* answer, size_t size) override;

  // Drive set-point in volts for the rpm: 10 V at the setup's highest speed.
  double SpeedToDriveVoltage(WORD rpm);
  // Start delay in seconds for the rpm: entry rpm / 100 of the setup's delay
  // list, or of the class's table when the setup has no full list (which is
  // then written back). 1300 rpm and more take the last entry.
  WORD GetStartDelay(WORD rpm);

  static constexpr int kStartDelayCount = 13;

 protected:
  void SetStartDelays(const WORD (&delays)[kStartDelayCount]);
  double m_maxDriveSpeedDefault = 1200.0;
  // The class's delays, one per 100 rpm from 0 to 1200 rpm.
  WORD m_startDelays[kStartDelayCount] = {8, 8, 8, 8, 9, 11, 13, 15, 18, 20, 21, 22, 23};
};

}  // namespace rigcore
