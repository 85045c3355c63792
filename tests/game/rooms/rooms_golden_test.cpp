// The screens between the levels as the player sees them: the trophy room presenting a new
// gold trophy, a dialogue over the dusk landscape, and a comics page with its prompt.
#include <gtest/gtest.h>

#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/play/campaign/trophy_screen.h"
#include "game/play/flow/comics_form.h"
#include "game/play/flow/dialog_screen.h"
#include "game/rooms/rooms_fixture.h"

namespace rooms_test {
namespace {

class RoomsGoldenTest : public RoomsTest {
 protected:
  void TearDown() override {
    User()->SetCapture(nullptr);
    RoomsTest::TearDown();
  }
};

TEST_F(RoomsGoldenTest, TrophyRoomPresentingANewTrophy) {
  Profile* profile = Profile::current;
  ASSERT_NE(profile, nullptr);
  profile->trophies = {1, 2, 0, 3, 0, 1, 2, 0, 0, 3};
  TrophyScreen room;
  room.SetProperty("add_trophy", "gold_3");
  room.Open();
  ASSERT_TRUE(FramesUntil([&] { return room.m_present_step == 1; }));
  Frames(20);
  EXPECT_TRUE(Golden(Screen(), "trophy_room"));
  delete room.m_hint_popup;
}

TEST_F(RoomsGoldenTest, DialogueOverTheLandscape) {
  // The landscape of the front end behind the speakers, without its menu.
  for (GUIWindow* w : User()->children)
    if (w->name == "MainMenu") {
      w->SetVisible(true);
      for (GUIWindow* child : w->children) child->SetVisible(child->name == "menu_background");
    }
  GameForm host("dialog_host", nullptr);
  host.LoadLayout(FormHandle("test\\forms\\dialog_host"));
  DialogScreen screen(&host);
  screen.skip_button->SetVisible(false);
  screen.text_back->SetVisible(false);
  screen.SetProperty("dialog_id", "dialog_0_01");
  screen.Open();
  ASSERT_TRUE(FramesUntil([&] { return !screen.line_pending && screen.AreSpeakersIdle(); }));
  Frames(5);
  EXPECT_TRUE(Golden(Screen(), "dialogue"));
}

TEST_F(RoomsGoldenTest, ComicsPageWithItsPrompt) {
  ComicsForm page("comics\\location_0_page_2", 0, nullptr, true);
  page.Open();
  ASSERT_TRUE(FramesUntil([&] { return page.GetFormState() == GameForm::kWorking; }, 5));
  Frames();
  for (GUIWindow* child : page.children)
    if (ModelInstance* m = child->visual.GetModel()) m->animation.SetTime(60.0f);
  ASSERT_TRUE(FramesUntil([&] { return page.prompt_shown; }, 5));
  Frames(60);
  EXPECT_TRUE(Golden(Screen(), "comics_page"));
}

}  // namespace
}  // namespace rooms_test
