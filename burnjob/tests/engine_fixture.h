#pragma once

// An initialised engine on the simulated flexo machine, a callback that
// records, a scripted message pump and a test engine whose file step the test
// writes.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "burnjob/burnjob.h"
#include "engines/eng_the_files.h"
#include "run/library_state.h"
#include "test_home.h"

namespace enginetest {

struct Callback {
  WORD code;
  double value;
  DWORD_PTR context;
  bool operator==(const Callback&) const = default;
};
void PrintTo(const Callback& c, std::ostream* os);

// Every callback since the fixture started (or the last Clear).
std::vector<Callback>& Callbacks();
std::vector<Callback> CallbacksWith(WORD code);
int RecordingCallback(WORD code, double value, DWORD_PTR context);

// What the test engine saw of each file.
struct FileCall {
  int pass;
  int file;
  int32_t calibSteps;
};

class TestEngine : public CEngTheFiles {
 public:
  TestEngine();
  ~TestEngine() override;
  BOOL EngraveOneFile() override;
  BOOL CheckExtraSensors() override;
  BOOL SetPauseMode(BOOL pause) override;
  // The protected run state, for the test's steps.
  double& HeadPosMM() { return m_dbHeadPosMM; }
  DWORD& RowsDone() { return m_dwRowsDone; }
  DWORD& RowCounter() { return m_dwRowCounter; }
  BOOL PrintProtocol() const { return m_bPrintProtocol; }
};

// The script of the test engine: the file step (default: success) and what
// happened.
struct Script {
  std::function<BOOL(TestEngine&)> onFile;
  std::function<BOOL()> extraSensors;
  std::vector<FileCall> files;
  std::string pauseModes;  // one digit per SetPauseMode call
  int constructed = 0;
  int destroyed = 0;
};
Script& TheScript();

// A pump that calls the test's step with its round number (0, 1, ...).
void InstallPump(std::function<void(int round)> step);

class EngineTest : public orvtest::HomeTest {
 protected:
  EngineTest();
  ~EngineTest() override;

  // A pattern handle with the engraving width (mm) and X resolution (p/mm).
  HORV MakeFile(double widthMM, double resX);
  // A record over the given handles, circumference 640 mm.
  CEngraveSetup MakeSetup(const std::vector<HORV>& files) const;
  // The sim's card calls since its records were last cleared.
  static std::vector<std::string> Trace();
  static bool TraceHas(const std::string& call);

  SENGRAVEINIT init_;
  std::vector<HORV> handles_;
};

}  // namespace enginetest
