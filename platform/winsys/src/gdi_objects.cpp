/*
 * Keeps palettes, bitmaps and device contexts in one table, keyed by the number that a handle
 * carries, and draws between them in software. Contexts refer to their bitmap and palette by
 * number, so each use looks the object up again under the table's mutex. Both stretch calls end in
 * Compose, which writes into the selected bitmap of a memory context or hands a finished block to
 * a PaintTarget. A bitmap has to be selected into a memory context before it can be drawn on or
 * serve as a blit source. The busy cursor callbacks at the end have a lock of their own.
 */
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <variant>
#include <vector>

#include "gdi_table.h"
#include "orv/endian.h"

namespace winsys {
namespace {

static_assert(sizeof(uintptr_t) == 8, "drawing-object numbers sit above the memory blocks' numbers");
// Drawing objects are numbered apart from memory blocks, so that a block's
// handle given to DeleteObject finds nothing.
constexpr uintptr_t kFirstObjectId = uintptr_t{1} << 40;
// With both sides capped here, the row size GetObject reports stays small: 65535 * 4 = 262140
// bytes fits an int.
constexpr int kMaxSurfaceSide = 65535;

struct PaletteObject {
  std::vector<PALETTEENTRY> entries;
};
struct BitmapObject {
  int width = 0;
  int height = 0;
  // Top row first, width values to a row without padding; red is in bits 16-23, green in 8-15 and
  // blue in 0-7.
  std::vector<uint32_t> pixels;
  // Number of the memory context that holds this bitmap, 0 when none does. It stays 0 for the
  // stock bitmap, which many contexts hold at once.
  uintptr_t selectedIn = 0;
};
// Memory draws into its selected bitmap and Target passes pixels on to a PaintTarget. Screen has
// no surface: Compose gives it bounds of 0 by 0, so a valid blit to it draws nothing and still
// returns TRUE.
enum class ContextKind { Memory, Screen, Target };
struct ContextObject {
  ContextKind kind = ContextKind::Memory;
  // Borrowed: DeleteDC drops the pointer without deleting the target, so the target must outlive
  // its context.
  PaintTarget* target = nullptr;
  uintptr_t bitmap = 0;
  // Names a palette that is still in the table; DeleteObject puts the stock palette here when it
  // removes the selected one.
  uintptr_t palette = 0;
  int stretchMode = BLACKONWHITE;
};
struct Object {
  std::variant<PaletteObject, BitmapObject, ContextObject> body;
  // Stock objects live as long as the table: DeleteObject accepts them without removing them,
  // DeleteDC refuses the screen, and LiveObjects leaves them out.
  bool stock = false;
};

// The 20 colours every device context starts with.
constexpr PALETTEENTRY kDefaultColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// The mutex guards objects and next, and callers of Add and Get hold it. The three stock numbers
// are set by the constructor and do not change afterwards, which is why GetStockObject, GetDC and
// ReleaseDC read them without locking.
struct ObjectTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Object> objects;
  uintptr_t next = kFirstObjectId;
  uintptr_t stockPalette = 0;
  uintptr_t stockBitmap = 0;
  uintptr_t screen = 0;

