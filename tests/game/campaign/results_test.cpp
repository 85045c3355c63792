// A won level's results (the medal, the time awards, the coin reward and the results
// screen's figures) over the player's time U against the limit L, and the campaign's
// progression after it.
#include <string>

#include "game/campaign/campaign_fixture.h"

namespace campaign_test {
namespace {

namespace S = GameLogicState;

// Reaches the results without playing a level. Win puts the figures on the panel and asks for the
// results state itself, and the tests read the outcome from the profile and from the properties
// set on the results screen.
class ResultsTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    // The base fixture fills every trophy to its best so that no award appears; here they start at
    // none, so a grade read after Win was earned by it.
    profile->trophies.assign(Profile::kTrophies, 0);
  }
  // The results of stage (location, stage) won in `used` of `limit` seconds.
  void Win(int location, int stage, float limit, float used, int score = 5000) {
    logic->SetLocation(location);
    logic->SetStage(stage);
    GamePanel* panel = GamePanel::Instance();
    panel->logic = logic;
    panel->time_limit = limit;
    panel->elapsed = used;
    panel->score = score;
    // Assigned directly, so nothing tied to entering a level runs. The SetState after it does the
    // real work within the call, which is why callers check results without running a frame.
    logic->state = S::Level;
    logic->SetState(S::ComputeResults);
  }
  std::string Result(const char* property) {
    const std::string* value = logic->complete_screen ? logic->complete_screen->GetProperty(property) : nullptr;
    return value ? *value : "<none>";
  }
  const StageInfo& Stage0() { return config->locations[0].stages[0]; }
};

TEST_F(ResultsTest, TheMedalAndTheTimeAwardsFollowTheTimeAgainstTheLimit) {
  struct Case {
    float limit, used;
    const char* medal;
    int luck, speed;
  };
  // With L at 180, gold holds up to 60 s, a third of the limit, and bronze up to 120 s, two
  // thirds. Luck grades 1 to 3 come from finishing with 12, 8 and 5 s left, speed grades 1 to 3
  // from using 18, 15 and 11.25 s.
  for (const Case c :
       {Case{180, 60, "medal_gold", 0, 0}, Case{180, 61, "medal_silver", 0, 0}, Case{180, 90, "medal_silver", 0, 0},
        Case{180, 120, "medal_bronze", 0, 0}, Case{180, 121, "", 0, 0}, Case{180, 168, "", 1, 0},
        Case{180, 172, "", 2, 0}, Case{180, 175, "", 3, 0}, Case{180, 18, "medal_gold", 0, 1},
        Case{180, 15, "medal_gold", 0, 2}, Case{180, 11.25f, "medal_gold", 0, 3}}) {
    SCOPED_TRACE(testing::Message() << "U " << c.used << " of L " << c.limit);
    profile->trophies.assign(Profile::kTrophies, 0);
    profile->best_medals.clear();
    Win(0, 0, c.limit, c.used);
    EXPECT_EQ(Result("medal"), c.medal);
    EXPECT_EQ(profile->trophies[kTrophyLuck], c.luck);
    EXPECT_EQ(profile->trophies[kTrophyLevels], c.speed);
    EXPECT_EQ(Result("level_id"), "0");
    // Compared as numbers, so the way the screen formats the seconds does not matter.
    EXPECT_EQ(std::stof(Result("user_time")), c.used);
    EXPECT_EQ(std::stof(Result("level_time")), c.limit);
  }
}

TEST_F(ResultsTest, CoinsArePaidForABetterMedalOnlyTheReplayRewardOtherwise) {
  struct Case {
    int previous;
    float used;
    // Index into the stage's coins: 3 pays for gold, 0 is the replay reward, also paid when no
    // medal is won.
    int coins_index;
    const char* bonus;
    int best_after;
  };
  // Gold at 60 s of 180, bronze at 120 s.
  for (const Case c : {Case{0, 60, 3, "true", 3}, Case{1, 60, 3, "true", 3}, Case{3, 60, 0, "false", 3},
                       Case{3, 120, 0, "false", 3}, Case{2, 120, 0, "false", 2}, Case{0, 150, 0, "false", 0}}) {
    SCOPED_TRACE(testing::Message() << "best " << c.previous << ", U " << c.used);
    profile->best_medals.clear();
    profile->best_medals[0] = c.previous;
    // The panel's score is a running total: 5000 less the 1200 held before the level leaves 3800
    // for the level itself.
    profile->total_score = 1200;
    Win(0, 0, 180, c.used, 5000);
    EXPECT_EQ(Result("coins"), std::to_string(Stage0().coins[c.coins_index]));
    EXPECT_EQ(Result("bonus"), c.bonus);
    EXPECT_EQ(profile->best_medals[0], c.best_after);
    EXPECT_EQ(Result("score"), "3800") << "the level's own points";
  }
}

TEST_F(ResultsTest, ADamagedStoredMedalCountsAsNone) {
  // Taken at face value, 7 would beat any medal and the bronze at 120 s would earn no bonus;
  // instead bronze is paid and stored as 1.
  profile->best_medals[0] = 7;
  Win(0, 0, 180, 120);
  EXPECT_EQ(Result("bonus"), "true");
  EXPECT_EQ(profile->best_medals[0], 1);
}

