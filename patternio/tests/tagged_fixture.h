#pragma once

// Test-side writer of tagged patterns from the byte layout alone: preamble,
// one design, defined colours, a more-design record, the screen record, a
// chain of screen infos (the first for the whole pattern), an engraver and
// a plotter record for screen 1, and the image plain or run-length coded.

#include <string>
#include <vector>

#include "orv/wintypes.h"

namespace tagfix {

struct Field {
  size_t offset;
  char kind;  // 'd' double, 'u' uint32, 'w' uint16
  int param;  // parameter index, -1 none
};
// The engraver record's fields that map to parameters.
const std::vector<Field>& EngraverFields();

// An overlay record: n screens, m values; levels and graph indices at j + i x n.
struct Overlay {
  std::vector<WORD> screens, values, levels, graphIndex;
};

// A further design with its own image and, unless left out, a mask colour;
// written behind the main image, chained from the first design.
struct MaskDesign {
  double resX = 1.0, resY = 1.0, width = 6.0, height = 20.0;
  bool compressed = false;
  std::vector<std::vector<WORD>> rows;  // pixel values, rows x pixels
  bool withMaskColour = true;
  DWORD maskValue = 3;
  std::vector<WORD> maskScreens;
};

struct TaggedFile {
  bool big = true;
  bool compressed = false;
  WORD bitsPerPixel = 8;
  double resX = 1.0, resY = 1.0, width = 6.0, height = 20.0, drop = 4.0;
  std::vector<std::vector<WORD>> rows;  // pixel values, rows x pixels
  WORD screens = 2;                     // screen infos after the whole-pattern one
  WORD valuesPerScreen = 4;
  bool withEngraver = true;
  bool withPlotter = true;
  bool withMoreDesign = true;
  DWORD overviewSide = 4;  // the overview record first of all, 0: none
  std::string remark = "Ein Muster";
  std::vector<WORD> storedLevels;  // each screen's k levels as stored (255 - level); empty: 0 .. k - 1
  int graphValue = -1;             // every raster graph entry; -1: a ramp
  WORD engraverSubTag = 20;        // 30: an exposer record, found through the exposer position
  std::vector<Overlay> overlays;
  std::vector<MaskDesign> maskDesigns;
  // Positions computed by Build.
  DWORD overviewPos = 0, designPos = 0, screenInfoPos = 0, engraverPos = 0, plotterPos = 0, morePos = 0, imagePos = 0;
};

// Pixel values per row, pixel as stored (a distinct picture when seed differs).
std::vector<std::vector<WORD>> RandomPicture(DWORD rows, DWORD pixels, WORD maxValue, unsigned seed);
// The run-length form of one row of units (runs, literals, both first-unit forms).
std::vector<WORD> Encode(const std::vector<WORD>& row, WORD top);
std::string Build(TaggedFile& file);
// The value the engraver field holds in Build's files.
double EngraverValue(const Field& f);

}  // namespace tagfix
