// The game as a process against a bare SDL2 + OpenGL program (bench_peer_window), both
// started the same way with the frame hook preloaded:
// - start-up: from the spawn to the return of the first buffer swap; a later run (the
//   settings of an earlier run, windowed) and a first run (no settings: full screen);
//   headless offscreen and, when scripts/bench found an X server, under X;
// - idle CPU: the CPU time of all threads over a fixed wall time once the first frame is
//   up, against the peer presenting at the display's refresh rate;
// - heap allocations: per idle frame of the game after start-up, and per quad of a drawn
//   frame of the draw probe; counted by the frame hook and split into the program's own
//   (engine, layer, game) and those inside SDL and the GL driver.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench/bench_pairs.h"
#include "bench/process_util.h"

namespace {
using bench::Measurement;

constexpr double kStartTimeout = 60;
constexpr double kIdleSettle = 0.5;  // after the first frame, before the CPU is read
constexpr double kIdleWindow = 1.5;  // the wall time the CPU is read over

struct Display {
  std::string id;     // "offscreen", "x"
  std::string error;  // not empty: not available
  bench::EnvChanges env;
};

std::filesystem::path Scratch() { return std::filesystem::current_path(); }

bench::EnvChanges CommonEnv() {
  // Lock files of the single-instance test live here, away from any other copy of the game.
  static const std::string runtime = [] {
    const std::filesystem::path dir = Scratch() / "runtime";
    std::filesystem::create_directories(dir);
    chmod(dir.c_str(), 0700);
    return dir.string();
  }();
  return {{"SDL_AUDIODRIVER", "dummy"}, {"XDG_RUNTIME_DIR", runtime}, {"LD_PRELOAD", std::nullopt}};
}

Display Offscreen() {
  Display d{"offscreen", "", CommonEnv()};
  d.env["SDL_VIDEODRIVER"] = "offscreen";
  d.env["DISPLAY"] = std::nullopt;
  d.env["WAYLAND_DISPLAY"] = std::nullopt;
  return d;
}

Display UnderX() {
  Display d{"x", "", CommonEnv()};
  const char* display = std::getenv("BENCH_X_DISPLAY");
  if (!display || !*display) {
    d.error = "no X server";
    return d;
  }
  d.env["SDL_VIDEODRIVER"] = "x11";
  d.env["DISPLAY"] = display;
  d.env["WAYLAND_DISPLAY"] = std::nullopt;
  return d;
}

Measurement Failed(const std::string& why) {
  Measurement m;
  m.error = why;
  return m;
}

// Reads hook reports until one starts with `key`; its fields after the key.
std::optional<std::vector<double>> WaitFor(bench::Child& child, const std::string& key, double timeout) {
  const double deadline = bench::MonotonicSeconds() + timeout;
  while (auto line = bench::ReadLine(child.report, deadline - bench::MonotonicSeconds())) {
    std::istringstream in(*line);
    std::string word;
    in >> word;
    if (word != key) continue;
    std::vector<double> fields;
    for (double v; in >> v;) fields.push_back(v);
    return fields;
  }
  return std::nullopt;
}

std::string FreshHome() {
  static int serial = 0;
  const std::filesystem::path home = Scratch() / ("home_first_" + std::to_string(++serial));
  std::filesystem::create_directories(home);
  return home.string();
}

// A home holding the settings a first run saves, switched to a window: the later runs.
std::string LaterRunHome(const Display& display) {
  const std::filesystem::path home = Scratch() / ("home_" + display.id);
  const std::filesystem::path config = home / "Pellomar games" / "brindlemarch" / "brindlemarch.xml";
  if (std::filesystem::exists(config)) return home.string();
  std::filesystem::create_directories(home);
  bench::EnvChanges env = display.env;
  env["XDG_DATA_HOME"] = home.string();
  bench::SpawnOptions options;
  options.preload_hook = true;
  bench::Child game = bench::Spawn({bench::GameProgram()}, env, options);
  if (game.pid > 0 && WaitFor(game, "first_frame", kStartTimeout)) bench::Finish(game, SIGTERM, 20);
  bench::Finish(game, SIGKILL, 5);
  std::ifstream in(config);
  std::stringstream text;
  text << in.rdbuf();
  std::string settings = text.str();
  const std::string full = "id=\"video_fullscreen\" value=\"true\"";
  const std::string windowed = "id=\"video_fullscreen\" value=\"false\"";
  const size_t at = settings.find(full);
  if (at != std::string::npos) {
    settings.replace(at, full.size(), windowed);
    std::ofstream(config, std::ios::trunc) << settings;
  } else if (settings.find(windowed) == std::string::npos) {
    return "";
  }
  return home.string();
}

std::vector<std::string> PeerCommand(bool full_screen, bool loop) {
  std::vector<std::string> argv{bench::PeerWindowProgram()};
  if (full_screen) argv.push_back("--fullscreen");
  if (loop) argv.push_back("--loop");
  return argv;
}

Measurement StartUp(const Display& display, bool game, bool first_run) {
  if (!display.error.empty()) return Failed(display.error);
  bench::EnvChanges env = display.env;
  if (game) {
    const std::string home = first_run ? FreshHome() : LaterRunHome(display);
    if (home.empty()) return Failed("the game saved no settings");
    env["XDG_DATA_HOME"] = home;
  }
  env["BENCH_HOOK_EXIT"] = "first_frame";
  bench::SpawnOptions options;
  options.preload_hook = true;
  const std::vector<std::string> argv = game ? std::vector<std::string>{bench::GameProgram()}
                                             : PeerCommand(first_run, false);
  const double start = bench::MonotonicSeconds();
  bench::Child child = bench::Spawn(argv, env, options);
  if (child.pid <= 0) return Failed("could not start " + argv[0]);
  const auto frame = WaitFor(child, "first_frame", kStartTimeout);
  bench::Finish(child, frame ? 0 : SIGKILL, 10);
  if (!frame || frame->empty()) return Failed((game ? "the game" : "the peer") + std::string(" presented no frame"));
  Measurement m;
  m.real_ms = m.cpu_ms = ((*frame)[0] * 1e-9 - start) * 1000;
  return m;
}

Measurement IdleCpu(const Display& display, bool game) {
  if (!display.error.empty()) return Failed(display.error);
  bench::EnvChanges env = display.env;
  if (game) {
    const std::string home = LaterRunHome(display);
    if (home.empty()) return Failed("the game saved no settings");
    env["XDG_DATA_HOME"] = home;
  }
  bench::SpawnOptions options;
  options.preload_hook = true;
  const std::vector<std::string> argv = game ? std::vector<std::string>{bench::GameProgram()}
                                             : PeerCommand(false, true);
  bench::Child child = bench::Spawn(argv, env, options);
  if (child.pid <= 0) return Failed("could not start " + argv[0]);
  if (!WaitFor(child, "first_frame", kStartTimeout)) {
    bench::Finish(child, SIGKILL, 5);
    return Failed("no frame presented");
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSettle));
  const double cpu0 = bench::ProcessCpuSeconds(child.pid), wall0 = bench::MonotonicSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleWindow));
  const double cpu1 = bench::ProcessCpuSeconds(child.pid), wall1 = bench::MonotonicSeconds();
  bench::Finish(child, SIGTERM, 20);
  if (cpu0 < 0 || cpu1 < 0) return Failed("the process ended while idle");
  Measurement m;
  const double cores = (cpu1 - cpu0) / (wall1 - wall0);
  m.real_ms = m.cpu_ms = cores * 1000;  // CPU milliseconds per wall second
  m.counters["cores"] = cores;
  return m;
}