  ObjectTable() {
    stockPalette = Add(Object{PaletteObject{{std::begin(kDefaultColours), std::end(kDefaultColours)}}, true});
    stockBitmap = Add(Object{BitmapObject{1, 1, {Rgb32(0, 0, 0)}, 0}, true});
    // Comes last because the screen context stores the numbers of the palette and bitmap added
    // above.
    screen = Add(Object{ContextObject{ContextKind::Screen, nullptr, stockBitmap, stockPalette, BLACKONWHITE}, true});
  }
  // Numbers only count upwards and are not reused, so an old handle to a deleted object finds
  // nothing instead of a newer object.
  uintptr_t Add(Object object) {
    const uintptr_t id = next++;
    objects.emplace(id, std::move(object));
    return id;
  }
  // Gives null both for an unknown number and for an object of another kind, so a palette handle
  // passed as a bitmap is simply not found. The pointer survives later additions, since
  // unordered_map does not move its elements, but not the removal of that object.
  template <typename T>
  T* Get(uintptr_t id) {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : std::get_if<T>(&it->second.body);
  }
  template <typename T>
  T* Get(const void* handle) {
    return Get<T>(reinterpret_cast<uintptr_t>(handle));
  }
};

// The table is built on the first call; C++ makes that initialisation happen once even when
// several threads arrive together.
ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

template <typename H>
H HandleOf(uintptr_t id) {
  return reinterpret_cast<H>(id);
}

// Squared distance over red, green and blue. The largest value, black against white, is 3 * 255 *
// 255 = 195075, so neither the int sum nor the cast can overflow.
uint32_t Distance(uint32_t colour, const PALETTEENTRY& e) {
  const int dr = static_cast<int>((colour >> 16) & 0xFF) - e.peRed;
  const int dg = static_cast<int>((colour >> 8) & 0xFF) - e.peGreen;
  const int db = static_cast<int>(colour & 0xFF) - e.peBlue;
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// The lowest index wins a tie.
uint8_t NearestIndex(uint32_t colour, const PALETTEENTRY* entries, size_t count) {
  // The result fits a byte only while count is at most 256, which GetDIBits ensures by cutting the
  // palette to the size of the colour table. With a count of 0 the answer would be 0, an entry
  // that does not exist.
  size_t best = 0;
  uint32_t bestDistance = UINT32_MAX;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t d = Distance(colour, entries[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

// A borrowed view of tightly packed rows, top row first; it must not outlive the vector it points
// into.
struct Pixels {
  const uint32_t* data;
  int width;
  int height;
};

// Nearest-neighbour copy of the source rectangle into the destination
// rectangle, clipped to what the destination shows.
BOOL Compose(ObjectTable& table, ContextObject& dst, int x, int y, int width, int height, Pixels src, int srcX,
             int srcY, int srcWidth, int srcHeight, DWORD rop) {
  if (rop != SRCCOPY || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  // The source rectangle is not clipped: if any part lies outside the source, the whole call
  // fails. The sums are 64-bit so that a large offset plus a large size cannot wrap past the
  // check.
  if (srcX < 0 || srcY < 0 || static_cast<int64_t>(srcX) + srcWidth > src.width ||
      static_cast<int64_t>(srcY) + srcHeight > src.height)
    return FALSE;
  BitmapObject* surface = dst.kind == ContextKind::Memory ? table.Get<BitmapObject>(dst.bitmap) : nullptr;
  int64_t boundW = 0, boundH = 0;
  if (surface) {
    boundW = surface->width;
    boundH = surface->height;
  } else if (dst.kind == ContextKind::Target && dst.target) {
    boundW = dst.target->Width();
    boundH = dst.target->Height();
  }
  // The visible part is x0 up to but not including x1. With x = -2 and width = 5 on a wide surface
  // that is columns 0 to 2.
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t{x} + width, boundW);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t{y} + height, boundH);
  // Nothing visible counts as success, not as an error.
  if (x0 >= x1 || y0 >= y1) return TRUE;

  std::vector<uint32_t> copy;
  if (surface && src.data == surface->pixels.data()) {
    copy = surface->pixels;  // a context copying onto itself reads the old pixels
    src.data = copy.data();
  }
  std::vector<uint32_t> block;
  const size_t blockW = static_cast<size_t>(x1 - x0);
  // A target gets only the visible part, packed row after row, so the block is blockW wide and not
  // width wide.
  if (!surface) block.resize(blockW * static_cast<size_t>(y1 - y0));
  for (int64_t dy = y0; dy < y1; ++dy) {
    // Scaling counts from the unclipped corner, so cutting off an edge does not shift the picture.
    // Stretching 2 rows to 4 with y = 0 reads rows 0, 0, 1, 1. Since dy - y stays below height,
    // the result stays below srcY + srcHeight.
    const int64_t sy = srcY + (dy - y) * srcHeight / height;
    const uint32_t* srcRow = src.data + static_cast<size_t>(sy) * src.width;
    uint32_t* out = surface ? surface->pixels.data() + static_cast<size_t>(dy) * surface->width + x0
                            : block.data() + static_cast<size_t>(dy - y0) * blockW;
    for (int64_t dx = x0; dx < x1; ++dx) out[dx - x0] = srcRow[srcX + (dx - x) * srcWidth / width];
  }
  // Width, Height and Put run while the caller holds the table's mutex, which is not recursive, so
  // a PaintTarget must not call back into the drawing functions from them.
  if (!surface)
    dst.target->Put(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(blockW),
                    static_cast<int>(y1 - y0), block.data(), blockW);
  return TRUE;
}

}  // namespace

// ---- Palettes -------------------------------------------------------------------

HPALETTE CreatePalette(WORD, const PALETTEENTRY* entries, UINT count) {
  // The upper limit keeps the count within the WORD that GetObject reports for a palette.
  if (!entries || count == 0 || count > 65535) return nullptr;
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  return HandleOf<HPALETTE>(table.Add(Object{PaletteObject{{entries, entries + count}}}));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  const PaletteObject* p = table.Get<PaletteObject>(palette);
  if (!p || !out || start >= p->entries.size()) return 0;
  // Cut to what is left: 10 entries asked from 250 of a 256-entry palette give 6. The check above
  // keeps the subtraction from going below zero.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size() - start));
  std::copy_n(p->entries.begin() + start, n, out);
  return n;
}

HGDIOBJ GetStockObject(int which) {
  if (which != DEFAULT_PALETTE) return nullptr;
  return HandleOf<HGDIOBJ>(Table().stockPalette);
}

// ---- Bitmaps ----------------------------------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
  BitmapObject bitmap{width, height, {}, 0};
  // The pixels are allocated before the table is locked, so filling a large bitmap does not hold
  // up other threads.
  try {
    bitmap.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgb32(0, 0, 0));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  return HandleOf<HBITMAP>(table.Add(Object{std::move(bitmap)}));
}

HBITMAP CreateDIBitmap(HDC, const void* packedDib, size_t dibBytes, DWORD init, UINT usage) {
  if (usage != DIB_RGB_COLORS) return nullptr;
  DecodedDib dib;
  // Without CBM_INIT only the dimensions come back and the bitmap starts out black. The block must
  // still be long enough for all its rows, because that check comes before the pixels are skipped.
  if (!DecodePackedDib(packedDib, dibBytes, (init & CBM_INIT) != 0, &dib)) return nullptr;
  if (dib.width > kMaxSurfaceSide || dib.height > kMaxSurfaceSide) return nullptr;
  if (dib.pixels.empty()) {
    try {
      dib.pixels.assign(static_cast<size_t>(dib.width) * static_cast<size_t>(dib.height), Rgb32(0, 0, 0));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  return HandleOf<HBITMAP>(table.Add(Object{BitmapObject{dib.width, dib.height, std::move(dib.pixels), 0}}));
}

// Writes rows of the bitmap as an uncompressed DIB in the bit depth the caller's header asks for,
// and returns the number of rows, or 0 on failure. The header must already state the bitmap's
// exact width and height; there is no scaling and no top-down form. The context matters only for
// its palette.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, size_t bitsBytes, void* info,
              size_t infoBytes, UINT usage) {
  if (!info || infoBytes < 40 || usage != DIB_RGB_COLORS) return 0;
  auto* header = static_cast<uint8_t*>(info);
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  const ContextObject* context = table.Get<ContextObject>(dc);
  const BitmapObject* source = table.Get<BitmapObject>(bitmap);
  if (!context || !source) return 0;
  const int32_t width = orv::ReadLE32s(header + 4);
  const int32_t height = orv::ReadLE32s(header + 8);
  const uint16_t bpp = orv::ReadLE16(header + 14);
  const uint32_t compression = orv::ReadLE32(header + 16);
  if (orv::ReadLE32(header) != 40 || width != source->width || height != source->height) return 0;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  // A call without a buffer only checks the header and leaves it as it was.
  if (!bits) return 1;
  if (compression != BI_RGB || startScan >= static_cast<UINT>(height)) return 0;

  const size_t colours = bpp <= 8 ? (size_t{1} << bpp) : 0;
  if (infoBytes < 40 + 4 * colours) return 0;
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) >> 5) * 4;
  // Asking for 5 rows from row 8 of a 10-row bitmap gives 2.
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(height) - startScan);
  if (stride * count > bitsBytes) return 0;

