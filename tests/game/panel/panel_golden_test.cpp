// The level panel mid-level, as the player sees it beside the board: the clock part run
// down, the flask half full, keys and coins counted, two totems in their slots, a score
// label rising and sand in the trough.
#include <gtest/gtest.h>

#include <cmath>

#include "game/framework/game_form.h"
#include "game/panel/panel_fixture.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/sand.h"
#include "game/play/level/panel/game_panel.h"

namespace panel_test {
namespace {

class PanelGoldenTest : public PanelTest {};

TEST_F(PanelGoldenTest, MidLevel) {
  // Only the panel: the front end steps aside.
  for (GUIWindow* w : User()->children)
    if (w->name == "MainMenu" || w->name == "logo_window") w->SetVisible(false);

  profile->total_score = 12450;
  profile->coins = 125;
  profile->chosen_totems = {2, 1};
  profile->totems[2].second = 3;
  profile->totems[1].second = 2;
  CellManager::Instance()->goal_count = 8;
  StartLevel();
  ASSERT_TRUE(FramesUntil([this] { return panel->panel_form->GetFormState() == GameForm::kWorking; }));
  panel->Update(kDt);

  panel->AddElapsedTime(stage.time * 0.4f - panel->elapsed);
  GameItem key;
  key.kind = GameItem::kGoalKey;
  for (int i = 0; i < 3; ++i) panel->OnChipEvent(key);
  panel->mana = panel->mana_capacity * 0.5f;
  for (int i = 0; i < 400; ++i) panel->DrainMana(0.0f);

  Sand* sand = Sand::Instance();
  sand->ResetPile();
  ASSERT_TRUE(sand->has_area) << "the sand trough has no picture";
  const unsigned n = sand->n;
  for (unsigned i = 0; i < n; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(n - 1);
    sand->heights[i] = 0.55f * (1.0f - u) + 0.12f * std::sin(u * 9.0f) + 0.15f;
  }
  sand->Relax();
  sand->shown_heights = sand->heights;
  sand->level = sand->AverageHeight();
  sand->Update(0.0f);

  const Vec3 where(330.0f, 420.0f, 0.0f);
  panel->AddScore(150, &where);
  for (int i = 0; i < 200 && panel->score_labels.front()->phase < FlyBonus::kRising; ++i) panel->Update(kDt);
  for (int i = 0; i < 10; ++i) panel->Update(kDt);
  // The medals' clips run with the window tree.
  Frames(40);
  EXPECT_TRUE(Golden(Screen(), "level_panel"));
}

}  // namespace
}  // namespace panel_test
