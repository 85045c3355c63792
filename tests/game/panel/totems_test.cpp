// The panel's totem buttons: how many slots the mana charges, the coins an empty slot pays,
// the selection a press makes, the first charge's tutorial, and a flask without capacity
// or a damaged totem list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/sound/sound_manager.h"
#include "engine/core/text.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/model_instance.h"
#include "game/panel/panel_fixture.h"
#include "game/play/level/board/selector.h"

namespace panel_test {
namespace {

class TotemsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    profile->hint_bits.assign(Profile::kHintBits, true);
    // Every totem owned at level 2, every slot holding its totem.
    for (auto& totem : profile->totems) totem.second = 2;
    profile->chosen_totems = {0, 1, 2, 3, 4};
  }
  void TearDown() override {
    logic->HideHints();
    Selector::Instance()->input_enabled = true;
    Selector::Instance()->tutorial_target = nullptr;
    PanelTest::TearDown();
  }
  void Charge(float share) {
    panel->mana = panel->mana_capacity * share;
    panel->UpdateTotems();
  }
  int LitButtons() {
    int lit = 0;
    for (GUIWindow* button : panel->totem_buttons) lit += button && button->visible;
    return lit;
  }
  // Button i pressed as a check box press leaves it: "checked" set, then the handler.
  void Press(int i, const char* checked = "true") {
    GUIWindow* button = panel->totem_buttons[static_cast<size_t>(i)];
    button->SetProperty("checked", checked);
    button->FireEvent("on_click");
  }
  std::string Checked(int i) { return *panel->totem_buttons[static_cast<size_t>(i)]->GetProperty("checked"); }
};

TEST_F(TotemsTest, EachFifthOfTheFlaskChargesOneMoreSlot) {
  StartLevel();
  ASSERT_EQ(panel->totem_buttons.size(), 5u);
  for (GUIWindow* button : panel->totem_buttons) ASSERT_NE(button, nullptr);
  const struct {
    float share;
    int slots;
  } kCases[] = {{0.0f, 0}, {0.19f, 0}, {0.2f, 1}, {0.4f, 2}, {0.79f, 3}, {1.0f, 5}, {3.0f, 5}, {0.4f, 2}, {0.0f, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.share);
    Charge(c.share);
    EXPECT_EQ(panel->charged_slots, c.slots);
    EXPECT_EQ(LitButtons(), c.slots);
  }
}

TEST_F(TotemsTest, ANewlyChargedTotemSparklesAndPlaysAReadySoundWithinTheThree) {
  StartLevel();
  cSoundManager* sounds = cSoundManager::Instance();
  Charge(1.0f);
  EXPECT_EQ(panel->totem_effects.size(), 5u);
  for (const SoundHandle& ready : panel->totem_ready_sounds) EXPECT_TRUE(sounds->IsPlaying(ready));
  // The fourth and fifth totems play the third sound again, never a sound beyond the three.
  for (const SoundHandle& combo : panel->combo_sounds) EXPECT_FALSE(sounds->IsPlaying(combo));
  // Slots already lit do not light again.
  Charge(0.99f);
  EXPECT_EQ(panel->totem_effects.size(), 5u);
}

TEST_F(TotemsTest, AnEmptySlotPaysByTheCoinsGoodsEachTimeItIsChargedAnew) {
  // Only button 0 (the bomb) holds a totem; slot 1 is empty.
  profile->chosen_totems = {2};
  const struct {
    int coins_level;
    int paid;
  } kCases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 4}, {4, 6}, {5, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.coins_level);
    profile->boosts[kBoostCoins].second = c.coins_level;
    profile->coins_collected = 0;
    StartLevel();
    Charge(0.4f);
    EXPECT_EQ(profile->coins_collected, c.paid);
    // The spell empties the flask; charged to 40 % again, the slot pays again.
    Press(0);
    panel->UncheckTotems();
    EXPECT_EQ(panel->mana, 0.0f);
    panel->UpdateTotems();
    EXPECT_EQ(panel->charged_slots, 0);
    Charge(0.4f);
    EXPECT_EQ(profile->coins_collected, 2 * c.paid);
    // The slot holding a totem never pays.
    Charge(0.2f);
    Charge(0.0f);
    Charge(0.2f);
    EXPECT_EQ(profile->coins_collected, 2 * c.paid);
  }
}

TEST_F(TotemsTest, OnlyACheckedTextOfExactlyTrueSelectsTheTotem) {
  StartLevel();
  Charge(1.0f);
  // (The check box itself reads "1" as checked and gives it back as "true".)
  for (const char* text : {"True", "true ", "", "yes", "false"}) {
    SCOPED_TRACE(text);
    Press(0, text);
    EXPECT_EQ(panel->SelectedTotemType(), -1);
  }
  Press(0);
  EXPECT_EQ(panel->SelectedTotemType(), 2);
  EXPECT_EQ(panel->SelectedTotemLevel(), 2);
}

TEST_F(TotemsTest, PressingAnotherButtonMovesTheSelection) {
  StartLevel();
  Charge(1.0f);
  Press(0);
  ASSERT_EQ(panel->SelectedTotemType(), 2);
  Press(2);
  EXPECT_EQ(panel->SelectedTotemType(), 1);
  EXPECT_EQ(panel->selected_totem_button, panel->totem_buttons[2]);
  EXPECT_EQ(Checked(0), "false");
  EXPECT_EQ(Checked(2), "true");
  // A right click's drop releases the button and the selection.
  panel->UncheckSelectedTotem();
  EXPECT_EQ(panel->SelectedTotemType(), -1);
  EXPECT_EQ(Checked(2), "false");
  EXPECT_EQ(panel->selected_totem_button, nullptr);
  // Unchecking without a selection leaves the flask as it is.
  panel->UncheckTotems();
  EXPECT_FLOAT_EQ(panel->mana, panel->mana_capacity);
}

