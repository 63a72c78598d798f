/*
 * Reduces a 24-bit DIB to an 8-bit one with a palette fitted to the image. Pixels are first
 * counted in a histogram of 15-bit colour cells, from which median cut or plain frequency picks
 * the palette. The histogram is then overwritten with the nearest palette index of each cell and
 * serves as the lookup table for the final pass. A progress dialog and the busy cursor accompany
 * the work and are closed on return.
 */
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "diffusion.h"
#include "dib.h"
#include "progressbox/progressbox.h"
#include "winsys/gdi.h"

using namespace bitmapkit;

namespace {

// Five bits for each of red, green and blue: 32 * 32 * 32 cells.
constexpr int kCells = 32768;

// The conversion dialog of one reduction: it shows a percentage only when it
// changes.
class ConversionProgress {
 public:
  void Step(const char* text) { progressbox::ProgressSetText(text); }
  void Percent(int64_t percent) {
    const int p = static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
    if (p == shown_) return;
    shown_ = p;
    progressbox::ProgressSetPosition(p);
  }

 private:
  int shown_ = 0;  // the dialog starts at 0
};

// Opens the dialog for the time of one reduction, with the busy cursor.
class ConversionDialog {
 public:
  // The exported dialog procedure is called directly to open the progress box. The cursor member
  // is constructed before this body runs and destroyed after ProgressEnd, so it outlasts the box.
  ConversionDialog() { DlgConversion(nullptr, WM_INITDIALOG, 0, 0); }
  ~ConversionDialog() { progressbox::ProgressEnd(); }
  ConversionDialog(const ConversionDialog&) = delete;
  ConversionDialog& operator=(const ConversionDialog&) = delete;

 private:
  winsys::BusyCursor busy_;
};

struct Box {
  int lo[3], hi[3];  // red, green, blue cell ranges, inclusive
};

// Median cut over the histogram; the state belongs to one reduction.
class MedianCutter {
 public:
  // Splitting one box into budget boxes visits at most 2 * budget - 1 of them, 511 for 256
  // colours, which is the progress total. The histogram, palette and progress are borrowed and
  // must outlive the cutter.
  MedianCutter(const std::vector<uint32_t>& histogram, int budget, Rgb* palette, ConversionProgress& progress)
      : histogram_(histogram), palette_(palette), limit_(budget), total_(2 * int64_t{budget} - 1),
        progress_(progress) {}

  // Expects pixels to equal the histogram sum over box. Each round splits the box near its median,
  // recurses into the lower part and goes on with the upper one in the loop. As the budget halves
  // at each split, a budget of 256 nests at most eight calls below the first. An empty box adds no
  // colour, and a single cell adds one however much budget is left.
  void Cut(Box box, int budget, uint64_t pixels) {
    CountStep();
    if (pixels == 0) return;
    while (!SingleCell(box)) {
      if (budget == 1 || pixels == 1) {
        Add(Mean(box, pixels));
        return;
      }
      budget /= 2;
      const int axis = LongestAxis(box);
      Box lower = box, upper = box;
      // The search stops at the slice where the running count reaches half. Slices of 10, 30 and
      // 60 pixels run 10, 40, 100 against a half of 50 and stop at the third.
      const uint64_t half = pixels / 2;
      uint64_t running = 0, slice = 0;
      int s = box.lo[axis];
      for (; s <= box.hi[axis]; ++s) {
        slice = SliceSum(box, axis, s);
        running += slice;
        if (running >= half) break;
      }
      // Keeps s inside the box should the running count never reach half.
      s = std::min(s, box.hi[axis]);
      uint64_t lowerPixels;
      if (s < box.hi[axis]) {
        lower.hi[axis] = s;
        upper.lo[axis] = s + 1;
        lowerPixels = running;
      } else {
        // The median slice is the last one and goes to the upper part, or that part would have no
        // range. With the slices 10, 30, 60 the lower part keeps 40 pixels. The longest axis spans
        // at least two cells here, so s - 1 is still in the box.
        lower.hi[axis] = s - 1;
        upper.lo[axis] = s;
        lowerPixels = running - slice;
      }
      Cut(lower, budget, lowerPixels);
      // Guards the unsigned subtraction against wrapping below zero.
      pixels = pixels > lowerPixels ? pixels - lowerPixels : 0;
      box = upper;
      CountStep();
      if (pixels == 0) return;
    }
    const int cell = box.lo[0] << 10 | box.lo[1] << 5 | box.lo[2];
    // A cell reached with pixels left must have been counted, so a zero means the counts passed
    // down have lost step with the histogram.
    if (histogram_[cell] == 0) {
      Fail("MedianCut: Programmfehler: lPixels != 0");
      return;
    }
    Add(CellColour(cell));
  }

