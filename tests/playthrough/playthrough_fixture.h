// The playthrough's player: the program started as the game tests start it, a new player
// from the first start, and every screen of the campaign answered by scripted input at the
// program's fixed frame time. Frames run the game's update without presenting; only
// checkpoints draw, unless every frame is asked to draw. What a drawn frame does besides
// drawing (the window tree's world matrices and the text boxes the menus hit-test, the
// panel's totem lights, the shop buttons' highlight fade) runs in every undrawn frame too.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_window_visual.h"
#include "engine/render/model_instance.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/framework/main_menu.h"
#include "game/framework/message_boxes.h"
#include "game/play/campaign/shop/shop_button.h"
#include "game/play/campaign/shop/zantoro_shop.h"
#include "game/play/campaign/stage_screen.h"
#include "game/play/campaign/trophy_screen.h"
#include "game/play/flow/comics_form.h"
#include "game/play/flow/complete_screen.h"
#include "game/play/flow/dialog_screen.h"
#include "game/play/flow/game_logic.h"
#include "game/play/flow/main_menu.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/game_screen.h"
#include "game/play/level/board/gameplay_random.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"
#include "support/game_fixture.h"
#include "support/log_capture.h"

namespace playthrough {

namespace S = GameLogicState;
using Trail = std::vector<int>;

constexpr uint32_t kSeed = 20261219;
constexpr const char* kPlayerName = "Juniper";

class PlaythroughTest : public game_test::GameFixture {
 public:
  static void SetUpTestSuite() {
    Log();
    GameFixture::SetUpTestSuite();
  }

 protected:
  // The base's start of a test adds a player and hides the boxes: the playthrough starts
  // from the program's own first start instead.
  void SetUp() override {
    ASSERT_NE(User(), nullptr) << "the program did not start";
    wall_start = std::chrono::steady_clock::now();
  }
  void TearDown() override {
    if (GameLogic* logic = Logic()) logic->trail = nullptr;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    std::printf("playthrough: %ld frames, %.1f s of game time, %.1f s wall time\n", frame_count,
                frame_count * game_test::kFrameSeconds, wall);
  }

  static test_support::LogCapture& Log() {
    static auto* capture = new test_support::LogCapture();  // before the program's first line
    return *capture;
  }
  // The error lines of the log so far.
  static std::vector<std::string> LoggedErrors() {
    std::vector<std::string> errors;
    const std::string text = Log().Text();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      // A first start has no settings file yet: the file layer reports the failed open,
      // and the program goes on with its defaults.
      const bool first_settings = line.find("Could not open file") != std::string::npos &&
                                  line.find("brindlemarch.xml") != std::string::npos;
      if ((line.find("): Error: ") != std::string::npos || line.find("PROGRAM ABORTING") != std::string::npos) &&
          !first_settings)
        errors.push_back(line);
      start = end + 1;
    }
    return errors;
  }

  static GameLogic* Logic() { return theGame::instance ? theGame::instance->campaign.Get() : nullptr; }
  int State() const { return Logic()->GetState(); }
  Trail Steps() const {
    Trail steps;
    for (int s : trail)
      if (steps.empty() || steps.back() != s) steps.push_back(s);
    return steps;
  }

  // ---- Frames ----
  // One frame of the program; drawn when every frame draws or when asked.
  void Frame(bool draw = false) {
    if (Quitting()) return;
    platform_testing::AdvanceTickCount(game_test::kFrameMilliseconds);
    platform_testing::AdvanceMultimediaTimeMicroseconds(game_test::kFrameMilliseconds * 1000);
    App()->Run(&program::UpdateFrame, (draw || draw_every_frame) ? &DrawAndLeave : &UndrawnAndLeave);
    ++frame_count;
  }
  void Run(int count) {
    for (int i = 0; i < count && !Quitting(); ++i) Frame();
  }
  // A drawn frame: what it shows.
  game_test::Picture Checkpoint() {
    Frame(true);
    return Screen();
  }
  template <class Condition>
  bool RunUntil(Condition condition, int limit) {
    for (int i = 0; i < limit && !Quitting(); ++i) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }

  // ---- Input ----
  void Move(int x, int y) { platform_testing::SetMousePosition(App()->GetWindow(), x, y); }
  void Press(int x, int y) {
    Move(x, y);
    Frame();
    platform_testing::SendMouseButton(0, true);
    Frame();
    platform_testing::SendMouseButton(0, false);
    Frame();
  }
  void PressGui(const Vec2& p) { Press(static_cast<int>(p.x + 0.5f), static_cast<int>(768.0f - p.y + 0.5f)); }
  // The centre of a window's model on the screen.
  static bool CentreOf(GUIWindow* w, int& x, int& y) {
    ModelInstance* model = w ? w->visual.GetModel() : nullptr;
    if (!model) return false;
    const BoundingBox& b = model->bounds.world;
    x = static_cast<int>((b.min.x + b.max.x) * 0.5f + 0.5f);
    y = static_cast<int>(768.0f - (b.min.y + b.max.y) * 0.5f + 0.5f);
    return true;
  }
  // Presses at from, moves to to in steps of a frame each, holds a frame, releases.
  void Drag(const Vec3& from, const Vec3& to, int steps = 8) {
    auto px = [](float x) { return static_cast<int>(std::lround(x)); };
    auto py = [](float y) { return static_cast<int>(std::lround(768.0f - y)); };
    Move(px(from.x), py(from.y));
    Frame();
    platform_testing::SendMouseButton(0, true);
    Frame();
    for (int k = 1; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      Move(px(from.x + (to.x - from.x) * t), py(from.y + (to.y - from.y) * t));
      Frame();
    }
    Frame();
    platform_testing::SendMouseButton(0, false);
    Frame();
  }
  void PressAt(const Vec3& p) { PressGui(Vec2(p.x, p.y)); }
  bool PressWindow(GUIWindow* w) {
    int x = 0, y = 0;
    if (!CentreOf(w, x, y)) return false;
    Press(x, y);
    return true;
  }

  bool draw_every_frame = std::getenv("PLAYTHROUGH_DRAW") != nullptr;
  long frame_count = 0;
  Trail trail;
  std::chrono::steady_clock::time_point wall_start;

 private:
  static void DrawAndLeave() {
    program::RenderFrame();
    PostQuitMessage(0);
  }
  // A frame's drawing without the drawing: the world matrices of the tree, each shown
  // window's transform (menu items place their text boxes there), and the game's work
  // that its drawing does.
  static void UndrawnAndLeave() {
    if (GUIWindow* root = GUISystem::Instance()->root) {
      root->UpdateWorldMatrix();
      Walk(root);
    }
    PostQuitMessage(0);
  }
  static void Walk(GUIWindow* w) {
    for (size_t i = 0; i < w->children.size(); ++i) {
      GUIWindow* child = w->children[i];
      if (!child->visible) continue;
      child->SetTransform();
      if (auto* s = dynamic_cast<GUIStatic*>(child); s && s->text.empty()) continue;
      Walk(child);
      if (auto* button = dynamic_cast<ShopButton*>(child)) button->FadeSelector();
      if (auto* screen = dynamic_cast<GameScreen*>(child)) {
        const int phase = screen->phase;
        if (phase != LevelPhase::Intro && phase != LevelPhase::PathAppear && phase != LevelPhase::Done &&
            GamePanel::instance)
          GamePanel::instance->UpdateTotems();
      }
    }
  }
};

}  // namespace playthrough
