#pragma once

#include "device/cdevice.h"

namespace rigcore {

// Tarn-series device on the Tarn I/O, DCA and FLC cards.
class CHwTarn : public CDevice {
 public:
  CHwTarn();
  ~CHwTarn() override;
  using CDevice::StartingUp;

  BOOL StartingUp(WORD rpm, WORD previousRpm) override;
  BOOL WaitForPLL() override;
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
  BOOL SendKommandoWithAnswer(const char* text, char* answer) override;

  // Drive set-point in volts for the rpm: 10 V at the setup's highest speed.
  double SpeedToDriveVoltage(WORD rpm);
  // Start delay in seconds for the rpm (entry rpm / 100 of the delay table).
  WORD GetStartDelay(WORD rpm);

 protected:
  void SetStartDelays(const WORD (&delays)[13]);
  double m_maxDriveSpeedDefault = 1200.0;
  WORD m_startDelays[13] = {8, 8, 8, 8, 9, 11, 13, 15, 18, 20, 21, 22, 23};
};

}  // namespace rigcore
