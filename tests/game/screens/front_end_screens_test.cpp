// Golden pictures of the front end's windows and boxes over the game's main menu: the name
// prompt of a start without players, the new-record box and the records table it leads to,
// the users menu's delete question and its box for a taken name, the menu's help page and
// the credits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/zantoro_top_score.h"
#include "game/framework/message_boxes.h"
#include "game/menu/menu_fixture.h"
#include "tests/game/screens/labels.h"

namespace menu_test {
namespace {

// Brings up front-end windows by the player's own routes, such as clicks, typed text and hovering,
// and compares the screen with stored pictures. Each test waits until a window reports that it is
// working before taking the picture, so that opening animations do not show. The players' list and
// the score table are changed first where the window depends on them. Some windows are also
// checked for labels that fit, which a picture alone would not explain.
constexpr int kOkX = 512, kOkY = 478;  // the OK box's button
// Clicks go to fixed screen positions, so moving these buttons in the layout means changing the
// numbers here as well.
constexpr int kAcceptX = 402, kEntryButtonY = 493;
constexpr int kPlayersY = 334, kHelpY = 544;

class FrontEndScreensTest : public MenuTest {
 protected:
  // The pointer out of the way, two frames, and the picture.
  static ::testing::AssertionResult Picture(const char* name) {
    MoveCursor(1010, 10);
    Frames(2);
    return Golden(Screen(), name);
  }
  // Null counts as not working, so a wait simply goes on while a window does not exist.
  static bool Working(GameForm* f) { return f && f->IsWorking(); }
  // Exactly these players, the last one current.
  static void Players(const std::vector<std::u16string>& names) {
    ProfileList* list = ProfileManager::instance->profiles;
    for (const std::u16string& name : names) list->Add(name);
    // The names to remove are collected first, because removing a player while walking the list
    // would disturb the iteration.
    std::vector<std::u16string> others;
    for (const auto& [name, profile] : list->Profiles())
      if (std::find(names.begin(), names.end(), name) == names.end()) others.push_back(name);
    // The new current player is chosen before the others are removed, so the list never has to
    // drop the one in use. The given names must not be empty, as the last one is read here.
    list->Select(names.back());
    for (const std::u16string& name : others) list->Remove(name);
  }
};

TEST_F(FrontEndScreensTest, TheNamePromptOfAStartWithoutPlayers) {
  menu->Close();
  ASSERT_TRUE(FramesUntil([this] { return !menu->visible; }));
  // The only player is removed while the menu is hidden; opening it again with nobody in the list
  // is what brings up the prompt.
  ASSERT_TRUE(ProfileManager::instance->profiles->Remove(game_test::kPlayer));
  menu->Open();
  GameEnterName* box = EnterNameBoxInstance();
  ASSERT_TRUE(FramesUntil([box] { return Working(box); }));
  platform_testing::PushText(App()->GetWindow(), "Wren");
  Frames(2);
  EXPECT_TRUE(Picture("name_prompt"));
}

TEST_F(FrontEndScreensTest, TheNewRecordBoxAndTheRecordsTable) {
  ZantoroTopScore* table = ZantoroTopScore::current;
  ASSERT_NE(table, nullptr);
  // Both scores go in before the menu is reopened, since the box for a new record appears on that
  // opening.
  table->AddRecord(game_test::kPlayer, 1250000);
  table->AddRecord(u"Marigold", 640000);
  Reopen();
  GameOkBox* box = OkBoxInstance();
  ASSERT_TRUE(FramesUntil([box] { return Working(box); }));
  EXPECT_TRUE(Picture("new_record"));
  Click(kOkX, kOkY);
  ASSERT_TRUE(FramesUntil([this] { return menu->records_window->IsWorking(); }));
  EXPECT_TRUE(screens_test::LabelsFit(menu->records_window));
  EXPECT_TRUE(Picture("records"));
}

TEST_F(FrontEndScreensTest, TheUsersMenusDeleteQuestionAndTakenNameBox) {
  Players({u"Marigold", u"Wren", u"Tobias"});
  Click(kMenuX, kPlayersY);
  GameProfile* users = menu->users_window;
  ASSERT_TRUE(FramesUntil([users] { return Working(users); }));

  users->FindChild("delete")->FireEvent("on_click");
  GameYesNoBox* question = YesNoBoxInstance();
  ASSERT_TRUE(FramesUntil([question] { return Working(question); }));
  EXPECT_TRUE(screens_test::LabelsFit(users));
  EXPECT_TRUE(Picture("users_delete_question"));
  question->FindChild("no")->FireEvent("on_click");
  // The question must be gone before the next button is fired, so that the name box does not open
  // beneath it.
  ASSERT_TRUE(FramesUntil([question] { return !question->visible; }));
  EXPECT_EQ(ProfileManager::instance->profiles->Count(), 3u) << "no keeps the player";

  users->FindChild("new")->FireEvent("on_click");
  GameEnterName* name_box = EnterNameBoxInstance();
  ASSERT_TRUE(FramesUntil([name_box] { return Working(name_box); }));
  // Wren is one of the three players set up above, so accepting this name leads to the box for a
  // taken name instead of a fourth player.
  platform_testing::PushText(App()->GetWindow(), "Wren");
  Frames(2);
  Click(kAcceptX, kEntryButtonY);
  GameOkBox* taken = OkBoxInstance();
  // The wait covers both boxes, because the picture should show the message without the name box
  // still closing behind it.
  ASSERT_TRUE(FramesUntil([taken, name_box] { return Working(taken) && !name_box->visible; }));
  EXPECT_TRUE(Picture("users_name_taken"));
  taken->FindChild("ok")->FireEvent("on_click");
  ASSERT_TRUE(FramesUntil([taken] { return !taken->visible; }));
}

TEST_F(FrontEndScreensTest, TheMenusHelpPage) {
  Click(kMenuX, kHelpY);
  GameForm* help = menu->help_state->window;
  ASSERT_TRUE(FramesUntil([help] { return Working(help); }));
  EXPECT_TRUE(screens_test::LabelsFit(help));
  EXPECT_TRUE(Picture("menu_help"));
}

TEST_F(FrontEndScreensTest, TheCredits) {
  // No click is made: twelve hovers, three rounds over the four menu buttons in order, are what
  // opens the credits.
  for (int pass = 0; pass < 3; ++pass)
    for (int button = 0; button < 4; ++button) Hover(button);
  GameForm* credits = menu->credits_form;
  ASSERT_NE(credits, nullptr);
  ASSERT_TRUE(FramesUntil([credits] { return credits->IsWorking(); }));
  // Every line has come in.
  Frames(175);
  // The credits are checked again after the long wait, so that a form which closed in the meantime
  // is reported as such and not as a wrong picture.
  ASSERT_TRUE(credits->visible);
  EXPECT_TRUE(screens_test::LabelsFit(credits));
  EXPECT_TRUE(Picture("credits"));
}

}  // namespace
}  // namespace menu_test
