// The game started in the benchmark's own process, headless on the content the build
// made, its frames run as the program's main loop runs them but at a fixed frame time,
// and a stage of the campaign loaded from seeded generators straight into the level
// screen and played by the board's own moves, clicked through the selector as the
// pointer clicks. The game benchmarks measure its frames, its board searches and the
// heap allocations of its idle frames from here.
#pragma once

#include <cstdint>
#include <string>

namespace bench_game {

// Starts the program once: the home and the runtime folder in `scratch`, the content from
// the build. False, with the reason, when it did not start.
bool StartGame(const std::string& scratch, std::string* error);

// One frame of the program (its messages, the update at 20 ms, the drawing), the
// campaign's step after it. Without `present` the frame is drawn but not shown, so the frame hook does not
// count it.
void Frame(bool present = true);

// Loads the stage from a seeded start and plays frames until the board rests in the play
// phase. False, with the reason, when it did not get there.
bool LoadStage(int location, int stage, uint32_t seed, std::string* error);

// Fills the panel's flask: every totem charged, their effects running.
void ChargeTotems();

// The level is in its play phase with every chip idle, the selector at rest and no cell
// empty.
bool Playing();
bool Settled();

// Swaps the first move the board's any-move test finds, and runs the frame that starts it
// (drawn according to `present`). False when the board has none.
bool PlayMove(bool present = true);

}  // namespace bench_game