TEST_F(TotemsTest, AFlaskWithoutCapacityChargesNothing) {
  StartLevel();
  Selector::Instance();
  for (float capacity : {0.0f, -5.0f}) {
    for (float mana : {0.0f, 10.0f, std::numeric_limits<float>::infinity()}) {
      SCOPED_TRACE(testing::Message() << capacity << " " << mana);
      panel->mana_capacity = capacity;
      panel->mana = mana;
      panel->UpdateTotems();
      EXPECT_EQ(panel->charged_slots, 0);
      EXPECT_EQ(LitButtons(), 0);
    }
  }
  panel->mana_capacity = 100.0f;
  panel->mana = std::nanf("");
  panel->UpdateTotems();
  EXPECT_EQ(panel->charged_slots, 0);
}

TEST_F(TotemsTest, TypesOutsideTheFiveAreSkipped) {
  profile->chosen_totems = {7, -1, 2, 3, 1, 4, 0};
  StartLevel();
  Charge(1.0f);
  EXPECT_EQ(LitButtons(), 5);
  EXPECT_TRUE(panel->totem_owned);
  for (GUIWindow* frame : panel->totem_frames) EXPECT_TRUE(frame->visible);
}

TEST_F(TotemsTest, TheFirstChargeRunsTheTutorialUntilTheSpellTakesItsTarget) {
  Selector* selector = Selector::Instance();
  profile->hint_bits[25] = false;
  profile->hint_bits[27] = false;
  StartLevel();
  Charge(0.2f);
  EXPECT_TRUE(profile->hint_bits[25]);
  EXPECT_EQ(logic->GetState(), GameLogicState::TotemHint);
  EXPECT_FALSE(selector->input_enabled);
  EXPECT_TRUE(logic->IsHintShown());
  // A second charge does not show the hint again.
  Charge(0.4f);
  EXPECT_EQ(logic->GetState(), GameLogicState::TotemHint);

  // The press: no chip on this board to point at, so the tutorial ends with the press and
  // the totem is selected as usual.
  Press(0);
  EXPECT_FALSE(profile->hint_bits[27]);
  EXPECT_EQ(logic->GetState(), GameLogicState::Level);
  EXPECT_TRUE(selector->input_enabled);
  EXPECT_EQ(panel->SelectedTotemType(), 2);
  panel->EndTotemHint();
  EXPECT_EQ(logic->GetState(), GameLogicState::Level);
}

// A trophy won while the tutorial waits for the totem's press takes over: the tutorial's
// hint goes and the board takes input again (left under the trophy, nothing would end them).
TEST_F(TotemsTest, ATrophyDuringTheTotemTutorialEndsTheTutorial) {
  Selector* selector = Selector::Instance();
  profile->hint_bits[25] = false;
  profile->trophies.assign(Profile::kTrophies, 0);
  StartLevel();
  Charge(0.2f);
  ASSERT_EQ(logic->GetState(), GameLogicState::TotemHint);
  ASSERT_FALSE(selector->input_enabled);
  panel->AwardTrophy("combo", 1);
  EXPECT_EQ(logic->GetState(), GameLogicState::NewTrophy);
  EXPECT_EQ(logic->saved_state, GameLogicState::Level) << "the trophy goes back to play";
  EXPECT_TRUE(selector->input_enabled);
  EXPECT_EQ(selector->tutorial_target, nullptr);
  EXPECT_TRUE(FramesUntil([&] { return !logic->IsHintShown(); }, 100)) << "the tutorial's hint closes";
  campaign_test::IdleCampaign();
}

TEST_F(TotemsTest, HoveringAButtonOrItsUnlitFrameShowsTheTotemsText) {
  StartLevel();
  ASSERT_TRUE(FramesUntil([this] { return panel->panel_form->GetFormState() == GameForm::kWorking; }));
  GUIWindow* text = panel->hint_form->FindChild("icons_popup_text");
  ASSERT_NE(text, nullptr);
  const char* const kTexts[] = {"icon_bomb_popup", "icon_time_popup", "icon_explosion_popup", "icon_shuffle_popup",
                                "icon_discard_popup"};
  for (bool charged : {false, true}) {
    Charge(charged ? 1.0f : 0.0f);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(testing::Message() << (charged ? "button " : "frame ") << i);
      GUIWindow* window = charged ? panel->totem_buttons[static_cast<size_t>(i)]
                                  : panel->totem_frames[static_cast<size_t>(i)];
      ASSERT_TRUE(window->visible);
      const Vec3 at = window->visual.GetModel()->bounds.centre;
      MoveCursor(static_cast<int>(at.x), static_cast<int>(768.0f - at.y));
      Frames(1);
      for (int f = 0; f < 3; ++f) panel->Update(kDt);
      EXPECT_TRUE(panel->hint_form->visible);
      const std::u16string wanted = GUISystem::Live()->text_manager->GetText(kTexts[i]);
      EXPECT_FALSE(wanted.empty());
      EXPECT_EQ(*text->GetProperty("text"), ToUtf8(wanted));
    }
  }
  MoveCursor(10, 10);
  Frames(1);
  panel->Update(kDt);
}

}  // namespace
}  // namespace panel_test
