/*
 * Produces the threshold tiles of the raster, either by ranking the places of a cell by a spot
 * function or by reading a grey map, and supplies the hash for the random type. Both tile sources
 * keep thresholds at 254 or below, so that grey 255 exceeds each of them. A user tile's name is
 * checked apart from the reading, so the caller must run IsPlainTileName before ReadPgmTile.
 */
#include "threshold_tile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>

#include "screener/screener.h"
#include "winsys/file_update.h"

namespace screener {
namespace {

constexpr DWORD kSpotSide = 16;

// Spot value of a place (u, v) in [-1, 1) of the cell; low values set first.
double Spot(WORD type, double u, double v) {
  switch (type) {
    case ORVRST_TYPE_ROUND: return u * u + v * v;
    case ORVRST_TYPE_SQUARE: return std::max(std::fabs(u), std::fabs(v));
    case ORVRST_TYPE_LINE: return std::fabs(v);
    case ORVRST_TYPE_ELLIPSE: return u * u + 2.0 * v * v;
    case ORVRST_TYPE_CROSS: return std::min(std::fabs(u), std::fabs(v));
    case ORVRST_TYPE_DIAMOND:
    default: return std::fabs(u) + std::fabs(v);
  }
}

}  // namespace

// Depends on the two arguments alone, so a place in the raster gets the same value whatever was
// asked before; Next, in contrast, advances a state.
uint32_t Noise::Hash(uint32_t a, uint32_t b) {
  uint64_t x = (static_cast<uint64_t>(a) << 32 | b) ^ kSeed;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return static_cast<uint32_t>(x);
}

ThresholdTile MakeSpotTile(WORD type) {
  const DWORD n = kSpotSide * kSpotSide;
  std::vector<double> value(n);
  for (DWORD i = 0; i < n; ++i) {
    // Places are sampled at their centres: column 0 gives -0.9375 and column 15 gives 0.9375,
    // which keeps the cell symmetrical about 0.
    const double u = ((i % kSpotSide) + 0.5) * 2.0 / kSpotSide - 1.0;
    const double v = ((i / kSpotSide) + 0.5) * 2.0 / kSpotSide - 1.0;
    value[i] = Spot(type, u, v);
  }
  std::vector<DWORD> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // Symmetrical spots give many equal values; the stable sort leaves those in index order, so a
  // type gives the same tile each time.
  std::stable_sort(order.begin(), order.end(),
                   [&](DWORD a, DWORD b) { return value[a] < value[b]; });
  // The last rank, 255, gets 255 * 255 / 256 = 254, and rank 0 gets 0, so grey 0 sets nothing.
  ThresholdTile tile{kSpotSide, kSpotSide, std::vector<BYTE>(n)};
  // Rank k gets threshold floor(k * 255 / n): grey g sets ceil(g * n / 255) places.
  for (DWORD k = 0; k < n; ++k) tile.threshold[order[k]] = static_cast<BYTE>(k * 255 / n);
  return tile;
}

bool IsPlainTileName(const char* path, size_t size) {
  const size_t len = strnlen(path, size);
  // A length equal to size means no terminator was found; refusing it here is what allows strchr
  // and strcmp below.
  if (len == 0 || len == size) return false;
  const char* slash = static_cast<const char*>(memrchr(path, '/', len));
  const char* name = slash ? slash + 1 : path;
  const size_t nameLen = len - static_cast<size_t>(name - path);
  if (nameLen == 0 || nameLen > 255) return false;
  if (std::strchr(name, '\\') != nullptr) return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Skips white space and comments; true when a token follows.
bool SkipSpace(FILE* f) {
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '#') {
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    } else if (!std::isspace(c)) {
      std::ungetc(c, f);
      return true;
    }
  }
  return false;
}

bool ReadNumber(FILE* f, DWORD limit, DWORD* out) {
  if (!SkipSpace(f)) return false;
  DWORD v = 0;
  int c, digits = 0;
  while ((c = std::fgetc(f)) != EOF && std::isdigit(c)) {
    v = v * 10 + static_cast<DWORD>(c - '0');
    // Checking after each digit keeps v small, so a long digit string cannot overflow it.
    if (v > limit) return false;
    ++digits;
  }
  // The character that ended the number goes back, which the P5 branch relies on to find its
  // separator.
  if (c != EOF) std::ungetc(c, f);
  *out = v;
  return digits > 0;
}

}  // namespace

bool ReadPgmTile(const std::string& path, ThresholdTile* tile, std::string* why) {
  const int fd = winsys::OpenRegularFile(path, O_RDONLY);
  std::unique_ptr<FILE, FileCloser> f(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
  if (!f) {
    *why = "cannot open " + path + ": " + winsys::OpenFailureText(errno);
    // A valid descriptor here means fdopen failed and did not take it over. The message is built
    // first because close can change errno.
    if (fd >= 0) ::close(fd);
    return false;
  }
  char magic[2] = {};
  if (std::fread(magic, 1, 2, f.get()) != 2 || magic[0] != 'P' || (magic[1] != '2' && magic[1] != '5')) {
    *why = "not a P2/P5 grey map: " + path;
    return false;
  }
  DWORD w = 0, h = 0, maxval = 0;
  if (!ReadNumber(f.get(), ORVRST_MAX_TILE_SIDE, &w) || !ReadNumber(f.get(), ORVRST_MAX_TILE_SIDE, &h) ||
      !ReadNumber(f.get(), 255, &maxval) || w == 0 || h == 0 || maxval == 0) {
    *why = "bad tile size or maxval (at most 256 x 256, maxval 1..255): " + path;
    return false;
  }
  std::vector<BYTE> t(static_cast<size_t>(w) * h);
  if (magic[1] == '5') {
    // Exactly one separator byte is dropped; skipping more could swallow tile bytes that look like
    // white space.
    if (std::fgetc(f.get()) == EOF || std::fread(t.data(), 1, t.size(), f.get()) != t.size()) {
      *why = "tile data short: " + path;
      return false;
    }
  } else {
    for (auto& b : t) {
      DWORD v = 0;
      if (!ReadNumber(f.get(), maxval, &v)) {
        *why = "tile data short or out of range: " + path;
        return false;
      }
      b = static_cast<BYTE>(v);
    }
  }
  for (auto& b : t) {
    // Only binary tiles can fail here, as ReadNumber already held text values to maxval. With
    // maxval 15, a 4 becomes 68 and a 15 becomes 255, cut to 254.
    if (b > maxval) {
      *why = "tile value above maxval: " + path;
      return false;
    }
    // Scale to 0..255 but keep below 255 so that white never counts as set.
    b = static_cast<BYTE>(std::min<DWORD>(b * 255u / maxval, 254u));
  }
  // The caller's tile is written only after every check has passed, so a failure leaves it as it
  // was.
  tile->width = w;
  tile->height = h;
  tile->threshold = std::move(t);
  return true;
}

}  // namespace screener
