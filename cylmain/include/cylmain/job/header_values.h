#pragma once

// What a file's header holds as the job sees it: every parameter with its
// valid mark, the raster graph, the palette and the screen index. Taken when
// the header has been read, it tells a save whether anything changed.

#include <array>
#include <string>
#include <vector>

#include "orv/export.h"
#include "patternio/patternio.h"

class ORV_EXPORT CHeaderValues {
 public:
  static CHeaderValues Take(HORV h);
  bool operator==(const CHeaderValues&) const = default;
  // One flag per parameter: 1 where now differs (the raster graph counts as
  // KGV_RASTERGRAPH).
  std::array<BYTE, KGV_COUNT> ChangedIn(const CHeaderValues& now) const;

 private:
  struct Parameter {
    bool valid = false;
    double number = 0.0;
    std::string text;
    bool operator==(const Parameter&) const = default;
  };
  std::vector<Parameter> m_parameters;
  std::array<WORD, 256> m_graph{};
  std::array<DWORD, 256> m_palette{};
  DWORD m_screenIndex = 0;
};
