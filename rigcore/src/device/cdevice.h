#pragma once

#include <cstdint>

#include "orv/export.h"
#include "orv/machine_records.h"
#include "orv/wintypes.h"

namespace rigcore {

class CHwVesk;

// Answer buffers the driver hands to the command channel hold this many bytes.
constexpr size_t kAnswerSize = 20;

// Spindle ascents in mm per step, as the classes set them.
struct SpindleAscents {
  double ascent;
  double highSpeed;
  double onHead;
};

// The abstract device: the root of the device class chain. Each virtual
// operation has the base behaviour here; a machine generation overrides what
// its hardware does differently. "not defined" operations log and answer 0.
class ORV_EXPORT CDevice {
 public:
  CDevice();
  virtual ~CDevice();
  CDevice(const CDevice&) = delete;
  CDevice& operator=(const CDevice&) = delete;

  // ---- Drum, PLL, electronics -------------------------------------------
  virtual BOOL IsPLLInRange();
  virtual BOOL WaitForPLL();
  virtual BOOL InitDrumMotor();
  virtual BOOL CreateCards();
  virtual BOOL InitElectronik();
  virtual void SetEmulation(BOOL emulation);
  virtual BOOL MaschineEin();
  virtual BOOL MaschineAus();
  virtual BOOL DrumOn(WORD rpm);
  virtual BOOL MotorOff();
  virtual BOOL OnlyDrumOn(WORD rpm);
  virtual BOOL OnlyDrumOff();
  virtual BOOL SetFokusValue(double value);
  virtual BOOL SetSpeed(WORD rpm);
  virtual WORD LimitSpeed(WORD rpm);
  virtual BOOL StartingUp(WORD rpm, WORD previousRpm);
  virtual BOOL StartingUp(double speedMS, double previousSpeedMS, double circumferenceMM);
  virtual BOOL WaitForDrumSpeed(WORD rpm, WORD previousRpm);
  virtual BOOL GetDeviceReady();
  virtual BOOL GetDrumSpeed(WORD* rpm, WORD* second);
  virtual BOOL GetDrumSpeed(WORD* rpm);
  virtual BOOL GetCutSpeed(char* text, WORD size);

  // ---- Status and safety --------------------------------------------------
  virtual BOOL GetAbsaugValue(WORD* value, WORD* level);
  virtual BOOL GetCoolingWaterTemperature(int* result);
  virtual BOOL GetCoolingWaterFlow(int* result);
  virtual BOOL CheckCoolingWaterTemperature(int* state, DWORD parameter);
  virtual BOOL CheckCoolingWaterFlow(int* state, DWORD parameter);
  virtual BOOL CheckForPauseBecauseOfWaterORTemperature();
  virtual BOOL CheckSystemStatus(DWORD mode, DWORD parameter);
  virtual double GetMinStartValue(double first, double second);
  virtual BOOL SetRapportPos(BOOL repeatPosition);
  virtual void SetStatusError(const int* values);
  virtual BOOL IsHeadMovePossible();
  virtual CHwVesk* GetCHwVeskPtr();

  // ---- Commands -------------------------------------------------------------
  virtual BOOL SendKommando(const char* text);
  // The answer is written zero-terminated into answer[0..size).
  virtual BOOL SendKommandoWithAnswer(const char* text, char* answer, size_t size);

  // ---- Focus, laser card, blocks --------------------------------------------
  virtual BOOL TestFokstat();
  virtual BOOL WaitFokstat();
  virtual BOOL WaitForTurnOffPossible();
  virtual BOOL IsTurnOffPossible();
  virtual BOOL GravurVorbereiten(SGRAVURVORBEREITEN record);
  virtual BOOL BlockSwabNecessary();
  virtual BOOL WriteBlock(SBLOCKDATA block, uint32_t* turns);
  virtual BOOL TriggerBlock(SBLOCKDATA block);
  virtual BOOL EPU_WriteToBankPossible();
  virtual BOOL SetCalibParam(double circumferenceMM, double calibCircumferenceMM, int32_t calibSteps);
  virtual BOOL CPH_WEM_CalibrateHead(int32_t* steps);
  virtual BOOL CPH_WEM_MoveHeadMM(double mm, DWORD direction);

