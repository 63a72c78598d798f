// ReadRow throughput of large pattern files, each case against a baseline of
// the same run that bounds it, named after "vs" in the case:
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
// The two sides of each case are timed alternately, pass for pass, and the
// ratio (best baseline time / best measured time) is printed at the end; 1.0
// means the measured work costs no more than its baseline. Uncached cases
// keep the page cache warm for both sides; cold cases drop the file's pages
// before each pass of either side. Cases whose rows pass a byte table run once
// for each vector path the processor has, side by side.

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
#include "winsys/winsys.h"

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

// Writes the tagged file and locates its rows through the library; a file
// that cannot be written is the pattern's missing reason.
void SaveTagged(Pattern& p, tagfix::TaggedFile& f) {
  if (!Save(p.path, tagfix::Build(f))) p.missing = "could not write " + p.name;
  else RecordRows(p);
}

// The library never makes a tagged pattern: the tests' writer does, and the
// rows are then located through the library as for the other files. 8 KiB
// rows of 8-bit pixels or 16-bit words; a decoded row needs its whole width.
tagfix::TaggedFile TaggedFrame(WORD bits) {
  tagfix::TaggedFile f;
  f.bitsPerPixel = bits;
  f.width = kRows;
  f.height = bits == 16 ? kGreyPixels / 2 : kGreyPixels;
  f.drop = 0;
  return f;
}

Pattern MakeTagged(const std::string& name, WORD bits, bool compressed) {
  Pattern p;
  p.name = name;
  p.path = g_folder + "/" + name;
  tagfix::TaggedFile f = TaggedFrame(bits);
  f.compressed = compressed;
  f.rows = tagfix::RandomPicture(kRows, static_cast<DWORD>(f.height), bits == 16 ? 4095 : 255, 7);
  SaveTagged(p, f);
  p.longest = std::max<DWORD>(p.longest, kGreyPixels);
  return p;
}

// A tagged pattern of one screen of the given number of values, each with
// its own level (random, as no lookup may count on their order), and every
// pixel one of them: the level table an operator's file selects.
Pattern MakeScreened(const std::string& name, WORD bits, WORD values) {
  Pattern p;
  p.name = name;
  p.path = g_folder + "/" + name;
  tagfix::TaggedFile f = TaggedFrame(bits);
  f.screens = 1;
  f.valuesPerScreen = values;
  for (WORD v = 0; v < values; ++v) f.storedLevels.push_back(static_cast<WORD>((v * 2654435761u) >> 24));
  f.rows = tagfix::RandomPicture(kRows, static_cast<DWORD>(f.height), static_cast<WORD>(values - 1), 11);
  SaveTagged(p, f);
  return p;
}

const Pattern& Get(const std::string& name) { return g_patterns.at(name); }

// The file's pages out of the page cache, so that the next pass reads the disk.
bool DropPages(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool dropped = ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  return dropped;
}

// Every row through ReadRow; with decode each row is then PackBits-decoded
// into the plain row, as the engine does with a compressed row.
class LibraryPass {
 public:
  LibraryPass(const Pattern& p, bool cached, ROWTYPE type, bool decode, bool curve)
      : p_(p), type_(type), decode_(decode), buffer_(p.longest), plain_(p.plainBytes) {
    h_ = ORVFILE_GetHandle(p.path.c_str());
    if (!h_ || !ORVFILE_OpenORVEx(h_, 1, PARSET_ENGRAVER)) {
      why_ = "open failed";
    } else if (cached && ORVFILE_EnableReadCache(h_, kCacheBytes, 0) == 0) {
      why_ = "no read cache";
    } else if (curve && !Curve()) {
      why_ = "the graph was refused";
    }
  }
  ~LibraryPass() {
    if (h_) ORVFILE_DeleteHandle(h_);
  }
  LibraryPass(const LibraryPass&) = delete;
  LibraryPass& operator=(const LibraryPass&) = delete;
  const std::string& Why() const { return why_; }

  // A user-defined graph of a curve: every grey value becomes another.
  bool Curve() {
    const WORD valid = 1;
    if (!ORVFILE_SetParameter(h_, KGV_RASTER_TYPE, WORD{7}, valid)) return false;
    for (WORD i = 0; i < 256; ++i)
      if (!ORVFILE_SetRastergraph(h_, i, static_cast<WORD>(i * i / 255), valid)) return false;
    return ORVFILE_GenerateGraphTranslationTable(h_) != 0;
  }