  // The colour table comes from the palette selected into the context, as the bitmap stores none.
  // With the 20 stock colours an 8-bit table has 20 entries filled and 236 left at zero, while a
  // 4-bit table takes only the first 16.
  const PaletteObject* palette = table.Get<PaletteObject>(context->palette);
  const size_t used = palette ? std::min(colours, palette->entries.size()) : 0;
  std::memset(header + 40, 0, 4 * colours);
  for (size_t i = 0; i < used; ++i) {
    const PALETTEENTRY& e = palette->entries[i];
    uint8_t* q = header + 40 + 4 * i;
    q[0] = e.peBlue;
    q[1] = e.peGreen;
    q[2] = e.peRed;
  }
  // Remembers the index found for each colour, so the palette is searched once per distinct colour
  // and not once per pixel.
  std::unordered_map<uint32_t, uint8_t> nearest;
  auto indexOf = [&](uint32_t colour) {
    auto [it, added] = nearest.try_emplace(colour, 0);
    if (added) it->second = used ? NearestIndex(colour, palette->entries.data(), used) : 0;
    return it->second;
  };
  auto* out = static_cast<uint8_t*>(bits);
  for (UINT k = 0; k < count; ++k) {
    // Stored rows are bottom-up.
    const UINT dibRow = startScan + k;
    // In a bitmap 10 rows high, DIB row 0 is pixel row 9.
    const uint32_t* row = source->pixels.data() + static_cast<size_t>(height - 1 - dibRow) * width;
    uint8_t* dst = out + stride * k;
    // Needed before the loop: 1-bit and 4-bit pixels are ORed into their bytes. It also zeroes the
    // row padding and the fourth byte of 32-bit pixels.
    std::memset(dst, 0, stride);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = row[x];
      const uint8_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      switch (bpp) {
        // The leftmost pixel takes the highest bit: x = 10 goes to byte 1, shifted left by 5.
        case 1: dst[x >> 3] |= static_cast<uint8_t>((indexOf(c) & 1) << (7 - (x & 7))); break;
        case 4: dst[x >> 1] |= static_cast<uint8_t>((indexOf(c) & 15) << ((x & 1) ? 0 : 4)); break;
        case 8: dst[x] = indexOf(c); break;
        // Keeps the top five bits of each part. A 31 that DecodePackedDib widened to 248 comes
        // back as 31.
        case 16: orv::WriteLE16(dst + 2 * x, static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))); break;
        case 24:
          dst[3 * x] = b;
          dst[3 * x + 1] = g;
          dst[3 * x + 2] = r;
          break;
        default:
          dst[4 * x] = b;
          dst[4 * x + 1] = g;
          dst[4 * x + 2] = r;
          break;
      }
    }
  }
  return static_cast<int>(count);
}

