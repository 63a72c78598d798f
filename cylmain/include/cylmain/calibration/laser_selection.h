#pragma once

// The three lasers of the multi-laser head are used as a contiguous run:
// Floor is the first, Middle the second, Contour the third. The run is kept
// as (valve count, first valve).

#include "orv/export.h"

struct SLaserChecks {
  bool floor = false;
  bool middle = false;
  bool contour = false;
  bool operator==(const SLaserChecks&) const = default;
};

struct SValveRun {
  int count = 0;
  int first = 0;
  bool operator==(const SValveRun&) const = default;
};

// A pair outside the table checks no box.
ORV_EXPORT SLaserChecks ChecksFromValveRun(SValveRun run);
// Floor and Contour without Middle switch Middle on (a run has no gap).
ORV_EXPORT SValveRun ValveRunFromChecks(SLaserChecks& checks);