  double operator()() {
    return orvbench::SecondsOf([this] {
      for (DWORD r = 0; r < kRows; ++r) {
        DWORD length = 0;
        if (!ORVFILE_ReadRowEx(h_, r, buffer_, length, type_)) return false;
        DWORD written = 0;
        if (decode_ && (ASM_PackBitsDecode(buffer_.GetData(), length, plain_.data(), p_.plainBytes, &written) !=
                            ASM_PACKBITS_OK ||
                        written != p_.plainBytes))
          return false;
      }
      benchmark::DoNotOptimize(buffer_.GetData());
      benchmark::DoNotOptimize(plain_.data());
      benchmark::ClobberMemory();
      return true;
    });
  }

 private:
  const Pattern& p_;
  ROWTYPE type_;
  bool decode_;
  HORV h_ = 0;
  std::string why_;
  CBuffer buffer_;
  std::vector<BYTE> plain_;
};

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
class PreadPass {
 public:
  PreadPass(const Pattern& p, bool cached, bool staged)
      : p_(p),
        cached_(cached),
        staged_(staged),
        // The staging window lies at the page offset of the pattern data: a
        // copy from the page cache into memory a few bytes above the source's
        // page offset is several times slower on some processors, and the
        // baseline is the best case.
        stage_(cached ? kCacheBytes : staged ? p.longest : 0, p.position.front()),
        destination_(p.longest, cached ? 0 : p.position.front()) {
    fd_ = ::open(p.path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~PreadPass() {
    if (fd_ >= 0) ::close(fd_);
  }
  PreadPass(const PreadPass&) = delete;
  PreadPass& operator=(const PreadPass&) = delete;
  bool Ok() const { return fd_ >= 0; }

  double operator()() {
    return orvbench::SecondsOf([this] { return Pass(); });
  }

 private:
  bool Pass() {
    const uint64_t dataEnd = uint64_t{p_.position.back()} + p_.length.back();
    uint64_t begin = 0, end = 0;
    for (DWORD r = 0; r < kRows; ++r) {
      const uint64_t at = p_.position[r], n = p_.length[r];
      if (staged_) {
        if (n == 0) continue;
        if (::pread(fd_, stage_.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) return false;
        std::memcpy(destination_.data(), stage_.data(), n);
        benchmark::DoNotOptimize(destination_.data());
        continue;
      }
      if (!cached_) {
        if (::pread(fd_, destination_.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) return false;
        benchmark::DoNotOptimize(destination_.data());
        continue;
      }
      if (at < begin || at + n > end) {
        const uint64_t want = std::min<uint64_t>(kCacheBytes, dataEnd - at);
        if (::pread(fd_, stage_.data(), want, static_cast<off_t>(at)) != static_cast<ssize_t>(want)) return false;
        begin = at;
        end = at + want;
      }
      std::memcpy(destination_.data(), stage_.data() + (at - begin), n);
      benchmark::DoNotOptimize(destination_.data());
    }
    benchmark::ClobberMemory();
    return true;
  }

  const Pattern& p_;
  bool cached_, staged_;
  PageBlock stage_, destination_;
  int fd_ = -1;
};

struct Case {
  const char* label;     // "<cached|uncached|cold> <file kind>"
  const char* file;
  bool cached;
  ROWTYPE type;
  bool compressed;       // ReadRow + decode against memcpy of the decoded rows
  bool staged = false;   // uncached, against pread of each row and a memcpy of it
  bool byPath = false;   // the rows pass a byte table: once for each vector path
  bool cold = false;     // the file's pages dropped before each pass of either side
  bool curve = false;    // translated through a curve instead of the file's linear graph
};

// The ratio each case is to reach on every vector path (the scalar one is the
// fallback and has none), by label; a case without a line has no goal.
const std::map<std::string, double>& Goals() {
  static const std::map<std::string, double> goals = {
      {"cached GRT", 0.95},
      {"cached GRT linear graph (a copy)", 0.5},
      {"cached GRT translated, curve", 0.5},
      {"uncached GRT", 0.9},
      {"cold GRT", 0.9},
      {"cached SEP plain", 0.95},
      {"uncached SEP plain", 0.9},
      {"cold SEP plain", 0.9},
      {"cached SEP compressed", 0.3},
      {"uncached SEP compressed", 0.3},
      {"uncached MST", 0.8},
      {"uncached PUB 8-bit", 0.8},
      {"uncached D08 plain", 0.7},
      {"cold D08 plain", 0.9},
      {"uncached D08 compressed", 0.3},
      {"uncached D16 plain", 0.7},
      {"cold D16 plain", 0.9},
      {"uncached D16 compressed", 0.3},
      {"uncached D08 plain, 64-value screen", 0.7},
      {"uncached D08 plain, 256-value screen", 0.7},
      {"uncached D16 plain, 200-value screen", 0.7},
      {"uncached D16 plain, 1024-value screen", 0.5},
      {"uncached D16 plain, 4096-value screen", 0.5},
  };
  return goals;
}

double GoalOf(const Case& c) {
  auto it = Goals().find(c.label);
  return it == Goals().end() ? 0.0 : it->second;
}

const char* BaselineName(const Case& c) {
  return c.compressed ? "memcpy decoded"
         : c.cached   ? "pread window + memcpy"
         : c.staged   ? "pread row + memcpy"
                      : "pread into row";
}
const char* MeasuredName(const Case& c) { return c.compressed ? "ReadRow + PackBits decode" : "ReadRow"; }

void RunCase(benchmark::State& state, orvbench::BestPair& best, const Case& c, orv::VectorPath path) {
  const Pattern& p = Get(c.file);
  if (!p.missing.empty()) {
    state.SkipWithError(p.missing.c_str());
    return;
  }
  LibraryPass library(p, c.cached, c.type, c.compressed, c.curve);
  if (!library.Why().empty()) {
    state.SkipWithError(library.Why().c_str());
    return;
  }
  std::unique_ptr<PreadPass> pread;
  std::unique_ptr<orvbench::MemcpyPass> memcpy;
  if (c.compressed) memcpy = std::make_unique<orvbench::MemcpyPass>(uint64_t{kRows} * p.plainBytes);
  else pread = std::make_unique<PreadPass>(p, c.cached, c.staged);
  if (pread && !pread->Ok()) {
    state.SkipWithError("open failed");
    return;
  }
  auto cold = [&](const orvbench::TimedPass& pass) -> orvbench::TimedPass {
    return [&c, &p, pass] { return !c.cold || DropPages(p.path) ? pass() : -1.0; };
  };
  orvbench::RunPair(state, best, cold([&] { return memcpy ? (*memcpy)() : (*pread)(); }),
                    cold([&] {
                      winsys::LimitVectorPaths(path);
                      return library();
                    }));
}

// The vector paths this processor runs and the scalar one, widest first.
std::vector<orv::VectorPath> Paths() {
  std::vector<orv::VectorPath> paths;
  for (orv::VectorPath p : {orv::VectorPath::Avx512Vbmi, orv::VectorPath::Avx2, orv::VectorPath::Scalar})
    if (p <= winsys::OfferedVectorPath()) paths.push_back(p);
  return paths;
}

// Each case's ratio, a column for each path, then its goal and the vector
// paths that miss it (the scalar one is the fallback and has none; on a
// processor without a vector path the goal holds for it).
void PrintRatios(const std::vector<Case>& cases, const std::vector<orv::VectorPath>& paths,
                 const std::map<std::string, orvbench::BestPair>& best) {
  std::printf("\nEach case against its baseline (ratio = best baseline time / best measured time, of the\n"
              "passes of both sides taken alternately; cold: the median of the pairs' ratios, the disk's\n"
              "jitter being larger than the difference); cases through a byte table by each vector path\n");
  std::printf("  %-68s", "");
  for (orv::VectorPath path : paths) std::printf(" %12s", orv::VectorPathName(path));
  std::printf("   goal\n");
  for (const Case& c : cases) {
    const std::string against = std::string(MeasuredName(c)) + "/" + c.label + " vs " + BaselineName(c);
    std::printf("  %-68s", against.c_str());
    const double goal = GoalOf(c);
    std::string missed;
    bool anyMeasured = false;  // a case the filter left out gets no verdict
    for (orv::VectorPath path : paths) {
      const bool runs = c.byPath || path == paths.front();
      const bool judged = path != orv::VectorPath::Scalar || paths.size() == 1;
      auto it = best.find(std::string(c.label) + "/" + orv::VectorPathName(path));
      const bool measured = it != best.end() && it->second.Measured();
      const double ratio = !measured ? 0.0 : c.cold ? it->second.MedianPairRatio() : it->second.Ratio();
      anyMeasured = anyMeasured || measured;
      if (measured) std::printf(" %12.2f", ratio);
      else std::printf(" %12s", runs ? "-" : "");
      if (runs && judged && measured && ratio < goal) missed += std::string(missed.empty() ? "" : ", ") + orv::VectorPathName(path);
    }
    if (goal > 0 && anyMeasured)
      std::printf("   %.2f %s%s", goal, missed.empty() ? "met" : "NOT met on ", missed.c_str());
    else if (goal > 0)
      std::printf("   %.2f not measured", goal);
    std::printf("\n");
  }
  std::fflush(stdout);
}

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

  // Plain tagged rows through the level table of one wide screen.
  const std::pair<WORD, WORD> screens[] = {{8, 64}, {8, 256}, {16, 200}, {16, 1024}, {16, 4096}};
  std::vector<std::string> screenFiles, screenLabels;
  for (const auto& [bits, values] : screens) {
    const std::string kind = bits == 16 ? "D16" : "D08";
    screenFiles.push_back("screen" + std::to_string(values) + "." + kind);
    screenLabels.push_back("uncached " + kind + " plain, " + std::to_string(values) + "-value screen");
    g_patterns[screenFiles.back()] = MakeScreened(screenFiles.back(), bits, values);
  }

  std::vector<Case> cases = {
      {"cached GRT", "big.GRT", true, ROW_RAW, false},
      // The linear graph's table changes nothing: the translation is a copy.
      {"cached GRT linear graph (a copy)", "big.GRT", true, ROW_TRANSLATED, false, false, true},
      {"cached GRT translated, curve", "big.GRT", true, ROW_TRANSLATED, false, false, true, false, true},
      {"uncached GRT", "big.GRT", false, ROW_RAW, false},
      {"cold GRT", "big.GRT", false, ROW_RAW, false, false, false, true},
      {"cached SEP plain", "big.SEP", true, ROW_RAW, false},
      {"uncached SEP plain", "big.SEP", false, ROW_RAW, false},
      {"cold SEP plain", "big.SEP", false, ROW_RAW, false, false, false, true},
      {"cached SEP compressed", "packed.SEP", true, ROW_RAW, true},
      {"uncached SEP compressed", "packed.SEP", false, ROW_RAW, true},
      // Neither format has a read cache.
      {"uncached MST", "big.MST", false, ROW_RAW, false, true},
      {"uncached PUB 8-bit", "big.PUB", false, ROW_RAW, false, true},
      // Tagged rows are decoded and translated by ReadRow itself: against the stored bytes.
      {"uncached D08 plain", "big.D08", false, ROW_RAW, false, true, true},
      {"cold D08 plain", "big.D08", false, ROW_RAW, false, true, true, true},
      {"uncached D08 compressed", "packed.D08", false, ROW_RAW, false, true, true},
      {"uncached D16 plain", "big.D16", false, ROW_RAW, false, true, true},
      {"cold D16 plain", "big.D16", false, ROW_RAW, false, true, true, true},
      {"uncached D16 compressed", "packed.D16", false, ROW_RAW, false, true, true},
  };
  for (size_t k = 0; k < screenFiles.size(); ++k)
    cases.push_back({screenLabels[k].c_str(), screenFiles[k].c_str(), false, ROW_RAW, false, true, true});
  const std::vector<orv::VectorPath> paths = Paths();
  std::map<std::string, orvbench::BestPair> best;
  for (const Case& c : cases) {
    for (orv::VectorPath path : paths) {
      if (!c.byPath && path != paths.front()) continue;
      const std::string key = std::string(c.label) + "/" + orv::VectorPathName(path);
      const std::string name = std::string(MeasuredName(c)) + " vs " + BaselineName(c) + "/" + key;
      // A cold pass varies with the disk: more of them find its best.
      orvbench::RegisterPair(
          name, best[key], [c, path](benchmark::State& s, orvbench::BestPair& b) { RunCase(s, b, c, path); },
          c.cold ? 20 : 10);
    }
  }

  benchmark::ConsoleReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  winsys::LimitVectorPaths(paths.front());
  PrintRatios(cases, paths, best);
  return 0;
}
