// The game's benchmarks, on the largest sample level (the wave of the last location: 56
// cells, 105 swaps, ice and stones), played in this process from the built content:
// - a level frame while the board cascades after a swap: the board's update, the panel,
//   the particles and the drawing of the whole screen, presented headless, as a share of
//   the 16.7 ms frame of a 60 Hz display (the mean frame of the cascade, and its worst);
// - the match search over every link, and the any-move test with its trial swaps, on the
//   board at rest and on one repainted to have no move;
// - the heap allocations of an idle level frame (the board at rest, the clock running,
//   the five totems charged), counted by the frame hook in a child run of this program
//   and split as the engine's idle frame is: the program's own, and those inside SDL and
//   the GL driver.
//
//   game_bench [--repetitions N] [--filter REGEX] [Google Benchmark flags]
//   game_bench --count-allocs          the child run: presents idle level frames until the
//                                      frame hook has counted them (or, with the
//                                      allocation tracer preloaded instead, traced them)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "bench/level_driver.h"
#include "bench/process_util.h"
#include "engine/render/render_settings.h"
#include "game/play/level/board/board_chip.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/link.h"

namespace {
using bench::Measurement;

// The wave with stones in its troughs and ice on its crests (location 5, stage 6).
constexpr int kLocation = 5;
constexpr int kStage = 5;
constexpr uint32_t kSeed = 20261219;
constexpr const char* kLevelName = "level_5_06";

constexpr double kDisplayFrameMs = 1000.0 / 60.0;
// Cascade frames timed per repetition: several swaps' worth.
constexpr int kCascadeFrames = 240;
// The idle frames: skipped first (the hook maps the modules then), then counted.
constexpr int kIdleSkipped = 30;
constexpr int kIdleCounted = 60;

Measurement Failed(const std::string& why) {
  Measurement m;
  m.error = why;
  return m;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The game, started at the first measurement that needs it; the error when it could not.
const std::string& GameReady() {
  static const std::string error = [] {
    std::string why;
    if (!bench_game::StartGame(std::filesystem::current_path().string(), &why)) return why;
    if (!bench_game::LoadStage(kLocation, kStage, kSeed, &why)) return why;
    return std::string();
  }();
  return error;
}

// A board at rest in the play phase, loading the stage again when the level has ended.
std::string BoardAtRest() {
  if (!GameReady().empty()) return GameReady();
  for (int i = 0; i < 2000 && !bench_game::Settled(); ++i) {
    if (!bench_game::Playing()) break;
    bench_game::Frame(false);
  }
  if (bench_game::Settled()) return "";
  std::string why;
  if (!bench_game::LoadStage(kLocation, kStage, kSeed, &why)) return why;
  return "";
}

// The frames from each swap until the board rests again, timed one by one. They present
// without the vertical blank: a paced present waits out the rest of the display frame, and
// the row is the share of that frame the work takes.
Measurement CascadeFrames() {
  struct NoVsync {
    bool was = g_video_vsync;
    NoVsync() { g_video_vsync = false; }
    ~NoVsync() { g_video_vsync = was; }
  } no_vsync;
  Measurement m;
  double real = 0, cpu = 0, worst = 0;
  int frames = 0, swaps = 0;
  while (frames < kCascadeFrames) {
    if (swaps > kCascadeFrames) return Failed("the swaps started no cascade");
    const std::string why = BoardAtRest();
    if (!why.empty()) return Failed(why);
    if (!bench_game::PlayMove(true)) {
      // No move left: a new board from the start.
      std::string error;
      if (!bench_game::LoadStage(kLocation, kStage, kSeed + uint32_t(swaps), &error)) return Failed(error);
      continue;
    }
    ++swaps;
    for (int i = 0; i < 1000 && bench_game::Playing() && !bench_game::Settled(); ++i) {
      const double r0 = bench::MonotonicSeconds(), c0 = ThreadCpuSeconds();
      bench_game::Frame(true);
      const double r = bench::MonotonicSeconds() - r0;
      cpu += ThreadCpuSeconds() - c0;
      real += r;
      worst = std::max(worst, r);
      ++frames;
    }
  }
  m.real_ms = real * 1000 / frames;
  m.cpu_ms = cpu * 1000 / frames;
  m.counters["worst_ms"] = worst * 1000;
  m.counters["swaps"] = swaps;
  return m;
}

bench::Body OnRestingBoard(std::function<void()> work) {
  return [work](benchmark::State& state) {
    const std::string why = BoardAtRest();
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      for (auto _ : state) {
      }
      return;
    }
    for (auto _ : state) work();
  };
}

// The resting board repainted so that no swap makes a match: the any-move test then tries
// every swap, as it does before a reshuffle. Stones and every other attribute stay; the
// colours come back when the object goes.
class BoardWithoutMoves {
 public:
  BoardWithoutMoves() {
    std::vector<int32_t> colours;
    for (Cell* cell : CellManager::Instance()->cells) {
      BoardChip* chip = cell->chip;
      if (!chip || chip->GetColour() == kColourStone) continue;
      saved_.push_back({chip, chip->GetColour()});
      if (std::find(colours.begin(), colours.end(), chip->GetColour()) == colours.end())
        colours.push_back(chip->GetColour());
    }
    LinkManager* links = LinkManager::Instance();
    uint32_t x = kSeed;
    auto next = [&x] {
      x = x * 1664525u + 1013904223u;
      return x >> 8;
    };
    // Recolours a chip of the move the test finds (or of a standing run) until there is none.
    for (int step = 0; step < 200000 && !colours.empty(); ++step) {
      if (links->CheckAll(false) != 0) {
        BoardChip* chip = saved_[next() % saved_.size()].chip;
        chip->attributes[kAttrColour] = colours[next() % colours.size()];
        continue;
      }
      if (links->NoMovesLeft()) {
        found_ = true;
        break;
      }
      Cell* cell = links->hint_connection->GetCell(next() % 2);
      cell->chip->attributes[kAttrColour] = colours[next() % colours.size()];
    }
  }
  ~BoardWithoutMoves() {
    for (const Saved& s : saved_) s.chip->attributes[kAttrColour] = s.colour;
    LinkManager::Instance()->NoMovesLeft();
  }
  bool found() const { return found_; }

