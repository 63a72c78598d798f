#pragma once

// The pattern dialogs of the application (add-files chooser, graph window)
// answered from a script, for tests and for programs that drive the
// application without an operator.

#include <functional>
#include <vector>

#include "cylmain/job/pattern_dialogs.h"

namespace jobtest {

// The chooser and the graph window as the test scripts them.
struct ScriptedDialogs {
  std::function<int(ADDFILESPARAMS*)> chooser = [](ADDFILESPARAMS*) { return IDCANCEL; };
  std::vector<int> graphModes;
  bool graphVisible = false;
  static ScriptedDialogs*& Current() {
    static ScriptedDialogs* current = nullptr;
    return current;
  }
  static const SPatternDialogs& Table() {
    static const SPatternDialogs table = {
        [](ADDFILESPARAMS* p) { return Current()->chooser(p); },
        [](GRAPHPARAMS*, int mode) {
          Current()->graphModes.push_back(mode);
          Current()->graphVisible = mode != GRAPHMODE_HIDE;
          return 1;
        },
        [](GRAPHPARAMS*) { Current()->graphVisible = false; },
        [](GRAPHPARAMS*) -> BOOL { return Current()->graphVisible ? TRUE : FALSE; },
    };
    return table;
  }
};

}  // namespace jobtest
