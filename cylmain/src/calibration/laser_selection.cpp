/*
 * Translates between three laser checks and a run of adjacent valves, numbered floor 0, middle 1,
 * contour 2.
 */
#include "cylmain/calibration/laser_selection.h"

SLaserChecks ChecksFromValveRun(SValveRun run) {
  SLaserChecks c;
  if (run.count == 1 && run.first >= 0 && run.first <= 2) {
    c.floor = run.first == 0;
    c.middle = run.first == 1;
    c.contour = run.first == 2;
  } else if (run.count == 2 && (run.first == 0 || run.first == 1)) {
    c.floor = run.first == 0;
    c.middle = true;
    c.contour = run.first == 1;
  } else if (run.count == 3) {
    c = {true, true, true};
  }
  return c;
}

SValveRun ValveRunFromChecks(SLaserChecks& checks) {
  // A run has no gaps, so the caller's middle check is set too.
  if (checks.floor && checks.contour) {
    checks.middle = true;
    return {3, 0};
  }
  const int count = int{checks.floor} + int{checks.middle} + int{checks.contour};
  if (count == 0) return {0, 0};
  // Middle and contour give {2, 1}; contour alone gives {1, 2}.
  return {count, checks.floor ? 0 : checks.middle ? 1 : 2};
}
