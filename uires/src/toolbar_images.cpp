// The pictures of the toolbar buttons, drawn on the button-face colour.

#include "toolbar_images.h"

namespace uires::pictures {
namespace {

// One button's image, drawn in its own 16 x 16 cell of the strip.
class Cell {
 public:
  // Only x is shifted: index 3 starts at column 48. Nothing here clips at the cell's edge, so x =
  // 16 addresses column 0 of the next cell. Copies of a Cell draw on the same canvas, which must
  // outlive them.
  Cell(Canvas& canvas, int index) : canvas_(canvas), ox_(index * kToolbarImageSize) {}
  void Set(int x, int y, uint8_t c) { canvas_.Set(ox_ + x, y, c); }
  void Fill(int x, int y, int w, int h, uint8_t c) { canvas_.Fill(ox_ + x, y, w, h, c); }
  void Frame(int x, int y, int w, int h, uint8_t c) { canvas_.Frame(ox_ + x, y, w, h, c); }
  void Line(int x0, int y0, int x1, int y1, uint8_t c) { canvas_.Line(ox_ + x0, y0, ox_ + x1, y1, c); }
  void Disc(int x, int y, int r, uint8_t c) { canvas_.Disc(ox_ + x, y, r, c); }
  void Ring(int x, int y, int r, uint8_t c) { canvas_.Ring(ox_ + x, y, r, c); }

  // A horizontal arrow from x0 to x1 (the head at x1) on row y.
  void Arrow(int x0, int x1, int y, uint8_t c) {
    const int dir = x1 > x0 ? 1 : -1;
    // The shaft is three rows high and starts at the smaller x, since a width must be positive.
    // The + 1 includes both ends: Arrow(14, 1, 8) fills from x = 1 with width 14.
    Fill(x0 < x1 ? x0 : x1, y - 1, (x1 > x0 ? x1 - x0 : x0 - x1) + 1, 3, c);
    // Builds the head from five columns, going back from the tip. Column i covers 2 * i + 1 rows,
    // up to 9 at the base, so y needs four free rows on either side.
    for (int i = 0; i < 5; ++i) Line(x1 - dir * i, y - i, x1 - dir * i, y + i, c);
  }
  // A sheet of 9 x 12 with its top right corner folded over.
  void Page(int x, int y) {
    Fill(x, y, 9, 12, kWhite);
    Frame(x, y, 9, 12, kBlack);
    Line(x + 6, y, x + 8, y + 2, kBlack);
    // Cuts the corner by painting it in the strip's background colour. This has to follow the
    // frame, whose corner it erases, and precede the fold lines, which redraw the pixel at (x + 6,
    // y) that it covers.
    Fill(x + 6, y, 3, 1, kSilver);
    Set(x + 8, y + 1, kSilver);
    Line(x + 6, y, x + 6, y + 2, kBlack);
    Line(x + 6, y + 2, x + 8, y + 2, kBlack);
  }

