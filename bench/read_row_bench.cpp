// ReadRow throughput of large pattern files, each case against a baseline of
// the same run that bounds it, named before the "/" of the case:
//   cached plain rows    "ReadRow" against "pread window + memcpy": the same
//                        windows the cache reads, each row copied out of them;
//   uncached plain rows  "ReadRow" against "pread into row": each row read
//                        straight into the destination, no copy;
//   formats without a    "ReadRow" against "pread row + memcpy": each row read
//   read cache           into a staging row and copied out of it;
//   compressed rows      "ReadRow + PackBits decode" (what the engine does with
//                        a compressed row: read it and decode it into the plain
//                        row) against "memcpy decoded": the decoded bytes
//                        copied at the speed of memory.
// The ratio (baseline time / measured time) is printed at the end; 1.0 means
// the measured work costs no more than its baseline.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "fastbits/fastbits.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "tagged_fixture.h"

namespace {

constexpr DWORD kRows = 4096;
constexpr DWORD kGreyPixels = 8192;   // 8 KiB rows, 32 MiB of rows
constexpr DWORD kSepPixels = 65536;   // 8 KiB plain rows
constexpr DWORD kCacheBytes = 4u << 20;
constexpr WORD kMstRowBytes = 8192;   // 8 KiB rows with data, one empty row in 16

struct Pattern {
  std::string name;
  std::string path;
  std::string missing;  // why the file could not be made
  std::vector<DWORD> position, length;
  DWORD longest = 0;
  uint64_t bytes = 0;
  DWORD plainBytes = 0;  // a row decoded
};

std::string g_folder;
std::map<std::string, Pattern> g_patterns;

// A row with runs and noise, so that PackBits has work either way.
std::string SepRow(DWORD row, DWORD bytes) {
  std::string out(bytes, '\0');
  DWORD seed = row * 2654435761u + 1;
  for (DWORD j = 0; j < bytes; ++j) {
    if ((j / 64 + row) % 3 == 0) {
      seed = seed * 1103515245u + 12345u;
      out[j] = static_cast<char>(seed >> 16);
    } else {
      out[j] = static_cast<char>(((j / 64) & 1) ? 0xFF : 0x00);
    }
  }
  return out;
}

std::string GreyRow(DWORD row, DWORD bytes) {
  std::string out(bytes, '\0');
  for (DWORD j = 0; j < bytes; ++j) out[j] = static_cast<char>((row * 7 + j) & 0xFF);
  return out;
}

// Opens the written pattern through the library and records where its rows lie.
void RecordRows(Pattern& p) {
  HORV h = ORVFILE_GetHandle(p.path.c_str());
  if (!h || !ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER)) {
    p.missing = "the library could not read back " + p.name;
    if (h) ORVFILE_DeleteHandle(h);
    return;
  }
  for (DWORD r = 0; r < kRows; ++r) {
    p.position.push_back(ORVFILE_GetRowpos(h, r));
    p.length.push_back(ORVFILE_GetRowlen(h, r));
    p.longest = std::max(p.longest, p.length.back());
    p.bytes += p.length.back();
  }
  ORVFILE_DeleteHandle(h);
}

// Writes the pattern through the library and records where its rows lie.
Pattern MakePattern(const std::string& name, DWORD pixels, WORD flags) {
  Pattern p;
  p.name = name;
  p.path = g_folder + "/" + name;
  const bool sep = name.size() > 4 && name.substr(name.size() - 4) == ".SEP";
  const bool compressed = (flags & 1) != 0;
  const DWORD plainBytes = sep ? (pixels + 7) / 8 : pixels;
  p.plainBytes = plainBytes;
  HORV h = ORVFILE_CreateORVEx(p.path.c_str(), kRows, pixels, flags, PUB_GREY8);
  if (!h) {
    p.missing = "the library could not create " + name;
    return p;
  }
  ORVFILE_EnableWriteCache(h, 1u << 20, 0);
  CBuffer row(2 * plainBytes + 1024);
  for (DWORD r = 0; r < kRows; ++r) {
    std::string plain = sep ? SepRow(r, plainBytes) : GreyRow(r, plainBytes);
    DWORD length = plainBytes;
    if (compressed) {
      if (ASM_PackBitsEncode(reinterpret_cast<const BYTE*>(plain.data()), plainBytes, row.GetData(), row.GetSize(),
                             &length) != ASM_PACKBITS_OK) {
        p.missing = "PackBits refused a row";
        ORVFILE_DeleteHandle(h);
        return p;
      }
    } else {
      std::memcpy(row.GetData(), plain.data(), plainBytes);
    }
    if (!ORVFILE_WriteRow(h, r, row, length)) {
      p.missing = "the library refused to write row " + std::to_string(r);
      ORVFILE_DeleteHandle(h);
      return p;
    }
  }
  if (!ORVFILE_CloseORVEx(h)) {
    p.missing = "the library could not close " + name;
    return p;
  }
  RecordRows(p);
  return p;
}

