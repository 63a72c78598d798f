// The answers of the command channel as the driver reads them. A fake card
// answers every command with the fuzzer's bytes: after a first byte that picks
// the device class and a fault, each answering command takes the next
// length-prefixed chunk as its answer (past the end of the input the
// simulated machine answers as usual), and what is left is the drum delay
// list of the setup. The driver runs non-emulated through its readings and
// waits; every text it hands out must end inside its buffer and every wait
// must end on the clock.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "device/chw_flexo_qor.h"
#include "device/chw_multibeam.h"
#include "device/chw_tu_tarn.h"
#include "device/chw_tu_vesk.h"
#include "device/chw_vaj_vesk.h"
#include "device/chw_vesk.h"
#include "faultbook/faultbook.h"
#include "fuzz_home.h"
#include "iocards/iocards.h"
#include "iocards/sim_machine.h"
#include "rigcore/rigcore.h"
#include "rigsetup/rigsetup.h"

using namespace rigcore;

namespace {

// The codes the machine answers, in the order the chunks are handed out.
const char* const kAnswering[] = {"St", "Gs", "Ip", "Ps", "Ge", "Gr", "Gd", "Tv", "Rv",
                                  "Rx", "Gc", "Gh", "Gt", "Gf", "Dk", "Rn", "Rp", "Wd"};
// Longer than the driver's answer buffer, so a too-long answer is tried too.
constexpr size_t kLongestAnswer = 31;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Empty() const { return p_ == end_; }
  uint8_t Byte() { return Empty() ? 0 : *p_++; }
  std::string Chunk(size_t length) {
    const size_t n = std::min<size_t>(length, end_ - p_);
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  std::string Rest() { return Chunk(end_ - p_); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

std::unique_ptr<CDevice> MakeDevice(uint8_t kind) {
  switch (kind % 5) {
    case 0: return std::make_unique<CHwTuTarn>();
    case 1: return std::make_unique<CHwTuVesk>();
    case 2: return std::make_unique<CHwVajVesk>();
    case 3: return std::make_unique<CHwMultibeam>();
    default: return std::make_unique<CHwFlexoQOR>();
  }
}

// A text buffer with room behind it that must stay untouched; a text handed
// out must end inside the size given.
template <typename Fill>
void TextOut(const char* what, WORD size, Fill fill) {
  char buffer[96];
  std::memset(buffer, 'z', sizeof buffer);
  const BOOL filled = fill(buffer, size);
  bool ok = !filled || std::memchr(buffer, '\0', size) != nullptr;
  for (size_t i = size; i < sizeof buffer; ++i) ok = ok && buffer[i] == 'z';
  if (!ok) {
    std::fprintf(stderr, "%s into %u bytes: the text does not end inside them\n", what, size);
    __builtin_trap();
  }
}

void Readings(CDevice& d) {
  WORD rpm = 0, second = 0, value = 0, level = 0;
  int state[2] = {}, result[2] = {};  // two readings each
  d.GetDeviceReady();
  d.GetDrumSpeed(&rpm);
  d.GetDrumSpeed(&rpm, &second);
  d.GetAbsaugValue(&value, &level);
  d.GetCoolingWaterTemperature(result);
  d.GetCoolingWaterFlow(result);
  d.CheckCoolingWaterTemperature(state, 0);
  d.CheckCoolingWaterFlow(state, 0);
  d.CheckForPauseBecauseOfWaterORTemperature();
  for (DWORD mode : {0u, 1u, 2u}) d.CheckSystemStatus(mode, 0);
  d.GetMinStartValue(1.0, 2.0);
  d.IsAOMVoltageValid();
  d.IsFixrolMounted();
  rpm = 900;
  d.IsFixrolChangeSpeed(&rpm);
  d.TestFokstat();
  d.GetCardInfo();
  TextOut("GetCutSpeed", 20, [&](char* text, WORD size) { return d.GetCutSpeed(text, size); });
  TextOut("GetCutSpeed", 3, [&](char* text, WORD size) { return d.GetCutSpeed(text, size); });
  if (CHwVesk* vesk = d.GetCHwVeskPtr()) {
    for (WORD size : {WORD{1}, WORD{8}, WORD{40}}) {
      TextOut("CHwVesk::GetHour", size, [&](char* text, WORD n) { return vesk->GetHour(text, n); });
      TextOut("CHwVesk::GetDrumSpeedString", size, [&](char* text, WORD n) { return vesk->GetDrumSpeedString(text, n); });
      TextOut("CHwVesk::GetCutSpeed", size, [&](char* text, WORD n) { return vesk->GetCutSpeed(text, n); });
    }
    WORD focus = 0;
    vesk->DisplayFokus(&focus, FALSE);
    int leds[20] = {};
    vesk->GetButtonLED(leds, 8);
    vesk->GetButtonLED(leds, 20);
    vesk->CheckStatus();
    vesk->GetDrumSpeed(&rpm);
  }
}

void Moves(CDevice& d) {
  d.WaitFokstat();
  d.StartingUp(WORD{600}, WORD{0});
  d.WaitForDrumSpeed(WORD{300}, WORD{600});
  d.SetRapportPos(TRUE);
  d.SetRapportPos(FALSE);
  d.SetEngrFokus(300.0, 0, 0, 0);
  d.SetCalibParam(640.0, 640.0, 1000);
  int32_t steps = 0;
  d.CPH_WEM_CalibrateHead(&steps);
  d.CPH_WEM_MoveHeadMM(1.0, 1);
  if (auto* multibeam = dynamic_cast<CHwMultibeam*>(&d)) {
    multibeam->LenseMove(100, TRUE, TRUE);
    multibeam->LenseMove(100, FALSE, FALSE);
    multibeam->SetDefokusPosition();
    multibeam->IsScreenMounted();
  }
  d.OnlyDrumOff();
}

// The exports on the one machine they build, with the head motor.
void Exports() {
  if (!RIGCORE_InitMaschinenType(SMASCHINENTYPE{2, 0, MASCHINENGRUPPE_FLEXO6, MASCHINENTYPE_FLEXOQOR}, FALSE))
    return;
  RIGCORE_InitHardware(MASCHINENGRUPPE_FLEXO6);
  for (WORD kind = 0; kind < 4; ++kind)
    TextOut("RIGCORE_GetDisplayString", 24, [&](char* text, WORD size) { return RIGCORE_GetDisplayString(kind, text, size); });
  TextOut("RIGCORE_GetDrumSpeedString", 24, [&](char* text, WORD size) { return RIGCORE_GetDrumSpeedString(text, size); });
  TextOut("RIGCORE_GetCutSpeedString", 24, [&](char* text, WORD size) { return RIGCORE_GetCutSpeedString(text, size); });
  TextOut("RIGCORE_GetHour", 24, [&](char* text, WORD size) { return RIGCORE_GetHour(text, size); });
  char answer[20 + 8];
  std::memset(answer, 'z', sizeof answer);
  RIGCORE_SendKommandoWithAnswer("St", answer);
  if (!std::memchr(answer, '\0', 20)) __builtin_trap();
  WORD rpm = 0;
  RIGCORE_GetDrumSpeed(&rpm);
  RIGCORE_StartingUp(2.0, 0.0, 640.0);
  RIGCORE_CheckAllSensors();
  DWORD steps = 0;
  RIGCORE_GoToSensor(0, 0, &steps);
  RIGCORE_SmMoveUntilReady(500, 1, 0);
  RIGCORE_GoHome();
  int32_t calib = 0;
  RIGCORE_CPH_WEM_CalibrateHead(0, 0, &calib);
  RIGCORE_MotorOff();
  RIGCORE_ClearMaschinenType();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvfuzz::Home();
  Input in(data, size);
  const uint8_t kind = in.Byte();
  const uint8_t fault = in.Byte();

  iocards::sim::Reset();
  iocards::Faults faults;
  faults.transmissionErrors = fault & 0x03;  // the first few commands fail
  faults.deviceNotReady = fault & 0x04;
  iocards::sim::SetFaults(faults);
  for (const char* code : kAnswering) {
    if (in.Empty()) break;
    iocards::sim::SetAnswer(code, in.Chunk(in.Byte() % (kLongestAnswer + 1)));
  }
  HDWSETUP_SetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, in.Rest().c_str());
  CARDTarn_CreateCardObjects();
  ORVERROR_ClearError();

  if (kind & 0x80) {
    Exports();
  } else {
    std::unique_ptr<CDevice> device = MakeDevice(kind);
    device->SetEmulation(FALSE);
    Readings(*device);
    ORVERROR_ClearError();
    Moves(*device);
  }
  CARDTarn_DeleteCardObjects();
  ORVERROR_ClearError();
  orvfuzz::TrimLog();
  return 0;
}
