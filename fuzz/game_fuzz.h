// What the game's screens run in: the window tree the program makes at start-up ("user"
// under the root and the game's fixed windows under it, so that the forms a screen or a
// singleton creates have the owner they have in the game and go with the tree at exit),
// the sample game's factors and key colours, which the board's motion and chips need (the
// defaults move nothing), and frames of a 60 Hz display on a fake clock, the same for
// every run of an input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/resource_manager.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "fuzz/fuzz_support.h"
#include "game/play/flow/game.h"
#include "tests/support/frame_clock.h"

namespace fuzz {

inline void MakeGameWindows() {
  GUIWindowManager* manager = GUIWindowManager::Instance();
  if (!manager->windows.count("user")) manager->windows["user"] = new GUIWindow("user", manager->GetWindow("root"));
  for (const Game::FixedWindow& w : Game::FixedWindows())
    if (!manager->windows.count(w.name)) manager->windows[w.name] = new GUIWindow(w.name, manager->GetWindow(w.parent));
}

// Enters a configuration file of the sample content under its resource name, for the run;
// before GameLogicConfig is first used.
inline void RegisterSampleConfig(const std::string& name, const std::filesystem::path& file) {
  const std::filesystem::path path = std::filesystem::path(BRINDLEMARCH_SOURCE_DIR) / "content" / "data" / file;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    std::fprintf(stderr, "fuzz: no sample configuration %s\n", path.c_str());
    std::abort();
  }
  ResourceSource source;
  source.stream.Reset(NewMemoryStream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  (new cXmlResource(name, source))->Register();
}

inline void RegisterSampleFactors() {
  RegisterSampleConfig("game_config\\game_factors", "game_config/game_factors.xml");
  RegisterSampleConfig("game_data\\colors", "game_data/colors.xml");
}

constexpr float kFrameSeconds = 1.0f / 60.0f;

// One frame: the timer manager's frame time becomes a 60th of a second (in the whole
// milliseconds the multimedia clock gives).
inline void GameFrame() {
  static test_support::FrameClock& clock = *new test_support::FrameClock();  // for the whole run
  clock.Step(kFrameSeconds);
}

}  // namespace fuzz
