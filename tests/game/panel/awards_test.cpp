// Scoring and awards: the score and coin trophies by the highest threshold crossed, the
// flask fillings, the combo popups with the points the cascade adds, and awards at or
// below the stored grade.
#include <gtest/gtest.h>

#include "engine/core/config.h"
#include "engine/core/text.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/panel/panel_fixture.h"
#include "game/play/campaign/stage_screen.h"
#include "game/play/campaign/trophy_screen.h"

namespace panel_test {
namespace {

// Puts a known total or grade into the profile, makes one addition or award through the panel, and
// compares three results: the grade in profile->trophies, the "trophy" setting and the campaign's
// state. Grades run from 1 for bronze to 3 for gold, with 0 for none. Those results outlive an
// award, so the tests that loop over cases rewind what they compare before the next one. Totals
// that the panel copies at its start must be set before StartLevel.
class AwardsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // The config object is shared by the tests, so a key left by an earlier one would look like an
    // award here.
    cConfig::Instance()->SetProperty("trophy", "");
  }
  static std::string TrophySetting() { return cConfig::Instance()->Get("trophy"); }
};

TEST_F(AwardsTest, ScoreTrophiesGoByTheHighestThresholdCrossedInOneAddition) {
  struct Case {
    int before;
    int points;
    int grade;  // 0: none
    const char* key;
  };
  // A threshold counts when the total was below it and now reaches it: 499999 + 1 gives bronze,
  // while 500000 + 400000 gives nothing because bronze was already passed. 400000 + 700000 =
  // 1100000 passes bronze and silver at once, and only silver is awarded.
  for (const Case c :
       {Case{0, 499999, 0, ""}, Case{499999, 1, 1, "bronze_3"}, Case{400000, 700000, 2, "silver_3"},
        Case{0, 2500000, 3, "gold_3"}, Case{999999, 1000001, 3, "gold_3"}, Case{500000, 400000, 0, ""}}) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.points);
    profile->trophies.assign(Profile::kTrophies, 0);
    // Must come before StartLevel, which copies the profile's total into panel->score.
    profile->total_score = c.before;
    logic->state = GameLogicState::Level;
    cConfig::Instance()->SetProperty("trophy", "");
    StartLevel();
    const Vec3 origin;
    panel->AddScore(c.points, &origin);
    EXPECT_EQ(profile->trophies[kTrophyScores], c.grade);
    // The key is the grade's name and the index of the trophy's kind, so the 3 in "bronze_3"
    // stands for scores and not for gold.
    EXPECT_EQ(TrophySetting(), c.key);
    EXPECT_EQ(logic->state, c.grade ? GameLogicState::NewTrophy : GameLogicState::Level);
    EXPECT_EQ(panel->score, c.before + c.points);
  }
}

TEST_F(AwardsTest, CoinTrophiesGoByTheHighestThresholdCrossedInOneAddition) {
  struct Case {
    int before;
    int count;
    int grade;
  };
  // Silver is reached at exactly 1000 coins and gold at exactly 1500. Starting from 1500, another
  // 900 cross nothing and give no grade.
  for (const Case c : {Case{0, 499, 0}, Case{0, 600, 1}, Case{400, 700, 2}, Case{0, 1600, 3}, Case{999, 1, 2},
                       Case{1499, 1, 3}, Case{1500, 900, 0}}) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.count);
    profile->trophies.assign(Profile::kTrophies, 0);
    profile->coins_collected = c.before;
    StartLevel();
    // Coins from this place do not fly, but the profile counts them at once, and the trophy goes
    // by the profile's count.
    const Vec3 nowhere(-1000.0f, 0.0f, 0.0f);
    panel->AddCoins(&nowhere, c.count, 0.0f, false);
    EXPECT_EQ(profile->trophies[kTrophyCoins], c.grade);
    EXPECT_EQ(profile->coins_collected, c.before + c.count);
  }
  // Silver stays in reach after bronze: two additions give both grades in turn.
  profile->trophies.assign(Profile::kTrophies, 0);
  profile->coins_collected = 0;
  const Vec3 nowhere(-1000.0f, 0.0f, 0.0f);
  panel->AddCoins(&nowhere, 600, 0.0f, false);
  // The total goes from 600 to 1200, past silver but short of gold, and silver is above the stored
  // bronze.
  panel->AddCoins(&nowhere, 600, 0.0f, false);
  EXPECT_EQ(profile->trophies[kTrophyCoins], 2);
}

TEST_F(AwardsTest, TheFirstFlaskFillingGivesPointsOnlyAndLaterOnesTheManaTrophy) {
  StartLevel();
  const int start_score = panel->score;
  const Vec3 origin;
  for (int fill = 1; fill <= 5; ++fill) {
    SCOPED_TRACE(fill);
    panel->AddMana(0, &origin, panel->mana_capacity * 0.5f);
    EXPECT_EQ(panel->flask_fills, fill - 1);
    // The flask is half full here, so this brings half a capacity too much; the surplus is dropped
    // and counts as one filling, not as the start of another.
    panel->AddMana(0, &origin, panel->mana_capacity);
    EXPECT_EQ(panel->flask_fills, fill);
    EXPECT_FLOAT_EQ(panel->mana, panel->mana_capacity);
    EXPECT_EQ(panel->score, start_score + 1500 * fill);
    // Fillings 2, 3 and 4 give grades 1, 2 and 3, and the fifth stays at 3.
    const int grade = fill == 1 ? 0 : std::min(fill - 1, 3);
    EXPECT_EQ(profile->trophies[kTrophyMana], grade);
    EXPECT_EQ(PanelText("mana_bonus_score"), "+1500");
    // A full flask takes no more until a spell empties it.
    panel->AddMana(0, &origin, 10.0f);
    EXPECT_EQ(panel->flask_fills, fill);
    // Emptied by hand in place of a spell, so that the next round can fill it again.
    panel->mana = 0.0f;
  }
}

