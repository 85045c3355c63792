// The campaign map: the cards and drawings of the places, the page a profile opens on, the
// medal-grant sequence and the medal counts, on the built map.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/sound/sound_manager.h"
#include "game/map/map_fixture.h"

namespace map_test {
namespace {

TEST_F(MapTest, NewProfileShowsTheFirstSketchAndItsFirstPage) {
  Progress(0, 0, 0);
  ASSERT_TRUE(OpenMap());
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(Shown(screen->m_cards[i])) << "card " << i;
  EXPECT_TRUE(Shown(screen->m_drawings[0]));
  for (int i = 1; i < 6; ++i) EXPECT_FALSE(Shown(screen->m_drawings[i])) << "drawing " << i;
  // A new profile keeps the first drawing, whatever the campaign writes.
  screen->SetProperty("last_location", "false");
  EXPECT_TRUE(screen->m_last_location);
  EXPECT_TRUE(Shown(screen->m_drawings[0]));
  EXPECT_EQ(logic->GetLocationIndex(), 0);
  EXPECT_EQ(screen->m_selected_page, 0);
  EXPECT_TRUE(Shown(screen->m_bookmark_out[0]));
  EXPECT_FALSE(Shown(screen->m_bookmark_in[0]));
  EXPECT_TRUE(ShowsText(screen->m_journal_date, "stage_0_01_date"));
  EXPECT_TRUE(ShowsText(screen->m_journal_text, "stage_0_01_desc"));
  EXPECT_TRUE(Shown(Child("level_0_01")));
  EXPECT_FALSE(Shown(Child("level_0_02")));
}

TEST_F(MapTest, AllLocationsDoneShowsEveryCardAndOpensTheLastPage) {
  Progress(6, 0, 2);
  ASSERT_TRUE(OpenMap());
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(Shown(screen->m_cards[i])) << "card " << i;
    EXPECT_FALSE(Shown(screen->m_drawings[i])) << "drawing " << i;
  }
  screen->OpenLastStage();
  EXPECT_EQ(profile->current_location, 5);
  EXPECT_EQ(logic->GetLocationIndex(), 5);
  EXPECT_EQ(logic->GetStageIndex(), 13);
  EXPECT_EQ(screen->m_selected_page, 13);
  EXPECT_TRUE(Shown(screen->m_bookmark_out[13]));
  for (GUIWindow* arrow : screen->m_arrow_stage) EXPECT_FALSE(Shown(arrow));
  EXPECT_TRUE(Shown(Child("level_5_14")));
}

TEST_F(MapTest, AnotherProfileOpensOnItsFirstPage) {
  Progress(1, 3, 1, 3);
  ASSERT_TRUE(OpenMap());
  ASSERT_EQ(screen->m_selected_page, 3);
  screen->SetFormState(GameForm::kHidden);

  Profile other;
  other.reached_location = 1;
  other.reached_stage = 3;
  other.current_location = 1;
  Profile::current = &other;
  // The other player is put at the first stage of the location: the page follows the
  // campaign's stage, not the page the last player left open.
  logic->current_location = nullptr;
  logic->SetLocation(1);
  logic->SetStage(0);
  screen->Open();
  EXPECT_EQ(screen->m_profile, &other);
  EXPECT_EQ(screen->m_selected_page, 0);
  EXPECT_TRUE(Shown(screen->m_bookmark_out[0]));
  EXPECT_FALSE(Shown(screen->m_bookmark_out[3]));
  EXPECT_TRUE(Shown(screen->m_bookmark_in[3]));
  Profile::current = profile.get();
}

TEST_F(MapTest, GrantAnimationNameFollowsTheMedal) {
  const struct {
    const char* grant;
    const char* animation;
    int phase;
  } cases[] = {{"medal_silver", "give_silver", 0},
               {"medal_gold", "give_gold", 0},
               {"medal_bronze", "give_bronze", 0},
               {"medal_a_b", "give_a_b", 0},
               // No grade: the sequence waits for the campaign at once, without animation.
               {"*", "", 3},
               {"medal", "", 3}};
  Progress(1, 2, 1, 1);
  for (const auto& c : cases) {
    screen->SetProperty("medal_grant", c.grant);
    screen->Open();
    EXPECT_TRUE(screen->m_medal_animating) << c.grant;
    EXPECT_EQ(screen->m_give_animation, c.animation) << c.grant;
    EXPECT_EQ(screen->m_medal_phase, c.phase) << c.grant;
    EXPECT_EQ(*screen->GetProperty("medal_grant"), "") << c.grant << ": the grant is taken once";
    screen->SetFormState(GameForm::kHidden);
  }
}

TEST_F(MapTest, SilverGrantRunsItsSequenceWithClicksIgnored) {
  Progress(0, 2, 0, 1);
  profile->best_medals[1] = 2;
  screen->SetProperty("medal_grant", "medal_silver");
  ASSERT_TRUE(OpenMap());
  ASSERT_TRUE(screen->m_medal_animating);
  ASSERT_TRUE(FramesUntil([&] { return screen->m_medal_phase == 1; }, 3));
  EXPECT_TRUE(screen->IsPlayingAnimation("give_silver"));
  EXPECT_TRUE(cSoundManager::Instance()->IsPlaying(screen->m_medal_sound));

  // The map is rebuilt only by the sequence; a click on a bookmark meanwhile does nothing.
  EXPECT_EQ(screen->m_selected_page, 0);
  Click(kBookmarkX, BookmarkY(1));
  EXPECT_EQ(screen->m_selected_page, 0);
  EXPECT_FALSE(screen->HandleInput());

  ASSERT_TRUE(FramesUntil([&] { return screen->m_medal_phase == 3; }, 200));
  EXPECT_FALSE(screen->IsPlayingAnimation("give_silver"));
  // It waits there until the campaign goes on.
  Frames(30);
  EXPECT_EQ(screen->m_medal_phase, 3);
  EXPECT_TRUE(screen->m_medal_animating);
  Click(kBookmarkX, BookmarkY(1));
  EXPECT_EQ(screen->m_selected_page, 0);

  screen->ContinueMedalAnimation();
  EXPECT_EQ(screen->m_medal_phase, 4);
  // The diary fades out, the map is rebuilt on the campaign's stage, the diary fades back in.
  ASSERT_TRUE(FramesUntil([&] { return screen->m_medal_phase == 5; }, 60));
  EXPECT_EQ(screen->m_selected_page, 1);
  EXPECT_TRUE(Shown(screen->m_corner_silver[1]));
  ASSERT_TRUE(FramesUntil([&] { return !screen->m_medal_animating; }, 60));
  for (GUIWindow* w : screen->m_diary) {
    if (w->GetAlpha() != 1.0f) continue;
    EXPECT_FLOAT_EQ(w->visual.GetColor().a, 1.0f) << w->name;
  }

  Click(kBookmarkX, BookmarkY(0));
  EXPECT_EQ(screen->m_selected_page, 0);
}

TEST_F(MapTest, GrantWaitsForTheCampaignsFade) {
  Progress(0, 1, 0, 0);
  // The campaign's fade form, as the campaign's entry makes it.
  GameForm fade("fade", nullptr);
  GameForm* const campaign_fade = logic->fade;
  logic->fade = &fade;
  fade.SetVisible(true);
  screen->SetProperty("medal_grant", "medal_gold");
  ASSERT_TRUE(OpenMap());
  Frames(10);
  EXPECT_EQ(screen->m_medal_phase, 0);
  EXPECT_FALSE(screen->IsPlayingAnimation("give_gold"));
  fade.SetVisible(false);
  Frames(2);
  EXPECT_EQ(screen->m_medal_phase, 1);
  EXPECT_TRUE(screen->IsPlayingAnimation("give_gold"));
  logic->fade = campaign_fade;
}

TEST_F(MapTest, ClickingTheCurrentCardKeepsThePage) {
  Progress(3, 1, 1, 2);
  ASSERT_TRUE(OpenMap());
  ASSERT_EQ(screen->m_selected_page, 2);
  Click(kPlaceCentres[1][0], kPlaceCentres[1][1]);
  EXPECT_EQ(profile->current_location, 1);
  EXPECT_EQ(screen->m_selected_page, 2);
  EXPECT_EQ(logic->GetStageIndex(), 2);

  // Another played place opens on its first page with all its bookmarks open.
  Click(kPlaceCentres[0][0], kPlaceCentres[0][1]);
  EXPECT_EQ(profile->current_location, 0);
  EXPECT_EQ(logic->GetLocationIndex(), 0);
  EXPECT_EQ(screen->m_selected_page, 0);
  for (int p = 1; p < 4; ++p) {
    EXPECT_TRUE(Shown(screen->m_bookmark_in[p])) << p;
    EXPECT_TRUE(screen->m_bookmark_in[p]->enabled) << p;
  }
  for (int p = 4; p < 14; ++p) EXPECT_FALSE(Shown(screen->m_bookmark_in[p])) << p;
  // The arrow points at the place still to be played.
  EXPECT_TRUE(Shown(screen->m_arrow_stage[3]));
}

TEST_F(MapTest, MedalCountsOfALocation) {
  Progress(3, 0, 2);
  profile->best_medals = {{2003, 3}, {2007, 0}, {1002, 2}};
  ASSERT_TRUE(OpenMap());
  EXPECT_EQ(Text(screen->m_gold_counts[2]), "1");
  EXPECT_EQ(Text(screen->m_spirit_counts[2]), "1");
  EXPECT_EQ(Text(screen->m_bronze_counts[2]), "");
  EXPECT_EQ(Text(screen->m_silver_counts[2]), "");
  EXPECT_EQ(Text(screen->m_silver_counts[1]), "1");
  EXPECT_EQ(Text(screen->m_gold_counts[0]), "");
}

TEST_F(MapTest, DamagedProgressDoesNotReachPastTheLists) {
  const struct {
    int reached_location, reached_stage, location;
  } cases[] = {{0, 40, 0}, {2, 40, 2}, {40, 3, 5}, {-3, -2, 0}, {6, 99, 99}};
  for (const auto& c : cases) {
    profile->best_medals = {{1, 7}, {2, -1}, {-5, 2}, {5013, 99}};
    profile->reached_location = c.reached_location;
    profile->reached_stage = c.reached_stage;
    profile->current_location = c.location;
    logic->current_location = nullptr;
    screen->Open();
    Frames(3);
    SCOPED_TRACE(testing::Message() << c.reached_location << "/" << c.reached_stage << "/" << c.location);
    EXPECT_GE(profile->current_location, 0);
    EXPECT_LT(profile->current_location, 6);
    // A medal outside 0-3 counts nowhere and marks no bookmark.
    EXPECT_EQ(Text(screen->m_spirit_counts[0]), "");
    EXPECT_EQ(Text(screen->m_bronze_counts[0]), "");
    EXPECT_FALSE(Shown(screen->m_corner_bronze[1]));
    EXPECT_EQ(profile->best_medals.size(), 4u);
    screen->SetFormState(GameForm::kHidden);
  }
}

TEST_F(MapTest, PlayAndBackLockTheMapAndAskTheCampaign) {
  Progress(1, 0, 1);
  ASSERT_TRUE(OpenMap());
  screen->OnPlay(nullptr);
  EXPECT_TRUE(screen->input_locked);
  EXPECT_EQ(logic->state, GameLogicState::Shop);
  ASSERT_TRUE(OpenMap());
  EXPECT_FALSE(screen->input_locked);
  screen->OnBack(nullptr);
  EXPECT_TRUE(screen->input_locked);
  EXPECT_EQ(logic->state, GameLogicState::ExitToMenu);
}

}  // namespace
}  // namespace map_test
