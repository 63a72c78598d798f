#pragma once

// The bitmap library: packed device-independent bitmaps (DIBs) in movable
// global memory. Query, palettes, drawing, .BMP files, conversion to and from
// device-dependent bitmaps, copying, cropping, run-length expansion, grey,
// halving, depth conversion and colour reduction.
//
// Every DIB given is left as it is; every DIB, bitmap or palette returned is
// new and belongs to the caller (GlobalFree, DeleteObject). A failure shows a
// warning captioned "BITMAPKIT.DLL" through the message sink and returns 0 or
// null; the queries on a locked header and IsBMPFile and ReadDIB fail silently.

#include "orv/export.h"
#include "orv/wintypes.h"
#include "winsys/gdi.h"

extern "C" {

ORV_EXPORT int GetDIBWidth(HGLOBAL dib);
ORV_EXPORT int GetDIBHeight(HGLOBAL dib);
ORV_EXPORT int GetDIBBitPerPixel(HGLOBAL dib);
// biClrUsed when set; else 0 for 24 bits, else 1 << bits up to 256. 0 for null.
ORV_EXPORT int GetColorsInPalette(const BITMAPINFOHEADER* header);
// The first pixel row behind the header and colour table; null for null.
ORV_EXPORT BYTE* GetDIBBits(const BITMAPINFOHEADER* header);
ORV_EXPORT WORD DIBGetVersion();

ORV_EXPORT HPALETTE CreateDIBPalette(HGLOBAL dib);
ORV_EXPORT int DrawDIB(HDC dc, HGLOBAL dib, HPALETTE palette, int x, int y);
ORV_EXPORT int StretchDIB(HDC dc, HGLOBAL dib, HPALETTE palette, int x, int y, int width, int height);
ORV_EXPORT int DrawDDB(HDC dc, HBITMAP bitmap, HPALETTE palette, int x, int y);
ORV_EXPORT int StretchDDB(HDC dc, HBITMAP bitmap, HPALETTE palette, int x, int y, int width, int height);

ORV_EXPORT int IsBMPFile(const char* path);
ORV_EXPORT HGLOBAL ReadDIB(const char* path);
ORV_EXPORT int WriteDIB(const char* path, HGLOBAL dib);

ORV_EXPORT HBITMAP DIBtoDDB(HGLOBAL dib, HPALETTE palette);
// bitsPerPixel 0: the bitmap's own depth.
ORV_EXPORT HGLOBAL DDBtoDIB(HBITMAP bitmap, HPALETTE palette, WORD bitsPerPixel, DWORD compression);

ORV_EXPORT HGLOBAL CopyDIB(HGLOBAL dib);
ORV_EXPORT HGLOBAL CropDIB(HGLOBAL dib, UINT x, UINT y, UINT width, UINT height);
ORV_EXPORT HGLOBAL RLEtoDIB(HGLOBAL dib);
ORV_EXPORT HGLOBAL GrayDIB(HGLOBAL dib);
ORV_EXPORT HGLOBAL SmallSizeDIB(HGLOBAL dib);

ORV_EXPORT HGLOBAL DIB1To4(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB4To8(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB8To24(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB16to24(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB1To8(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB1To24(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB4To24(HGLOBAL dib);
// rows: height top-down rows of width bytes, no padding.
ORV_EXPORT HGLOBAL Create256ColDIB(const BYTE* rows, int width, int height, HPALETTE palette);

// flags: bit 0 error diffusion, bit 1 median cut (else the most frequent colours).
ORV_EXPORT HGLOBAL ReduceColors(HGLOBAL dib, UINT bits, int flags);
// The progress dialog's procedure: TRUE for WM_INITDIALOG, else FALSE.
ORV_EXPORT BOOL DlgConversion(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ORV_EXPORT HGLOBAL DIB24To1(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB8To1(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB4To1(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB24To4(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB8To4(HGLOBAL dib);
ORV_EXPORT HGLOBAL DIB24To8(HGLOBAL dib, BOOL gray);

}  // extern "C"
