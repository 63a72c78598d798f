#pragma once

#include <cstdint>

#include "device/chw_vaj_vesk.h"

namespace rigcore {

struct SFOCTAB;

// Multibeam device: the MBU laser card, the lens drive on the head and the
// focus calibration.
class ORV_EXPORT CHwMultibeam : public CHwVajVesk {
 public:
  CHwMultibeam();
  ~CHwMultibeam() override;
  using CDevice::GetDrumSpeed;
  using CDevice::StartingUp;

  BOOL IsPLLInRange() override;
  BOOL SetRapportPos(BOOL repeatPosition) override;
  void SetStatusError(const int* values) override;
  BOOL WaitFokstat() override;
  BOOL IsTurnOffPossible() override;
  BOOL WaitForTurnOffPossible() override;
  BOOL GravurVorbereiten(SGRAVURVORBEREITEN record) override;
  BOOL BlockSwabNecessary() override;
  BOOL WriteBlock(SBLOCKDATA block, uint32_t* turns) override;
  BOOL TriggerBlock(SBLOCKDATA block) override;
  BOOL EPU_WriteToBankPossible() override;
  BOOL SetCalibParam(double circumferenceMM, double calibCircumferenceMM, int32_t calibSteps) override;
  BOOL CPH_WEM_CalibrateHead(int32_t* steps) override;
  BOOL CPH_WEM_MoveHeadMM(double mm, DWORD direction) override;
  BOOL SendPressureKommando(WORD row, BOOL on) override;
  BOOL IsPressureOn() override;
  SCARDINFO GetCardInfo() override;
  BOOL SetShutterOpen(BOOL open) override;
  BOOL SetEngrFokus(double focusUM, DWORD word1, DWORD word2, DWORD word3) override;
  BOOL SetLaserpulsExplizit(BOOL on) override;
  BOOL OneSmStep() override;
  BOOL SetSMDirection(DWORD direction) override;
  void SetSMSpeedHigh(BOOL high) override;
  DWORD GetEncoderPulses() override;
  DWORD GetFLCPulses() override;
  double GetSpindleAscentOnHead() override;
  WORD GetDefaultVajFokusRowsStepDistance() override;

  virtual BOOL IsScreenMounted();
  // Appends the steps right-aligned in six digits to the command; FALSE (the
  // command unchanged) for more than 999999 steps or a command that cannot hold them.
  virtual BOOL AppendStepCount(char* command, size_t size, DWORD steps);
  virtual BOOL IsEngrPosMovePossible();
  virtual BOOL IsFlexoDevice();

  // Moves the lens by steps towards the drum (front) or away from it. With
  // check a front move needs a calibrated focus, a known lens position and a
  // head free to move, and the move must report no steps left undone. The
  // back distance back is the full move onto the back sensor, which makes the
  // position known again.
  BOOL LenseMove(DWORD steps, BOOL front, BOOL check);
  // Moves the lens to the engraving focus (the front position), always
  // arriving forward so the drive's backlash is taken up.
  BOOL SetDefokusPosition();

  int32_t GetCalibSteps() const { return m_calibSteps; }
  int32_t GetFrontPosition() const { return m_frontPosition; }
  int32_t GetLensPosition() const { return m_lensPosition; }
  BOOL IsLensPositionValid() const { return m_lensPositionValid; }

 protected:
  // The calibration run: the lens onto its back sensor and off it again.
  // TRUE with the steps between the lens's start and the sensor; FALSE with
  // 0 and a recorded error when a move or a reading failed.
  BOOL MoveHeadBack(int32_t* steps);
  // Asks the lens controller for a step count, logged after what; FALSE for
  // no or a garbled answer.
  BOOL AskSteps(WORD row, const char* what, int32_t* steps);
  // The checks of a checked front move, each refusal with its error.
  BOOL FrontMoveAllowed();
  // TRUE for a known lens position; else the operator is shown so for 5 s.
  BOOL LensPositionKnown();

  // Opens or closes the shutter with "Bo"/"Bc"; the state is kept only once
  // the command went through. An open shutter is not opened again. The log
  // line names className.
  BOOL SendShutter(BOOL open, const char* className, uint32_t settleMs);

  double m_circumferenceMM = 0.0;
  double m_calibCircumferenceMM = 0.0;
  int32_t m_calibSteps = 0;  // 0: focus not calibrated
  int32_t m_frontPosition = 5000;
  int32_t m_lensPosition = 0;
  BOOL m_lensPositionValid = FALSE;
  SFOCTAB* m_focusTable = nullptr;  // never created by the driver
  int32_t m_backDistance = 65533;
  int32_t m_backlashSteps = 50;
  BOOL m_shutterOpen = FALSE;
};

}  // namespace rigcore
