#pragma once

// What changed of the values the form shows, between a look before and one
// after: a run writes the speed the machine could turn into each file, and
// the read after a save sets anew what a format does not keep.

#include <string>
#include <utility>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"

class CEngrDoc;

class ORV_EXPORT CValueChanges {
 public:
  // The job's values now.
  explicit CValueChanges(CEngrDoc* doc);
  // "JOB.SEP: Speed 6.400 m/s was cut to 0.370 m/s" (a speed that went
  // down) or "A.C08: Engrave width 30.000 mm became 240.000 mm" for each
  // value that differs now ("A.SEP: Endless on became off" for the check
  // box), "; " between them; empty when none does.
  std::string Text(CEngrDoc* doc) const;

 private:
  struct Before {
    WORD fileId;
    std::vector<std::pair<WORD, std::string>> texts;
  };
  std::vector<Before> m_Before;
};