void Put16(std::string& bytes, size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

bool Save(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// The library only reads multi-part patterns: the header, the run list of
// {rows with data, empty rows} pairs and the rows are written here, and
// where the rows lie is taken from the library as for the other files.
Pattern MakeMultiPart(const std::string& name) {
  Pattern p;
  p.name = name;
  p.path = g_folder + "/" + name;
  const std::string stem = p.path.substr(0, p.path.size() - 4);
  constexpr WORD kPairs = kRows / 16;
  std::string header(50, '\0'), runs(4 * kPairs, '\0'), rows;
  Put16(header, 2, kPairs);
  Put16(header, 8, kMstRowBytes);
  Put16(header, 12, 40);
  for (WORD i = 0; i < kPairs; ++i) {
    Put16(runs, 4 * i, 15);
    Put16(runs, 4 * i + 2, 1);
  }
  for (DWORD r = 0; r < kRows / 16 * 15; ++r) rows += SepRow(r, kMstRowBytes);
  if (!Save(stem + ".HD2", header) || !Save(stem + ".HD1", runs) || !Save(p.path, rows)) {
    p.missing = "could not write " + name;
    return p;
  }
  RecordRows(p);
  return p;
}

// The library never makes a tagged pattern: the tests' writer does, and the
// rows are then located through the library as for the other files. 8 KiB
// rows of 8-bit pixels or 16-bit words; a decoded row needs its whole width.
Pattern MakeTagged(const std::string& name, WORD bits, bool compressed) {
  Pattern p;
  p.name = name;
  p.path = g_folder + "/" + name;
  tagfix::TaggedFile f;
  f.bitsPerPixel = bits;
  f.compressed = compressed;
  f.width = kRows;
  f.height = bits == 16 ? kGreyPixels / 2 : kGreyPixels;
  f.drop = 0;
  f.rows = tagfix::RandomPicture(kRows, static_cast<DWORD>(f.height), bits == 16 ? 4095 : 255, 7);
  if (!Save(p.path, tagfix::Build(f))) {
    p.missing = "could not write " + name;
    return p;
  }
  RecordRows(p);
  p.longest = std::max<DWORD>(p.longest, kGreyPixels);
  return p;
}

const Pattern& Get(const std::string& name) { return g_patterns.at(name); }

// Every row through ReadRow; with decode each row is then PackBits-decoded
// into the plain row, as the engine does with a compressed row.
void ReadRows(benchmark::State& state, const std::string& name, bool cached, ROWTYPE type, bool decode) {
  const Pattern& p = Get(name);
  if (!p.missing.empty()) {
    state.SkipWithError(p.missing.c_str());
    return;
  }
  HORV h = ORVFILE_GetHandle(p.path.c_str());
  if (!h || !ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER)) {
    state.SkipWithError("open failed");
    return;
  }
  if (cached && ORVFILE_EnableReadCache(h, kCacheBytes, 0) == 0) {
    state.SkipWithError("no read cache");
    ORVFILE_DeleteHandle(h);
    return;
  }
  CBuffer buffer(p.longest);
  std::vector<BYTE> plain(p.plainBytes);
  for (auto _ : state) {
    for (DWORD r = 0; r < kRows; ++r) {
      DWORD length = 0;
      if (!ORVFILE_ReadRowEx(h, r, buffer, length, type)) {
        state.SkipWithError("ReadRow failed");
        break;
      }
      DWORD written = 0;
      if (decode && (ASM_PackBitsDecode(buffer.GetData(), length, plain.data(), p.plainBytes, &written) !=
                         ASM_PACKBITS_OK ||
                     written != p.plainBytes)) {
        state.SkipWithError("PackBits decode failed");
        break;
      }
    }
    benchmark::DoNotOptimize(buffer.GetData());
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (decode ? uint64_t{kRows} * p.plainBytes : p.bytes)));
  ORVFILE_DeleteHandle(h);
}

