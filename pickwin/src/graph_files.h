#pragma once

// Depth lists (.gpm) and the curves computed from them.

#include <array>
#include <optional>
#include <string>
#include <cstdio>
#include <vector>

#include "orv/wintypes.h"

namespace pickwin {

constexpr int kMaxDepthUm = 30000;
// Power steps 0..4095: lines past the last step cannot change a curve.
constexpr size_t kMaxDepthSteps = 4096;

// Error 65 with the path, recorded and shown.
void GraphFileError(const char* path, int line);
// A graph or depth file opened for reading; null for anything that is not a
// regular file (a folder, a FIFO, a device), without waiting.
FILE* OpenGraphFile(const char* path);
// One line (LF or CR LF), only its start kept; false at the end of the file.
bool ReadLine(FILE* f, std::string& line);

using GraphCurve = std::array<BYTE, 256>;

// One depth (µm, 16 bits) per power step; empty for an empty file. Error 65
// with the path (and empty) when the file cannot be opened.
std::vector<WORD> ReadDepthList(const char* path);
// For every depth 0..maxDepth the step whose depth is nearest (ties to the
// lower step); a step shallower than an earlier one counts as that depth.
std::vector<WORD> InvertDepthList(const std::vector<WORD>& depths, int maxDepth = kMaxDepthUm);
// Levels for tones 0..255 at percent power and relief depth (mm); none for a
// negative or non-finite depth.
std::optional<GraphCurve> CurveFromDepth(const std::vector<WORD>& table, double percent, double reliefMm);

}  // namespace pickwin