// Allocations counted by the hook over `frames` frames after `skipped` ones.
Measurement CountAllocations(const std::vector<std::string>& argv, bench::EnvChanges env, int skipped, int frames,
                             bool leaves_itself) {
  env["BENCH_HOOK_COUNT"] = std::to_string(skipped) + "," + std::to_string(frames);
  if (leaves_itself) env["BENCH_HOOK_EXIT"] = "allocs";
  bench::SpawnOptions options;
  options.preload_hook = true;
  bench::Child child = bench::Spawn(argv, env, options);
  if (child.pid <= 0) return Failed("could not start " + argv[0]);
  const auto counts = WaitFor(child, "allocs", kStartTimeout);
  bench::Finish(child, leaves_itself ? 0 : SIGTERM, 20);
  if (!counts || counts->size() < 3 || (*counts)[2] <= 0) return Failed("no allocation count");
  Measurement m;
  m.counters["own"] = (*counts)[0] / (*counts)[2];
  m.counters["library"] = (*counts)[1] / (*counts)[2];
  return m;
}

Measurement IdleAllocations() {
  const Display display = Offscreen();
  bench::EnvChanges env = display.env;
  const std::string home = LaterRunHome(display);
  if (home.empty()) return Failed("the game saved no settings");
  env["XDG_DATA_HOME"] = home;
  return CountAllocations({bench::GameProgram()}, env, 30, 60, false);
}

