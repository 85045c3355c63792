// The level panel on the built content, with a profile of the test's own, a campaign that
// records the states the panel requests, and a stage of known time and mana. The panel
// and the flying items are stepped by hand at the fixture's frame time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gui/gui_window.h"
#include "game/campaign/idle_campaign.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/framework/game_form.h"
#include "game/play/flow/game_logic.h"
#include "game/play/level/panel/fly_bonus.h"
#include "game/play/level/panel/game_items.h"
#include "game/play/level/panel/game_panel.h"
#include "support/game_fixture.h"

namespace panel_test {

constexpr float kDt = game_test::kFrameSeconds;

class PanelTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    saved_profile = Profile::current;
    profile = std::make_unique<Profile>();
    Profile::current = profile.get();
    logic = campaign_test::IdleCampaign();
    logic->state = GameLogicState::Level;
    panel = GamePanel::Instance();
    ASSERT_NE(panel, nullptr);
    panel->logic = logic;
    stage.time = 120.0f;
    stage.mana = 100.0f;
    stage.title = u"Lantern Lane";
  }
  void TearDown() override {
    if (panel) {
      panel->Hide();
      panel->logic = nullptr;
    }
    Profile::current = saved_profile;
    GameFixture::TearDown();
  }

  // The level's start and the panel opened, as the level screen and the campaign do it.
  void StartLevel() {
    panel->StartLevel(stage);
    panel->Start();
  }
  // Frames of the flying items alone.
  void StepItems(int frames) {
    for (int i = 0; i < frames; ++i) panel->items->Update();
  }
  static std::string Text(GUIWindow* w) { return w ? *w->GetProperty("text") : std::string("<no window>"); }
  std::string PanelText(const char* child) { return Text(Find(panel->panel_form, child)); }
  static GUIWindow* Find(GUIWindow* root, const std::string& name) {
    if (!root) return nullptr;
    if (GUIWindow* w = root->FindChild(name)) return w;
    for (GUIWindow* c : root->children)
      if (GUIWindow* w = Find(c, name)) return w;
    return nullptr;
  }

  Profile* saved_profile = nullptr;
  std::unique_ptr<Profile> profile;
  GameLogic* logic = nullptr;
  GamePanel* panel = nullptr;
  StageInfo stage;
};

}  // namespace panel_test
