#pragma once

// What the progress callback of the engine and of the tool library may be
// handed as its context. Both hand an integer back; the callback takes it for
// a CCallbackContext and asks by dynamic_cast what kind of target it is, so a
// code meant for one kind of window never reaches another kind.

#include "orv/export.h"
#include "orv/wintypes.h"

class ORV_EXPORT CCallbackContext {
 public:
  virtual ~CCallbackContext();
};

// The context value for a target. Always go through the base: the address of
// a window class with several bases differs from that of its base.
inline DWORD_PTR CallbackContextOf(CCallbackContext* target) { return reinterpret_cast<DWORD_PTR>(target); }
inline CCallbackContext* CallbackTargetOf(DWORD_PTR context) {
  return reinterpret_cast<CCallbackContext*>(context);
}

// The page an output runs from: the engine's progress codes.
class ORV_EXPORT IEngraveProgress : public CCallbackContext {
 public:
  virtual void ShowCurrentFile(int index) = 0;
  virtual void SetHeadPosition(double mm) = 0;
  virtual void ShowRowsDone(DWORD done) = 0;
  virtual void SetRowsTotal(DWORD total) = 0;
  virtual void OnEngineMessage(DWORD code) = 0;
  virtual void EnablePauseButton(BOOL enable) = 0;
  virtual void EnableContinueButton(BOOL enable) = 0;
};

// The exposing-head tools: the calibrated steps the tool library reports.
class ORV_EXPORT IHeadCalibrationTarget : public CCallbackContext {
 public:
  virtual void SetCalibrationSteps(DWORD steps, BOOL show) = 0;
};

// The callback of the init block. 0 for context 0, for a code it does not
// know and for a code meant for another kind of target; 1 when handled.
extern "C" ORV_EXPORT int TestCallback(WORD code, double value, DWORD_PTR context);
