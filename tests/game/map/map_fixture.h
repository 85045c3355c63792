// The campaign map on the built content: a campaign object and a profile of the test's own,
// the map built as the campaign builds it (with the dialogue screen that takes its band and
// skip button), opened and run through the program's frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gui/gui_static.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/framework/game_form.h"
#include "game/play/campaign/newspaper_screen.h"
#include "game/play/campaign/stage_screen.h"
#include "game/play/campaign/trophy_screen.h"
#include "game/play/flow/dialog_screen.h"
#include "game/play/flow/game_logic.h"
#include "support/game_fixture.h"

namespace map_test {

class MapTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    saved_profile = Profile::current;
    profile = std::make_unique<Profile>();
    Profile::current = profile.get();
    logic = std::make_unique<GameLogic>(GameStateTarget(static_cast<GameFramework::GameBase*>(nullptr)), nullptr);
    screen = new StageScreen(logic.get());
    dialogs = new DialogScreen(screen);
  }
  void TearDown() override {
    delete dialogs;
    delete screen->m_trophy_screen;
    for (NewspaperScreen* paper : screen->m_newspapers) delete paper;
    delete screen;
    if (saved_time_upgrades) GameLogicConfig::Instance()->time_upgrades = *saved_time_upgrades;
    if (changed_stage) *changed_stage = saved_stage;
    if (saved_locations) GameLogicConfig::Instance()->locations = *saved_locations;
    Profile::current = saved_profile;
    GameFixture::TearDown();
  }

  // The profile's progress and the campaign's current place, as the campaign's entry leaves
  // them.
  void Progress(int reached_location, int reached_stage, int location, int stage = 0) {
    profile->reached_location = reached_location;
    profile->reached_stage = reached_stage;
    profile->current_location = location;
    logic->current_location = nullptr;
    logic->current_stage = nullptr;
    logic->SetLocation(location);
    logic->SetStage(stage);
  }
  // Opens the map and runs frames until it works; false when it did not.
  bool OpenMap() {
    screen->Open();
    return FramesUntil([&] { return screen->GetFormState() == GameForm::kWorking; }, 100);
  }

  // The configuration's stage, to be changed by the test (restored afterwards).
  StageInfo& Stage(int location, int stage) {
    StageInfo& s = GameLogicConfig::Instance()->locations[location].stages[stage];
    if (!changed_stage) {
      saved_stage = s;
      changed_stage = &s;
    }
    return s;
  }
  // The configuration's locations, to be changed by the test (restored afterwards).
  std::vector<LocationInfo>& Locations() {
    auto& locations = GameLogicConfig::Instance()->locations;
    if (!saved_locations) saved_locations = std::make_unique<std::vector<LocationInfo>>(locations);
    return locations;
  }
  void SetTimeUpgrades(std::vector<float> list) {
    if (!saved_time_upgrades)
      saved_time_upgrades = std::make_unique<std::vector<float>>(GameLogicConfig::Instance()->time_upgrades);
    GameLogicConfig::Instance()->time_upgrades = std::move(list);
  }

  static bool Shown(GUIWindow* w) { return w && w->visible; }
  static std::string Text(GUIWindow* w) { return w ? *w->GetProperty("text") : std::string("<no window>"); }
  // The label shows the text of the id (the head of a chain its first words).
  static bool ShowsText(GUIWindow* w, const std::string& id) {
    auto* label = dynamic_cast<GUIStatic*>(w);
    const std::u16string full = FindGUIText(id);
    return label && !label->text.empty() && full.compare(0, label->text.size(), label->text) == 0;
  }
  GUIWindow* Child(const std::string& name) { return screen->FindChild(name); }
  // Screen pixels at the middle of a bookmark and of a place on the map.
  static constexpr int kBookmarkX = 978;
  static int BookmarkY(int page) { return 85 + 46 * page; }
  static constexpr int kPlaceCentres[6][2] = {{135, 560}, {360, 520}, {140, 395}, {370, 330}, {140, 215}, {365, 130}};

  Profile* saved_profile = nullptr;
  std::unique_ptr<Profile> profile;
  std::unique_ptr<GameLogic> logic;
  StageScreen* screen = nullptr;
  DialogScreen* dialogs = nullptr;
  StageInfo* changed_stage = nullptr;
  StageInfo saved_stage;
  std::unique_ptr<std::vector<float>> saved_time_upgrades;
  std::unique_ptr<std::vector<LocationInfo>> saved_locations;
};

}  // namespace map_test