 private:
  static bool SingleCell(const Box& b) { return b.lo[0] == b.hi[0] && b.lo[1] == b.hi[1] && b.lo[2] == b.hi[2]; }

  // On a tie red goes before green and green before blue.
  static int LongestAxis(const Box& b) {
    const int r = b.hi[0] - b.lo[0], g = b.hi[1] - b.lo[1], bl = b.hi[2] - b.lo[2];
    if (bl > r && bl > g) return 2;
    return g > r ? 1 : 0;
  }

  uint32_t Count(int r, int g, int b) const { return histogram_[r << 10 | g << 5 | b]; }

  // Narrows a copy of the box to the one plane s along axis and adds up its cells.
  uint64_t SliceSum(const Box& box, int axis, int s) const {
    Box slice = box;
    slice.lo[axis] = slice.hi[axis] = s;
    uint64_t sum = 0;
    for (int r = slice.lo[0]; r <= slice.hi[0]; ++r)
      for (int g = slice.lo[1]; g <= slice.hi[1]; ++g)
        for (int b = slice.lo[2]; b <= slice.hi[2]; ++b) sum += Count(r, g, b);
    return sum;
  }

  // Pixel-weighted mean cell, in 64 bits: a large image overflows 32.
  Rgb Mean(const Box& box, uint64_t pixels) const {
    uint64_t sr = 0, sg = 0, sb = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
      for (int g = box.lo[1]; g <= box.hi[1]; ++g)
        for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
          const uint64_t n = Count(r, g, b);
          sr += n * r;
          sg += n * g;
          sb += n * b;
        }
    // Divides before scaling, so the mean is cut to a whole cell: equal counts in cells 10 and 13
    // give 11, hence 88. The divisor is never zero, as Cut returns early for empty boxes.
    return {static_cast<int>(sr / pixels) * 8, static_cast<int>(sg / pixels) * 8, static_cast<int>(sb / pixels) * 8};
  }

  void Add(const Rgb& colour) {
    if (next_ < limit_) palette_[next_++] = colour;
  }

  void CountStep() {
    ++steps_;
    // Boxes that end early are not counted, so the percentage may stop short of 100.
    progress_.Percent(steps_ * 100 / total_);
  }

  const std::vector<uint32_t>& histogram_;
  Rgb* palette_;
  int limit_;
  int next_ = 0;
  int64_t steps_ = 0;
  int64_t total_;
  ConversionProgress& progress_;
};

// Takes the fullest cell once per palette entry; equal counts go to the lowest cell number. The
// counts are changed on the way, but a chosen cell stays nonzero, which the mapping step needs to
// give it an index when not diffusing. An image with fewer distinct cells than budget gets
// repeated colours.
void MostFrequent(std::vector<uint32_t>& histogram, int budget, Rgb* palette, ConversionProgress& progress) {
  for (int k = 0; k < budget; ++k) {
    progress.Percent(int64_t{k} * 100 / budget);
    int best = 0;
    for (int c = 1; c < kCells; ++c)
      if (histogram[c] > histogram[best]) best = c;
    palette[k] = CellColour(best);
    // Kept with the least weight: once every other count is 1 or 0 it wins again.
    histogram[best] = 1;
  }
}

}  // namespace

