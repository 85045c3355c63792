// A new player's first level: the key-chip hint shows its text over the board, and the first
// press after a second takes it away and starts the swap tutorial, whose pointer and text
// show until the swap is made.
#include "engine/render/model_instance.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

class FirstLevelTutorialTest : public LevelTest {
 protected:
  // Whether the form and the named child of it are on screen.
  static bool Showing(GameForm* form, const char* child = nullptr) {
    if (!form || !form->visible || form->GetFormState() == GameForm::kHidden) return false;
    if (!child) return true;
    GUIWindow* w = form->FindChild(child);
    if (!w || !w->visible) return false;
    // On the 1024 x 768 screen, not only switched on.
    const ModelInstance* model = w->visual.GetModel();
    if (!model) return true;
    const BoundingBox& box = model->bounds.world;
    return box.min.x >= 0.0f && box.max.x <= 1024.0f && box.min.y >= 0.0f && box.max.y <= 768.0f;
  }
};

TEST_F(FirstLevelTutorialTest, TheKeyHintShowsItsTextThenTheSwapTutorialItsPointer) {
  profile->hint_bits.assign(Profile::kHintBits, false);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StepUntil([&] { return logic->IsHintShown(); }, 1200)) << "phase " << Phase();
  Step(30);
  EXPECT_TRUE(Showing(logic->help, "game_help_window"));
  EXPECT_TRUE(Showing(logic->help, "text"));
  EXPECT_TRUE(Showing(logic->click_here, "arrow_left"));
  EXPECT_FALSE(Showing(logic->click_here, "click_here_window"));

  // The press after the second ends the hint; the swap tutorial follows on a calm board.
  Step(70);
  ClickStepping(100, 700);
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::SwapHintSelect; }, 600)) << "phase " << Phase();
  Step(30);
  EXPECT_TRUE(Showing(logic->help, "text"));
  EXPECT_TRUE(Showing(logic->click_here, "click_here_window"));
  EXPECT_TRUE(Showing(logic->click_here, "arrow_left"));
}

}  // namespace
}  // namespace level_test
