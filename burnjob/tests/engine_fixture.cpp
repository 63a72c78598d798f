/*
 * Brings the library up in emulation for each test and lets the test steer and watch a run. The
 * constructor registers a factory for TestEngine before the init; that engine notes each file in
 * the script and hands over to the step the test wrote there. Host callbacks gather in a list, and
 * the message pump can run a test's step by round. Script and callback list are shared by the
 * whole process, so the constructor empties them and the destructor takes back the pump, factory
 * and host.
 */
#include "engine_fixture.h"

#include <algorithm>
#include <memory>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "winsys/winsys.h"

namespace enginetest {

std::vector<Callback>& Callbacks() {
  static std::vector<Callback> calls;
  return calls;
}

std::vector<Callback> CallbacksWith(WORD code) {
  std::vector<Callback> out;
  for (const Callback& c : Callbacks())
    if (c.code == code) out.push_back(c);
  return out;
}

void PrintTo(const Callback& c, std::ostream* os) {
  *os << "{" << c.code << ", " << c.value << ", " << c.context << "}";
}

int RecordingCallback(WORD code, double value, DWORD_PTR context) {
  Callbacks().push_back({code, value, context});
  return 1;
}

Script& TheScript() {
  static Script script;
  return script;
}

TestEngine::TestEngine() { ++TheScript().constructed; }
TestEngine::~TestEngine() { ++TheScript().destroyed; }

// Notes the file before running the step, so a step that fails still leaves its entry. Calibration
// steps read 0 when no setup is active.
BOOL TestEngine::EngraveOneFile() {
  const CEngraveSetup* setup = burnjob::EngineSetup();
  TheScript().files.push_back({GetPass(), GetFile(), setup ? setup->lCalibSteps : 0});
  return TheScript().onFile ? TheScript().onFile(*this) : TRUE;
}

BOOL TestEngine::CheckExtraSensors() {
  return TheScript().extraSensors ? TheScript().extraSensors() : TRUE;
}

// Adds a digit and then lets the base class do the real work; a pause followed by a continue reads
// "10".
BOOL TestEngine::SetPauseMode(BOOL pause) {
  TheScript().pauseModes += pause ? '1' : '0';
  return CEngTheFiles::SetPauseMode(pause);
}

void InstallPump(std::function<void(int round)> step) {
  // The counter is shared because a std::function may be copied, and every copy must go on with
  // the same count. Each install starts again at 0.
  auto round = std::make_shared<int>(0);
  winsys::SetMessagePump([step, round] { step((*round)++); });
}

namespace {
CEngTheFiles* MakeTestEngine() { return new TestEngine; }
}  // namespace

EngineTest::EngineTest() {
  TheScript() = Script{};
  Callbacks().clear();
  iocards::sim::Reset();
  iocards::sim::SetRecording(1 << 16);
  rigsetup::SetDevice("QUN7702");
  ORVLYXIO_SetEngineFactoryForTests(MASCHINENGRUPPE_FLEXO6, MakeTestEngine);
  init_.bEmulation = 1;
  init_.pfnHdwCallback = RecordingCallback;
  EXPECT_EQ(ORVLYXIO_InitLyxioSoftware(&init_), TRUE);
  EXPECT_EQ(ORVLYXIO_InitLyxioHardware(), TRUE);
  // Drops the card calls and callbacks of the two inits, so tests count only what they cause
  // themselves.
  iocards::sim::ClearRecords();
  Callbacks().clear();
}

// The library is cleared here, while init_ still exists, because the engine keeps its address.
EngineTest::~EngineTest() {
  winsys::SetMessagePump(nullptr);
  for (HORV h : handles_) ORVFILE_DeleteHandle(h);
  ORVLYXIO_ClearLyxio();
  ORVLYXIO_SetEngineFactoryForTests(MASCHINENGRUPPE_FLEXO6, nullptr);
  ORVLYXIO_SetHost(nullptr, nullptr);
  ORVDEVIC_OverrideMaschinenTypeForTests(nullptr);
  burnjob::SetEngraveState(ENGRAVESTATE_STOPPED);
}

HORV EngineTest::MakeFile(double widthMM, double resX) {
  // The number of handles so far keeps names apart: pattern0.sep, then pattern1.sep.
  std::string name = "pattern" + std::to_string(handles_.size()) + ".sep";
  HORV h = ORVFILE_GetHandle(name.c_str());
  EXPECT_NE(h, 0u);
  ORVFILE_SetParameter(h, KGV_ENG_RES_X, resX, WORD{1});
  ORVFILE_SetParameter(h, KGV_ENG_WIDTH, widthMM, WORD{1});
  handles_.push_back(h);
  return h;
}

CEngraveSetup EngineTest::MakeSetup(const std::vector<HORV>& files) const {
  CEngraveSetup s;
  s.dbUmfang = 640.0;
  s.dbStartPosX = 20.0;
  s.wFileCount = static_cast<WORD>(files.size());
  // Copies no more handles than the record holds, while wFileCount keeps the full number asked
  // for.
  for (size_t i = 0; i < files.size() && i < ENGRAVESETUP_MAX_FILES; ++i) s.ahFiles[i] = files[i];
  return s;
}

std::vector<std::string> EngineTest::Trace() { return iocards::sim::CallTrace(); }

// Matches a whole entry, arguments included, such as "CARDTarn_SetEmulation 1".
bool EngineTest::TraceHas(const std::string& call) {
  auto t = Trace();
  return std::find(t.begin(), t.end(), call) != t.end();
}

}  // namespace enginetest
