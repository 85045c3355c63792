// The results of a won level: what opening pays (bonuses, coins, the score table, the
// profile), the texts it shows, the eight display stages with the clock and flask running
// out beside them, the click that jumps to the end, and the "complete" trophy at the
// campaign's last stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/text.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/play/flow/complete_screen.h"
#include "game/play/flow/game_logic.h"
#include "game/play/level/panel/game_panel.h"
#include "support/game_fixture.h"

namespace {

// All values are strings because the screen receives them through SetProperty. The defaults
// describe a level won in 45 of 120 seconds with a gold medal and 30 coins; a test changes only
// the fields it is about.
struct Inputs {
  std::string score = "12000";
  std::string user_time = "45.000000";
  std::string level_time = "120.000000";
  std::string medal = "medal_gold";
  std::string coins = "30";
  std::string level_id = "7";
  std::string bonus = "true";
};

class ResultsTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The current profile is swapped for one the test owns, so that the coins, scores and trophies
    // paid by Open do not reach the one that was there before.
    saved_profile = Profile::current;
    profile = std::make_unique<Profile>();
    profile->name = u"Rowan";
    Profile::current = profile.get();
    // The typed null tells the compiler which pointer type the target is built from; a bare
    // nullptr has no such type.
    logic = std::make_unique<GameLogic>(GameStateTarget(static_cast<GameFramework::GameBase*>(nullptr)), nullptr);
    logic->state = GameLogicState::Results;
    panel = GamePanel::Instance();
    panel->logic = logic.get();
    StageInfo stage;
    // These two limits are the base of the numbers in the tests below: with 120 seconds and 100
    // mana, an elapsed time of 60 or a mana of 50 is exactly half.
    stage.time = 120.0f;
    stage.mana = 100.0f;
    panel->StartLevel(stage);
    panel->Start();
    screen = new CompleteScreen();
  }
  // The screen goes first, while the panel, logic and profile it works with still exist. The panel
  // and Profile::current hold plain pointers to objects owned by this fixture, so both are reset
  // here, before the unique_ptr members are destroyed.
  void TearDown() override {
    delete screen;
    panel->Hide();
    panel->logic = nullptr;
    Profile::current = saved_profile;
    GameFixture::TearDown();
  }

  // The properties go in before Open, which does the paying and fills the texts. It may be called
  // again on the same screen once that has been set to kHidden.
  void Open(const Inputs& in) {
    screen->SetProperty("score", in.score);
    screen->SetProperty("user_time", in.user_time);
    screen->SetProperty("level_time", in.level_time);
    screen->SetProperty("medal", in.medal);
    screen->SetProperty("coins", in.coins);
    screen->SetProperty("level_id", in.level_id);
    screen->SetProperty("bonus", in.bonus);
    screen->Open();
  }
  std::string Text(const char* child) {
    GUIWindow* w = screen->FindChild(child);
    const std::string* text = w ? w->GetProperty("text") : nullptr;
    // A missing child or property gives a marker that differs from an empty text, so the
    // comparison fails readably instead of crashing.
    return text ? *text : std::string("<none>");
  }
  // A time is spread over three children with the suffixes _0, _1 and _2; joined in order they
  // read like "01:15".
  std::string Triple(const char* prefix) {
    return Text((std::string(prefix) + "_0").c_str()) + Text((std::string(prefix) + "_1").c_str()) +
           Text((std::string(prefix) + "_2").c_str());
  }
  // Waits for the stage or a later one, since a stage without anything to count may pass quickly.
  // The limit is a number of frames.
  bool UntilStage(int stage, int limit = 600) {
    return FramesUntil([this, stage] { return screen->stage >= stage; }, limit);
  }
  bool Visible(const char* child) {
    GUIWindow* w = screen->FindChild(child);
    return w && w->visible;
  }

  Profile* saved_profile = nullptr;
  std::unique_ptr<Profile> profile;
  std::unique_ptr<GameLogic> logic;
  GamePanel* panel = nullptr;
  CompleteScreen* screen = nullptr;
};

