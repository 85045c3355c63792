// The sample campaign as it ships, through the running program: a new player's first stage
// from the main menu's start to the map with the next stage open, and the shop on the way
// from a won stage to the next location, where coins won buy a totem that is on the panel
// of the next level.
#include "game/campaign/campaign_fixture.h"

#include "engine/render/model_instance.h"
#include "game/play/campaign/shop/shop_button.h"
#include "game/play/campaign/shop/shop_goods.h"
#include "game/play/campaign/shop/shop_slot.h"
#include "game/play/campaign/shop/zantoro_shop.h"
#include "game/play/campaign/stage_screen.h"

namespace campaign_test {
namespace {

namespace S = GameLogicState;

class SampleCampaignTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    // The configuration's own campaign, goods and all; restored by the fixture.
    config->locations = saved_locations;
  }
  void TearDown() override {
    if (auto* shop = static_cast<ZantoroShop*>(logic->shop)) {
      if (shop->help) shop->help->SetFormState(GameForm::kHidden);
      shop->SetFormState(GameForm::kHidden);
    }
    CampaignTest::TearDown();
  }
  ZantoroShop* Shop() { return static_cast<ZantoroShop*>(logic->shop); }
  // A click at the centre of a window's model, where it is drawn.
  static void ClickWindow(GUIWindow* w) {
    ASSERT_NE(w, nullptr);
    ModelInstance* model = w->visual.GetModel();
    ASSERT_NE(model, nullptr) << w->name;
    const BoundingBox& box = model->bounds.world;
    Click(static_cast<int>((box.min.x + box.max.x) * 0.5f), static_cast<int>(768.0f - (box.min.y + box.max.y) * 0.5f));
  }
  // The shop up and idle: every grant given, its help page put away.
  bool ShopReady() {
    ZantoroShop* shop = Shop();
    return FramesUntil(
        [&] {
          if (shop->help && shop->help->visible) shop->help->SetFormState(GameForm::kHidden);
          return State() == S::Shop && shop->IsWorking() && shop->give_queue.empty();
        },
        600);
  }
  static bool Shown(const GUIWindow* w) { return w && w->visible; }
};

TEST_F(SampleCampaignTest, ANewPlayerWinsTheFirstStageAndComesBackToTheMapWithTheNextStageOpen) {
  StartCampaign();
  ASSERT_EQ(State(), S::ComicsQueue);
  ASSERT_TRUE(AnswerComics());
  ASSERT_EQ(State(), S::StageDialog);
  ASSERT_TRUE(SkipDialogue());
  ASSERT_TRUE(RunUntilState(S::StageMap, 300));
  ASSERT_EQ(logic->current_stage, &config->locations[0].stages[0]);
  ForgetTrail();

  ASSERT_TRUE(PlayFromTheMap());
  ASSERT_TRUE(WinTheLevel());
  // The results come up with the stage's score and a medal.
  ASSERT_TRUE(FramesUntil([&] { return logic->complete_screen->IsWorking(); }, 300));
  const std::string* medal = logic->complete_screen->GetProperty("medal");
  EXPECT_FALSE(medal == nullptr || medal->empty()) << "a first win earns a medal";
  EXPECT_GT(profile->coins, 0) << "and its coins";
  ASSERT_TRUE(LeaveTheResults());
  ASSERT_TRUE(LeaveTheLevel());
  // The next stage's dialogue comes first, then the map.
  ASSERT_TRUE(RunUntilState(S::StageDialog, 600));
  ASSERT_TRUE(SkipDialogue());
  ASSERT_TRUE(RunUntilState(S::StageMap, 300));
  EXPECT_EQ(Steps(), (Trail{S::Shop, S::FadeToLevel, S::HideMap, S::StartLevel, S::Level, S::ComputeResults, S::Results,
                            S::LevelWon, S::LevelOutro, S::LeaveLevel, S::MedalAward, S::StageDialog, S::StageMap}));
  EXPECT_EQ(profile->won_levels, (std::vector<int32_t>{0}));
  EXPECT_EQ(profile->reached_stage, 1);
  EXPECT_EQ(logic->current_stage, &config->locations[0].stages[1]);
  StageScreen* map = logic->stage_screen;
  ASSERT_TRUE(FramesUntil([&] { return map->IsWorking() && !map->m_medal_animating; }, 600));
  // The diary's bookmarks: the first two stages open, the third still shut.
  ASSERT_GT(map->m_bookmark_in.size(), 2u);
  EXPECT_TRUE(Shown(map->m_bookmark[1]));
  EXPECT_TRUE(map->m_bookmark_in[1]->enabled) << "the next stage is open";
  EXPECT_FALSE(map->m_bookmark_in[2]->enabled) << "the one after is not";
}