// Hands out the table's own pixels, not a copy, and the lock is released on return. The pointer
// holds until the bitmap is deleted, and callers that share the bitmap with other threads must
// arrange their own order of access.
uint32_t* BitmapSurface(HBITMAP bitmap, int* width, int* height) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  BitmapObject* b = table.Get<BitmapObject>(bitmap);
  if (!b) return nullptr;
  if (width) *width = b->width;
  if (height) *height = b->height;
  return b->pixels.data();
}

// ---- Device contexts ----------------------------------------------------------------

HDC GetDC(HWND) { return HandleOf<HDC>(Table().screen); }

// GetDC gives every caller the same screen context, so there is nothing to free here; the result
// only tells whether the handle was that one.
int ReleaseDC(HWND, HDC dc) { return reinterpret_cast<uintptr_t>(dc) == Table().screen ? 1 : 0; }

HDC CreateCompatibleDC(HDC dc) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  // A null context is accepted; a handle that is not null must name a live context.
  if (dc && !table.Get<ContextObject>(dc)) return nullptr;
  return HandleOf<HDC>(
      table.Add(Object{ContextObject{ContextKind::Memory, nullptr, table.stockBitmap, table.stockPalette, BLACKONWHITE}}));
}

HDC CreateTargetDC(PaintTarget* target) {
  if (!target) return nullptr;
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  return HandleOf<HDC>(
      table.Add(Object{ContextObject{ContextKind::Target, target, table.stockBitmap, table.stockPalette, BLACKONWHITE}}));
}