TEST_F(AwardsTest, CombosShowTheirGradeAndThePointsTheCascadeAdded) {
  struct Case {
    int chain;
    int popup;
    const char* grade_text;
    int trophy;
  };
  // The popup and the trophy have separate steps: chain 8 already shows the best popup but still
  // earns bronze, and silver needs 10.
  for (const Case c :
       {Case{4, 0, "good_combo", 0}, Case{5, 0, "good_combo", 1}, Case{6, 1, "excellent_combo", 1},
        Case{8, 2, "perfect_combo", 1}, Case{10, 2, "perfect_combo", 2}, Case{15, 2, "perfect_combo", 3}}) {
    SCOPED_TRACE(c.chain);
    profile->trophies.assign(Profile::kTrophies, 0);
    logic->state = GameLogicState::Level;
    // The trophy room of the previous case put away.
    if (StageScreen* map = logic->stage_screen) {
      // Left set, the flag would carry the previous case's waiting trophy into this one.
      map->m_trophy_suspended = false;
      if (map->m_trophy_screen) map->m_trophy_screen->SetFormState(GameForm::kHidden);
    }
    StartLevel();
    panel->ShowCombo(c.chain);
    GameForm* popup = panel->combo_popups[c.popup];
    ASSERT_EQ(panel->current_popup, popup);
    EXPECT_NE(popup->GetFormState(), GameForm::kHidden);
    GUIWindow* combo = popup->FindChild("combo");
    GUIWindow* points = popup->FindChild("combo_score");
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(points, nullptr);
    const std::string grade = ToUtf8(GUISystem::Instance()->text_manager->GetText(c.grade_text));
    EXPECT_FALSE(grade.empty()) << c.grade_text << " has no text";
    EXPECT_EQ(Text(combo), grade + std::to_string(c.chain));
    // The first two steps of a chain add nothing: chain 4 shows +400 and chain 15 shows +2600.
    EXPECT_EQ(Text(points), "+" + std::to_string((c.chain - 2) * 200));
    EXPECT_EQ(profile->trophies[kTrophyCombo], c.trophy);
    // A trophy won behind the popup waits for it to close.
    EXPECT_EQ(logic->state, c.trophy ? GameLogicState::TrophySuspended : GameLogicState::Level);
    popup->SetFormState(GameForm::kHidden);
    panel->Update(kDt);
    // The popup is hidden and the panel updated once before the waiting trophy may go on; without
    // a trophy the state never left Level.
    EXPECT_EQ(logic->state, c.trophy ? GameLogicState::TrophyResumed : GameLogicState::Level);
  }
}

TEST_F(AwardsTest, AnAwardAtOrBelowTheStoredGradeChangesNothing) {
  StartLevel();
  struct Case {
    const char* kind;
    int index;
  };
  for (const Case c : {Case{"combo", kTrophyCombo}, Case{"scores", kTrophyScores}, Case{"coins", kTrophyCoins},
                       Case{"mana", kTrophyMana}, Case{"records", kTrophyRecords}}) {
    for (int level : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.kind << " " << level);
      profile->trophies.assign(Profile::kTrophies, 0);
      // With silver stored, level 1 tests an award below the grade and level 2 one equal to it.
      profile->trophies[static_cast<size_t>(c.index)] = 2;
      logic->state = GameLogicState::Level;
      cConfig::Instance()->SetProperty("trophy", "");
      panel->AwardTrophy(c.kind, level);
      EXPECT_EQ(profile->trophies[static_cast<size_t>(c.index)], 2);
      EXPECT_EQ(TrophySetting(), "");
      EXPECT_EQ(logic->state, GameLogicState::Level);
    }
    // Silver is still stored and the setting still empty, so this shows that the refusals above
    // came from the grade and not from the kind.
    panel->AwardTrophy(c.kind, 3);
    EXPECT_EQ(profile->trophies[static_cast<size_t>(c.index)], 3);
    EXPECT_EQ(TrophySetting(), "gold_" + std::to_string(c.index));
    EXPECT_EQ(logic->state, GameLogicState::NewTrophy);
  }
}

TEST(TrophyKeyTest, GradeAndKindMakeTheKey) {
  // The kind's index is the first argument and the grade the second, the reverse of their order in
  // the key.
  EXPECT_EQ(TrophyKey(2, 1), "bronze_2");
  EXPECT_EQ(TrophyKey(9, 2), "silver_9");
  EXPECT_EQ(TrophyKey(0, 3), "gold_0");
  EXPECT_EQ(TrophyKindIndex("no_spells"), 0);
  EXPECT_EQ(TrophyKindIndex("mana"), 9);
  // Names are matched with their case, and an unknown one gives -1.
  EXPECT_EQ(TrophyKindIndex("Mana"), -1);
}

}  // namespace
}  // namespace panel_test
