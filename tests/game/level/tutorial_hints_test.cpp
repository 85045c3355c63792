// Where a tutorial hint puts its pointer: the "click here" frame beside the arrow's tip, the
// help text lifted out of the way when the arrow would cover it, and the hints that show
// their text alone.
#include "engine/core/text.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/model_instance.h"
#include "game/play/level/board/link.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

class TutorialHintsTest : public LevelTest {
 protected:
  static Vec2 Translation(const GUIWindow* w) { return Vec2(w->world_matrix.m[3][0], w->world_matrix.m[3][1]); }
  static const BoundingBox& Box(GUIWindow* form, const char* child) {
    return form->FindChild(child)->visual.GetModel()->bounds.world;
  }
};

TEST_F(TutorialHintsTest, TheFrameSitsBesideTheArrowsTip) {
  const Vec3 at(100.0f, 250.0f, 0.0f);
  logic->ShowHint(13, false, &at);
  Frames(2);
  GameForm* pointer = logic->click_here;
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(logic->GetState(), GameLogicState::HintShown);
  ASSERT_TRUE(pointer->FindChild("click_here_window")->visible);
  ASSERT_FALSE(pointer->FindChild("arrow_right")->visible);
  // The arrow's corner at the target moved by the offset; the frame's corner half an arrow
  // further up and right.
  const BoundingBox& arrow = Box(pointer, "arrow_left");
  const BoundingBox& frame = Box(pointer, "click_here_window");
  const Vec3 tip(at.x + 20.0f, at.y + 20.0f, 0.0f);
  EXPECT_NEAR(arrow.min.x, tip.x, 0.5f);
  EXPECT_NEAR(arrow.min.y, tip.y, 0.5f);
  EXPECT_NEAR(frame.min.x, tip.x + (arrow.max.x - arrow.min.x) * 0.5f, 0.5f);
  EXPECT_NEAR(frame.min.y, tip.y + (arrow.max.y - arrow.min.y) * 0.5f, 0.5f);
  // The label moves with its frame.
  const BoundingBox& label = Box(pointer, "text");
  EXPECT_GT(label.min.x, frame.min.x);
  EXPECT_LT(label.max.x, frame.max.x);
  EXPECT_GT(label.min.y, frame.min.y);
  EXPECT_LT(label.max.y, frame.max.y);
}

TEST_F(TutorialHintsTest, AnArrowOverTheHelpTextLiftsTheTextOutOfItsWay) {
  // The help panel spans x 100..620 and y 34..184 of the GUI, below the board.
  const struct {
    int hint;
    Vec3 at;
    bool moved;
  } kCases[] = {
      {13, {400.0f, 300.0f, 0.0f}, false}, {13, {400.0f, 150.0f, 0.0f}, true},  {1, {500.0f, 100.0f, 0.0f}, true},
      {1, {700.0f, 100.0f, 0.0f}, false},  {5, {300.0f, 150.0f, 0.0f}, true},   {5, {860.0f, 150.0f, 0.0f}, false},
      {27, {240.0f, 180.0f, 0.0f}, true},  {27, {240.0f, 260.0f, 0.0f}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "hint " << c.hint << " at " << c.at.x << "," << c.at.y);
    logic->ShowHint(c.hint, false, &c.at);
    ASSERT_NE(logic->help, nullptr);
    const Vec2 help = Translation(logic->help);
    EXPECT_FLOAT_EQ(help.x, 0.0f);
    EXPECT_FLOAT_EQ(help.y, c.moved ? 400.0f : 0.0f);
    logic->HideHints();
  }
}

// The swap tutorial with no swap on the board and the minigames' help: the text only, no
// pointer, and the campaign stays in the state it was in.
TEST_F(TutorialHintsTest, TextOnlyHintsLeaveTheStateAsItWas) {
  const struct {
    int hint;
    bool second_step;
    const char* text_id;
  } kCases[] = {
      {0, false, "hint_0"},           {0, true, "hint_0"},
      {19, false, "minigame_0_help"}, {20, false, "minigame_1_help"},
      {21, false, "minigame_2_help"}, {22, false, "minigame_3_help"},
      {23, false, "minigame_4_help"},
  };
  const Vec3 at(400.0f, 300.0f, 0.0f);
  for (const auto& c : kCases)
    for (int state : {GameLogicState::Level, GameLogicState::Minigame}) {
      SCOPED_TRACE(testing::Message() << "hint " << c.hint << (c.second_step ? " second step" : "") << " in state "
                                      << state);
      for (GameForm* form : {logic->click_here, logic->help})
        if (form) form->SetFormState(GameForm::kHidden);
      LinkManager::Instance()->hint_connection = nullptr;
      logic->hint_connection = nullptr;
      logic->state = state;
      logic->saved_state = GameLogicState::StageMap;
      profile->hint_bits[static_cast<size_t>(c.hint)] = false;
      logic->ShowHint(c.hint, c.second_step, &at);
      Frames(2);
      EXPECT_EQ(logic->GetState(), state);
      EXPECT_TRUE(profile->hint_bits[static_cast<size_t>(c.hint)]);
      ASSERT_NE(logic->help, nullptr);
      EXPECT_TRUE(logic->help->visible);
      const std::u16string wanted = GUISystem::Live()->text_manager->GetText(c.text_id);
      EXPECT_FALSE(wanted.empty());
      const std::string* text = logic->help->FindChild("text")->GetProperty("text");
      EXPECT_EQ(text ? *text : "", ToUtf8(wanted));
      EXPECT_FALSE(logic->click_here && logic->click_here->visible) << "no pointer";
      EXPECT_EQ(Selector::Instance()->tutorial_target, nullptr);
      logic->HideHints();
      EXPECT_EQ(logic->GetState(), state) << "hiding the text leaves the state too";
    }
  logic->state = GameLogicState::None;
}

}  // namespace
}  // namespace level_test