BOOL DeleteDC(HDC dc) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  const uintptr_t id = reinterpret_cast<uintptr_t>(dc);
  ContextObject* context = table.Get<ContextObject>(id);
  if (!context || id == table.screen) return FALSE;
  // Frees the selected bitmap for other contexts. Without this it would keep the number of a
  // context that is gone, and neither SelectObject elsewhere nor DeleteObject would accept it.
  if (BitmapObject* b = table.Get<BitmapObject>(context->bitmap); b && context->bitmap != table.stockBitmap)
    b->selectedIn = 0;
  table.objects.erase(id);
  return TRUE;
}

// Selects bitmaps only, and into memory contexts only; palettes go through SelectPalette. It
// returns the bitmap held before, which callers select again to release theirs before deleting it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  const uintptr_t dcId = reinterpret_cast<uintptr_t>(dc);
  const uintptr_t id = reinterpret_cast<uintptr_t>(object);
  ContextObject* context = table.Get<ContextObject>(dcId);
  BitmapObject* bitmap = table.Get<BitmapObject>(id);
  if (!context || !bitmap || context->kind != ContextKind::Memory) return nullptr;
  const bool stock = id == table.stockBitmap;
  // One bitmap belongs to at most one context at a time; the stock bitmap is exempt. Selecting it
  // again into the context that already holds it is allowed.
  if (!stock && bitmap->selectedIn && bitmap->selectedIn != dcId) return nullptr;
  const uintptr_t previous = context->bitmap;
  // The old bitmap is released before the new one is marked. When both are the same bitmap, the
  // opposite order would leave it marked as free while still selected.
  if (BitmapObject* old = table.Get<BitmapObject>(previous); old && previous != table.stockBitmap)
    old->selectedIn = 0;
  context->bitmap = id;
  if (!stock) bitmap->selectedIn = dcId;
  return HandleOf<HGDIOBJ>(previous);
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  ContextObject* context = table.Get<ContextObject>(dc);
  // A palette, unlike a bitmap, may be selected into several contexts at once, so no owner is
  // recorded.
  if (!context || !table.Get<PaletteObject>(palette)) return nullptr;
  const uintptr_t previous = context->palette;
  context->palette = reinterpret_cast<uintptr_t>(palette);
  return HandleOf<HPALETTE>(previous);
}

UINT RealizePalette(HDC dc) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  const ContextObject* context = table.Get<ContextObject>(dc);
  const PaletteObject* palette = context ? table.Get<PaletteObject>(context->palette) : nullptr;
  // No system palette is involved: the result is the size of the selected palette, whether or not
  // it was realized before.
  return palette ? static_cast<UINT>(palette->entries.size()) : GDI_ERROR;
}

HPALETTE CurrentPalette(HDC dc) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  const ContextObject* context = table.Get<ContextObject>(dc);
  return context ? HandleOf<HPALETTE>(context->palette) : nullptr;
}

HBITMAP CurrentBitmap(HDC dc) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  const ContextObject* context = table.Get<ContextObject>(dc);
  return context ? HandleOf<HBITMAP>(context->bitmap) : nullptr;
}

int SetStretchBltMode(HDC dc, int mode) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  ContextObject* context = table.Get<ContextObject>(dc);
  // An unknown context or a mode out of range gives 0 and leaves the stored mode alone.
  if (!context || mode < BLACKONWHITE || mode > 4) return 0;
  const int previous = context->stretchMode;
  context->stretchMode = mode;
  return previous;
}

int GetObject(HGDIOBJ object, int bytes, void* out) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (const BitmapObject* b = table.Get<BitmapObject>(object)) {
    if (!out || bytes < static_cast<int>(sizeof(BITMAP))) return 0;
    // Describes the surface as it is held, one plane of 32 bits whatever depth it was made from.
    // The pixel pointer stays null; BitmapSurface is the way to the pixels.
    const BITMAP info{0, b->width, b->height, b->width * 4, 1, 32, nullptr};
    std::memcpy(out, &info, sizeof info);
    return sizeof info;
  }
  if (const PaletteObject* p = table.Get<PaletteObject>(object)) {
    // For a palette only the number of entries is written, as two bytes; GetPaletteEntries gives
    // the colours.
    if (!out || bytes < 2) return 0;
    const WORD count = static_cast<WORD>(p->entries.size());
    std::memcpy(out, &count, sizeof count);
    return sizeof count;
  }
  return 0;
}