extern "C" {

BOOL DlgConversion(HWND, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  char version[16];
  std::snprintf(version, sizeof version, "%d.%d", 1, 4);
  progressbox::ProgressBegin("Farbreduzierung von 24 auf 8 Bit", version, 0, 100);
  progressbox::ProgressSetPosition(0);
  return TRUE;
}

// Bit 0 of flags asks for diffusion, bit 1 for median cut instead of the frequency choice. bits
// limits the colours, so 4 allows 16, but the result is an 8-bit DIB with 256 table entries either
// way.
HGLOBAL ReduceColors(HGLOBAL dib, UINT bits, int flags) {
  if (!dib) {
    Fail("ReduceColors: Keine DIB vorhanden!");
    return nullptr;
  }
  if (bits > 8) {
    Fail("ReduceColors: uBPP > 8!");
    return nullptr;
  }
  const bool diffuse = (flags & 1) != 0;
  const bool medianCut = (flags & 2) != 0;
  {
    Source check(dib, {"ReduceColors: Keine DIB vorhanden!", "ReduceColors: Keine Unterstützung für OS/2-Bitmaps!",
                       "ReduceColors: Keine Unterstützung für RLE-Bitmaps!", 24,
                       "ReduceColors: Bitmap ist bereits reduziert!"});
    if (!check.Ok()) return nullptr;
  }
  // Diffusion changes pixels: it works on a copy, never on the caller's DIB.
  OwnedDib copy(diffuse ? CopyDIB(dib) : nullptr);
  if (diffuse && !copy) return nullptr;
  // The input has passed the full check above, so only the message for a missing DIB is given.
  Source src(diffuse ? copy.Get() : dib, {"ReduceColors: Keine DIB vorhanden!"});
  if (!src.Ok()) return nullptr;
  const int32_t width = src.H().width, height = src.H().height;
  const int budget = 1 << bits;

  std::optional<ConversionDialog> dialog(std::in_place);
  // The cursor and the dialog go before the box is shown.
  auto outOfMemory = [&]() -> HGLOBAL {
    dialog.reset();
    Fail("ReduceColors: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  };
  ConversionProgress progress;
  std::vector<uint32_t> histogram;
  try {
    histogram.assign(kCells, 0);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }

  progress.Step("Schritt 1 von 4: Farbreduzierung auf 15 Bit");
  for (int32_t i = 0; i < height; ++i) {
    progress.Percent(int64_t{i} * 100 / height);
    const uint8_t* p = src.Row(i);
    // Pixels are stored blue, green, red, while CellOf takes red first.
    for (int32_t j = 0; j < width; ++j, p += 3) ++histogram[CellOf(p[2], p[1], p[0])];
  }

  Header h;
  h.width = width;
  h.height = height;
  h.bitCount = 8;
  h.clrUsed = 256;
  h.sizeImage = static_cast<uint32_t>(Stride(width, 8) * static_cast<uint64_t>(height));
  NewDib out(h, 256);
  if (!out.Ok()) return outOfMemory();

  progress.Step("Schritt 2 von 4: Farbtabelle bestimmen");
  // Entries beyond the budget stay black.
  Rgb palette[256] = {};
  if (medianCut) {
    MedianCutter cutter(histogram, budget, palette, progress);
    // The starting box covers the whole cube, so its pixel count is the image area, multiplied in
    // 64 bits.
    cutter.Cut(Box{{0, 0, 0}, {31, 31, 31}}, budget, static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
  } else {
    MostFrequent(histogram, budget, palette, progress);
  }
  for (int k = 0; k < 256; ++k) {
    uint8_t* q = out.Table() + 4 * k;
    q[0] = static_cast<uint8_t>(palette[k].b);
    q[1] = static_cast<uint8_t>(palette[k].g);
    q[2] = static_cast<uint8_t>(palette[k].r);
  }

  progress.Step("Schritt 3 von 4: Farbzuordnung");
  // Diffused colours can land in cells the histogram never counted.
  for (int c = 0; c < kCells; ++c) {
    if (c % 163 == 0) progress.Percent(c / 327);
    // The count is read before the index replaces it, and each cell is visited once, so counts and
    // indices do not mix. Without diffusion, cells with a zero count are never looked up and can
    // be skipped.
    if (diffuse || histogram[c] != 0) histogram[c] = static_cast<uint32_t>(Nearest(CellColour(c), palette, budget));
  }

  progress.Step("Schritt 4 von 4: DIB anpassen");
  WalkPixels(
      width, height, diffuse, [&](int32_t i) { return src.WritableRow(i); },
      [&](int32_t i, int32_t j, const Rgb& c) {
        const uint32_t index = histogram[CellOf(c.r, c.g, c.b)];
        out.Row(i)[j] = static_cast<uint8_t>(index);
        // Returning the palette colour lets the walk work out the error to pass on when diffusing.
        return palette[index];
      },
      [&](int32_t i) { progress.Percent(int64_t{i} * 100 / height); });
  return out.Release();
}

HGLOBAL DIB24To8(HGLOBAL dib, BOOL gray) {
  {
    Source check(dib, {"DIB24to8: Keine DIB vorhanden!", nullptr, nullptr, 24, "DIB24to8: Keine 24-Bit-DIB!"});
    if (!check.Ok()) return nullptr;
  }
  // Grey uses the fixed ramp; colour asks for 256 entries with both diffusion and median cut.
  return gray ? GrayDIB(dib) : ReduceColors(dib, 8, 3);
}

}  // extern "C"
