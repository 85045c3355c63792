// The pair driver: repetitions with alternating order, one row value per repetition, the
// rows passed from child runs, and the final table.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "bench/bench_pairs.h"

namespace bench {
namespace {
// The list is a function-local static, built at the first call, so static PairRegistration objects
// in other source files can append to it whatever order the files are initialised in.
std::vector<std::function<void()>>& Registrations() {
  static std::vector<std::function<void()>> list;
  return list;
}

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

// Keeps the one run of the one benchmark a sampler asked for.
class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregate runs (mean, median and so on) are passed over. If several iteration runs arrive,
      // the last one stays in result.
      if (run.run_type != Run::RT_Iteration) continue;
      Measurement m;
      if (run.error_occurred) {
        m.error = run.error_message.empty() ? "failed" : run.error_message;
      } else {
        // The adjusted times are per iteration in the benchmark's own unit; they are milliseconds
        // because BenchmarkSampler sets that unit.
        m.real_ms = run.GetAdjustedRealTime();
        m.cpu_ms = run.GetAdjustedCPUTime();
        for (const auto& [name, counter] : run.counters) m.counters[name] = counter.value;
      }
      result = m;
      got = true;
    }
  }
  Measurement result;
  // Tells a benchmark that never ran from one that measured zero.
  bool got = false;
};

// Makes a benchmark name match itself literally inside a regular expression: "a.b" becomes "a\.b".
std::string Escape(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Takes a copy, so sorting leaves the caller's repetition order alone. The list must not be empty;
// PrintTable checks that first. {3, 1, 2} gives 2, {4, 1, 2, 3} gives 2.5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Keeps about three significant digits: 123.4 prints as "123", 12.34 as "12.3", 1.234 as "1.23".
// The magnitude picks the format, so a negative value gets the same precision.
std::string Number(double v) {
  char text[32];
  const double a = v < 0 ? -v : v;
  std::snprintf(text, sizeof text, a >= 100 ? "%.0f" : a >= 10 ? "%.1f" : "%.2f", v);
  return text;
}

std::string GoalText(const RowResult& row) {
  if (!row.goal.set) return "-";
  if (row.goal.value == 0) return "0";
  return "<= " + Number(row.goal.value) + (row.unit == "x" ? "x" : "");
}

std::string Describe(const Measurement& m) {
  if (!m.error.empty()) return "error: " + m.error;
  char text[96];
  std::snprintf(text, sizeof text, "%.3f ms (cpu %.3f ms)", m.real_ms, m.cpu_ms);
  // The times are dropped only when there are counters and no wall time, that is, for a side that
  // only counts; the first counter then goes without a leading comma.
  std::string out = m.counters.empty() || m.real_ms > 0 ? text : "";
  for (const auto& [name, value] : m.counters) {
    if (name == "bytes_per_second") continue;
    std::snprintf(text, sizeof text, "%s%s %.4g", out.empty() ? "" : ", ", name.c_str(), value);
    out += text;
  }
  return out;
}
}  // namespace

// Registers the benchmark now but runs it only when the sampler is called, so body and bytes are
// captured by value to outlive this call.
Sampler BenchmarkSampler(const std::string& name, Body body, Clock clock, int64_t bytes) {
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
      name.c_str(), [body, bytes](benchmark::State& state) {
        body(state);
        if (bytes) state.SetBytesProcessed(state.iterations() * bytes);
      });
  b->Unit(benchmark::kMillisecond);
  if (clock != Clock::kCpu) b->UseRealTime();
  if (clock == Clock::kProcessCpu) b->MeasureProcessCPUTime();
  // Google Benchmark adds the clock it uses to the name of the run.
  const std::string spec = "^" + Escape(name) + "(/process_time)?(/real_time)?$";
  // Each call runs the benchmark afresh with its own collector. The anchors in spec keep a name
  // that is part of a longer one from starting both.
  return [spec] {
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector, spec);
    if (!collector.got) {
      Measurement m;
      m.error = "did not run";
      return m;
    }
    return collector.result;
  };
}

// Below 1 the engine is the faster side: 2 ms against 4 ms gives 0.5. Both ratios need a measured
// peer, since its time is the divisor.
double CpuRatio(const Measurement& engine, const Measurement& peer) { return engine.cpu_ms / peer.cpu_ms; }
double RealRatio(const Measurement& engine, const Measurement& peer) { return engine.real_ms / peer.real_ms; }

void AddPair(Pair pair) { Pairs().push_back(std::move(pair)); }

void RegisterPair(const std::string& name, const std::string& row, Goal goal, int64_t bytes, Body engine, Body peer,
                  Clock clock) {
  Pair pair;
  pair.name = name;
  pair.engine = BenchmarkSampler(name + "/engine", std::move(engine), clock, bytes);
  pair.peer = BenchmarkSampler(name + "/peer", std::move(peer), clock, bytes);
  // Only kCpu compares CPU times; kProcessCpu pairs are judged by wall time, like kReal.
  pair.rows.push_back({row, "x", goal, clock == Clock::kCpu ? CpuRatio : RealRatio});
  AddPair(std::move(pair));
}

// Only stores the function. It runs in Initialize, after static initialisation is over.
PairRegistration::PairRegistration(const std::function<void()>& add_pairs) { Registrations().push_back(add_pairs); }

void Initialize(int* argc, char** argv) {
  for (const auto& add : Registrations()) add();
  benchmark::Initialize(argc, argv);
}

