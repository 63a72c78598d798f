// The bitmaps and the application icon, drawn in code in 16 colours.

#include "bitmap_canvas.h"
#include "toolbar_images.h"
#include "uires/uires.h"

namespace uires {
namespace {

using namespace pictures;

// A row of LED cells, square, cycling through off, good, warning, error
// (the state is the cell index).
Canvas LedStrip(int width, int cell) {
  // The strip's height is one cell. The cell size must be positive, as the loop would not end with
  // 0; a last cell that does not fit whole is clipped by the canvas.
  Canvas canvas(width, cell, kSilver);
  constexpr uint8_t kStates[] = {kGrey, kLime, kYellow, kRed};
  // Leaves a margin around the lamp: a cell of 36 gives radius 15 about the centre 18. The
  // highlight then has radius 3 and sits 5 pixels up and left of the centre.
  const int radius = cell / 2 - 3;
  for (int i = 0; i * cell < width; ++i) {
    const int cx = i * cell + cell / 2, cy = cell / 2;
    canvas.Disc(cx, cy, radius, kStates[i % 4]);
    // The ring must follow the disc of the same radius, whose outer pixels it turns black.
    canvas.Ring(cx, cy, radius, kBlack);
    canvas.Disc(cx - radius / 3, cy - radius / 3, radius / 5, kWhite);
  }
  return canvas;
}

Canvas VerticalArrow(bool up) {
  Canvas canvas(10, 10, kSilver);
  // Row i is 2 + 2 * i pixels wide, from 2 at the tip to the full 10 at the base. Upwards the tip
  // is row 2 and the base row 6; downwards they are rows 7 and 3.
  for (int i = 0; i < 5; ++i) {
    const int y = up ? 2 + i : 7 - i;
    canvas.Fill(4 - i, y, 2 + 2 * i, 1, kBlack);
  }
  return canvas;
}

Canvas ColourSwatches() {
  Canvas canvas(176, 15, kSilver);
  // Eleven swatches at a pitch of 16 fill the width of 176. Index i shows colour i + 1, so black
  // is left out and the row runs from kMaroon to kYellow.
  for (int i = 0; i < 11; ++i) {
    canvas.Fill(i * 16 + 1, 1, 14, 13, static_cast<uint8_t>(i + 1));
    canvas.Frame(i * 16 + 1, 1, 14, 13, kBlack);
  }
  return canvas;
}

// A screen cylinder seen from the side with the head above it.
Canvas Drum(int width, int height) {
  Canvas canvas(width, height, kSilver);
  // For 105 x 101 the cylinder takes rows 33 to 94. The red beam starts at row 20, directly under
  // the head, and ends at row 32, directly above the cylinder; its height is worked out from top
  // to close that gap exactly.
  const int top = height / 3, bottom = height - 6;
  canvas.Fill(8, top, width - 16, bottom - top, kGrey);
  canvas.Fill(8, top, width - 16, (bottom - top) / 4, kWhite);
  canvas.Frame(8, top, width - 16, bottom - top, kBlack);
  canvas.Fill(width / 2 - 6, 4, 12, top / 2, kNavy);
  canvas.Fill(width / 2 - 1, 4 + top / 2, 2, top - 4 - top / 2, kRed);
  return canvas;
}

Canvas Scale(int width, int height) {
  Canvas canvas(width, height, kSilver);
  canvas.Fill(width / 2 - 4, 2, 8, height - 4, kWhite);
  canvas.Frame(width / 2 - 4, 2, 8, height - 4, kBlack);
  // The bar starts at half height and stays inside the frame. At 41 x 135 it covers columns 17 to
  // 22 and rows 67 to 130, between frame columns 16 and 23.
  canvas.Fill(width / 2 - 3, height / 2, 6, height / 2 - 3, kLime);
  for (int y = 2; y < height - 2; y += 10) canvas.Fill(2, y, width / 2 - 8, 1, kBlack);
  return canvas;
}

Canvas Lamp(int size) {
  Canvas canvas(size, size, kSilver);
  canvas.Disc(size / 2, size / 2, size / 2 - 2, kLime);
  canvas.Ring(size / 2, size / 2, size / 2 - 2, kBlack);
  return canvas;
}

Canvas SmallArrow() {
  Canvas canvas(20, 8, kSilver);
  canvas.Fill(2, 3, 12, 2, kBlack);
  // The head narrows from 8 rows to 2, and its last column covers rows 3 and 4, in line with the
  // shaft.
  for (int i = 0; i < 4; ++i) canvas.Fill(14 + i, i, 1, 8 - 2 * i, kBlack);
  return canvas;
}

Canvas CheckMark() {
  Canvas canvas(15, 15, kSilver);
  // The second pass repeats both strokes one pixel lower to make the mark thicker.
  for (int d = 0; d < 2; ++d) {
    canvas.Line(2, 7 + d, 5, 10 + d, kGreen);
    canvas.Line(5, 10 + d, 12, 3 + d, kGreen);
  }
  return canvas;
}

Canvas Icon() {
  Canvas canvas(32, 32, kTeal);
  canvas.Fill(4, 16, 24, 12, kGrey);
  canvas.Fill(4, 16, 24, 3, kWhite);
  canvas.Frame(4, 16, 24, 12, kBlack);
  canvas.Fill(11, 2, 10, 7, kNavy);
  canvas.Frame(11, 2, 10, 7, kBlack);
  canvas.Fill(15, 9, 2, 7, kRed);
  // Drawn last, because the spot covers the end of the beam and part of the cylinder's top edge.
  canvas.Disc(16, 16, 2, kYellow);
  return canvas;
}

}  // namespace

// Every call draws the picture again and hands the caller its own copy. The id is passed on into
// the result, so a picture used under two ids would still carry the one asked for.
BitmapResource LoadBitmap(int id) {
  switch (id) {
    case IDB_BITMAP_2: return ColourSwatches().ToBitmap(id);
    case IDB_BITMAP_248: return Drum(105, 101).ToBitmap(id);
    case IDB_BITMAP_260: return Scale(41, 135).ToBitmap(id);
    case IDB_BITMAP_261: return Lamp(30).ToBitmap(id);
    case IDB_BUTTON_267: return VerticalArrow(true).ToBitmap(id);
    case IDB_BUTTON_268: return VerticalArrow(false).ToBitmap(id);
    case IDB_BITMAP_274: return SmallArrow().ToBitmap(id);
    case IDB_BITMAP_275: return CheckMark().ToBitmap(id);
    case IDR_TOOLBAR: return DrawToolbarImages().ToBitmap(id);
    case IDB_ENGRAVE_PAGE: return LedStrip(720, 36).ToBitmap(id);
    case IDB_BITMAP_586: return LedStrip(396, 36).ToBitmap(id);
    default: break;
  }
  BitmapResource none;
  none.id = id;
  // These fields have no default values and would be indeterminate if not set here. Both vectors
  // stay empty, so callers can tell an unknown id by the zero size.
  none.width = none.height = none.bitsPerPixel = 0;
  return none;
}

BitmapResource LoadIcon(int id) {
  if (id == IDR_MAINFRAME) return Icon().ToBitmap(id);
  BitmapResource none;
  none.id = id;
  none.width = none.height = none.bitsPerPixel = 0;
  return none;
}

}  // namespace uires
