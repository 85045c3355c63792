// Floating score labels: merging nearby scores into one label, the second label beyond the
// merge distance, the text while fading in, the time on screen, and the bounded formatter
// the labels' texts go through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/gui/gui_static.h"
#include "game/panel/panel_fixture.h"

namespace panel_test {
namespace {

// Adds scores at chosen places and follows the resulting labels through their phases: waiting,
// fading in, rising, fading out. FramesToPhase updates the whole panel until the oldest label has
// reached a phase, so scores can be added at a known point of its life. Up to the end of the
// fading in, a nearby score joins the label; from the rising on, it gets a label of its own.
class LabelsTest : public PanelTest {
 protected:
  float Wait() const { return GameLogicConfig::Instance()->lightning_time; }
  // Steps the labels through the panel until the first one reaches the phase.
  int FramesToPhase(int phase, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      // A label already past the phase counts as having reached it, and 0 means that no step was
      // needed; running out of frames gives -1, which the callers check for.
      if (!panel->score_labels.empty() && panel->score_labels.front()->phase >= phase) return i;
      panel->Update(kDt);
    }
    return -1;
  }
};

TEST_F(LabelsTest, ThreeScoresThirtyApartMergeIntoOneLabelBetweenThem) {
  StartLevel();
  for (int i = 0; i < 3; ++i) {
    const Vec3 p(400.0f + 30.0f * static_cast<float>(i), 300.0f, 0.0f);
    panel->AddScore(10, &p);
  }
  ASSERT_EQ(panel->score_labels.size(), 1u);
  FlyBonus* label = panel->score_labels.front();
  EXPECT_EQ(label->value, 30);
  // The scores stand at 400, 430 and 460, so their middle is 430.
  EXPECT_FLOAT_EQ(label->area.centre.x, 430.0f);
  EXPECT_FLOAT_EQ(label->area.centre.y, 300.0f);

  ASSERT_GE(FramesToPhase(FlyBonus::kFadingIn), 0);
  EXPECT_EQ(label->label->text, u"+30");
  // Placed so that the text's middle stands on the middle of the scores.
  const float x = label->label->world_matrix.m[3][0];
  EXPECT_NEAR(x + label->label->text_size.x * 0.5f, 430.0f, 0.01f);
  EXPECT_GT(label->label->text_size.x, 0.0f) << "the label's font (id 22) did not measure the text";
}

TEST_F(LabelsTest, AScoreAtTheMergeDistanceMakesASecondLabel) {
  struct Case {
    float dx;
    size_t labels;
  };
  // The distance must be below 100 to merge: 99 still joins the first label and 100 does not.
  for (const Case c : {Case{60.0f, 1}, Case{99.0f, 1}, Case{100.0f, 2}, Case{250.0f, 2}}) {
    SCOPED_TRACE(c.dx);
    // The start also clears the previous case's labels, which would otherwise be counted here.
    StartLevel();
    const Vec3 first(300.0f, 400.0f, 0.0f);
    const Vec3 second(300.0f + c.dx, 400.0f, 0.0f);
    panel->AddScore(10, &first);
    panel->AddScore(20, &second);
    EXPECT_EQ(panel->score_labels.size(), c.labels);
  }
}

TEST_F(LabelsTest, PointsWithoutAPlaceAddNoLabel) {
  StartLevel();
  const int before = panel->score;
  // A default Vec3 stands for no place: the points are added but nothing is drawn.
  const Vec3 origin;
  panel->AddScore(50, &origin);
  EXPECT_TRUE(panel->score_labels.empty());
  EXPECT_EQ(panel->score, before + 50);
}

TEST_F(LabelsTest, AScoreWhileFadingInUpdatesTheTextAndOneWhileRisingMakesANewLabel) {
  StartLevel();
  const Vec3 p(500.0f, 500.0f, 0.0f);
  panel->AddScore(10, &p);
  ASSERT_GE(FramesToPhase(FlyBonus::kFadingIn), 0);
  FlyBonus* label = panel->score_labels.front();
  panel->AddScore(15, &p);
  EXPECT_EQ(panel->score_labels.size(), 1u);
  EXPECT_EQ(label->label->text, u"+25") << "the text follows the merge at once";

  ASSERT_GE(FramesToPhase(FlyBonus::kRising), 0);
  panel->AddScore(5, &p);
  ASSERT_EQ(panel->score_labels.size(), 2u);
  // The first label keeps 10 + 15 = 25, and the late 5 goes to a new label at the back of the
  // list.
  EXPECT_EQ(label->value, 25);
  EXPECT_EQ(panel->score_labels.back()->value, 5);
}

TEST_F(LabelsTest, ALabelIsOnScreenForOnePointSixSecondsAfterItsWait) {
  StartLevel();
  const Vec3 p(200.0f, 200.0f, 0.0f);
  panel->AddScore(10, &p);
  const int waited = FramesToPhase(FlyBonus::kFadingIn);
  ASSERT_GE(waited, 0);
  // The wait can end only on a whole frame, so it may differ from the configured time by one
  // frame.
  EXPECT_NEAR(waited * kDt, Wait(), kDt * 1.01f);
  FlyBonus* label = panel->score_labels.front();
  const float start_y = label->label->world_matrix.m[3][1];
  int frames = 0;
  float risen = 0.0f;
  while (!panel->score_labels.empty() && frames < 1000) {
    // Taken once, in the first frame of the fading out, and before Update, which may remove the
    // label.
    if (label->phase == FlyBonus::kFadingOut && risen == 0.0f) risen = label->label->world_matrix.m[3][1] - start_y;
    panel->Update(kDt);
    ++frames;
  }
  EXPECT_NEAR(frames * kDt, 1.6f, 2.0f * kDt);
  // 0.8 s at 40 units per second.
  EXPECT_NEAR(risen, 32.0f, 40.0f * kDt * 1.5f);
}

TEST(FormatStringTest, WritesNumbersAndCutsWhatDoesNotFit) {
  char buffer[kFormatStringSize];
  EXPECT_EQ(FormatString(buffer, "%d", 42), 2);
  EXPECT_STREQ(buffer, "42");

  const std::string longer(400, 'x');
  const int written = FormatString(buffer, "%s", longer.c_str());
  // The result is the number of characters written, not the length the full text would have needed
  // as with snprintf; one place is kept for the closing zero.
  EXPECT_EQ(written, kFormatStringSize - 1);
  EXPECT_EQ(std::string(buffer), std::string(kFormatStringSize - 1, 'x'));
}

}  // namespace
}  // namespace panel_test
