#pragma once

// What every benchmark program shares: the time of each case as the run
// reported it, and a run with repetitions unless the caller chose its own.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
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

// A data folder of the benchmark's own (ORV_HOME), removed at the end, so a
// run never touches the user's setup or profile.
class BenchHome {
 public:
  BenchHome() {
    if (::mkdtemp(folder_)) {
      ::setenv("ORV_HOME", folder_, 1);
      ok_ = true;
    } else {
      std::perror("mkdtemp");
    }
  }
  ~BenchHome() {
    if (ok_) std::filesystem::remove_all(folder_);
  }
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;
  bool Ok() const { return ok_; }

 private:
  char folder_[32] = "/tmp/orv-bench-XXXXXX";
  bool ok_ = false;
};

}  // namespace orvbench
