// The sand pile: where grains land and when, sand spilling past full columns, relaxing
// that ends for every steepness, the leak, and the bonus of a full glass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/random.h"
#include "game/panel/panel_fixture.h"
#include "game/play/level/board/sand.h"

namespace panel_test {
namespace {

// The fixture writes straight into the fields of the shared Sand object, so each test starts from
// known geometry and tuning and can set heights, level and grains by hand. SetUp gives the glass
// its position and size, and Pile then has to run before a test adds sand, since it sets the
// columns and the mode.
class SandTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    config = GameLogicConfig::Instance();
    // The config outlives the test, so the tuning values that tests overwrite are copied here and
    // put back in TearDown. Only the GameFactors part is copied.
    saved = *static_cast<GameFactors*>(config);
    StartLevel();
    sand = Sand::Instance();
    ASSERT_NE(sand, nullptr);
    // A glass of known size, whatever the panel's picture.
    sand->has_area = true;
    // With a width of 200 the glass spans x from 400 to 600, and the tests take their drop
    // positions from that.
    sand->centre_x = 500.0f;
    sand->centre_y = 100.0f;
    sand->width = 200.0f;
    sand->height = 40.0f;
  }
  void TearDown() override {
    static_cast<GameFactors&>(*config) = saved;
    PanelTest::TearDown();
  }
  // A fresh pile of n columns with the given tuning.
  void Pile(unsigned n, float max_diff, float leak = 0.0f, float slide = 0.0f) {
    // The column count and tuning are set before BuildModel runs. Tests rely on all columns being
    // empty afterwards, even when the previous pile was full.
    sand->SetColumnCount(n);
    sand->max_diff = max_diff;
    sand->leak_speed = leak;
    sand->mass_speed = slide;
    sand->col_speed = 5.0f;
    sand->mode = Sand::kFilling;
    sand->grains.clear();
    sand->bonus_fill = 0.0f;
    sand->BuildModel();
  }
  // Writing the bound as i + 1 < size keeps an empty pile from wrapping size_t around; fewer than
  // two columns give 0.
  float MaxNeighbourDifference() const {
    float worst = 0.0f;
    for (size_t i = 0; i + 1 < sand->heights.size(); ++i)
      worst = std::max(worst, std::fabs(sand->heights[i] - sand->heights[i + 1]));
    return worst;
  }

  GameLogicConfig* config = nullptr;
  GameFactors saved;
  Sand* sand = nullptr;
};

TEST_F(SandTest, GrainsOutsideTheGlassAreIgnoredAndOnesBelowItLandAtOnce) {
  Pile(11, 0.25f);
  // One unit beyond either edge, 400 and 600.
  const float outside_left[2] = {399.0f, 300.0f};
  const float outside_right[2] = {601.0f, 300.0f};
  sand->DropGrain(outside_left, 0.03f);
  sand->DropGrain(outside_right, 0.03f);
  EXPECT_TRUE(sand->grains.empty());
  EXPECT_TRUE(sand->dust.empty());

  const float below[2] = {450.0f, 50.0f};
  sand->DropGrain(below, 0.03f);
  ASSERT_EQ(sand->grains.size(), 1u);
  EXPECT_FLOAT_EQ(sand->grains[0].delay, 0.0f);
  // Eleven columns have ten gaps across the 200 units, so x = 450 gives (450 - 400) / 200 * 10 =
  // 2.5, halfway between columns 2 and 3.
  EXPECT_FLOAT_EQ(sand->grains[0].column, 2.5f);
  EXPECT_EQ(sand->dust.size(), 1u);
}

TEST_F(SandTest, TheFallTimeComesFromTheDropHeightSpeedAndAcceleration) {
  Pile(11, 0.25f);
  struct Case {
    float speed;
    float acceleration;
    float expected;  // for a drop of 300 units
  };
  // The time solves d = v t + a t² / 2, so t = (sqrt(v² + 2 a d) - v) / a, about 0.53 s for v =
  // 300, a = 1000 and d = 300. That formula divides by zero at a = 0, where the answer is d / v. A
  // speed of 0 must still give a finite time: 300 s, as if it were 1.
  for (const Case c : {Case{300.0f, 0.0f, 1.0f}, Case{150.0f, 0.0f, 2.0f},
                       Case{300.0f, 1000.0f, (std::sqrt(300.0f * 300.0f + 2.0f * 1000.0f * 300.0f) - 300.0f) / 1000.0f},
                       // A slowing fall would never arrive: no acceleration is taken below 0.
                       Case{300.0f, -1000.0f, 1.0f}, Case{0.0f, 0.0f, 300.0f}}) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.acceleration);
    config->sand_dust_speed = c.speed;
    config->sand_dust_acceleration = c.acceleration;
    sand->grains.clear();
    const float p[2] = {500.0f, 400.0f};
    sand->DropGrain(p, 0.03f);
    ASSERT_EQ(sand->grains.size(), 1u);
    EXPECT_NEAR(sand->grains[0].delay, c.expected, 1e-4f);
    EXPECT_TRUE(std::isfinite(sand->grains[0].delay));
  }
}