  // ---- Cards ------------------------------------------------------------------
  virtual BOOL DCA_Init();
  virtual BOOL IOD_Init();
  virtual BOOL FLC_Init();
  virtual BOOL SetFLCPulses(DWORD pulses);
  virtual BOOL AuxCardInit();
  virtual BOOL OtherCardsInit();
  virtual BOOL DcaHitzeTest();
  virtual BOOL TestSensor(int side);    // 0 left, 1 right
  virtual BOOL TestSchalter(int side);  // 0 left, 1 right
  virtual BOOL TestFront();

  // ---- Pressure, shutter, fixing roller ----------------------------------------
  virtual BOOL SendPressureKommando(WORD row, BOOL on);
  virtual BOOL SetFixrolScreenPressureOn(BOOL on);
  virtual BOOL IsPressureOn();
  virtual SCARDINFO GetCardInfo();
  virtual BOOL SetShutterOpen(BOOL open);
  virtual void SetSWShutterOpen(BOOL open);
  virtual BOOL IsAOMVoltageValid();
  virtual BOOL IsFixrolChangeSpeed(WORD* rpm);
  virtual BOOL IsFixrolMounted();
  virtual BOOL SetEngrFokus(double focusUM, DWORD word1, DWORD word2, DWORD word3);

  // ---- Head stepper on the DCA card ----------------------------------------------
  virtual BOOL OneSmStep();
  virtual BOOL SetSMDirection(DWORD direction);
  virtual void SetSMSpeedHigh(BOOL high);
  virtual BOOL SetLaserpulsExplizit(BOOL on);
  virtual BOOL GetEncoderPulsesMode(WORD mode, DWORD* pulses);
  virtual BOOL GetFLCPulsesMode(WORD mode, DWORD* pulses);
  virtual DWORD GetEncoderPulses();
  virtual DWORD GetFLCPulses();
  virtual BOOL CheckKeyboard();
  virtual BOOL SetLaserPowerOn(BOOL on);

  // ---- Machine type and ascents ----------------------------------------------------
  virtual void SetMaschinenType(const SMASCHINENTYPE& type);
  virtual SMASCHINENTYPE GetMaschinenType() const;
  virtual WORD GetMaschinenGruppe() const;
  virtual double GetSpindleAscentOnHead();
  virtual WORD GetDefaultVajFokusRowsStepDistance();
  virtual BOOL SetStatusLamp(DWORD lamp, DWORD state);

  // SendKommando for a command whose loss fails the operation: a lost or
  // refused command leaves ERR_DEVICE_NOT_READY (unless an error is already
  // pending), so a caller that shows the pending error shows why.
  BOOL SendOrRecord(const char* text);

  // The longest head travel of the machine in mm: the setup's maximum screen
  // length, or the class default when the setup has none.
  double GetLongestTravelMM() const;

  double GetSpindleAscent();
  double GetHighSpeedSpindleAscent() const { return m_highSpeedAscent; }
  void SetSpindleAscents(double ascent, double highSpeedAscent, double ascentOnHead);
  void SetSpindleAscentPair(double ascent);
  void InitSpindleAscents();
  double GetSMSpeedFaktor() const;
  BOOL IsEmulation() const { return m_emulation; }
  BOOL IsSMSpeedHigh() const { return m_smSpeedHigh; }
  SpindleAscents GetSpindleAscents() const { return {m_ascent, m_highSpeedAscent, m_ascentOnHead}; }

 protected:
  // The Tarn focus: "Fo" with three digits and the focus voltage.
  BOOL SetEngrFokusTarn(double focusUM, DWORD word1, DWORD word2, DWORD word3);
  BOOL SendFokusKommando(double focusUM);
  // The command of a table row without argument, and with its answer.
  BOOL SendRow(WORD row);
  BOOL AskRow(WORD row, char* answer, size_t size);
  void StoreEmulation(BOOL emulation) { m_emulation = emulation; }
  void StoreSMSpeedHigh(BOOL high) { m_smSpeedHigh = high; }
  double AscentOnHead() const { return m_ascentOnHead; }

 private:
  SMASCHINENTYPE m_type{};
  double m_ascent = 0.0;
  double m_highSpeedAscent = 0.0;
  BOOL m_smSpeedHigh = FALSE;
  double m_ascentOnHead = 0.0;
  BOOL m_emulation = FALSE;
};

}  // namespace rigcore