// Memory at the given offset from a page boundary, with room for size bytes.
class PageBlock {
 public:
  PageBlock(size_t size, size_t offset) : block_(new BYTE[size + 2 * kPage]) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(block_.get());
    data_ = block_.get() + ((kPage - at % kPage) % kPage) + offset % kPage;
  }
  BYTE* data() const { return data_; }

 private:
  static constexpr size_t kPage = 4096;
  std::unique_ptr<BYTE[]> block_;
  BYTE* data_;
};

// The same bytes with pread: into a staging window refilled from the first
// row that does not fit, each row copied out of it (what a cache must do at
// least), or, uncached, each row straight into the destination; staged, each
// row into a staging row and copied out of it (empty rows cost nothing).
void PreadBaseline(benchmark::State& state, const std::string& name, bool cached, bool staged) {
  const Pattern& p = Get(name);
  if (!p.missing.empty()) {
    state.SkipWithError(p.missing.c_str());
    return;
  }
  int fd = ::open(p.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("open failed");
    return;
  }
  // The staging window lies at the page offset of the pattern data: a copy
  // from the page cache into memory a few bytes above the source's page
  // offset is several times slower on some processors, and the baseline is
  // the best case.
  const PageBlock stage(cached ? kCacheBytes : staged ? p.longest : 0, p.position.front());
  const PageBlock destination(p.longest, cached ? 0 : p.position.front());
  const uint64_t dataEnd = uint64_t{p.position.back()} + p.length.back();
  for (auto _ : state) {
    uint64_t begin = 0, end = 0;
    for (DWORD r = 0; r < kRows; ++r) {
      const uint64_t at = p.position[r], n = p.length[r];
      if (staged) {
        if (n == 0) continue;
        if (::pread(fd, stage.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
          state.SkipWithError("pread failed");
          break;
        }
        std::memcpy(destination.data(), stage.data(), n);
        benchmark::DoNotOptimize(destination.data());
        continue;
      }
      if (!cached) {
        if (::pread(fd, destination.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
          state.SkipWithError("pread failed");
          break;
        }
        benchmark::DoNotOptimize(destination.data());
        continue;
      }
      if (at < begin || at + n > end) {
        const uint64_t want = std::min<uint64_t>(kCacheBytes, dataEnd - at);
        if (::pread(fd, stage.data(), want, static_cast<off_t>(at)) != static_cast<ssize_t>(want)) {
          state.SkipWithError("pread failed");
          break;
        }
        begin = at;
        end = at + want;
      }
      std::memcpy(destination.data(), stage.data() + (at - begin), n);
      benchmark::DoNotOptimize(destination.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
  ::close(fd);
}

struct Case {
  const char* label;     // "<cached|uncached> <file kind>"
  const char* file;
  bool cached;
  ROWTYPE type;
  bool compressed;       // ReadRow + decode against memcpy of the decoded rows
  double goal;           // the ratio to reach; 0: none
  bool staged = false;   // uncached, against pread of each row and a memcpy of it
};

const char* BaselineName(const Case& c) {
  return c.compressed ? "memcpy decoded"
         : c.cached   ? "pread window + memcpy"
         : c.staged   ? "pread row + memcpy"
                      : "pread into row";
}
const char* MeasuredName(const Case& c) { return c.compressed ? "ReadRow + PackBits decode" : "ReadRow"; }
// The decoded rows are the same whether the file was read through a cache.
std::string BaselineCase(const Case& c) {
  return std::string(BaselineName(c)) + "/" + (c.compressed ? "SEP rows" : c.label);
}

// Prints the runs as usual, then each case's ratio of baseline time to
// measured time, with its goal where it has one.
class RatioReporter : public orvbench::TimesReporter {
 public:
  explicit RatioReporter(std::vector<Case> cases) : cases_(std::move(cases)) {}

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nEach case against its baseline (ratio = baseline time / measured time)\n");
    for (const Case& c : cases_) {
      const std::string baseline = BaselineCase(c);
      const std::string measured = std::string(MeasuredName(c)) + "/" + c.label;
      const double *b = Time(baseline), *m = Time(measured);
      if (!b || !m || *m <= 0.0) {
        std::printf("  %-72s not measured\n", measured.c_str());
        continue;
      }
      const double ratio = *b / *m;
      const std::string against = measured + " vs " + BaselineName(c);
      std::printf("  %-72s %.2f", against.c_str(), ratio);
      if (c.goal > 0) std::printf("   (goal %.2f: %s)", c.goal, ratio >= c.goal ? "met" : "NOT met");
      std::printf("\n");
    }
    std::fflush(stdout);
  }

 private:
  std::vector<Case> cases_;
};

}  // namespace

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  g_folder = home.Path();
  HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0);

  g_patterns["big.GRT"] = MakePattern("big.GRT", kGreyPixels, 0);
  g_patterns["big.SEP"] = MakePattern("big.SEP", kSepPixels, 0);
  g_patterns["packed.SEP"] = MakePattern("packed.SEP", kSepPixels, 1);
  g_patterns["big.MST"] = MakeMultiPart("big.MST");
  g_patterns["big.PUB"] = MakePattern("big.PUB", kGreyPixels, 0);
  g_patterns["big.D08"] = MakeTagged("big.D08", 8, false);
  g_patterns["packed.D08"] = MakeTagged("packed.D08", 8, true);
  g_patterns["big.D16"] = MakeTagged("big.D16", 16, false);
  g_patterns["packed.D16"] = MakeTagged("packed.D16", 16, true);

  const std::vector<Case> cases = {
      {"cached GRT", "big.GRT", true, ROW_RAW, false, 0.8},
      {"cached GRT translated", "big.GRT", true, ROW_TRANSLATED, false, 0},
      {"uncached GRT", "big.GRT", false, ROW_RAW, false, 0},
      {"cached SEP plain", "big.SEP", true, ROW_RAW, false, 0.8},
      {"uncached SEP plain", "big.SEP", false, ROW_RAW, false, 0},
      {"cached SEP compressed", "packed.SEP", true, ROW_RAW, true, 0.3},
      {"uncached SEP compressed", "packed.SEP", false, ROW_RAW, true, 0.3},
      // Neither format has a read cache.
      {"uncached MST", "big.MST", false, ROW_RAW, false, 0.8, true},
      {"uncached PUB 8-bit", "big.PUB", false, ROW_RAW, false, 0.8, true},
      // Tagged rows are decoded and translated by ReadRow itself: against the stored bytes.
      {"uncached D08 plain", "big.D08", false, ROW_RAW, false, 0.7, true},
      {"uncached D08 compressed", "packed.D08", false, ROW_RAW, false, 0, true},
      {"uncached D16 plain", "big.D16", false, ROW_RAW, false, 0.7, true},
      {"uncached D16 compressed", "packed.D16", false, ROW_RAW, false, 0, true},
  };
  std::set<std::string> baselines;
  for (const Case& c : cases) {
    if (!baselines.insert(BaselineCase(c)).second) {
    } else if (c.compressed) {
      // The decoded rows at the speed of memory.
      orvbench::RegisterMemcpyAtMemorySpeed(BaselineCase(c), uint64_t{kRows} * Get(c.file).plainBytes)
          ->Unit(benchmark::kMillisecond);
    } else {
      benchmark::RegisterBenchmark(BaselineCase(c).c_str(),
                                   [c](benchmark::State& s) { PreadBaseline(s, c.file, c.cached, c.staged); })
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark((std::string(MeasuredName(c)) + "/" + c.label).c_str(),
                                 [c](benchmark::State& s) { ReadRows(s, c.file, c.cached, c.type, c.compressed); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }

  RatioReporter reporter(cases);
  orvbench::RunWithRepetitions(argc, argv, reporter);
  return 0;
}