TEST_F(SampleCampaignTest, CoinsWonBuyATotemInTheShopOnTheWayToTheNextLevel) {
  // A checkpoint before the last stage of the first location, whose goods hold no totem;
  // the next location's first stage offers the scroll and the discard totem.
  const std::vector<LocationInfo>& locations = config->locations;
  ASSERT_GT(locations.size(), 1u);
  const int last = static_cast<int>(locations[0].stages.size()) - 1;
  profile->reached_location = 0;
  profile->current_location = 0;
  profile->reached_stage = last;
  profile->intro_shown = true;
  for (int s = 0; s < last; ++s) {
    profile->won_levels.push_back(GameLogicConfig::LevelKey(0, s));
    profile->best_medals[GameLogicConfig::LevelKey(0, s)] = Profile::kMaxMedal;
  }
  for (const LocationInfo& l : locations)
    for (const StageInfo& s : l.stages) profile->dialogs_seen[s.text_id] = true;
  profile->dialogs_seen["dialog_shop"] = true;
  profile->minigames_done[locations[1].minigame] = true;
  // Left over from the earlier stages: too little for a slot and a totem, enough with the
  // coins of any medal.
  profile->coins = 52;
  ZantoroShop* shop = Shop();
  ASSERT_NE(shop, nullptr);
  const int needed = shop->goods[kGoodsScroll].prices[1] + shop->goods[kGoodsTotemDiscard].prices[1];
  ASSERT_LT(profile->coins, needed);

  StartCampaign();
  ASSERT_TRUE(RunUntilState(S::StageMap, 10));
  ASSERT_EQ(logic->GetStageIndex(), last);
  // This stage's own shop visit (its goods are no totem): straight on to the level.
  ASSERT_TRUE(FramesUntil([&] { return logic->stage_screen->IsWorking(); }, 200));
  logic->stage_screen->FindChild("play_button")->FireEvent("on_click");
  ASSERT_TRUE(ShopReady());
  ClickWindow(shop->play_button);
  ASSERT_TRUE(RunUntilState(S::Level, 600));
  ASSERT_TRUE(FramesUntil([&] { return logic->level_screen->phase == LevelPhase::Play; }, 600));
  // The stage's goal reached at once: the board's first moves are no player, and the keys of
  // this wider board come down too slowly for them (the first stage above is won by moves).
  Frames(10);
  GamePanel::Instance()->level_complete = true;
  ASSERT_TRUE(RunUntilState(S::Results, 1500));
  ASSERT_TRUE(LeaveTheResults());
  const int won = profile->coins - 52;
  EXPECT_GT(won, 0);
  ASSERT_GE(profile->coins, needed) << "the stage paid " << won;
  ASSERT_TRUE(LeaveTheLevel());
  // The next location: its pages, then its map.
  ASSERT_TRUE(RunUntilState(S::ComicsQueue, 600));
  ASSERT_TRUE(AnswerComics(6000));
  ASSERT_TRUE(RunUntilState(S::StageMap, 300));
  ASSERT_EQ(logic->GetLocationIndex(), 1);
  ASSERT_EQ(logic->GetStageIndex(), 0);

  // The map's play button opens the shop with the stage's goods.
  ForgetTrail();
  ASSERT_TRUE(FramesUntil([&] { return logic->stage_screen->IsWorking(); }, 300));
  logic->stage_screen->FindChild("play_button")->FireEvent("on_click");
  ASSERT_TRUE(ShopReady());
  EXPECT_EQ(Steps(), (Trail{S::Shop}));
  EXPECT_EQ(*GoodsLevelPair(profile.get(), kGoodsTotemDiscard), LevelPair(2, 1));
  const int coins = profile->coins;
  ClickWindow(shop->FindChild("scroll_buy"));
  ClickWindow(shop->FindChild("totem_discard_buy"));
  ASSERT_EQ(*GoodsLevelPair(profile.get(), kGoodsTotemDiscard), LevelPair(2, 2)) << "the totem is bought";
  EXPECT_EQ(profile->coins, coins - needed);
  ClickWindow(shop->goods[kGoodsTotemDiscard].main_button);
  ASSERT_EQ(shop->slots[0].goods, kGoodsTotemDiscard) << "and placed";
  ClickWindow(shop->play_button);
  EXPECT_FALSE(IsMessageBoxOpen());
  ASSERT_TRUE(RunUntilState(S::Level, 600));
  EXPECT_EQ(Steps(), (Trail{S::Shop, S::FadeToLevel, S::HideMap, S::StartLevel, S::Level}));

  // The totem's stone is on the level's panel.
  GamePanel* panel = GamePanel::Instance();
  EXPECT_TRUE(panel->totem_owned);
  bool shown = false;
  for (size_t i = 0; i < panel->button_types.size(); ++i)
    if (panel->button_types[i] == GoodsToTotem(kGoodsTotemDiscard) && panel->totem_frames[i])
      shown = panel->totem_frames[i]->visible;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace campaign_test
