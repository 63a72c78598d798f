#pragma once

// Pictures of the common formats, written byte by byte from their layouts.

#include <string>

namespace jobtest {

// Grey (8-bit) or black and white (1-bit) BMP at 300 dpi.
bool WriteBmp(const std::string& path, int width, int height, int bits);
// One uncompressed 8-bit grey strip at 300 dpi.
bool WriteGreyTiff(const std::string& path, int width, int height);

}  // namespace jobtest
