#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "screener/screener.h"
#include "threshold_tile.h"

namespace {

constexpr DWORD kErrValueOutOfRange = 2109;
constexpr const char* kSrc = "screener";

// The one open engine; the engraving run opens and closes it per file.
struct Engine {
  bool open = false;
  tagSONFLYDATA record;
  screener::ThresholdTile tile;
  screener::Noise noise;
  // Cell coordinates per mm of row advance and per pixel along the row, as
  // fractions of a cell (only the place inside a cell matters).
  double uPerRow = 0, vPerRow = 0, uPerPixel = 0, vPerPixel = 0;
  // The source pixel of each output pixel, made once per open.
  std::vector<uint32_t> source;
  // The same as runs of neighbouring source pixels, where they are long
  // enough to be copied as a whole (an enlargement); else empty.
  struct Run {
    uint32_t to, from, length;
  };
  std::vector<Run> runs;
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

bool Refuse(const char* why) {
  ORVERROR_WriteToLOGFile("ORVRST_OpenRasterEngine refused: %s \n", why);
  ORVERROR_SetLastDebugError(kErrValueOutOfRange, 0, kSrc, __LINE__);
  return false;
}

bool Positive(double v) { return std::isfinite(v) && v > 0.0; }

uint32_t Fraction32(double cells) {
  const double f = cells - std::floor(cells);
  return static_cast<uint32_t>(static_cast<uint64_t>(std::ldexp(f, 32)) & 0xFFFFFFFFu);
}

// Output y takes source floor((y + 0.5) * in / out), walked without a division.
class NearestWalk {
 public:
  NearestWalk(DWORD in, DWORD out)
      : den_(2ull * out), stepQ_(2ull * in / den_), stepR_(2ull * in % den_), q_(in / den_), r_(in % den_) {}
  DWORD Index() const { return static_cast<DWORD>(q_); }
  void Next() {
    q_ += stepQ_;
    r_ += stepR_;
    if (r_ >= den_) {
      r_ -= den_;
      ++q_;
    }
  }

 private:
  uint64_t den_, stepQ_, stepR_, q_, r_;
};

bool Open(const tagSONFLYDATA& r, Engine& e) {
  if (r.wRasterType > ORVRST_TYPE_LAST) return Refuse("raster type above 8");
  if (!Positive(r.dbRasterWidth)) return Refuse("raster width not above 0");
  if (!Positive(r.dbResX) || !Positive(r.dbResY)) return Refuse("resolution not above 0");
  if (!std::isfinite(r.dbRasterAngle)) return Refuse("raster angle not a number");
  if (r.dwInputPixels == 0 || r.dwInputPixels > ORVRST_MAX_ROW) return Refuse("input pixels outside 1..128150");
  if (r.dwOutputPixels == 0 || r.dwOutputPixels > ORVRST_MAX_ROW) return Refuse("output pixels outside 1..128150");
  if (r.wRasterType == ORVRST_TYPE_THRESHOLD && r.wThreshold > 255) return Refuse("threshold above 255");
  e.tile = {};
  if (r.wRasterType == ORVRST_TYPE_USER) {
    if (!screener::IsPlainTileName(r.szRasterPath, sizeof r.szRasterPath)) return Refuse("raster file not a plain name");
    std::string why;
    if (!screener::ReadPgmTile(r.szRasterPath, &e.tile, &why)) return Refuse(why.c_str());
  } else if (r.wRasterType != ORVRST_TYPE_THRESHOLD && r.wRasterType != ORVRST_TYPE_RANDOM) {
    e.tile = screener::MakeSpotTile(r.wRasterType);
  }
  const double cellMM = 10.0 / r.dbRasterWidth;
  const double a = r.dbRasterAngle * M_PI / 180.0;
  const double c = std::cos(a) / cellMM, s = std::sin(a) / cellMM;
  e.uPerRow = c / r.dbResX;
  e.vPerRow = -s / r.dbResX;
  e.uPerPixel = s / r.dbResY;
  e.vPerPixel = c / r.dbResY;
  if (!std::isfinite(e.uPerRow) || !std::isfinite(e.uPerPixel)) return Refuse("raster cell too small");
  e.record = r;
  e.source.resize(r.dwOutputPixels);
  NearestWalk walk(r.dwInputPixels, r.dwOutputPixels);
  for (uint32_t& s : e.source) {
    s = walk.Index();
    walk.Next();
  }
  e.runs.clear();
  for (uint32_t y = 0; y < r.dwOutputPixels;) {
    uint32_t n = 1;
    while (y + n < r.dwOutputPixels && e.source[y + n] == e.source[y] + n) ++n;
    e.runs.push_back({y, e.source[y], n});
    y += n;
  }
  constexpr size_t kShortestRun = 8;  // on average, for a copy to beat picking pixels
  if (e.runs.size() * kShortestRun > r.dwOutputPixels) e.runs.clear();
  e.noise.Reset();
  e.open = true;
  return true;
}

// Nonzero bytes, eight at a time: each lane of the sum counts the zero
// bytes of its place, and is read out before it can pass 255.
DWORD CountNonzero(const BYTE* p, DWORD n) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  constexpr uint64_t kOnes16 = 0x0001000100010001ull;
  DWORD zeros = 0;
  DWORD i = 0;
  while (n - i >= 8) {
    uint64_t lanes = 0;
    for (int k = 0; k < 255 && n - i >= 8; ++k, i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, sizeof w);
      // High bit of each byte set where that byte is zero.
      const uint64_t zero = ~(((w & kLow7) + kLow7) | w | kLow7);
      lanes += zero >> 7;
    }
    // The eight lanes summed in four 16-bit lanes, then in the top one.
    const uint64_t pairs = (lanes & kEvenBytes) + ((lanes >> 8) & kEvenBytes);
    zeros += static_cast<DWORD>((pairs * kOnes16) >> 48);
  }
  for (; i < n; ++i) zeros += p[i] == 0;
  return n - zeros;
}