constexpr int kCountedQuads = 1000;

Measurement QuadAllocations() {
  Measurement m = CountAllocations({bench::ProbeProgram(), "--count-allocs", std::to_string(kCountedQuads)},
                                   Offscreen().env, 5, 10, true);
  for (auto& [name, value] : m.counters) value /= kCountedQuads;
  return m;
}

double Own(const Measurement& m, const Measurement&) { return m.counters.at("own"); }
double Library(const Measurement& m, const Measurement&) { return m.counters.at("library"); }

void AddStartUp(const std::string& name, const std::string& row, Display (*display)(), bool first_run) {
  bench::Pair pair;
  pair.name = name;
  pair.engine = [display, first_run] { return StartUp(display(), true, first_run); };
  pair.peer = [display, first_run] { return StartUp(display(), false, first_run); };
  pair.rows.push_back({row, "x", bench::Goal::AtMost(1.5), bench::RealRatio});
  bench::AddPair(std::move(pair));
}

void AddIdleCpu(const std::string& name, const std::string& row, Display (*display)()) {
  bench::Pair pair;
  pair.name = name;
  pair.engine = [display] { return IdleCpu(display(), true); };
  pair.peer = [display] { return IdleCpu(display(), false); };
  pair.rows.push_back({row, "x", bench::Goal::AtMost(1.5), bench::CpuRatio});
  pair.repetitions = 5;  // each takes a few seconds of wall time per side
  bench::AddPair(std::move(pair));
}

const bench::PairRegistration registration([] {
  AddStartUp("startup_offscreen", "start-up to first frame vs bare SDL2+GL, offscreen", Offscreen, false);
  AddStartUp("startup_x", "start-up to first frame vs bare SDL2+GL, windowed under X", UnderX, false);
  AddStartUp("startup_first_offscreen", "start-up, first run (full screen), offscreen", Offscreen, true);
  AddStartUp("startup_first_x", "start-up, first run (full screen), under X", UnderX, true);

  bench::Pair idle;
  idle.name = "idle_allocs";
  idle.engine = IdleAllocations;
  idle.rows.push_back({"idle frame heap allocations, engine and layer", "per frame", bench::Goal::AtMost(0), Own});
  idle.rows.push_back(
      {"idle frame heap allocations inside SDL and the GL driver", "per frame", bench::Goal::None(), Library});
  bench::AddPair(std::move(idle));

  bench::Pair quads;
  quads.name = "quad_allocs";
  quads.engine = QuadAllocations;
  quads.rows.push_back({"heap allocations per drawn quad, engine and layer", "per quad", bench::Goal::AtMost(0), Own});
  quads.rows.push_back(
      {"heap allocations per drawn quad inside SDL and the GL driver", "per quad", bench::Goal::None(), Library});
  bench::AddPair(std::move(quads));

  AddIdleCpu("idle_cpu_offscreen", "idle CPU vs bare loop at the display rate, offscreen", Offscreen);
  AddIdleCpu("idle_cpu_x", "idle CPU vs bare loop at the display rate, under X", UnderX);
});
}  // namespace
