#pragma once

// What a run changed of the values the operator set: the engine writes the
// speed the machine could turn into each file.

#include <string>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"

class CEngrDoc;

class ORV_EXPORT CRunChanges {
 public:
  // The job's values before the run.
  explicit CRunChanges(CEngrDoc* doc);
  // "JOB.SEP: Speed 6.400 m/s was cut to 0.370 m/s" for each file whose
  // value the run changed, "; " between them; empty when none.
  std::string Text(CEngrDoc* doc) const;

 private:
  struct Before {
    WORD fileId;
    std::string speed;
  };
  std::vector<Before> m_Before;
};
