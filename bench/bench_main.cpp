// Runs every pair and prints the final table. The draw frames run in the draw probe, a
// child program (bench_probe) started once headless offscreen and once under X when there
// is an X server (BENCH_X_DISPLAY, set by scripts/bench); their rows come back on its
// output and take their place in the table.
//
//   engine_bench [--repetitions N] [--filter REGEX] [Google Benchmark flags]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "bench/process_util.h"

namespace {
struct Options {
  int repetitions = 7;
  std::string filter = ".";
  std::vector<std::string> benchmark_flags;  // passed on to the probe
};

// Our own arguments are taken out; the rest goes to Google Benchmark.
Options TakeOptions(int* argc, char** argv) {
  Options options;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < *argc) {
      options.repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--filter") == 0 && i + 1 < *argc) {
      options.filter = argv[++i];
    } else {
      if (std::strncmp(argv[i], "--benchmark_", 12) == 0) options.benchmark_flags.push_back(argv[i]);
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return options;
}

std::vector<bench::RowResult> RunProbe(const Options& options, bool under_x) {
  std::vector<std::string> argv{bench::ProbeProgram(),
                                "--quads",
                                "--repetitions",
                                std::to_string(options.repetitions),
                                "--filter",
                                options.filter,
                                "--suffix",
                                under_x ? ", under X" : ", offscreen"};
  argv.insert(argv.end(), options.benchmark_flags.begin(), options.benchmark_flags.end());
  bench::EnvChanges env{{"SDL_AUDIODRIVER", "dummy"}, {"LD_PRELOAD", std::nullopt}};
  const char* display = std::getenv("BENCH_X_DISPLAY");
  if (!under_x) {
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["DISPLAY"] = std::nullopt;
  } else if (display && *display) {
    env["SDL_VIDEODRIVER"] = "x11";
    env["DISPLAY"] = display;
  } else {
    argv.insert(argv.end(), {"--unavailable", "no X server"});
  }
  env["WAYLAND_DISPLAY"] = std::nullopt;
  bench::SpawnOptions spawn;
  spawn.capture_output = true;
  spawn.quiet_errors = false;
  bench::Child probe = bench::Spawn(argv, env, spawn);
  if (probe.pid <= 0) return {};
  const std::string output = bench::ReadAll(probe.output);
  bench::Finish(probe, 0, 30);
  return bench::ParseRows(output);
}
}  // namespace

int main(int argc, char** argv) {
  const Options options = TakeOptions(&argc, argv);
  bench::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The order of the table; the probe's draw frames after the XML row.
  const std::vector<std::vector<std::string>> stages = {
      {"xml_parse"},
      {"@probe offscreen", "@probe x"},
      {"startup_offscreen", "startup_x", "startup_first_offscreen", "startup_first_x"},
      {"idle_allocs", "quad_allocs"},
      {"idle_cpu_offscreen", "idle_cpu_x"},
      {"ogg_decode_short"},
      {"pack_read_4k", "pack_read_256k"},
      {"device_objects", "pack_command"},
      {"ogg_decode", "wav_decode"},
  };
  std::vector<bench::RowResult> rows;
  std::set<std::string> done;
  const std::regex wanted(options.filter);
  for (const auto& stage : stages) {
    for (const std::string& name : stage) {
      std::vector<bench::RowResult> got;
      if (name.rfind("@probe ", 0) == 0) {
        // The probe's pairs are gui_quads_50 and gui_quads_1000; it applies the filter itself.
        if (std::regex_search("gui_quads_50", wanted) || std::regex_search("gui_quads_1000", wanted))
          got = RunProbe(options, name == "@probe x");
      } else if (std::regex_search(name, wanted)) {
        got = bench::RunPairs("^" + name + "$", options.repetitions);
      }
      done.insert(name);
      rows.insert(rows.end(), got.begin(), got.end());
    }
  }
  // Pairs not placed above go last.
  const std::vector<bench::RowResult> rest = bench::RunPairs(options.filter, options.repetitions, done);
  rows.insert(rows.end(), rest.begin(), rest.end());
  bench::PrintTable(rows);
  return 0;
}
