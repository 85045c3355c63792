// The minigames played through the program: one game made by its name for the campaign,
// linked to a campaign object of the test process, with a profile of the test's own that
// records its saves, the engine's generator seeded, and the game played with the scripted
// mouse at the program's fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/text.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window.h"
#include "game/data/game_profile.h"
#include "game/play/campaign/minigames/mg_common.h"
#include "game/play/campaign/minigames/minigames.h"
#include "game/play/flow/game_logic.h"
#include "support/game_fixture.h"

namespace minigame_test {

// The text the campaign's hint window shows; empty without one.
inline std::string HintText(GameLogic* logic) {
  GUIWindow* text = logic->help ? logic->help->FindChild("text") : nullptr;
  return text && logic->help->visible ? *text->GetProperty("text") : "";
}

// A profile that keeps its file unwritten and notes what was on show when it was saved.
class RecordingProfile : public Profile {
 public:
  bool SaveFile() override {
    ++saves;
    hint_at_save = logic ? HintText(logic) : "";
    return true;
  }
  GameLogic* logic = nullptr;
  int saves = 0;
  std::string hint_at_save;  // the hint's text then
};

class MinigameTest : public game_test::GameFixture {
 protected:
  static GameLogic* Logic() {
    static GameLogic* logic = new GameLogic(GameStateTarget(static_cast<GameFramework::GameBase*>(nullptr)), nullptr);
    return logic;
  }

  void SetUp() override {
    GameFixture::SetUp();
    saved_profile = Profile::current;
    profile = std::make_unique<RecordingProfile>();
    profile->logic = Logic();
    Profile::current = profile.get();
    GlobalRandom().Reset(20261219);
    for (const char* name : {"MainMenu", "logo_window"})
      if (GUIWindow* w = User()->FindChild(name)) {
        hidden.push_back({w, w->visible});
        w->SetVisible(false);
      }
  }
  void TearDown() override {
    delete game;
    game = nullptr;
    Logic()->HideHints();
    for (auto& [w, on] : hidden) w->SetVisible(on);
    Profile::current = saved_profile;
    GameFixture::TearDown();
  }

  // The campaign's game of that name, made and kept for the test.
  template <class T>
  T* Make(const std::string& name) {
    game = CreateMinigame(name, Logic());
    return dynamic_cast<T*>(game);
  }
  // Opens the game and runs it until it takes input; the hint is dismissed.
  bool OpenAndWait(bool dismiss_hint = true) {
    game->Open();
    const bool working = FramesUntil([this] { return game->IsWorking(); });
    if (dismiss_hint) Logic()->HideHints();
    return working;
  }
  bool Closed() {
    return FramesUntil([this] { return !game->visible; }, 400);
  }
  bool Marked() {
    auto found = profile->minigames_done.find(game->name);
    return found != profile->minigames_done.end() && found->second;
  }
  std::string ToMainMenu() { return *game->GetProperty("to_main_menu"); }

  // Screen pixels of a GUI point (y up), rounded.
  static int PixelX(float x) { return static_cast<int>(std::lround(x)); }
  static int PixelY(float y) { return static_cast<int>(std::lround(768.0f - y)); }
  static void ClickGui(const Vec3& p) { Click(PixelX(p.x), PixelY(p.y)); }
  static Vec3 Centre(GUIWindow* w) { return minigame::BoxCentre(w); }
  // Presses at from, moves to to in steps of a frame each, holds a frame, releases.
  static void Drag(const Vec3& from, const Vec3& to, int steps = 8) {
    MoveCursor(PixelX(from.x), PixelY(from.y));
    Frames();
    MouseButton(true);
    Frames();
    for (int k = 1; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      MoveCursor(PixelX(from.x + (to.x - from.x) * t), PixelY(from.y + (to.y - from.y) * t));
      Frames();
    }
    Frames();
    MouseButton(false);
    Frames();
  }

  // Stops the sound and forgets it, so that the next IsPlaying tells of a new start.
  static void Silence(const SoundHandle& sound) {
    cSoundManager::Instance()->Stop(sound);
    cSoundManager::Instance()->Update();
  }
  static bool Playing(const SoundHandle& sound) { return cSoundManager::Instance()->IsPlaying(sound); }

  // Counts the completion text's showings (hidden, then on show) while frames run until
  // the condition holds. The text shows for two seconds, longer than any click or drag.
  template <class Condition>
  bool FramesCountingCompletions(Condition condition, int& openings, int limit = 400) {
    auto count = [&] {
      const bool now = game->m_complete_window->visible;
      if (now && !complete_shown) ++openings;
      complete_shown = now;
    };
    for (int i = 0; i < limit; ++i) {
      count();
      if (condition()) return true;
      Frames();
    }
    count();
    return condition();
  }
  bool complete_shown = false;

  Profile* saved_profile = nullptr;
  std::unique_ptr<RecordingProfile> profile;
  MGCommon* game = nullptr;
  std::vector<std::pair<GUIWindow*, bool>> hidden;
};

}  // namespace minigame_test
