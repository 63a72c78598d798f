#pragma once

// An emulated engraving on virtual time: the setup values and the profile of
// the run, the pattern file written and opened with its engraving values,
// the engine brought up through its exports, and the record of the run.
// Free of the test framework, so benchmarks and other programs use it too.

#include <string>

#include "burnjob/burnjob.h"
#include "patternio/patternio.h"
#include "support/engrave_model.h"

namespace e2e {

// Setup values (valves, distances, corrections, resolutions) and the
// profile's "Settings" of the run.
void WriteMachine(const RunPlan& plan);
// The profile's power-failure resume at the given distance in mm.
void WriteResume(double distanceMM);

// Writes the pattern to path (a .sep or .grt name) and opens it for
// engraving with the run's values; 0 when a step failed (why in *error).
HORV WritePattern(const std::string& path, const Pattern& pattern, const RunPlan& plan, std::string* error);

// Opens a pattern file of that many pixels a row for engraving with the
// run's values (any file of the library: a foreign picture too); 0 pixels:
// as many as the file has.
HORV OpenForRun(const std::string& path, DWORD pixels, const RunPlan& plan, std::string* error);

// Virtual time, a fresh simulated machine recording `records` entries, then
// the engine's software (emulation) and hardware initialisation.
bool BringUp(SENGRAVEINIT& init, size_t records, std::string* error);

// The record of a run of the one file: no centring, start 0, calibrated.
CEngraveSetup Record(const RunPlan& plan, HORV file);

// The pending error code, 0 when none.
DWORD PendingError();

}  // namespace e2e
