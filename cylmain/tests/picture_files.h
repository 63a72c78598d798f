#pragma once

// Pictures of the common formats, written byte by byte from their layouts.

#include <string>
#include <vector>

namespace jobtest {

// Grey (8-bit) or black and white (1-bit) BMP at 300 dpi.
bool WriteBmp(const std::string& path, int width, int height, int bits);
// One uncompressed 8-bit grey strip at 300 dpi.
bool WriteGreyTiff(const std::string& path, int width, int height);
// The same with one page per name, each named in its page-name tag (a layer
// file when it ends in ".LYR").
bool WriteGreyTiffPages(const std::string& path, int width, int height, const std::vector<std::string>& pageNames);

}  // namespace jobtest