template <typename Threshold>
DWORD Screen(const Engine& e, const BYTE* src, BYTE* dst, Threshold thr) {
  const tagSONFLYDATA& r = e.record;
  const uint32_t* at = e.source.data();
  DWORD set = 0;
  const DWORD out = r.dwOutputPixels;
  // Passed through at its own size: a copy.
  if (r.bKeepGrey && r.dwInputPixels == out) {
    if (src != dst) std::memmove(dst, src, out);
    return CountNonzero(dst, out);
  }
  if (r.bKeepGrey) {
    if (e.runs.empty()) {
      for (DWORD y = 0; y < out; ++y) dst[y] = src[at[y]];
    } else {
      // A short run is copied as 16 bytes, the surplus overwritten by the
      // runs after it; where that would pass the row's end, as it is.
      constexpr uint32_t kBlock = 16;
      const uint64_t srcLen = r.dwInputPixels;
      for (const Engine::Run& run : e.runs) {
        if (run.length <= kBlock && uint64_t{run.to} + kBlock <= out && uint64_t{run.from} + kBlock <= srcLen)
          std::memcpy(dst + run.to, src + run.from, kBlock);
        else
          std::memcpy(dst + run.to, src + run.from, run.length);
      }
    }
    return CountNonzero(dst, out);
  }
  if (r.dwBytePerPixel) {
    for (DWORD y = 0; y < out; ++y) {
      const bool on = src[at[y]] > thr(y);
      dst[y] = on ? 255 : 0;
      set += on;
    }
    return set;
  }
  unsigned acc = 0;
  for (DWORD y = 0; y < out; ++y) {
    const unsigned on = src[at[y]] > thr(y) ? 1u : 0u;
    acc = acc << 1 | on;
    set += on;
    if ((y & 7) == 7) {
      dst[y >> 3] = static_cast<BYTE>(acc);
      acc = 0;
    }
  }
  if (out & 7) dst[out >> 3] = static_cast<BYTE>(acc << (8 - (out & 7)));
  return set;
}

}  // namespace

BOOL ORVRST_OpenRasterEngine(tagSONFLYDATA* record) {
  Engine& e = TheEngine();
  e.open = false;
  if (record == nullptr) return Refuse("no record");
  return Open(*record, e) ? TRUE : FALSE;
}

BOOL ORVRST_RasterOneRow(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize, DWORD srcRow,
                         DWORD runRow, DWORD* set) {
  (void)srcRow;
  if (set != nullptr) *set = 0;
  const Engine& e = TheEngine();
  if (!e.open || src == nullptr || dst == nullptr || set == nullptr) return FALSE;
  const tagSONFLYDATA& r = e.record;
  const bool bytes = r.bKeepGrey || r.dwBytePerPixel;
  const DWORD need = bytes ? r.dwOutputPixels : (r.dwOutputPixels + 7) / 8;
  if (srcLen < r.dwInputPixels || dstSize < need) return FALSE;

  if (r.wRasterType == ORVRST_TYPE_THRESHOLD) {
    const BYTE t = static_cast<BYTE>(r.wThreshold);
    *set = Screen(e, src, dst, [t](DWORD) { return t; });
  } else if (r.wRasterType == ORVRST_TYPE_RANDOM) {
    *set = Screen(e, src, dst, [runRow](DWORD y) {
      return static_cast<BYTE>(screener::Noise::Hash(runRow, y) % 255u);
    });
  } else {
    const double row = static_cast<double>(runRow);
    uint32_t u = Fraction32(row * e.uPerRow), v = Fraction32(row * e.vPerRow);
    const uint32_t du = Fraction32(e.uPerPixel), dv = Fraction32(e.vPerPixel);
    const uint64_t w = e.tile.width, h = e.tile.height;
    const BYTE* tile = e.tile.threshold.data();
    *set = Screen(e, src, dst, [&](DWORD) {
      // tile rows run with the run rows, tile columns along a row
      const BYTE t = tile[((u * h) >> 32) * w + ((v * w) >> 32)];
      u += du;  // wraps at a whole cell
      v += dv;
      return t;
    });
  }
  return TRUE;
}

BOOL ORVRST_DitherRowRandom(const BYTE* src, BYTE* dst, DWORD len, WORD value) {
  if (len == 0) return TRUE;
  if (src == nullptr || dst == nullptr) return FALSE;
  if (src != dst && src < dst + len && dst < src + len) return FALSE;
  screener::Noise& noise = TheEngine().noise;
  const uint32_t span = 2u * value + 1u;
  for (DWORD i = 0; i < len; ++i) {
    const int64_t d = static_cast<int64_t>(noise.Next() % span) - value;
    const int64_t g = src[i] + d;
    dst[i] = static_cast<BYTE>(g < 0 ? 0 : g > 255 ? 255 : g);
  }
  return TRUE;
}

void ORVRST_CloseRasterEngine() {
  Engine& e = TheEngine();
  e.open = false;
  e.tile = {};
}
