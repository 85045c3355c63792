// The game's main menu: the new-record message and the records it fills, the credits trick
// over the four watched buttons, the owl's blink timed by the engine's generator, the fade
// to the campaign (which pauses the rest), the paged help from the options window and the
// trophy held back until the records window closes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/message_boxes.h"
#include "game/menu/menu_fixture.h"
#include "game/play/flow/game_logic.h"
#include "game/play/flow/help_window.h"
#include "game/play/level/panel/game_panel.h"
#include "platform/dinput.h"
#include "support/log_capture.h"

namespace menu_test {
namespace {

constexpr int kOkX = 512, kOkY = 478;  // the OK box's button
constexpr int kRecordsOkX = 512, kRecordsOkY = 572;

// Searches the children of the "user" window afresh on each call, so null means that the form has
// left the window tree and is not merely hidden. A window named "credits" that is not a GameForm
// gives null as well.
GameForm* Credits() {
  for (GUIWindow* w : GUIWindowManager::Instance()->GetWindow("user")->children)
    if (w->name == "credits") return dynamic_cast<GameForm*>(w);
  return nullptr;
}

TEST_F(MenuTest, TheFirstOpeningShowsNoNewRecordAChangedTableShowsOneAndOkOpensTheRecords) {
  ZantoroTopScore* table = ZantoroTopScore::current;
  ASSERT_NE(table, nullptr);
  ASSERT_FALSE(table->records.empty()) << "the default records are there from the start";
  EXPECT_FALSE(IsMessageBoxOpen()) << "no message on the first opening";
  Reopen();
  EXPECT_FALSE(IsMessageBoxOpen()) << "nor on a later one while the table is the same";

  // A campaign that ends with the best score of the table.
  table->AddRecord(game_test::kPlayer, 2000000);
  // Reopen returns as soon as the menu works or an OK box exists, so the box may still be fading
  // in here and its working state is waited for separately.
  Reopen();
  GameOkBox* box = OkBoxInstance();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(FramesUntil([box] { return box->IsWorking(); }));
  EXPECT_EQ(TextOf(box->FindChild("title_text_0")), Text("new_record_title"));
  // The records window holds the table, best first, up to its ten lines.
  EXPECT_EQ(TextOf(menu->records_window->FindChild("record_0")), ToUtf8(game_test::kPlayer));
  // 2000000 beats the default best of 1000000, so every old record moves down one line: the former
  // best shows in score_1 and the former ninth in score_9.
  EXPECT_EQ(TextOf(menu->records_window->FindChild("score_0")), "2000000");
  EXPECT_EQ(TextOf(menu->records_window->FindChild("score_1")), "1000000");
  EXPECT_EQ(TextOf(menu->records_window->FindChild("score_9")), "100") << "the lowest record fell out";
  // The first place is a gold "records" trophy for the player.
  ASSERT_NE(Profile::current, nullptr);
  EXPECT_EQ(Profile::current->trophies[static_cast<size_t>(TrophyKindIndex("records"))], 3);

  Click(kOkX, kOkY);
  ASSERT_TRUE(FramesUntil([this] { return menu->records_window->IsWorking(); }));
  // The click must go through the menu's state machine, with the records state as the current
  // sub-state, and not just make the window visible.
  EXPECT_EQ(menu->owner->sub_state, menu->records_state.Get());
  Click(kRecordsOkX, kRecordsOkY);
  ASSERT_TRUE(FramesUntil([this] { return !menu->records_window->visible; }));
  // The new record is still in the table, so this reopening checks that the menu remembers having
  // announced it.
  Reopen();
  EXPECT_FALSE(IsMessageBoxOpen()) << "shown once";
}

// Steps of a hover script: a button index, kAway (over none of them) or kKey (a key
// pressed and released).
constexpr int kAway = -1, kKey = -2;

// Each case replays a list of hovers and key taps, one step after another, and then looks at
// whether the menu has made a credits form.
TEST_F(MenuTest, ThreeOrderedPassesOverTheFourButtonsOpenTheCredits) {
  const std::vector<int> pass = {0, 1, 2, 3};
  auto passes = [&](int n) {
    std::vector<int> steps;
    for (int i = 0; i < n; ++i) steps.insert(steps.end(), pass.begin(), pass.end());
    return steps;
  };
  // Takes the first list by value and returns it with the second appended, so the calls can be
  // nested without changing the shared pass.
  auto then = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<int> steps;
    bool credits;
  };
  // In the third case two rounds are complete when 0, 2 breaks the order and clears them. The
  // single pass that follows makes one round, so no credits open. The key case ends the same way:
  // two rounds, a reset, one round. In the last case the pointer already rests on button 0, so 1,
  // 2, 3 finish the first round and passes(2) adds the other two.
  const Case cases[] = {
      {"three passes in order", passes(3), true},
      {"two passes", passes(2), false},
      {"a button out of order starts again", then(then(passes(2), {0, 2, 3}), pass), false},
      {"... and three passes after it count", then({2}, passes(3)), true},
      {"a key starts again", then(then(passes(2), {kKey}), pass), false},
      {"leaving every button keeps the place", then({1, kAway, 2, kAway, 3}, passes(2)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts with the pointer on button 0 and the counters at zero. Without this the
    // two rounds left by the "two passes" case would carry over into the next one. The hover comes
    // first because it can move the counters itself.
    Hover(0);
    menu->trick_rounds = menu->trick_position = menu->last_hovered = 0;
    for (int step : c.steps) {
      // The pointer stays where it is during a key tap, so the reset comes from the key alone.
      if (step == kKey) TapKey(DIK_SPACE);
      else Hover(step);
    }
    GameForm* credits = menu->credits_form;
    EXPECT_EQ(credits != nullptr, c.credits);
    if (!credits) continue;
    EXPECT_EQ(Credits(), credits);
    EXPECT_EQ(User()->children.back(), credits) << "drawn over the menu";
    EXPECT_TRUE(credits->visible);
    // The count is used up by opening the form; the next credits need three full passes again.
    EXPECT_EQ(menu->trick_rounds, 0);
    ASSERT_TRUE(FramesUntil([credits] { return credits->IsWorking(); }));
    // The point lies over no menu button, so the click can only act on the credits.
    Click(kAwayX, kAwayY);
    // The form is deleted on the way to this condition, so the local credits pointer must not be
    // followed afterwards. The wait and the checks below use the menu's field and the search by
    // name.
    ASSERT_TRUE(FramesUntil([this] { return menu->credits_form == nullptr; }));
    EXPECT_EQ(Credits(), nullptr) << "deleted once hidden";
    EXPECT_EQ(User()->captured_child, menu) << "the input is the menu's again";
  }
}

// The entry is set to null rather than taken out of the list, so the last button keeps its index
// 3.
TEST_F(MenuTest, AButtonMissingFromTheLayoutIsSkippedAndLoggedOnce) {
  // The layout without "records": the trick's other buttons still answer.
  menu->menu_buttons[2] = nullptr;
  // The capture starts before the first hover and covers all nine frames below, so a message
  // written on every frame would count more than once.
  test_support::LogCapture log;
  MoveCursor(kMenuX, kButtonY[1]);
  Frames(3);
  EXPECT_EQ(menu->HoverIndex(), 1);
  MoveCursor(kMenuX, kButtonY[2]);
  Frames(3);
  EXPECT_EQ(menu->HoverIndex(), 1) << "over the missing button the last hovered one counts";
  MoveCursor(kMenuX, kButtonY[3]);
  Frames(3);
  EXPECT_EQ(menu->HoverIndex(), 3);
  const std::string text = log.Text();
  size_t count = 0;
  // Steps one character past each match, so every mention of the quoted name in the captured text
  // is counted.
  for (size_t at = text.find("\"records\""); at != std::string::npos; at = text.find("\"records\"", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << text;
}

TEST_F(MenuTest, TheOwlBlinksForThreeTenthsOfASecondAndWaitsFiveToNineWholeSecondsDrawnFromTheEngineGenerator) {
  // The eyes window is the picture of the closed eyes: visible means that the owl is blinking,
  // hidden that its eyes are open.
  ASSERT_NE(menu->eyes, nullptr);
  // Shown: 0.3 s.
  menu->eyes->SetVisible(false);
  // A timer at zero runs out on the next Update, which flips the window and loads the time for the
  // new state.
  menu->eyes_timer = 0.0f;
  menu->Update();
  EXPECT_TRUE(menu->eyes->visible);
  EXPECT_FLOAT_EQ(menu->eyes_timer, MainMenu::kEyesShownSeconds);
  // Hidden: 5 + the engine generator's next draw mod 5, over a few seeds.
  std::vector<float> waits;
  for (uint32_t seed : {1u, 7u, 2026u, 99991u, 123456u, 424242u}) {
    SCOPED_TRACE(seed);
    // A second generator with the same seed predicts the draw. It stays in step only while nothing
    // else draws from the global one between Reset and Update, which is why Update is called
    // directly and no frames are run.
    RandomGenerator expected(seed);
    GlobalRandom().Reset(seed);
    menu->eyes->SetVisible(true);
    menu->eyes_timer = 0.0f;
    menu->Update();
    EXPECT_FALSE(menu->eyes->visible);
    // A draw of 13 gives 5 + 13 % 5 = 8 seconds. Whole numbers this small are exact in a float, so
    // the comparison needs no tolerance.
    EXPECT_EQ(menu->eyes_timer, static_cast<float>(5 + expected.Next() % 5));
    waits.push_back(menu->eyes_timer);
  }
  // Through the frames: hidden exactly that long, then shown for 0.3 s.
  GlobalRandom().Reset(7);
  menu->eyes->SetVisible(true);
  menu->eyes_timer = 0.0f;
  // One frame makes the switch to hidden; the drawn wait is read after it and the frames are
  // counted from there.
  Frames();
  ASSERT_FALSE(menu->eyes->visible);
  const float wait = menu->eyes_timer;
  int frames = 0;
  // The frame limit ends the loop if the eyes never come back; the check after it then fails
  // instead of the test hanging.
  while (!menu->eyes->visible && frames < 1000) {
    Frames();
    ++frames;
  }
  // The switch can only be seen on a frame boundary, so the measured time may be off by a frame at
  // either end.
  EXPECT_NEAR(frames * game_test::kFrameSeconds, wait, 2 * game_test::kFrameSeconds);
  frames = 0;
  while (menu->eyes->visible && frames < 100) {
    Frames();
    ++frames;
  }
  EXPECT_NEAR(frames * game_test::kFrameSeconds, MainMenu::kEyesShownSeconds, 2 * game_test::kFrameSeconds);
}

TEST_F(MenuTest, TheFadePausesTheEyesAndTheTrickLocksTheMenuAndStartsTheCampaignOnce) {
  int starts = 0;
  struct Counter {
    int* n;
    void On(GUIWindow*) { ++*n; }
  } counter{&starts};
  menu->SetEventHandler("on_start_game",
                        DelegateHolder<GUIWindow*>(new cMemberDelegate<Counter, GUIWindow*>(&counter, &Counter::On)));
  Hover(0);
  Hover(1);
  // The trick is left part of the way through a round, so that any further progress during the
  // fade would show.
  const int position = menu->trick_position;
  menu->eyes_timer = 0.5f;
  const bool eyes_shown = menu->eyes->visible;

  menu->StartFade();
  EXPECT_FALSE(menu->IsWorking()) << "the menu's input is locked";
  // These buttons continue the round from button 1 in the right order. A menu that still watched
  // them would end on another position.
  for (int i : {2, 3, 0, 1, 2, 3}) Hover(i);
  EXPECT_EQ(menu->trick_position, position) << "the trick waits";
  // Six frames have passed, one for each hover, and the timer must not have lost any of them,
  // hence the exact comparison.
  EXPECT_EQ(menu->eyes_timer, 0.5f) << "the eyes wait";
  EXPECT_EQ(menu->eyes->visible, eyes_shown);
  ASSERT_TRUE(FramesUntil([&] { return starts > 0; }, 200));
  EXPECT_EQ(User()->children.back(), menu->fade) << "the fade is drawn over everything";
  // The extra frames give a second start the chance to happen and let the fade run out.
  Frames(30);
  EXPECT_EQ(starts, 1) << "the campaign is started once";
  EXPECT_FALSE(menu->fade->IsWorking()) << "the fade clears again";
  // The handler points at the local counter, so an empty one replaces it before the menu is opened
  // again and the counter goes out of scope.
  menu->SetEventHandler("on_start_game", DelegateHolder<GUIWindow*>());
  Reopen();
  EXPECT_TRUE(menu->IsWorking()) << "opening again unlocks the menu";
}

TEST_F(MenuTest, TheOptionsHelpButtonOpensThePagedHelp) {
  Click(kMenuX, kButtonY[1]);
  ASSERT_TRUE(FramesUntil([this] { return menu->options_window->IsWorking(); }));
  // The screen position of the help button in the options window; it has to follow the layout if
  // the button moves.
  Click(758, 170);
  ASSERT_TRUE(FramesUntil([this] { return menu->help_window->IsWorking(); }));
  EXPECT_EQ(menu->help_window->current_page, 0);
}

TEST_F(MenuTest, ClosingTheRecordsShowsATrophyHeldBackMeanwhile) {
  // The cast gives the null a type, which picks the GameStateTarget constructor for a game. This
  // campaign belongs to no game and lives on the stack.
  GameLogic campaign(GameStateTarget(static_cast<GameFramework::GameBase*>(nullptr)), nullptr);
  campaign.trophy_suspended = true;
  menu->campaign = &campaign;
  Click(kMenuX, kButtonY[2]);
  ASSERT_TRUE(FramesUntil([this] { return menu->records_window->IsWorking(); }));
  EXPECT_TRUE(campaign.IsTrophySuspended()) << "held back while the records show";
  Click(kRecordsOkX, kRecordsOkY);
  ASSERT_TRUE(FramesUntil([this] { return !menu->records_window->visible; }));
  // Closing the window both lifts the suspension and shows the trophy; lifting it alone would
  // leave the trophy unseen.
  EXPECT_FALSE(campaign.IsTrophySuspended());
  EXPECT_TRUE(campaign.trophy_shown);
  // The menu outlives the local campaign, so its pointer is cleared before the campaign is
  // destroyed.
  menu->campaign = nullptr;
}

TEST_F(MenuTest, TheMainMenuGolden) {
  // The pointer rests off the buttons so that none is drawn highlighted, and the five seconds on
  // the timer keep the eyes from flipping during the few frames of both pictures.
  MoveCursor(kAwayX, 740);
  menu->eyes->SetVisible(false);
  menu->eyes_timer = 5.0f;
  Frames(3);
  EXPECT_TRUE(Golden(Screen(), "game_main_menu"));
  // The owl with its eyes closed.
  menu->eyes->SetVisible(true);
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "game_main_menu_blink"));
}

}  // namespace
}  // namespace menu_test