std::vector<RowResult> RunPairs(const std::string& filter, int repetitions, const std::set<std::string>& skip) {
  const std::regex wanted(filter);
  std::vector<RowResult> results;
  for (const Pair& pair : Pairs()) {
    // The filter may match anywhere in the name, so a caller who wants one exact pair must anchor
    // it; skip compares whole names.
    if (!std::regex_search(pair.name, wanted) || skip.count(pair.name)) continue;
    // The rows are added before the first repetition, so a pair that fails still shows up with its
    // error. They are found again by index, because later push_back calls may move the vector's
    // elements.
    const size_t first = results.size();
    for (const Row& row : pair.rows) results.push_back({row.name, row.unit, row.goal, {}, ""});
    // A pair's own count can only lower the run's: 3 against 7 gives 3, 10 against 7 gives 7.
    const int n = pair.repetitions > 0 ? std::min(pair.repetitions, repetitions) : repetitions;
    for (int r = 0; r < n; ++r) {
      Measurement engine, peer;
      // Alternate which side goes first, so that neither always runs on a warmer machine.
      if (r % 2 == 0 || !pair.peer) {
        engine = pair.engine();
        if (pair.peer) peer = pair.peer();
      } else {
        peer = pair.peer();
        engine = pair.engine();
      }
      // Progress goes to standard error, which keeps it out of the table on standard output.
      std::fprintf(stderr, "%-22s %d/%d  engine %s", pair.name.c_str(), r + 1, n, Describe(engine).c_str());
      if (pair.peer) std::fprintf(stderr, "  peer %s", Describe(peer).c_str());
      std::fprintf(stderr, "\n");
      const std::string error = !engine.error.empty() ? engine.error : peer.error;
      for (size_t i = 0; i < pair.rows.size(); ++i) {
        RowResult& result = results[first + i];
        if (!error.empty()) {
          result.error = error;
          continue;
        }
        result.values.push_back(pair.rows[i].value(engine, peer));
      }
      if (!error.empty()) break;  // a side that cannot run will not run next time either
    }
  }
  return results;
}

// One line per row: "row<TAB>name<TAB>unit<TAB>goal or -<TAB>error<TAB>v1 v2 ...".
std::string FormatRows(const std::vector<RowResult>& rows) {
  std::ostringstream out;
  // 17 significant digits bring a double back unchanged through ParseRows.
  out.precision(17);
  for (const RowResult& row : rows) {
    // Tabs separate the fields, so names, units and errors may hold spaces but no tab or line
    // break.
    out << "row\t" << row.name << '\t' << row.unit << '\t';
    if (row.goal.set) out << row.goal.value;
    else out << '-';
    out << '\t' << (row.error.empty() ? "-" : row.error) << '\t';
    for (size_t i = 0; i < row.values.size(); ++i) out << (i ? " " : "") << row.values[i];
    out << '\n';
  }
  return out.str();
}

std::vector<RowResult> ParseRows(const std::string& text) {
  std::vector<RowResult> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // Other output of the child is ignored. A row without values ends in a tab, after which
    // getline yields no further field, so five fields are already a complete row.
    if (fields.size() < 5 || fields[0] != "row") continue;
    RowResult row;
    row.name = fields[1];
    row.unit = fields[2];
    if (fields[3] != "-") row.goal = Goal::AtMost(std::strtod(fields[3].c_str(), nullptr));
    if (fields[4] != "-") row.error = fields[4];
    if (fields.size() > 5) {
      std::istringstream values(fields[5]);
      for (double v; values >> v;) row.values.push_back(v);
    }
    rows.push_back(row);
  }
  return rows;
}

// All cells are turned into text first, because the column widths depend on the longest one.
void PrintTable(const std::vector<RowResult>& rows) {
  struct Line {
    std::string name, today, goal, met;
  };
  std::vector<Line> lines;
  for (const RowResult& row : rows) {
    std::string today, met;
    if (row.values.empty()) {
      today = "n/a: " + (row.error.empty() ? std::string("not run") : row.error);
      met = "-";
    } else {
      const double median = Median(row.values);
      const auto [low, high] = std::minmax_element(row.values.begin(), row.values.end());
      const std::string unit = row.unit == "x" ? "x" : "";
      // Ratios 0.5, 0.6 and 0.7 give "0.60x (0.50-0.70)"; a word unit follows the range instead,
      // as in "12.0 (11.0-13.0) per frame".
      today = Number(median) + unit + " (" + Number(*low) + "-" + Number(*high) + ")";
      if (row.unit != "x" && !row.unit.empty()) today += " " + row.unit;
      // The unrounded median is compared, so 1.004 against a goal of 1 prints as "1.00x" and still
      // says "no".
      met = !row.goal.set ? "-" : median <= row.goal.value ? "yes" : "no";
    }
    lines.push_back({row.name, today, GoalText(row), met});
  }
  Line header{"row", "today: median (min-max)", "goal", "met"};
  size_t name_width = header.name.size(), today_width = header.today.size(), goal_width = header.goal.size();
  for (const Line& line : lines) {
    name_width = std::max(name_width, line.name.size());
    today_width = std::max(today_width, line.today.size());
    goal_width = std::max(goal_width, line.goal.size());
  }
  auto print = [&](const Line& line) {
    std::printf("%-*s  %-*s  %-*s  %s\n", int(name_width), line.name.c_str(), int(today_width), line.today.c_str(),
                int(goal_width), line.goal.c_str(), line.met.c_str());
  };
  std::printf("\n");
  print(header);
  std::printf("%s\n", std::string(name_width + today_width + goal_width + 11, '-').c_str());
  for (const Line& line : lines) print(line);
  std::fflush(stdout);
}

}  // namespace bench
