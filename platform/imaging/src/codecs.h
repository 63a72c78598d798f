#pragma once

// The decoders behind Bitmap::Load and GetInfo. Each fills the image (only the
// sizes and depth with infoOnly) and answers a result code.

#include <string>

#include "imaging/imaging.h"

namespace imaging {

using Image = Bitmap::Image;

int LoadTiff(const std::string& path, Image& image, bool infoOnly, int* format);
int LoadPng(const std::string& path, Image& image, bool infoOnly);
int LoadJpeg(const std::string& path, Image& image, bool infoOnly);

// The decoder's message for the next ErrorText of kErrDamaged.
void SetDetail(const std::string& text);
// kErrDamaged with the message.
int Damaged(const std::string& text);

// Stride and buffer of width x height at bpp, checked in 64 bits.
int AllocatePixels(Image& image, uint32_t width, uint32_t height, int bpp);

}  // namespace imaging