TEST_F(SandTest, EveryDroppedGrainLandsAndItsDustEnds) {
  Pile(11, 0.25f);
  config->sand_dust_speed = -50.0f;
  config->sand_dust_acceleration = -5000.0f;
  const float p[2] = {520.0f, 700.0f};
  sand->DropGrain(p, 0.03f);
  // The frame limit turns a grain that never lands into a failed test instead of an endless loop.
  for (int i = 0; i < 100000 && !(sand->grains.empty() && sand->dust.empty()); ++i) sand->Update(kDt);
  EXPECT_TRUE(sand->grains.empty());
  EXPECT_TRUE(sand->dust.empty());
  EXPECT_GT(sand->level, 0.0f);
}

TEST_F(SandTest, SandSpillsPastFullColumnsAndWhatNoColumnHoldsIsLost) {
  // Heights lie between 0 and 1, so a max_diff of 1 keeps relaxing from moving sand and only the
  // spilling shows.
  Pile(6, 1.0f);
  sand->heights = {0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
  sand->level = sand->AverageHeight();
  // 0.1 of the glass is 0.6 column units into column 2, which is full: it goes to the
  // nearest columns with room on both sides, half each.
  sand->AddSand(0.1f, 2.0f);
  // Columns 1 and 3 are full as well, so the two halves of 0.3 travel on to column 0 (0.5 + 0.3)
  // and column 4 (0 + 0.3).
  EXPECT_NEAR(sand->heights[0], 0.8f, 1e-5f);
  EXPECT_NEAR(sand->heights[4], 0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(sand->heights[1], 1.0f);

  // More than the glass holds: it fills and the rest is lost.
  sand->AddSand(5.0f, 3.0f);
  for (float h : sand->heights) EXPECT_FLOAT_EQ(h, 1.0f);
  EXPECT_FLOAT_EQ(sand->level, 1.0f);

  // A pair with room for the whole amount takes it in its shares.
  Pile(6, 1.0f);
  sand->AddSand(0.05f, 2.25f);
  // 0.05 of six columns is 0.3 units. Position 2.25 lies a quarter of the way to column 3, so
  // column 2 takes 0.225 and column 3 takes 0.075.
  EXPECT_NEAR(sand->heights[2], 0.3f * 0.75f, 1e-5f);
  EXPECT_NEAR(sand->heights[3], 0.3f * 0.25f, 1e-5f);
}

TEST_F(SandTest, RelaxingEndsWithNeighboursWithinTheLimitForEveryMaxDiff) {
  for (float max_diff : {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f}) {
    SCOPED_TRACE(max_diff);
    Pile(128, max_diff);
    // A fixed seed repeats the same heights on each run, so a failing round can be reproduced.
    GlobalRandom().Reset(7);
    for (int round = 0; round < 200; ++round) {
      for (float& h : sand->heights) h = RandomUnit();
      sand->level = sand->AverageHeight();
      sand->Relax();
      ASSERT_LE(MaxNeighbourDifference(), max_diff + Sand::kRelaxSlack) << "round " << round;
    }
    // Through the update too, with grains landing.
    Pile(128, max_diff, 0.04f, 5.0f);
    for (int i = 0; i < 300; ++i) {
      // Multiplying by 127 keeps the position within the 128 columns, whose last index is 127.
      sand->AddSand(0.01f, RandomUnit() * 127.0f);
      sand->Update(kDt);
      ASSERT_LE(MaxNeighbourDifference(), max_diff + Sand::kRelaxSlack) << "frame " << i;
    }
  }
}

TEST_F(SandTest, APileLeftAloneLeaksAtTheLeakSpeedAndSlidesTowardsTheFirstColumn) {
  Pile(10, 1.0f, 0.04f, 0.0f);
  sand->heights.assign(10, 0.5f);
  sand->level = 0.5f;
  for (int i = 0; i < 50; ++i) sand->Update(kDt);  // one second
  EXPECT_NEAR(sand->level, 0.5f - 0.04f, 1e-4f);
  // The leak takes 0.04 of the whole glass, which is 0.4 units over ten columns. All of it comes
  // out of column 0: 0.5 - 0.4 = 0.1.
  EXPECT_NEAR(sand->heights[0], 0.1f, 1e-4f) << "the leak takes column 0 first";

  Pile(10, 1.0f, 0.0f, 5.0f);
  sand->heights = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.8f};
  sand->level = sand->AverageHeight();
  for (int i = 0; i < 200; ++i) sand->Update(kDt);
  EXPECT_GT(sand->heights[0], 0.7f) << "the sand slid to column 0";
  EXPECT_NEAR(sand->level, 0.08f, 1e-4f) << "sliding keeps the mass";
}

TEST_F(SandTest, AFullGlassGivesTheBonusAndDrainsInTenSeconds) {
  Pile(20, 0.25f);
  sand->has_coin = true;
  sand->coin_box = OrientedBox(Vec3(-15.0f, -15.0f, 0.0f), Vec3(15.0f, 15.0f, 0.0f));
  sand->heights.assign(20, 1.0f);
  sand->level = 1.0f;
  const int score = panel->score;
  const size_t items_before = panel->items->items.size();
  sand->Update(kDt);
  EXPECT_EQ(sand->mode, Sand::kBonus);
  EXPECT_EQ(panel->score, score + 1500);
  EXPECT_EQ(PanelText("sand_bonus_score"), "+1500");
  // 200 units of glass, 30 a coin: six coins, 0.1 s apart after a second.
  const int k = 6;
  ASSERT_EQ(panel->items->items.size(), items_before + k);
  for (int j = 0; j < k; ++j)
    EXPECT_NEAR(panel->items->items[items_before + static_cast<size_t>(j)]->delay, 1.0f + 0.1f * j, 1e-5f);

  // Grains landing now add no sand.
  const float p[2] = {500.0f, 50.0f};
  sand->DropGrain(p, 0.03f);
  int frames = 0;
  while (sand->mode == Sand::kBonus && frames < 2000) {
    sand->Update(kDt);
    ++frames;
  }
  // Two frames of tolerance cover the rounding of the drain to whole updates.
  EXPECT_NEAR(frames * kDt, 10.0f, 2.0f * kDt);
  EXPECT_EQ(sand->mode, Sand::kFilling);
  EXPECT_FLOAT_EQ(sand->level, 0.0f);
  // A grain of 0.03 that lands during the bonus leaves the level alone and adds a tenth of its
  // amount to bonus_fill.
  EXPECT_NEAR(sand->bonus_fill, 0.003f, 1e-6f);
}

TEST_F(SandTest, TheCoinRowNeedsACoinWidthAndHoldsAtMostOneCoinPerColumn) {
  struct Case {
    float coin_width;
    unsigned columns;
    size_t coins;
  };
  // A width of 0 must give no coins rather than a division by zero. A width of 1 would fit 200
  // coins but is capped at the 20 columns, and a width of 50 fits 200 / 50 = 4.
  for (const Case c : {Case{0.0f, 20, 0}, Case{1.0f, 20, 20}, Case{50.0f, 20, 4}}) {
    SCOPED_TRACE(c.coin_width);
    panel->items->Clear();
    Pile(c.columns, 0.25f);
    sand->has_coin = true;
    sand->coin_box = OrientedBox(Vec3(0.0f, 0.0f, 0.0f), Vec3(c.coin_width, 10.0f, 0.0f));
    sand->SetMode(true);
    EXPECT_EQ(panel->items->items.size(), c.coins);
  }
}

TEST_F(SandTest, ABonusFillOfOneKeepsTheGlassInBonusModeUntilTheNextPile) {
  Pile(10, 0.25f);
  sand->SetMode(true);
  // The grain adds 0.003, which would make 1.002, so the fill is clamped to exactly 1. The 800
  // updates last 16 s, well past the usual ten-second drain, and the mode still holds until
  // ResetPile.
  sand->bonus_fill = 0.999f;
  sand->grains.push_back(Sand::Grain{0.0f, 3.0f, 0.03f});
  for (int i = 0; i < 800; ++i) sand->Update(kDt);
  EXPECT_EQ(sand->mode, Sand::kBonus);
  EXPECT_FLOAT_EQ(sand->bonus_fill, 1.0f);
  EXPECT_FLOAT_EQ(sand->level, 0.0f);
  sand->ResetPile();
  EXPECT_EQ(sand->mode, Sand::kFilling);
  EXPECT_FLOAT_EQ(sand->bonus_fill, 0.0f);
}

}  // namespace
}  // namespace panel_test
