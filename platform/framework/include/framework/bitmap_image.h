#pragma once

// Device-independent bitmaps of the resource module as Qt images.

#include <QImage>

#include "orv/export.h"
#include "uires/resource_types.h"

namespace framework {

// A null image when the bitmap's sizes, depth, palette or pixel count do not
// fit together.
ORV_EXPORT QImage BitmapToImage(const uires::BitmapResource& bitmap);

// Pixels of the button-face grey (192, 192, 192) become transparent, as the
// toolbar shows its images on the bar's own colour.
ORV_EXPORT QImage WithFaceTransparent(const QImage& image);

}  // namespace framework
