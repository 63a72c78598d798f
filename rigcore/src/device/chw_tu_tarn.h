#pragma once

#include "device/chw_tarn.h"

namespace rigcore {

// Tu variant of the Tarn device: focus state and the fixing roller.
class ORV_EXPORT CHwTuTarn : public CHwTarn {
 public:
  CHwTuTarn();
  ~CHwTuTarn() override;
  using CDevice::StartingUp;

  BOOL TestFokstat() override;
  BOOL IsFixrolMounted() override;
  BOOL IsFixrolChangeSpeed(WORD* rpm) override;
  BOOL SetShutterOpen(BOOL open) override;
  BOOL SetLaserpulsExplizit(BOOL on) override;
};

}  // namespace rigcore