 private:
  struct Saved {
    BoardChip* chip;
    int32_t colour;
  };
  std::vector<Saved> saved_;
  bool found_ = false;
};

void AnyMoveWithoutMoves(benchmark::State& state) {
  const std::string why = BoardAtRest();
  const BoardWithoutMoves board;
  if (!why.empty() || !board.found()) {
    state.SkipWithError(why.empty() ? "no colouring of the board without a move was found" : why.c_str());
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(LinkManager::Instance()->NoMovesLeft());
}

// The child run of the allocation count: idle level frames presented until the hook,
// which leaves the process after its report, has counted them.
int CountAllocsChild() {
  const std::string& why = GameReady();
  if (!why.empty()) {
    std::fprintf(stderr, "game_bench: %s\n", why.c_str());
    return 1;
  }
  // Idle with every totem charged, so that the panel's totems and their effects run too.
  bench_game::ChargeTotems();
  for (int i = 0; i < 10 * (kIdleSkipped + kIdleCounted); ++i) bench_game::Frame(true);
  std::fprintf(stderr, "game_bench: the frame hook did not end the run (is it preloaded?)\n");
  return 1;
}

Measurement IdleAllocations() {
  bench::EnvChanges env{{"SDL_VIDEODRIVER", "offscreen"},  {"SDL_AUDIODRIVER", "dummy"}, {"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt}, {"LD_PRELOAD", std::nullopt}, {"BENCH_HOOK_EXIT", "allocs"}};
  env["BENCH_HOOK_COUNT"] = std::to_string(kIdleSkipped) + "," + std::to_string(kIdleCounted);
  const std::filesystem::path scratch = std::filesystem::current_path() / "alloc_child";
  std::filesystem::create_directories(scratch);
  bench::SpawnOptions options;
  options.preload_hook = true;
  options.directory = scratch.string();
  bench::Child child = bench::Spawn({"/proc/self/exe", "--count-allocs"}, env, options);
  if (child.pid <= 0) return Failed("could not start the child run");
  std::optional<std::vector<double>> counts;
  while (auto line = bench::ReadLine(child.report, 120)) {
    if (line->rfind("allocs ", 0) != 0) continue;
    std::vector<double> fields;
    for (const char* p = line->c_str() + 7; *p;) {
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) break;
      fields.push_back(v);
      p = end;
    }
    counts = fields;
    break;
  }
  bench::Finish(child, 0, 20);
  if (!counts || counts->size() < 3 || (*counts)[2] <= 0) return Failed("no allocation count");
  Measurement m;
  m.counters["own"] = (*counts)[0] / (*counts)[2];
  m.counters["library"] = (*counts)[1] / (*counts)[2];
  return m;
}

double FrameShare(const Measurement& m, const Measurement&) { return m.real_ms / kDisplayFrameMs; }
double CpuShare(const Measurement& m, const Measurement&) { return m.cpu_ms / kDisplayFrameMs; }
double WorstShare(const Measurement& m, const Measurement&) { return m.counters.at("worst_ms") / kDisplayFrameMs; }
double CpuMicroseconds(const Measurement& m, const Measurement&) { return m.cpu_ms * 1000; }
double Own(const Measurement& m, const Measurement&) { return m.counters.at("own"); }
double Library(const Measurement& m, const Measurement&) { return m.counters.at("library"); }

const bench::PairRegistration registration([] {
  const std::string level = kLevelName;
  bench::Pair frame;
  frame.name = "level_frame";
  frame.engine = CascadeFrames;
  // The whole frame fits a display frame; under a software GL driver on a loaded machine
  // most of it is the driver's rasterising.
  frame.rows.push_back(
      {"level frame mid-cascade on " + level + ", mean", "of 16.7 ms", bench::Goal::AtMost(1), FrameShare});
  frame.rows.push_back(
      {"level frame mid-cascade on " + level + ", worst", "of 16.7 ms", bench::Goal::None(), WorstShare});
  // The game's own thread, without the software GL driver's rasterising threads.
  frame.rows.push_back(
      {"level frame mid-cascade on " + level + ", main thread CPU", "of 16.7 ms", bench::Goal::AtMost(0.25), CpuShare});
  bench::AddPair(std::move(frame));

  bench::Pair search;
  search.name = "match_search";
  search.engine = bench::BenchmarkSampler(
      "match_search", OnRestingBoard([] { benchmark::DoNotOptimize(LinkManager::Instance()->CheckAll(false)); }),
      bench::Clock::kCpu);
  search.rows.push_back({"match search over every link of " + level, "us", bench::Goal::AtMost(50), CpuMicroseconds});
  bench::AddPair(std::move(search));

  bench::Pair moves;
  moves.name = "any_move";
  moves.engine = bench::BenchmarkSampler(
      "any_move", OnRestingBoard([] { benchmark::DoNotOptimize(LinkManager::Instance()->NoMovesLeft()); }),
      bench::Clock::kCpu);
  moves.rows.push_back(
      {"any-move test on " + level + " at rest (to its first move)", "us", bench::Goal::AtMost(200), CpuMicroseconds});
  bench::AddPair(std::move(moves));

  bench::Pair no_moves;
  no_moves.name = "any_move_none";
  no_moves.engine = bench::BenchmarkSampler("any_move_none", AnyMoveWithoutMoves, bench::Clock::kCpu);
  no_moves.rows.push_back(
      {"any-move test on " + level + " without a move (every swap)", "us", bench::Goal::AtMost(200), CpuMicroseconds});
  bench::AddPair(std::move(no_moves));

  bench::Pair idle;
  idle.name = "level_idle_allocs";
  idle.engine = IdleAllocations;
  idle.rows.push_back(
      {"idle level frame heap allocations, game, engine and layer", "per frame", bench::Goal::AtMost(0), Own});
  idle.rows.push_back(
      {"idle level frame heap allocations inside SDL and the GL driver", "per frame", bench::Goal::None(), Library});
  bench::AddPair(std::move(idle));
});
}  // namespace

int main(int argc, char** argv) {
  int repetitions = 7;
  std::string filter = ".";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--count-allocs") == 0) return CountAllocsChild();
    if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--filter") == 0 && i + 1 < argc) {
      filter = argv[++i];
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  bench::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::vector<bench::RowResult> rows = bench::RunPairs(filter, repetitions);
  if (!rows.empty()) bench::PrintTable(rows);
  // The game's singletons are not torn down: the process ends here, as a test process does.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}
