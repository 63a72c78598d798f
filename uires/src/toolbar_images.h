#pragma once

#include "bitmap_canvas.h"

namespace uires::pictures {

// The toolbar strip: one 16 x 16 image per button, in button order.
constexpr int kToolbarImageSize = 16;
constexpr int kToolbarImageCount = 15;
Canvas DrawToolbarImages();

}  // namespace uires::pictures
