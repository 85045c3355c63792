// Runs the benchmark pairs and prints, after Google Benchmark's own table, the ratio of
// the engine's median CPU time to its peer's for every pair.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"

namespace bench {
namespace {
std::vector<std::function<void()>>& Registrations() {
  static std::vector<std::function<void()>> list;
  return list;
}

std::vector<std::string>& Pairs() {
  static std::vector<std::string> pairs;
  return pairs;
}

// Collects per benchmark the median aggregate (with repetitions) or the plain runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians[name] = run.GetAdjustedCPUTime();
      } else {
        samples[name].push_back(run.GetAdjustedCPUTime());
      }
    }
  }

  // The median of a benchmark's CPU time, or a negative value when it did not run.
  double Median(const std::string& name) {
    if (auto it = medians.find(name); it != medians.end()) return it->second;
    auto it = samples.find(name);
    if (it == samples.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

 private:
  std::map<std::string, double> medians;
  std::map<std::string, std::vector<double>> samples;
};
}  // namespace

void RegisterPair(const std::string& pair, int64_t bytes, Body engine, Body peer) {
  Pairs().push_back(pair);
  for (auto& [side, body] : {std::pair{"engine", engine}, std::pair{"peer", peer}}) {
    benchmark::RegisterBenchmark((pair + "/" + side).c_str(), [body, bytes](benchmark::State& state) {
      body(state);
      if (bytes) state.SetBytesProcessed(state.iterations() * bytes);
    })->Unit(benchmark::kMillisecond);
  }
}

PairRegistration::PairRegistration(const std::function<void()>& register_pairs) {
  Registrations().push_back(register_pairs);
}

}  // namespace bench

int main(int argc, char** argv) {
  for (const auto& register_pairs : bench::Registrations()) register_pairs();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nmedian CPU time per pair\n%-16s %12s %12s %8s\n", "pair", "engine (ms)", "peer (ms)", "ratio");
  for (const std::string& pair : bench::Pairs()) {
    const double engine = reporter.Median(pair + "/engine");
    const double peer = reporter.Median(pair + "/peer");
    if (engine < 0 || peer <= 0) continue;  // filtered out
    std::printf("%-16s %12.3f %12.3f %8.2f\n", pair.c_str(), engine, peer, engine / peer);
  }
  return 0;
}
