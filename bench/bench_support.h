#pragma once

// What every benchmark program shares: the time of each case as the run
// reported it, a run with repetitions unless the caller chose its own, a data
// folder of its own and a memcpy baseline at the speed of memory.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvbench {

// Prints the runs as usual and keeps each case's real time: the median where
// there were repetitions, else the single run. Finalize prints the ratios.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      const std::string name = run.run_name.function_name;
      if (median || !medians_.count(name)) times_[name] = run.GetAdjustedRealTime();
      if (median) medians_.insert(name);
    }
  }

 protected:
  // The case's time, or null when it did not run.
  const double* Time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> medians_;
};

// Other work on the machine disturbs single runs: unless the command line sets
// the repetitions itself, each case runs three times, interleaved at random
// with the others, and only the aggregates are reported.
inline void RunWithRepetitions(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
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
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

// A data folder of the benchmark's own (ORV_HOME), so a run never touches
// the user's setup or profile. It is removed at exit, after the libraries'
// own exit code has written its last log lines into it.
class BenchHome {
 public:
  BenchHome() {
    if (!::mkdtemp(Folder())) {
      std::perror("mkdtemp");
      return;
    }
    ::setenv("ORV_HOME", Folder(), 1);
    // Registered before any library object exists, so it runs after their destructors.
    ok_ = std::atexit([] { std::filesystem::remove_all(Folder()); }) == 0;
    if (!ok_) std::filesystem::remove_all(Folder());
    // A run stopped by a signal takes its patterns (hundreds of MB) with it.
    struct sigaction action {};
    action.sa_handler = RemoveOnSignal;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
  }
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;
  bool Ok() const { return ok_; }
  std::string Path() const { return Folder(); }

 private:
  static char* Folder() {
    static char folder[32] = "/tmp/orv-bench-XXXXXX";
    return folder;
  }
  // Only calls a signal handler may make: the folder holds files, no folders.
  static void RemoveOnSignal(int signal) {
    const int folder = ::open(Folder(), O_RDONLY | O_DIRECTORY);
    // Read again from the start after each pass: removals move the entries.
    for (int pass = 0; folder >= 0 && pass < 4 && ::rmdir(Folder()) != 0; ++pass) {
      ::lseek(folder, 0, SEEK_SET);
      alignas(8) char entries[4096];
      long size = 0;
      while ((size = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
        for (long at = 0; at < size;) {
          const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
          if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ::unlinkat(folder, entry->d_name, 0);
          at += entry->d_reclen;
        }
      }
    }
    if (folder >= 0) ::close(folder);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  bool ok_ = false;
};

// The last-level cache in bytes as the kernel tells it; 64 MiB when it does not.
inline size_t LastLevelCacheBytes() {
  size_t largest = 0;
  for (int index = 0; index < 8; ++index) {
    const std::string path = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/size";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) continue;
    unsigned long value = 0;
    char unit = 0;
    const int read = std::fscanf(f, "%lu%c", &value, &unit);
    std::fclose(f);
    if (read < 1) continue;
    const size_t bytes = unit == 'K' ? value << 10 : unit == 'M' ? value << 20 : unit == 'G' ? value << 30 : value;
    largest = std::max(largest, bytes);
  }
  return largest != 0 ? largest : size_t{64} << 20;
}

// Two sides of a ratio timed alternately: each iteration of a pair case times
// one pass of the baseline, then one of the measured side. Every pass of every
// repetition adds to one best time per side, so a ratio is the best of many
// passes of both, taken under the same load, and one run's verdict is the
// next one's.
struct BestPair {
  double baseline = HUGE_VAL, measured = HUGE_VAL;  // seconds
  int pairs = 0;
  std::vector<double> pairRatios;  // baseline / measured of each pair
  bool Measured() const { return pairs > 0 && measured > 0.0; }
  double Ratio() const { return baseline / measured; }  // above 1: the measured side is faster
  // Where one side's passes jitter more than the work differs (a disk), the
  // median of the pairs' own ratios: each pair's two passes met the same disk.
  double MedianPairRatio() const {
    if (pairRatios.empty()) return 0.0;
    std::vector<double> sorted = pairRatios;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

// A pass: its own preparation untimed, then its work; the seconds of the
// work, or a negative value when it failed.
using TimedPass = std::function<double()>;

inline double SecondsOf(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const bool ok = work();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return ok ? took.count() : -1.0;
}

inline void RunPair(benchmark::State& state, BestPair& best, const TimedPass& baseline, const TimedPass& measured) {
  bool baselineFirst = true;
  for (auto _ : state) {
    // Which side goes first changes every pair, so that neither always
    // follows the other's traces in the caches.
    double b = -1.0, m = -1.0;
    if (baselineFirst) {
      b = baseline();
      if (b >= 0.0) m = measured();
    } else {
      m = measured();
      if (m >= 0.0) b = baseline();
    }
    baselineFirst = !baselineFirst;
    if (b < 0.0 || m < 0.0) {
      state.SkipWithError(b < 0.0 ? "the baseline failed" : "the measured side failed");
      break;
    }
    best.baseline = std::min(best.baseline, b);
    best.measured = std::min(best.measured, m);
    if (m > 0.0) best.pairRatios.push_back(b / m);
    ++best.pairs;
    state.SetIterationTime(b + m);
  }
}

// A pair case: a fixed number of alternating pairs per repetition.
inline benchmark::internal::Benchmark* RegisterPair(const std::string& name, BestPair& best,
                                                    std::function<void(benchmark::State&, BestPair&)> run,
                                                    int pairs = 10) {
  return benchmark::RegisterBenchmark(name.c_str(), [&best, run](benchmark::State& s) { run(s, best); })
      ->UseManualTime()
      ->Iterations(pairs)
      ->Unit(benchmark::kMillisecond);
}

// One pass of memcpy at the speed of memory (see MemcpyAtMemorySpeed): the
// seconds `bytes` of it took.
class MemcpyPass {
 public:
  explicit MemcpyPass(size_t bytes)
      : bytes_(bytes), n_(std::max(bytes, 2 * LastLevelCacheBytes())), from_(n_, 0x5A), to_(n_, 0) {}
  double operator()() {
    const double took = SecondsOf([this] {
      std::memcpy(to_.data(), from_.data(), n_);
      benchmark::DoNotOptimize(to_.data());
      benchmark::ClobberMemory();
      return true;
    });
    return took * static_cast<double>(bytes_) / static_cast<double>(n_);
  }

 private:
  size_t bytes_, n_;
  std::vector<unsigned char> from_, to_;
};

// memcpy at the speed of memory, not of a cache: each iteration copies a
// buffer of twice the last-level cache (at least `bytes`) into another, and
// reports the time `bytes` of it took. Register it with
// RegisterMemcpyAtMemorySpeed.
inline void MemcpyAtMemorySpeed(benchmark::State& state, size_t bytes) {
  const size_t n = std::max(bytes, 2 * LastLevelCacheBytes());
  std::vector<unsigned char> from(n, 0x5A), to(n, 0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() * static_cast<double>(bytes) / static_cast<double>(n));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// A fixed number of iterations: the reported time is a share of the copy's, so
// the library's own choice from it would copy for far longer than asked.
inline benchmark::internal::Benchmark* RegisterMemcpyAtMemorySpeed(const std::string& name, size_t bytes) {
  return benchmark::RegisterBenchmark(name.c_str(), [bytes](benchmark::State& s) { MemcpyAtMemorySpeed(s, bytes); })
      ->UseManualTime()
      ->Iterations(16);
}

}  // namespace orvbench