 private:
  Canvas& canvas_;
  int ox_;
};

void DrawNew(Cell c) {
  c.Page(3, 2);
  c.Fill(5, 6, 5, 1, kGrey);
  c.Fill(5, 8, 5, 1, kGrey);
  c.Fill(5, 10, 5, 1, kGrey);
}

void DrawAdd(Cell c) {
  c.Page(1, 1);
  c.Fill(10, 7, 2, 8, kGreen);
  c.Fill(7, 10, 8, 2, kGreen);
}

void DrawOutput(Cell c) {
  // A drum with the beam falling on it.
  c.Fill(2, 8, 12, 6, kGrey);
  c.Fill(2, 8, 12, 2, kWhite);
  // Drawn after both fills, so it covers row 8 and leaves row 9 as the white highlight.
  c.Frame(2, 8, 12, 6, kBlack);
  c.Fill(7, 1, 2, 7, kRed);
  // Painted over the top two rows of the beam, so red remains on rows 3 to 7 and stops just above
  // the drum at row 8.
  c.Fill(5, 1, 6, 2, kBlack);
}

void DrawDataAssistant(Cell c) {
  c.Fill(1, 2, 14, 12, kWhite);
  c.Frame(1, 2, 14, 12, kBlack);
  c.Fill(2, 3, 12, 2, kNavy);
  for (int y = 7; y < 14; y += 3) c.Fill(2, y, 12, 1, kGrey);
  c.Fill(6, 5, 1, 8, kGrey);
}

void DrawGraph(Cell c) {
  c.Line(2, 1, 2, 14, kBlack);
  c.Line(2, 14, 15, 14, kBlack);
  c.Line(3, 12, 6, 6, kBlue);
  c.Line(6, 6, 9, 9, kBlue);
  c.Line(9, 9, 14, 2, kBlue);
}

void DrawDisplay(Cell c) {
  c.Fill(1, 2, 14, 10, kNavy);
  c.Frame(1, 2, 14, 10, kBlack);
  c.Disc(5, 7, 2, kLime);
  c.Disc(11, 7, 2, kRed);
  c.Fill(6, 12, 4, 2, kGrey);
  c.Fill(4, 14, 8, 1, kBlack);
}

void DrawLaserHistory(Cell c) {
  c.Line(1, 1, 1, 14, kBlack);
  c.Line(1, 14, 15, 14, kBlack);
  c.Line(2, 10, 5, 4, kRed);
  c.Line(5, 4, 8, 11, kRed);
  c.Line(8, 11, 11, 5, kRed);
  c.Line(11, 5, 14, 8, kRed);
}

void DrawFullZoom(Cell c) {
  c.Ring(6, 6, 4, kBlack);
  c.Disc(6, 6, 3, kAqua);
  c.Line(9, 9, 14, 14, kBlack);
  c.Line(10, 9, 14, 13, kBlack);
}

void DrawMoveLeft(Cell c) { c.Arrow(14, 1, 8, kNavy); }
void DrawMoveRight(Cell c) { c.Arrow(1, 14, 8, kNavy); }

void DrawFlag(Cell c, int x) {
  c.Fill(x, 1, 1, 14, kBlack);
  c.Fill(x + 1, 1, 6, 5, kRed);
  c.Fill(x - 2, 14, 5, 1, kBlack);
}

void DrawSetStartPos(Cell c) { DrawFlag(c, 6); }

void DrawGoStartPos(Cell c) {
  DrawFlag(c, 10);
  c.Arrow(0, 8, 10, kGreen);
}

void DrawGoHome(Cell c) {
  // The roof widens by one pixel on each side per row: width 2 at x = 7 on row 1, width 14 at x =
  // 1 on row 7. The walls begin on row 8.
  for (int i = 0; i < 7; ++i) c.Fill(7 - i, 1 + i, 2 + 2 * i, 1, kMaroon);
  c.Fill(3, 8, 10, 7, kWhite);
  c.Frame(3, 8, 10, 7, kBlack);
  c.Fill(7, 10, 3, 5, kMaroon);
}

void DrawGoFront(Cell c) {
  c.Fill(13, 1, 2, 14, kBlack);
  c.Arrow(1, 11, 8, kGreen);
}

void DrawAbout(Cell c) {
  c.Disc(8, 8, 7, kBlue);
  c.Fill(7, 3, 2, 2, kWhite);
  c.Fill(7, 6, 2, 7, kWhite);
  c.Fill(6, 12, 4, 1, kWhite);
}

}  // namespace

Canvas DrawToolbarImages() {
  // 16 * 15 = 240 pixels wide and 16 high. The strip starts out silver, and the drawing functions
  // leave that colour wherever they paint nothing.
  Canvas canvas(kToolbarImageSize * kToolbarImageCount, kToolbarImageSize, kSilver);
  using Draw = void (*)(Cell);
  // Button order of the toolbar.
  constexpr Draw kImages[kToolbarImageCount] = {
      DrawNew,        DrawAdd,          DrawOutput,     DrawDataAssistant, DrawGraph,
      DrawDisplay,    DrawLaserHistory, DrawFullZoom,   DrawMoveLeft,      DrawMoveRight,
      DrawSetStartPos, DrawGoStartPos,  DrawGoHome,     DrawGoFront,       DrawAbout,
  };
  // Calls each picture with its own cell. The array's size is fixed by kToolbarImageCount: an
  // extra entry does not compile, but one too few leaves a null pointer that this loop would call.
  // Change the count and the list together.
  for (int i = 0; i < kToolbarImageCount; ++i) kImages[i](Cell(canvas, i));
  return canvas;
}

}  // namespace uires::pictures
