// Hover hints: the delay before a hint shows, its place under the cursor and its following,
// the close when the cursor leaves, and the move from one watched window to another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/framework/game_form.h"
#include "game/framework/hint_manager.h"
#include "support/game_fixture.h"

namespace {
using game_test::GameFixture;
using game_test::kFrameSeconds;

class HintsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    spots = new GameForm("hint_spots", nullptr);
    spots->LoadLayout(FormHandle("test\\forms\\spots"));
    spots->Open();
    hint = new GameForm("hint_form", nullptr);
    hint->LoadLayout(FormHandle("test\\forms\\hint"));
    Frames(2);
    for (const char* name : {"left", "right", "edge"}) {
      HintBinding binding;
      binding.callback = DelegateHolder<sHintCallback&>(
          new cMemberDelegate<HintsTest, sHintCallback&>(this, &HintsTest::OnHint));
      binding.text_id = std::string("HINT_") + name;
      hints.Register(spots->FindChild(name), binding);
    }
  }
  void TearDown() override {
    delete hint;
    delete spots;
    GameFixture::TearDown();
  }
  void OnHint(sHintCallback& record) {
    asked.push_back(record.id);
    record.window = hint;
  }
  // Frames with the owner's update of the manager, the pointer at (x, y).
  void Hover(int x, int y, int frames) {
    MoveCursor(x, y);
    for (int i = 0; i < frames; ++i) {
      Frames();
      hints.Update(kFrameSeconds);
    }
  }
  Vec3 HintPosition() const {
    return Vec3(hint->world_matrix.m[3][0], hint->world_matrix.m[3][1], hint->world_matrix.m[3][2]);
  }

  GameForm* spots = nullptr;
  GameForm* hint = nullptr;
  GameHintManager hints;
  std::vector<std::string> asked;
};

TEST_F(HintsTest, AHintShowsAfterTheDelayBelowTheCursorAndFollowsIt) {
  Hover(132, 332, 20);  // 0.4 s on "left"
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(hint->visible);
  Hover(600, 600, 3);
  Hover(132, 332, 20);
  EXPECT_TRUE(asked.empty()) << "leaving restarted the delay";

  Hover(132, 332, 10);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), "HINT_left");
  EXPECT_TRUE(hint->visible);
  // The hint's box (x 0..64, y 704..768 in GUI units) hangs centred below the cursor (the
  // cursor's pixel row may round either way).
  const Vec2 cursor = GuiPoint(132, 332);
  EXPECT_NEAR(HintPosition().x, cursor.x - 32.0f, 0.5f);
  EXPECT_NEAR(HintPosition().y, cursor.y - 768.0f, 1.5f);

  Hover(140, 340, 2);
  const Vec2 moved = GuiPoint(140, 340);
  EXPECT_NEAR(HintPosition().x, moved.x - 32.0f, 0.5f) << "the hint follows the cursor";
  EXPECT_NEAR(HintPosition().y, moved.y - 768.0f, 1.5f);

  Hover(600, 600, 1);
  EXPECT_EQ(hint->form_state, GameForm::kDisappearing) << "leaving closes the hint at once";
  Hover(600, 600, 15);
  EXPECT_FALSE(hint->visible);
  EXPECT_TRUE(hints.shown.empty());
}

TEST_F(HintsTest, NearTheRightEdgeTheHintIsPushedInside) {
  Hover(1012, 332, 30);
  ASSERT_TRUE(hint->visible);
  EXPECT_NEAR(HintPosition().x + 64.0f, 1024.0f, 0.5f);
}

TEST_F(HintsTest, MovingToAnotherWatchedWindowReopensTheHintWithItsContent) {
  Hover(132, 332, 30);
  ASSERT_TRUE(hint->visible);
  Hover(332, 332, 1);
  EXPECT_EQ(hint->form_state, GameForm::kDisappearing);
  Hover(332, 332, 40);
  EXPECT_EQ(asked.back(), "HINT_right");
  EXPECT_TRUE(hint->visible);
  EXPECT_EQ(hint->form_state, GameForm::kWorking) << "reopened after its closing ended";
  EXPECT_NEAR(HintPosition().x, GuiPoint(332, 332).x - 32.0f, 0.5f);
}

TEST_F(HintsTest, DisabledWindowsShowHintsOnlyWhenAsked) {
  spots->FindChild("left")->SetEnable(false);
  Hover(132, 332, 40);
  EXPECT_TRUE(asked.empty());
  hints.enabled_only = false;
  Hover(132, 332, 40);
  EXPECT_FALSE(asked.empty());
}
}  // namespace
