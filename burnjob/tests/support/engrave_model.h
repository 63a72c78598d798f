#pragma once

// What a test engraving on the flexo machine asks of it and the pattern it
// engraves, kept apart from the engine: the fixture writes files from it and
// the expected picture is computed from it.

#include <cstdint>
#include <vector>

namespace e2e {

using Bytes = std::vector<uint8_t>;

// A pattern file's content. One-bit rows hold one byte per pixel (0 or 1);
// grey rows one byte per pixel as stored. An empty row is stored empty.
struct Pattern {
  bool grey = false;  // a three-plane grey file (.grt), else a one-bit separation (.sep)
  uint32_t pixels = 0;  // pixels per row
  std::vector<Bytes> rows;
};

// The machine, the engraving values of the one file and the record's values.
struct RunPlan {
  double res = 32.0;       // every resolution of the file and the engraving, p/mm
  double fileResY = 32.0;  // the file's own Y resolution (one-bit rows are zoomed by it)
  double valveDistanceMM = 0.5;
  double valveDistanceMeasuredMM = 0.5;
  int valves = 3;
  int valveOffset = 0;
  int channels = 4;
  double circumferenceMM = 25.0;
  double repeatHeightMM = 20.0;  // engraving repeat height; the file's height is this too
  int repeats = 1;
  double repeatWidthMM = 2.0;  // engraving repeat width, and the file's width
  double widthMM = 2.0;        // engraving width
  double beginMM = 0.0;
  double speed = 0.25;
  int engraveMode = 0;
  bool lacquer = false;
  bool singleBeam8 = false;  // the "8BitSingleBeamMode" profile value
  int bitMode = 1;           // the "664Bits" profile value
  bool advanceFileResolution = false;  // setup 30
  double corrX[4] = {0, 0, 0, 0};  // per channel, mm
  double corrY[4] = {0, 0, 0, 0};
  double startYMM = 0.0;
  bool endless = false;  // the start Y becomes the rows' repeat offset, the machine's start Y 0
  double endOffsetMM = 0.0;
  double minVRes = 32.0;  // setup 38, the lowest vertical resolution
};

}  // namespace e2e