TEST_F(ResultsTest, OpeningPaysTheBonusesAsShareOfTimeAndManaLeftWithoutDividingByZero) {
  struct Case {
    const char* what;
    float time_limit, elapsed, capacity, mana;
    // Each bonus is 5000 times the share left. With 90 of 120 seconds used, a quarter is left and
    // pays 1250; a full flask pays 5000. A limit or capacity of 0 must pay 0.
    int time_bonus, mana_bonus;
  };
  const Case cases[] = {
      {"half the time, half the flask", 120, 60, 100, 50, 2500, 2500},
      {"a quarter of the time left, full flask", 120, 90, 100, 100, 1250, 5000},
      {"all time used, empty flask", 120, 120, 100, 0, 0, 0},
      {"no time limit and no flask", 0, 0, 0, 40, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel->time_limit = c.time_limit;
    panel->elapsed = c.elapsed;
    panel->mana_capacity = c.capacity;
    panel->mana = c.mana;
    panel->score = 1000;
    Open(Inputs());
    EXPECT_FLOAT_EQ(screen->time_bonus, static_cast<float>(c.time_bonus));
    EXPECT_FLOAT_EQ(screen->mana_bonus, static_cast<float>(c.mana_bonus));
    EXPECT_EQ(panel->score, 1000 + c.time_bonus + c.mana_bonus);
    // The profile is not reset between the cases, so this also shows that the total is set and not
    // added up: after 6000 in the first case, the second must give 7250 and not 13250.
    EXPECT_EQ(profile->total_score, panel->score);
    screen->SetFormState(GameForm::kHidden);
  }
}

TEST_F(ResultsTest, TheUsersTimeAndTheLevelsLimitGoToTheirOwnTriples) {
  Inputs in;
  // 75.5 seconds are one minute and 15 seconds, with the fraction dropped. The two times differ so
  // that swapped triples would show.
  in.user_time = "75.500000";
  in.level_time = "600.000000";
  Open(in);
  EXPECT_EQ(Triple("user_time"), "01:15");
  EXPECT_EQ(Triple("level_time"), "10:00");
}

TEST_F(ResultsTest, TheMedalShowsItsWindowAndItsBonusTextUnlessThereIsNoBonus) {
  struct Case {
    std::string medal, bonus;
    // Null when no medal window may be visible; the check below tests for null before it builds a
    // string from it.
    const char* shown;
    const char* text_id;
  };
  const Case cases[] = {
      {"medal_gold", "true", "medal_gold", "gold_bonus"},
      {"medal_bronze", "true", "medal_bronze", "bronze_bonus"},
      {"medal_silver", "false", "medal_silver", "no_bonus"},
      {"", "true", nullptr, "no_bonus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.medal + " " + c.bonus);
    Inputs in;
    in.medal = c.medal;
    in.bonus = c.bonus;
    Open(in);
    // All three windows are checked each time, so a medal left visible by the case before is
    // noticed.
    for (const char* m : {"medal_gold", "medal_silver", "medal_bronze"})
      EXPECT_EQ(Visible(m), c.shown && std::string(c.shown) == m) << m;
    EXPECT_EQ(Text("medal_bonus_text"), ToUtf8(GUISystem::Instance()->text_manager->GetText(c.text_id)));
    screen->SetFormState(GameForm::kHidden);
  }
}

TEST_F(ResultsTest, TheRewardIsAddedAsItIsAndTheCoinsCountUpToIt) {
  struct Case {
    const char* coins;
    int collected;
  };
  // No reward adds nothing to the coins collected toward the trophy.
  for (const Case& c : {Case{"0", 0}, Case{"30", 30}}) {
    SCOPED_TRACE(c.coins);
    // Reset for each round because the reward is added to this counter.
    profile->coins_collected = 0;
    panel->coins = 12;
    Inputs in;
    in.coins = c.coins;
    Open(in);
    EXPECT_EQ(profile->coins_collected, c.collected);
    // The profile's coins become the panel's 12 plus the reward, whatever they were before: the
    // second round gives 42, although the first had already left 12 there.
    EXPECT_EQ(profile->coins, 12 + c.collected);
    // The profile is paid in full on opening; the text starts at 0 and only counts up to the same
    // amount for display.
    EXPECT_EQ(Text("bonus_coins"), "0");
    ASSERT_TRUE(UntilStage(CompleteScreen::kLastStage));
    Frames();
    EXPECT_EQ(Text("bonus_coins"), c.coins);
    screen->SetFormState(GameForm::kHidden);
  }
}

TEST_F(ResultsTest, TheScoreTableTakesTheLevelAndItsBestIsShown) {
  ZantoroTopScore* table = ZantoroTopScore::current;
  ASSERT_NE(table, nullptr);
  Inputs in;
  in.level_id = "7";
  in.score = "99999999";
  in.user_time = "3.000000";
  // The table is shared and the default inputs use level 7 too, so its entry is cleared first; an
  // earlier best time could otherwise stand in for this one.
  table->stages[7] = StageBest();
  Open(in);
  EXPECT_EQ(Text("level_score"), "99999999");
  EXPECT_EQ(Text("best_score"), "99999999");
  EXPECT_EQ(Text("best_score_user"), "Rowan");
  EXPECT_EQ(Text("best_time_user"), "Rowan");
  EXPECT_EQ(Triple("best_time"), "00:03");
  screen->SetFormState(GameForm::kHidden);

  // A worse result on the same level leaves the best as it is, and shows it.
  profile->name = u"Tobias";
  // Worse in both respects, 5 points against 99999999 and 80 seconds against 3, so neither best
  // may change.
  in.score = "5";
  in.user_time = "80.000000";
  Open(in);
  EXPECT_EQ(Text("level_score"), "5");
  EXPECT_EQ(Text("best_score"), "99999999");
  EXPECT_EQ(Text("best_score_user"), "Rowan");
  EXPECT_EQ(Triple("best_time"), "00:03");
}

TEST_F(ResultsTest, TheStagesRevealTheRowsWhileTheClockAndTheFlaskRunOut) {
  // Half the time and half the flask are left, which makes both bonuses 2500.
  panel->elapsed = 60.0f;
  panel->mana = 50.0f;
  Open(Inputs());
  EXPECT_EQ(screen->stage, 0);
  EXPECT_FALSE(Visible("back_to_game"));
  ASSERT_TRUE(UntilStage(2));
  // Counting the time bonus: the clock reaches its limit within about a second.
  ASSERT_TRUE(FramesUntil([this] { return screen->count_time > 0.0f; }));
  // 1.2 seconds expressed in frames, counted from the moment count_time starts to move and not
  // from the opening, so the rows that appear earlier do not use up the allowance.
  ASSERT_TRUE(UntilStage(3, static_cast<int>(1.2f / game_test::kFrameSeconds)));
  EXPECT_FLOAT_EQ(panel->elapsed, panel->time_limit);
  EXPECT_EQ(Text("time_bonus"), "2500");
  ASSERT_TRUE(UntilStage(4));
  EXPECT_EQ(panel->mana, 0.0f);
  EXPECT_EQ(Text("mana_bonus"), "2500");
  ASSERT_TRUE(UntilStage(CompleteScreen::kLastStage));
  Frames();
  EXPECT_TRUE(Visible("back_to_game"));
  // "back_to_game" closes the screen.
  Click(362, 680);
  ASSERT_TRUE(FramesUntil([this] { return !screen->visible; }));
}

TEST_F(ResultsTest, AClickWhileCountingJumpsToTheEnd) {
  // 90 of 120 seconds left pay 3750 and 80 of 100 mana pay 4000. Different amounts show that each
  // text gets its own bonus.
  panel->elapsed = 30.0f;
  panel->mana = 80.0f;
  Open(Inputs());
  ASSERT_TRUE(UntilStage(2));
  ASSERT_TRUE(FramesUntil([this] { return screen->count_time > 0.1f; }));
  // Makes sure the click comes in the middle of the count; with the clock already at its limit the
  // test would prove nothing about the jump.
  ASSERT_LT(panel->elapsed, panel->time_limit);
  Click(200, 300);
  EXPECT_EQ(screen->stage, CompleteScreen::kLastStage);
  Frames();
  EXPECT_EQ(Text("time_bonus"), "3750");
  EXPECT_EQ(Text("mana_bonus"), "4000");
  EXPECT_EQ(Text("bonus_coins"), "30");
  EXPECT_FLOAT_EQ(panel->elapsed, panel->time_limit) << "the clock at its limit";
  EXPECT_EQ(panel->mana, 0.0f) << "the flask empty";
  EXPECT_TRUE(Visible("back_to_game"));
}

TEST_F(ResultsTest, WithNoManaLeftTheManaBonusIsZeroAsSoonAsItsStageBegins) {
  panel->mana = 0.0f;
  Open(Inputs());
  ASSERT_TRUE(UntilStage(3));
  // Stage 3 begins with the row's own animation. Once that has ended, a single frame must write
  // the zero and move on to stage 4.
  ASSERT_TRUE(FramesUntil([this] { return !screen->IsPlayingAnimation("appear_4"); }));
  Frames();
  EXPECT_EQ(Text("mana_bonus"), "0");
  EXPECT_GE(screen->stage, 4) << "no counting";
}

TEST_F(ResultsTest, TheCompleteTrophyComesAtTheLastStageWithTheWorstMedalAndNeverWithAStageWithout) {
  const auto& locations = GameLogicConfig::Instance()->locations;
  ASSERT_FALSE(locations.empty());
  // Taken from the loaded campaign, so the test still finds the last stage when locations or
  // stages are added.
  const int last_location = static_cast<int>(locations.size()) - 1;
  const int last_stage = static_cast<int>(locations.back().stages.size()) - 1;
  const size_t complete = static_cast<size_t>(TrophyKindIndex("complete"));
  struct Case {
    const char* what;
    bool last;
    // The values are medals, 3 for gold, 2 for silver and 0 for none, and the trophy is the lowest
    // of them: 3, 2, 3 gives 2, while 3, 0 gives none.
    std::map<int32_t, int32_t> medals;
    int trophy;
  };
  const Case cases[] = {
      {"all gold", true, {{1, 3}, {2, 3}}, 3},
      {"the worst is silver", true, {{1, 3}, {2, 2}, {3, 3}}, 2},
      {"one without a medal", true, {{1, 3}, {2, 0}}, 0},
      {"not the last stage", false, {{1, 3}, {2, 3}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The profile is shared by the cases, so a trophy won in one must not be left for the next.
    profile->trophies.assign(Profile::kTrophies, 0);
    profile->best_medals = c.medals;
    // The location is chosen before the stage, because the stage index counts within a location.
    ASSERT_TRUE(logic->SetLocation(c.last ? last_location : 0));
    ASSERT_TRUE(logic->SetStage(c.last ? last_stage : 0));
    // Set again after the two calls, so that the screen opens in the Results state whatever they
    // do to it.
    logic->state = GameLogicState::Results;
    Open(Inputs());
    EXPECT_EQ(profile->trophies[complete], c.trophy);
    screen->SetFormState(GameForm::kHidden);
  }
}

}  // namespace
