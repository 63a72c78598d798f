#pragma once

// Bitmap display helpers: the preview of a pattern file as a packed DIB, a
// scaled part of a pattern (the zoom request), drawing a DIB into a device
// context and the queries the views make of a DIB.

#include <cstddef>
#include <cstdint>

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

// Two 32-bit sizes: a picture's width and height in pixels.
struct ORVBMPSIZE {
  int32_t cx;
  int32_t cy;
};

constexpr int32_t ZOOM_REQUEST_RESET = 1;
constexpr int32_t ZOOM_REQUEST_SENT = 2;
constexpr int32_t ZOOM_MODE_GREY = 2;   // grey, layer and 8-bit tagged files
constexpr int32_t ZOOM_MODE_OTHER = 1;

// A part of a pattern scaled into a bitmap. The pattern is shown as its
// overview shows it: its rows run left to right, the pixels of a row bottom
// to top. With pFittedSize the whole picture is the pattern fitted into
// nWholeWidth x nWholeHeight with its aspect (in mm) kept, and its size is
// reported there; without it the whole picture is nWholeWidth x nWholeHeight
// as it stands (an enlargement of a fitted one). The bitmap is the part of
// the whole picture from nOffsetX, nOffsetY, at most nOutWidth x nOutHeight.
struct ZOOMDIBREQUEST {
  int32_t nKind;            // ZOOM_REQUEST_SENT, else the request is refused
  char szPath[260];         // the pattern, zero-terminated
  DWORD hOrv;               // the caller's handle of the file; the file is read through a handle of its own
  int32_t nOutWidth;
  int32_t nOutHeight;
  int32_t nWholeWidth;
  int32_t nWholeHeight;
  int32_t nOffsetX;
  int32_t nOffsetY;
  int32_t nScreenIndex;     // 0 the file's own, n the n-th screen (1 to 32)
  int32_t* pFittedSize;     // receives the fitted picture's width and height, or null
  int32_t nReserved1;
  int32_t nReserved2;
  int32_t nMode;            // ZOOM_MODE_GREY or ZOOM_MODE_OTHER; the caller colours the bitmap by it
  BYTE byOption1;           // 0
  BYTE byOption2;           // 1
};
static_assert(offsetof(ZOOMDIBREQUEST, szPath) == 4);
static_assert(offsetof(ZOOMDIBREQUEST, hOrv) == 264);
static_assert(offsetof(ZOOMDIBREQUEST, nScreenIndex) == 292);

// The request's bitmap: 8 bits, a grey colour table, one index per pixel from
// the file's stored values (1-bit screens: 0 set, 255 clear). Only the rows
// the bitmap shows are read. Null when the request is not sent, its sizes or
// offset are not positive, the part lies outside the picture, or the file
// cannot be read. The DIB belongs to the caller.
ORV_EXPORT HGLOBAL ORVBMP_ORVToZoomdeDIBStruct(ZOOMDIBREQUEST* request);

// The pattern's picture size (rows, pixels of a row); 0, 0 when it cannot be read.
ORV_EXPORT ORVBMPSIZE ORVBMP_GetDimension(const char* path);

// Width in the low word, height in the high word; 0 for no DIB.
ORV_EXPORT DWORD ORVBMP_GetDIBSize(HGLOBAL dib);

// Sets colour-table entries start .. start + count - 1 that the DIB has; the
// number set.
ORV_EXPORT UINT ORVBMP_SetDIBPalentry(HGLOBAL dib, UINT start, UINT count, const PALETTEENTRY* entries);

// Draws the DIB at its own size with its top-left corner at x, y.
ORV_EXPORT BOOL ORVBMP_DrawDIBEx(HDC dc, int x, int y, HGLOBAL dib, HPALETTE palette);

// Pixels per mm of the header along X (x != 0) or Y; 0 when not given.
ORV_EXPORT double ORVBMP_GetResDPMM(const BITMAPINFOHEADER* header, int x);

// The bitmap library's palette and device-dependent bitmap of a DIB.
ORV_EXPORT HPALETTE ORVBMP_CreateDIBPalette(HGLOBAL dib);
ORV_EXPORT HBITMAP ORVBMP_DIBToDDB(HGLOBAL dib, HPALETTE palette);
