// Foreign TIFF images through the exports against libtiff itself: opening,
// loading at angle 0 and reading every row ("OpenORVEx + LoadImage +
// ReadRow") against libtiff decoding the same strips into memory ("libtiff
// strips"). The ratio is libtiff's time over ours; the goal is 0.85.

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "patternio/patternio.h"

namespace {

// Times two ways to the same pixels, on files the program writes itself. For each image main sets
// the path, writes the file and registers one case per side; the registration copies the image, so
// the path has to be set before it. Each iteration opens, decodes and closes the file again, which
// makes opening part of both times. The label ends both case names, and the reporter rebuilds
// those names to pair the times, so the spellings there and in main must stay the same.
struct Image {
  const char* label;
  uint32_t width, height;
  int bits;
  std::string path;
};

std::vector<Image> g_images = {{"1-bit 32768 x 4096", 32768, 4096, 1, {}}, {"8-bit 8192 x 4096", 8192, 4096, 8, {}}};

bool WriteImage(const Image& image) {
  TIFF* tif = TIFFOpen(image.path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, image.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  // The usual polarity of each depth; 8-bit min-is-white costs a pass more.
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, image.bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
  // LibtiffStrips places each strip by this same 64, so the two numbers must change together.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
  // Rows are packed and rounded up to whole bytes: 32,768 one-bit pixels take 4,096 bytes, 8,192
  // eight-bit pixels take 8,192.
  std::vector<uint8_t> row((size_t{image.width} * image.bits + 7) / 8);
  for (uint32_t y = 0; y < image.height; ++y) {
    // The sum wraps at 256 and depends on row and column, so neighbouring rows differ: row 1
    // starts 7, 20, 33.
    for (size_t j = 0; j < row.size(); ++j) row[j] = static_cast<uint8_t>(y * 7 + j * 13);
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
  return true;
}

void LibtiffStrips(benchmark::State& state, const Image& image) {
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(image.path.c_str(), "r");
    const size_t stride = (size_t{image.width} * image.bits + 7) / 8;
    std::vector<uint8_t> pixels(stride * image.height);
    // Strip s begins at row 64 * s of the buffer; with a stride of 4,096 bytes, strip 1 lands at
    // byte 262,144. The size -1 asks libtiff for the whole strip.
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
      TIFFReadEncodedStrip(tif, s, pixels.data() + size_t{s} * 64 * stride, -1);
    benchmark::DoNotOptimize(pixels.data());
    TIFFClose(tif);
  }
}

void ThroughExports(benchmark::State& state, const Image& image) {
  for (auto _ : state) {
    HORV h = ORVFILE_GetHandle(image.path.c_str());
    // The order matters, and || stops at the first step that fails. The case then ends with an
    // error, which leaves it without a time and prints it as not measured.
    if (!h || !ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER) || !ORVFILE_LoadImage(h, 0, false, false)) {
      state.SkipWithError("the library could not load the image");
      ORVFILE_DeleteHandle(h);
      return;
    }
    // Sized once from the loaded image's row length, then handed to the read of each row.
    CBuffer buffer(ORVFILE_GetRowlen(h, 0));
    DWORD length = 0;
    for (uint32_t r = 0; r < image.height; ++r) ORVFILE_ReadRowEx(h, r, buffer, length, ROW_RAW);
    benchmark::DoNotOptimize(buffer.GetData());
    ORVFILE_DeleteHandle(h);
  }
}

class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatio = libtiff strips / OpenORVEx + LoadImage + ReadRow (goal 0.85)\n");
    for (const Image& image : g_images) {
      const double* b = Time(std::string("libtiff strips/") + image.label);
      const double* m = Time(std::string("OpenORVEx + LoadImage + ReadRow/") + image.label);
      if (!b || !m || *m <= 0) {
        std::printf("  %-24s not measured\n", image.label);
        continue;
      }
      // Above 1 the exports are faster: 20 ms for libtiff against 16 ms gives 1.25 and meets the
      // goal, against 25 ms it gives 0.80 and does not.
      const double ratio = *b / *m;
      std::printf("  %-24s %.2f   (%s)\n", image.label, ratio, ratio >= 0.85 ? "met" : "NOT met");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/orv-foreign-bench-XXXXXX";
  if (!::mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  ::setenv("ORV_HOME", folder, 1);
  for (Image& image : g_images) {
    image.path = std::string(folder) + "/" + (image.bits == 1 ? "bits.tif" : "grey.tif");
    if (!WriteImage(image)) {
      std::fprintf(stderr, "cannot write %s\n", image.path.c_str());
      return 1;
    }
    benchmark::RegisterBenchmark((std::string("libtiff strips/") + image.label).c_str(), LibtiffStrips, image)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("OpenORVEx + LoadImage + ReadRow/") + image.label).c_str(),
                                 ThroughExports, image)
        ->Unit(benchmark::kMillisecond);
  }
  // Each case runs once unless the command line asks for repetitions, in which case the reporter
  // keeps the median.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return 0;
}
