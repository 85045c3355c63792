// Every measurement here is a pair taken in the same run: the engine's code path and a
// plain peer doing the same work with the library, the C runtime or bare SDL2 + OpenGL.
// Each repetition measures both sides one after the other (the order alternates from one
// repetition to the next), and every row of the final table is computed per repetition
// from that pair; the table gives the median of the row over the repetitions with its
// minimum and maximum, and the goal beside it.
//
// A side is a sampler: one call, one measurement. Google Benchmark bodies become samplers
// through BenchmarkSampler (one benchmark run of at least its minimum time); process-level
// measurements (start-up, idle CPU, allocation counts) are plain functions.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

using Body = std::function<void(benchmark::State&)>;

// One measurement of one side.
struct Measurement {
  double real_ms = 0;  // wall time per iteration
  double cpu_ms = 0;   // CPU time per iteration (of the thread, or of the process when asked)
  std::map<std::string, double> counters;
  std::string error;  // not empty: the side could not be measured
};
using Sampler = std::function<Measurement()>;

// The goal of a row: its median at most `value`, or no goal (a row kept for reference).
struct Goal {
  bool set = false;
  double value = 0;
  static Goal AtMost(double v) { return {true, v}; }
  static Goal None() { return {}; }
};

// A row of the final table, computed from one repetition of its pair.
struct Row {
  std::string name;
  std::string unit;  // "x" for ratios, or a word for counts ("per frame")
  Goal goal;
  std::function<double(const Measurement& engine, const Measurement& peer)> value;
};

struct Pair {
  std::string name;  // short id, matched by the filter
  Sampler engine;
  Sampler peer;  // may be empty: a row of the engine alone
  std::vector<Row> rows;
  int repetitions = 0;  // 0: the run's count
};

enum class Clock { kCpu, kReal, kProcessCpu };

// A Google Benchmark body as a sampler; the benchmark is registered as `name`.
// kProcessCpu measures the CPU of the whole process (the GL driver's threads included)
// and the wall time; kReal the wall time; kCpu the calling thread's CPU time.
Sampler BenchmarkSampler(const std::string& name, Body body, Clock clock, int64_t bytes = 0);

// Ratio rows.
double CpuRatio(const Measurement& engine, const Measurement& peer);
double RealRatio(const Measurement& engine, const Measurement& peer);

// Adds a pair to the run.
void AddPair(Pair pair);

// The usual pair: two benchmark bodies and one ratio row of their times.
void RegisterPair(const std::string& name, const std::string& row, Goal goal, int64_t bytes, Body engine, Body peer,
                  Clock clock = Clock::kCpu);

// Pairs are added from static objects of the benchmark files.
struct PairRegistration {
  PairRegistration(const std::function<void()>& add_pairs);
};

// ---- Running ---------------------------------------------------------------------------
struct RowResult {
  std::string name;
  std::string unit;
  Goal goal;
  std::vector<double> values;  // one per repetition
  std::string error;           // why there are none
};

// Runs the registered pairs whose name matches `filter` (a regular expression) and is not
// in `skip`, each `repetitions` times, and gives their rows in order.
std::vector<RowResult> RunPairs(const std::string& filter, int repetitions, const std::set<std::string>& skip = {});

// Rows travel from a child run of a bench program to the parent as lines on its output.
std::string FormatRows(const std::vector<RowResult>& rows);
std::vector<RowResult> ParseRows(const std::string& text);

// The final table: row, today's median (min-max), goal, met or not.
void PrintTable(const std::vector<RowResult>& rows);

// Calls every registration; then Google Benchmark is initialised with argc/argv.
void Initialize(int* argc, char** argv);

}  // namespace bench
