// ReadRow throughput of large pattern files, cached and uncached, against the
// bound of the same bytes fetched with pread and copied out with memcpy: for
// a cached case the bound reads the same windows the cache would, for an
// uncached case it reads row by row. The ratio (bound time / ReadRow time)
// is printed at the end; 1.0 means ReadRow costs nothing beyond the bound.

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
#include <vector>

#include "fastbits/fastbits.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"

namespace {

constexpr DWORD kRows = 4096;
constexpr DWORD kGreyPixels = 8192;   // 8 KiB rows, 32 MiB of rows
constexpr DWORD kSepPixels = 65536;   // 8 KiB plain rows
constexpr DWORD kCacheBytes = 4u << 20;

struct Pattern {
  std::string name;
  std::string path;
  std::string missing;  // why the file could not be made
  std::vector<DWORD> position, length;
  DWORD longest = 0;
  uint64_t bytes = 0;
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

// Writes the pattern through the library and records where its rows lie.
Pattern MakePattern(const std::string& name, DWORD pixels, WORD flags) {
  Pattern p;
  p.name = name;
  p.path = g_folder + "/" + name;
  const bool sep = name.size() > 4 && name.substr(name.size() - 4) == ".SEP";
  const bool compressed = (flags & 1) != 0;
  const DWORD plainBytes = sep ? (pixels + 7) / 8 : pixels;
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
  h = ORVFILE_GetHandle(p.path.c_str());
  if (!h || !ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER)) {
    p.missing = "the library could not read back " + name;
    if (h) ORVFILE_DeleteHandle(h);
    return p;
  }
  for (DWORD r = 0; r < kRows; ++r) {
    p.position.push_back(ORVFILE_GetRowpos(h, r));
    p.length.push_back(ORVFILE_GetRowlen(h, r));
    p.longest = std::max(p.longest, p.length.back());
    p.bytes += p.length.back();
  }
  ORVFILE_DeleteHandle(h);
  return p;
}

const Pattern& Get(const std::string& name) { return g_patterns.at(name); }

void ReadRows(benchmark::State& state, const std::string& name, bool cached, ROWTYPE type) {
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
  for (auto _ : state) {
    for (DWORD r = 0; r < kRows; ++r) {
      DWORD length = 0;
      if (!ORVFILE_ReadRowEx(h, r, buffer, length, type)) {
        state.SkipWithError("ReadRow failed");
        break;
      }
    }
    benchmark::DoNotOptimize(buffer.GetData());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
  ORVFILE_DeleteHandle(h);
}

// The same bytes with pread into a staging window and memcpy out of it: the
// window of a cache (refilled from the first row that does not fit), or one
// row at a time without cache.
void Bound(benchmark::State& state, const std::string& name, bool cached) {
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
  const DWORD window = cached ? kCacheBytes : p.longest;
  // The staging window lies at the page offset of the pattern data: a copy
  // from the page cache into memory a few bytes above the source's page
  // offset is several times slower on some processors, and the bound is the
  // best case.
  constexpr size_t kPage = 4096;
  std::unique_ptr<BYTE[]> stageBlock(new BYTE[window + 2 * kPage]);
  const uintptr_t blockAt = reinterpret_cast<uintptr_t>(stageBlock.get());
  BYTE* stage = stageBlock.get() + ((kPage - blockAt % kPage) % kPage) + p.position.front() % kPage;
  std::unique_ptr<BYTE[]> destinationBlock(new BYTE[p.longest + 2 * kPage]);
  const uintptr_t destinationAt = reinterpret_cast<uintptr_t>(destinationBlock.get());
  BYTE* destination = destinationBlock.get() + ((kPage - destinationAt % kPage) % kPage);
  const uint64_t dataEnd = uint64_t{p.position.back()} + p.length.back();
  for (auto _ : state) {
    uint64_t begin = 0, end = 0;
    for (DWORD r = 0; r < kRows; ++r) {
      const uint64_t at = p.position[r], n = p.length[r];
      if (at < begin || at + n > end) {
        const uint64_t want = cached ? std::min<uint64_t>(window, dataEnd - at) : n;
        if (::pread(fd, stage, want, static_cast<off_t>(at)) != static_cast<ssize_t>(want)) {
          state.SkipWithError("pread failed");
          break;
        }
        begin = at;
        end = at + want;
      }
      std::memcpy(destination, stage + (at - begin), n);
      benchmark::DoNotOptimize(destination);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
  ::close(fd);
}

// Prints the runs as usual, then each case's ratio of bound time to ReadRow time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the median counts; a single run counts as it is.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      std::string name = run.run_name.function_name;
      const size_t cut = name.find('/');
      if (cut == std::string::npos) continue;
      const std::string kind = name.substr(0, cut), which = name.substr(cut + 1);
      auto& times = kind == "Bound" ? bound_ : readRow_;
      if (median || !medians_.count(name)) times[which] = run.GetAdjustedRealTime();
      if (median) medians_.insert(name);
      if (std::find(order_.begin(), order_.end(), which) == order_.end()) order_.push_back(which);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nReadRow against pread + memcpy of the same bytes (ratio = bound time / ReadRow time)\n");
    for (const std::string& which : order_) {
      auto b = bound_.find(which), r = readRow_.find(which);
      if (b == bound_.end() || r == readRow_.end() || r->second <= 0.0) {
        std::printf("  %-32s not measured\n", which.c_str());
        continue;
      }
      const double ratio = b->second / r->second;
      const bool goal = which.find("cached") == 0 && which.find("compressed") == std::string::npos &&
                        which.find("translated") == std::string::npos;
      std::printf("  %-32s %.2f%s\n", which.c_str(), ratio,
                  goal ? (ratio >= 0.8 ? "   (goal 0.80: met)" : "   (goal 0.80: NOT met)") : "");
    }
    std::fflush(stdout);
  }

 private:
  std::map<std::string, double> bound_, readRow_;
  std::vector<std::string> order_;
  std::set<std::string> medians_;
};

struct Case {
  const char* label;   // "<cached|uncached>/<file kind>"
  const char* file;
  bool cached;
  ROWTYPE type;
};

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/orv-bench-XXXXXX";
  if (!::mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  g_folder = folder;
  ::setenv("ORV_HOME", folder, 1);
  HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0);

  g_patterns["big.GRT"] = MakePattern("big.GRT", kGreyPixels, 0);
  g_patterns["big.SEP"] = MakePattern("big.SEP", kSepPixels, 0);
  g_patterns["packed.SEP"] = MakePattern("packed.SEP", kSepPixels, 1);

  static const Case cases[] = {
      {"cached/GRT", "big.GRT", true, ROW_RAW},
      {"cached/GRT translated", "big.GRT", true, ROW_TRANSLATED},
      {"uncached/GRT", "big.GRT", false, ROW_RAW},
      {"cached/SEP plain", "big.SEP", true, ROW_RAW},
      {"uncached/SEP plain", "big.SEP", false, ROW_RAW},
      {"cached/SEP compressed", "packed.SEP", true, ROW_RAW},
      {"uncached/SEP compressed", "packed.SEP", false, ROW_RAW},
  };
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark((std::string("Bound/") + c.label).c_str(),
                                 [c](benchmark::State& s) { Bound(s, c.file, c.cached); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ReadRow/") + c.label).c_str(),
                                 [c](benchmark::State& s) { ReadRows(s, c.file, c.cached, c.type); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }

  // Other work on the machine disturbs single runs: by default each case runs
  // three times, interleaved at random with the others, and the medians count.
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=3";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  bool given = false;
  for (int i = 1; i < argc; ++i) given = given || std::strstr(argv[i], "--benchmark_repetitions") == argv[i];
  if (!given) args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
