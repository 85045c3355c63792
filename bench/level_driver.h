// The game started in the benchmark's own process, headless on the content the build
// made, with a fixed frame time and seeded generators, and a stage of the campaign loaded
// straight into the level screen and played by the board's own moves, clicked through the
// pointer as a player would. The game benchmarks measure its frames, its board searches and
// the heap allocations of its idle frames from here.
#pragma once

#include <cstdint>
#include <string>

namespace bench_game {

// Every frame lasts this long for the main loop and the timer manager.
constexpr int kFrameMilliseconds = 20;

// Starts the program once: the home and the runtime folder in `scratch`, the content from
// the build. False, with the reason, when it did not start.
bool StartGame(const std::string& scratch, std::string* error);

// One frame through the program's main loop (update, then draw), the campaign's step
// after it. Without `present` the frame is drawn but not shown, so the frame hook does not
// count it.
void Frame(bool present = true);

// Loads the stage from a seeded start and plays frames until the board rests in the play
// phase. False, with the reason, when it did not get there.
bool LoadStage(int location, int stage, uint32_t seed, std::string* error);

// The level is in its play phase with every chip idle, the selector at rest and no cell
// empty.
bool Playing();
bool Settled();

// Clicks the first move the board's any-move test finds (a frame for each pointer step,
// drawn according to `present`). False when the board has none.
bool PlayMove(bool present = true);

}  // namespace bench_game