// Removes palettes and bitmaps; contexts are refused here and go through DeleteDC.
BOOL DeleteObject(HGDIOBJ object) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  const uintptr_t id = reinterpret_cast<uintptr_t>(object);
  auto it = table.objects.find(id);
  if (it == table.objects.end() || std::holds_alternative<ContextObject>(it->second.body)) return FALSE;
  if (it->second.stock) return TRUE;
  // A bitmap still selected into a context is kept and the call fails, so a context's bitmap
  // number does not go stale.
  if (const auto* b = std::get_if<BitmapObject>(&it->second.body); b && b->selectedIn) return FALSE;
  // A selected palette can be deleted: each context that uses it falls back to the stock palette
  // first, so none is left with a number that finds nothing.
  if (std::holds_alternative<PaletteObject>(it->second.body))
    for (auto& [otherId, other] : table.objects)
      if (auto* c = std::get_if<ContextObject>(&other.body); c && c->palette == id) c->palette = table.stockPalette;
  table.objects.erase(it);
  return TRUE;
}

// ---- Blits ----------------------------------------------------------------------------

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  ContextObject* target = table.Get<ContextObject>(dst);
  const ContextObject* source = table.Get<ContextObject>(src);
  // Only memory contexts can be read from; the screen and paint targets offer no pixels to copy.
  if (!target || !source || source->kind != ContextKind::Memory) return FALSE;
  const BitmapObject* bitmap = table.Get<BitmapObject>(source->bitmap);
  if (!bitmap) return FALSE;
  return Compose(table, *target, x, y, width, height, {bitmap->pixels.data(), bitmap->width, bitmap->height}, srcX,
                 srcY, srcWidth, srcHeight, rop);
}

BOOL StretchDIBits(HDC dst, int x, int y, int width, int height, const void* packedDib, size_t dibBytes,
                   UINT usage, DWORD rop) {
  if (usage != DIB_RGB_COLORS) return FALSE;
  DecodedDib dib;
  // Decoding works on local data only, so it is done before the table is locked.
  if (!DecodePackedDib(packedDib, dibBytes, true, &dib)) return FALSE;
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  ContextObject* target = table.Get<ContextObject>(dst);
  if (!target) return FALSE;
  return Compose(table, *target, x, y, width, height, {dib.pixels.data(), dib.width, dib.height}, 0, 0, dib.width,
                 dib.height, rop);
}

ObjectCounts LiveObjects() {
  // The blocks are counted before this table's mutex is taken, so the two counts are not one
  // snapshot.
  ObjectCounts counts{LiveBlockCount(), 0, 0, 0};
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  for (const auto& [id, object] : table.objects) {
    if (object.stock) continue;
    if (std::holds_alternative<PaletteObject>(object.body)) ++counts.palettes;
    if (std::holds_alternative<BitmapObject>(object.body)) ++counts.bitmaps;
    if (std::holds_alternative<ContextObject>(object.body)) ++counts.contexts;
  }
  return counts;
}

// ---- Busy cursor -------------------------------------------------------------------------

namespace {
// Both callbacks may be empty, in which case pushing and popping the cursor does nothing.
struct CursorSeam {
  std::mutex mutex;
  std::function<void()> push, pop;
};
CursorSeam& Cursor() {
  static CursorSeam seam;
  return seam;
}
}  // namespace

void SetBusyCursorSeam(std::function<void()> push, std::function<void()> pop) {
  CursorSeam& seam = Cursor();
  std::lock_guard lock(seam.mutex);
  seam.push = std::move(push);
  seam.pop = std::move(pop);
}

void PushBusyCursor() {
  CursorSeam& seam = Cursor();
  // The callback is copied under the lock and called after it is released, so it may itself call
  // SetBusyCursorSeam without blocking on this mutex.
  std::function<void()> push;
  {
    std::lock_guard lock(seam.mutex);
    push = seam.push;
  }
  if (push) push();
}

void PopBusyCursor() {
  CursorSeam& seam = Cursor();
  // Copied out for the same reason as in PushBusyCursor. A seam replaced between push and pop gets
  // the pop without having seen the push.
  std::function<void()> pop;
  {
    std::lock_guard lock(seam.mutex);
    pop = seam.pop;
  }
  if (pop) pop();
}

}  // namespace winsys
