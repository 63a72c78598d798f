#pragma once

// The extension table: one row per known extension, in the order of FILETYPE,
// with its bits per pixel. ".PUB" has four rows (12 .. 15).

#include <string_view>

#include "orv/wintypes.h"
#include "patternio/patternio.h"

struct ExtensionRow {
  const char* extension;
  WORD bitsPerPixel;
};

inline constexpr ExtensionRow kExtensionTable[] = {
    {".SEP", 1}, {".GRT", 8},  {".C08", 8},  {".C15", 16}, {".C24", 32}, {".MST", 1},
    {".X24", 32}, {".D08", 8}, {".D16", 16}, {".G08", 8},  {".G16", 16}, {".LYR", 8},
    {".PUB", 16}, {".PUB", 8}, {".PUB", 8},  {".PUB", 1},  {"#", 0},
};

// The last four characters of a name (all of it when shorter), upper-cased.
std::string_view NameTail(std::string_view name, char (&upper)[5]);

struct ExtensionMatch {
  bool known = false;
  FILETYPE type = FT_UNKNOWN;
  WORD bitsPerPixel = 0;
};

// Compares the tail with every row in order; the last matching row wins, so a
// ".PUB" name ends on row 15.
ExtensionMatch MatchExtension(std::string_view name);
