#pragma once

// Bitmap display helpers: the preview of a pattern file as a packed DIB, and
// drawing a DIB into a device context.

#include "orv/export.h"
#include "orv/wintypes.h"
#include "winsys/gdi.h"

// The pattern's overview as an 8-bit DIB of 150 x 150 pixels, or null when the
// file has none (missing, unreadable, or a class that keeps no overview).
// generate != 0 draws the overview from the rows first instead of taking the
// stored one. The file is opened read-only and closed again. The DIB belongs
// to the caller (GlobalFree). The last argument is not used.
ORV_EXPORT HGLOBAL ORVBMP_PrevToDIBEx2(const char* path, int generate, int reserved);

// Draws the DIB into the rectangle x, y, width, height: filling it when
// stretch is set, else at its own size, centred, and scaled down (keeping its
// aspect) only when it does not fit. 0 when nothing could be drawn.
ORV_EXPORT BOOL ORVBMP_DrawDDB(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int stretch);