TEST_F(ResultsTest, ALevelWonTwiceCountsOnceAndWinsAreAwardedAtFiveTenAndFifteen) {
  profile->won_levels = {1000, 2000, 3000};
  Win(0, 0, 180, 150);
  EXPECT_EQ(profile->won_levels.size(), 4u);
  Win(0, 0, 180, 150);
  EXPECT_EQ(profile->won_levels.size(), 4u) << "the same level again";
  Win(0, 1, 180, 150);
  EXPECT_EQ(profile->won_levels.size(), 5u);
  EXPECT_EQ(profile->trophies[kTrophyWins], 1);
  struct Case {
    size_t before;
    int grade;
  };
  // The grade comes only on reaching the exact count: 9 wins become 10 and give grade 2, while 10
  // become 11 and give nothing.
  for (const Case c : {Case{5, 0}, Case{9, 2}, Case{10, 0}, Case{14, 3}, Case{15, 0}}) {
    SCOPED_TRACE(c.before);
    profile->trophies.assign(Profile::kTrophies, 0);
    profile->won_levels.clear();
    // Keys from 100 up cannot match level 0, so the win below always adds one entry.
    for (size_t i = 0; i < c.before; ++i) profile->won_levels.push_back(static_cast<int32_t>(100 + i));
    Win(0, 0, 180, 150);
    EXPECT_EQ(profile->trophies[kTrophyWins], c.grade);
  }
}

TEST_F(ResultsTest, TheSpellFreeAwardNeedsChosenTotemsAndNoSpellCast) {
  struct Case {
    bool totems;
    int cast, streak, grade;
  };
  // Streaks of 3, 6 and 9 give grades 1, 2 and 3. The last two cases keep the streak of 9 and
  // break one condition each.
  for (const Case c : {Case{true, 0, 9, 3}, Case{true, 0, 6, 2}, Case{true, 0, 3, 1}, Case{true, 0, 2, 0},
                       Case{true, 1, 9, 0}, Case{false, 0, 9, 0}}) {
    SCOPED_TRACE(testing::Message() << c.totems << " " << c.cast << " " << c.streak);
    profile->trophies.assign(Profile::kTrophies, 0);
    profile->chosen_totems = c.totems ? std::vector<int32_t>{0} : std::vector<int32_t>{};
    profile->spells_this_level = c.cast;
    profile->spell_free_streak = c.streak;
    Win(0, 0, 180, 150);
    EXPECT_EQ(profile->trophies[kTrophyNoSpells], c.grade);
  }
}

TEST_F(ResultsTest, AWonLevelMovesTheCampaignOn) {
  struct Case {
    const char* what;
    int location, stage, reached_location, reached_stage;
    int next_location, next_stage, reached_location_after, reached_stage_after;
    int saved;
    bool intro_shown_after;
  };
  for (const Case c : {
           Case{"the next stage", 0, 0, 0, 0, 0, 1, 0, 1, S::StageDialog, true},
           Case{"a replayed stage", 0, 0, 2, 0, 0, 1, 2, 0, S::StageDialog, true},
           Case{"a new location", 2, 0, 2, 0, 3, 0, 3, 0, S::ComicsQueue, false},
           Case{"a replayed location", 1, 0, 3, 0, 2, 0, 3, 0, S::StageDialog, true},
           Case{"the campaign's end", 3, 0, 3, 0, 3, 0, 3, 0, S::FinalStage, true},
       }) {
    SCOPED_TRACE(c.what);
    profile->current_location = c.location;
    profile->reached_location = c.reached_location;
    profile->reached_stage = c.reached_stage;
    profile->intro_shown = true;
    Win(c.location, c.stage, 180, 150);
    logic->state = S::Results;
    logic->SetState(S::LevelWon);
    // LevelWon passes on to the outro within the same call; the state to follow the outro is kept
    // in saved_state.
    EXPECT_EQ(State(), S::LevelOutro);
    EXPECT_EQ(logic->GetLocationIndex(), c.next_location);
    EXPECT_EQ(logic->GetStageIndex(), c.next_stage);
    EXPECT_EQ(profile->current_location, c.next_location);
    EXPECT_EQ(profile->reached_location, c.reached_location_after);
    EXPECT_EQ(profile->reached_stage, c.reached_stage_after);
    EXPECT_EQ(logic->saved_state, c.saved);
    EXPECT_EQ(profile->intro_shown, c.intro_shown_after);
  }
}

TEST_F(ResultsTest, ProfileIndexesOutsideTheCampaignAreClampedOnEntry) {
  profile->reached_location = 40;
  profile->current_location = -3;
  profile->reached_stage = 99;
  profile->intro_shown = true;
  logic->Enter();
  // One past the last index, 3, of the four locations, so 4 is a valid stored value.
  EXPECT_EQ(profile->reached_location, 4) << "every location done";
  EXPECT_EQ(profile->current_location, 0);
  EXPECT_EQ(profile->reached_stage, 0);
  EXPECT_EQ(State(), S::StageMap);
  logic->Leave();
}

}  // namespace
}  // namespace campaign_test
