// Writes two small patterns to try the application with: a one-bit
// separation (DEMO_SCREEN.SEP: rings) and a grey file (DEMO_GREY.GRT: a
// shaded disc), 40 x 50 mm at 20 pixels per mm, into the folder given.
// A file already there is left as it is; the folder is made when missing.

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "patternio/parameter_api.h"
#include "patternio/patternio.h"

namespace {

// Main makes the folder and calls Write once per pattern. Write works out each pixel from its
// distance to the middle of the sheet, stores the rows, closes the file and then has SetSize
// reopen it to put resolution and size into the header. The constants here feed both the drawing
// and the header, so the two agree.
constexpr DWORD kRows = 1000;    // along the circumference
constexpr DWORD kPixels = 800;   // along the drum
constexpr double kResolution = 20.0;

double Distance(DWORD row, DWORD pixel) {
  const double dy = static_cast<double>(row) - kRows / 2.0, dx = static_cast<double>(pixel) - kPixels / 2.0;
  return std::sqrt(dx * dx + dy * dy);
}

bool SetSize(const std::string& path) {
  HORV h = ORVFILE_GetHandle(path.c_str());
  if (!h) return false;
  bool ok = ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER) == 1;
  const std::pair<KGVINDEX, double> values[] = {{KGV_RES_X, kResolution},
                                                {KGV_RES_Y, kResolution},
                                                {KGV_WIDTH, kPixels / kResolution},
                                                {KGV_HEIGHT, kRows / kResolution}};
  // The sizes come out at 800 / 20 = 40 and 1000 / 20 = 50. Once ok is false, no further parameter
  // is set.
  for (const auto& [index, value] : values) ok = ok && ORVFILE_SetParameter(h, index, value, WORD{1}) == 1;
  ok = ok && ORVFILE_KGVToHeader(h, PARSET_ENGRAVER) == 1 && ORVFILE_WriteHeader(h) == 1;
  ok = ORVFILE_CloseORV(h) == 1 && ok;
  ORVFILE_DeleteHandle(h);
  return ok;
}

bool Write(const std::string& path, bool grey) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  HORV w = ORVFILE_CreateORVEx(path.c_str(), kRows, kPixels, 0, grey ? PUB_GREY8 : PUB_1BIT);
  if (!w) return false;
  CBuffer row(kPixels + 64);
  bool ok = true;
  for (DWORD r = 0; r < kRows && ok; ++r) {
    BYTE* data = row.GetData();
    // The one-bit branch only adds bits, so without this the rings of earlier rows would stay in
    // the buffer. The length has to match the one the buffer was made with.
    std::memset(data, 0, kPixels + 64);
    for (DWORD p = 0; p < kPixels; ++p) {
      const double d = Distance(r, p);
      if (grey) {
        // This gives 255 in the middle and 127 at d = 190; the test on d keeps the value from
        // going negative outside the disc.
        data[p] = d < 380.0 ? static_cast<BYTE>(255.0 * (1.0 - d / 380.0)) : 0;
      } else if (static_cast<int>(d / 25.0) % 2 == 0) {
        // Pixel 0 is the highest bit of byte 0, so pixel 10 sets 0x20 in byte 1.
        data[p / 8] |= static_cast<BYTE>(0x80u >> (p % 8));
      }
    }
    ok = ORVFILE_WriteRow(w, r, row, grey ? kPixels : (kPixels + 7) / 8) == 1;
  }
  // The close stands to the left of "&& ok" so that it runs after a failed row too.
  ok = (grey ? ORVFILE_CloseORV(w) : ORVFILE_CloseORVEx(w)) == 1 && ok;
  ORVFILE_DeleteHandle(w);
  // A leftover file would pass the stat test on the next run and count as finished.
  if (!ok || !SetSize(path)) {
    std::remove(path.c_str());  // no half-made demo left behind
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_patterns <folder>\n");
    return 2;
  }
  if (::mkdir(argv[1], 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "demo_patterns: cannot make the folder %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const std::string folder = std::string(argv[1]) + "/";
  int failures = 0;
  for (const auto& [name, grey] : {std::pair{"DEMO_SCREEN.SEP", false}, std::pair{"DEMO_GREY.GRT", true}}) {
    const std::string path = folder + name;
    if (Write(path, grey)) {
      std::printf("%s\n", path.c_str());
    } else {
      std::fprintf(stderr, "demo_patterns: cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
