// The stock front end on the built content: the logo's timing and pointer, the main
// menu's buttons and the windows they open, the options dialog's volumes and full-screen
// switch, the records and help windows, the paged help and the icon window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/sound/sound_system.h"
#include "engine/core/text.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_settings.h"
#include "game/framework/help_records.h"
#include "game/framework/main_menu.h"
#include "game/framework/options_window.h"
#include "game/framework/profile.h"
#include "game/framework/users_menu.h"
#include "game/play/flow/game.h"
#include "game/play/flow/help_window.h"
#include "game/play/flow/icon_object.h"
#include "support/game_fixture.h"
#include "tools/content/pictures.h"

namespace {
using game_test::GameFixture;

// Button centres in screen pixels, from the layouts.
constexpr int kMenuX = 512, kPlayersY = 334, kOptionsY = 404, kRecordsY = 474, kHelpY = 544, kExitY = 644;
constexpr int kDialogButtonY = 572, kOkX = 332, kCancelX = 692, kReturnX = 512;
constexpr int kNoX = 622, kBoxButtonY = 478;
constexpr int kAcceptX = 402, kEntryCancelX = 622, kEntryButtonY = 493;

// Looks only at the direct children of the "user" window and takes the first with the name. The
// result is null when there is none, or when it is not a T, so callers assert it before use.
template <class T>
T* Child(const char* name) {
  for (GUIWindow* w : GUIWindowManager::Instance()->GetWindow("user")->children)
    if (w->name == name) return dynamic_cast<T*>(w);
  return nullptr;
}

HCURSOR CurrentCursor() { return GUISystem::Instance()->cursor->current; }

std::string Text(const char* id) { return ToUtf8(GUISystem::Instance()->text_manager->GetText(id)); }
std::string TextOf(GUIWindow* w, const char* child) { return *w->FindChild(child)->GetProperty("text"); }

class FrontEndTest : public GameFixture {
 protected:
  // Brings the game to the point where the main menu takes clicks. The steps build on each other:
  // the logo must be gone, the capture must be with the menu, and the menu must have finished
  // appearing.
  void SetUp() override {
    GameFixture::SetUp();
    // The start-up logo runs out before the menu takes clicks.
    if (auto* logo = Child<GameLogoWindow>("logo_window")) {
      ASSERT_TRUE(FramesUntil([logo] { return !logo->visible; }, 600));
    }
    menu = Child<GameMainMenu>("MainMenu");
    ASSERT_NE(menu, nullptr);
    // The logo hands the input back to the first start's name box, which the fixture
    // answered by hiding it: the menu under it takes the input, as after a real answer.
    if (User()->captured_child && !User()->captured_child->visible) User()->SetCapture(menu);
    // A form takes no input while it appears, so a click sent earlier would be lost.
    ASSERT_TRUE(FramesUntil([this] { return menu->IsWorking(); }));
  }
  // Accepts null, so it can be polled for a window that was not found.
  static bool Working(GameForm* f) { return f && f->IsWorking(); }
  // Clicks and waits until the form is working (open) or hidden (closed).
  static bool ClickUntilOpen(int x, int y, GameForm* f) {
    // False means that the form did not reach its working state within the frame limit. Returning
    // only then matters, because the next click of a test would do nothing in a form that is still
    // appearing.
    Click(x, y);
    return FramesUntil([f] { return Working(f); });
  }
  // Waits for the form to become invisible, not just for the close to start, so the disappearing
  // state is over when this returns true.
  static bool ClickUntilClosed(int x, int y, GameForm* f) {
    Click(x, y);
    return FramesUntil([f] { return !f->visible; });
  }
  GameMainMenu* menu = nullptr;
};

TEST_F(FrontEndTest, TheMenuButtonsOpenTheirWindowsWhichReturnToTheMenu) {
  // Each row gives the menu button's height and the x of the button that closes the window. All
  // the closing buttons share one height, kDialogButtonY.
  struct Case {
    const char* window;
    int open_y;
    int close_x;
  };
  const Case cases[] = {{"GameProfile", kPlayersY, 716},
                        {"GameOptions", kOptionsY, kCancelX},
                        {"GameRecords", kRecordsY, kReturnX},
                        {"GameHelp", kHelpY, kReturnX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    auto* form = Child<GameForm>(c.window);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ClickUntilOpen(kMenuX, c.open_y, form));
    EXPECT_EQ(User()->captured_child, form) << "the window is modal";
    ASSERT_TRUE(ClickUntilClosed(c.close_x, kDialogButtonY, form));
    EXPECT_EQ(menu->owner->sub_state, nullptr) << "back to the menu's own state";
    // The next round depends on this: its click reaches the menu only if the closed window has
    // given the capture back.
    EXPECT_EQ(User()->captured_child, menu) << "the input is the menu's again";
  }
}

TEST_F(FrontEndTest, TheRecordsWindowDrawsOnTopAndFiresOnReturnWhenItCloses) {
  auto* records = Child<GameRecords>("GameRecords");
  ASSERT_NE(records, nullptr);
  int returns = 0;
  // Counts through a pointer to the local number, so the handler must not stay in place longer
  // than this test body.
  struct Counter {
    int* n;
    void On(GUIWindow*) { ++*n; }
  } counter{&returns};
  records->SetEventHandler(
      "on_return", DelegateHolder<GUIWindow*>(new cMemberDelegate<Counter, GUIWindow*>(&counter, &Counter::On)));
  ASSERT_TRUE(ClickUntilOpen(kMenuX, kRecordsY, records));
  // Children are drawn in list order, so the last one lies on top of the others.
  EXPECT_EQ(records->parent->children.back(), records);
  EXPECT_EQ(returns, 0);
  ASSERT_TRUE(ClickUntilClosed(kReturnX, kDialogButtonY, records));
  // Zero while the window is open and exactly one after it has closed: the event fires neither on
  // opening nor twice on the way out.
  EXPECT_EQ(returns, 1);
  // The handler holds the address of the local counter, so it is replaced by an empty one before
  // the counter goes out of scope.
  records->SetEventHandler("on_return", DelegateHolder<GUIWindow*>());
}

TEST_F(FrontEndTest, TheExitButtonAsksTheExitQuestion) {
  Click(kMenuX, kExitY);
  GameYesNoBox* box = YesNoBoxInstance();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(FramesUntil([box] { return Working(box); }));
  const std::string title = ToUtf8(GUISystem::Instance()->text_manager->GetText("EXIT_TITLE"));
  EXPECT_EQ(*box->FindChild("title_text_0")->GetProperty("text"), title);
  Click(kNoX, kBoxButtonY);
  ASSERT_TRUE(FramesUntil([box] { return !box->visible; }));
  // Answering no must only close the question and leave the game running.
  EXPECT_FALSE(Quitting());
}

TEST_F(FrontEndTest, TheMenuGreetsTheCurrentPlayerAndFollowsRenamesAndSwitches) {
  ProfileList* list = ProfileManager::instance->profiles;
  // The greeting is the localized welcome, a space, the player's name and an exclamation mark.
  auto greeting = [] { return Text("profile_welcome") + " "; };
  EXPECT_EQ(TextOf(menu, "profile"), greeting() + ToUtf8(game_test::kPlayer) + "!");
  // A rename keeps the player current. The menu shows the new name after a frame, with nobody
  // telling it of the change.
  ASSERT_TRUE(list->Rename(game_test::kPlayer, u"Marigold"));
  Frames();
  EXPECT_EQ(TextOf(menu, "profile"), greeting() + "Marigold!");
  ASSERT_TRUE(list->Add(u"Tobias"));
  ASSERT_TRUE(list->Select(u"Tobias"));
  Frames();
  EXPECT_EQ(TextOf(menu, "profile"), greeting() + "Tobias!");
  ASSERT_TRUE(list->Select(u"Marigold"));
  // Marigold is selected again first, so the profile removed here is not the current one. The
  // golden picture below then always shows the same name.
  ASSERT_TRUE(list->Remove(u"Tobias"));
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "main_menu"));
  // Without a player the last greeting stays (under the name box that comes back).
  ASSERT_TRUE(list->Remove(u"Marigold"));
  Frames();
  EXPECT_EQ(TextOf(menu, "profile"), greeting() + "Marigold!");
}

// The menu opened with no player asks for the first name; cancel asks the exit question,
// and its "no" asks for the name again, also when it comes while the name box still fades
// out (the box ignores a request then, and the menu asks again once nothing shows).
TEST_F(FrontEndTest, WithoutAPlayerTheMenuAsksForANameUntilItHasOne) {
  ProfileList* list = ProfileManager::instance->profiles;
  // The menu is closed before the last player is removed and then opened again, because the
  // request for a name on opening is what is tested here.
  menu->Close();
  ASSERT_TRUE(FramesUntil([this] { return !menu->visible; }));
  ASSERT_TRUE(list->Remove(game_test::kPlayer));
  menu->Open();
  GameEnterName* name_box = EnterNameBoxInstance();
  ASSERT_NE(name_box, nullptr);
  EXPECT_TRUE(name_box->visible) << "asked at once on opening";
  EXPECT_EQ(TextOf(name_box, "title_text_0"), Text("NEW_PROFILE_TITLE"));
  EXPECT_EQ(TextOf(name_box, "main_text_0"), Text("ENTER_YOUR_NAME"));
  EXPECT_EQ(*name_box->GetProperty("edit_text"), "");
  GameYesNoBox* question = YesNoBoxInstance();
  // Each round ends with the name box working again, which is where the next begins. After the
  // second round the box is still open for the typing below.
  for (bool during_the_fade : {false, true}) {
    SCOPED_TRACE(during_the_fade ? "no while the name box fades out" : "no once it is gone");
    ASSERT_TRUE(FramesUntil([name_box] { return Working(name_box); }));
    EXPECT_EQ(User()->captured_child, name_box);
    Click(kEntryCancelX, kEntryButtonY);
    question = YesNoBoxInstance();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->visible);
    EXPECT_EQ(TextOf(question, "title_text_0"), Text("EXIT_TITLE"));
    if (during_the_fade) {
      // Proves that the fade is still running at the moment the answer comes, or this round would
      // test the same thing as the first.
      ASSERT_EQ(name_box->GetFormState(), GameForm::kDisappearing);
      // Fired directly instead of clicked: a real click needs the question to be working, and
      // waiting for that could let the name box finish its fade.
      question->FindChild("no")->FireEvent("on_click");
    } else {
      ASSERT_TRUE(FramesUntil([question] { return Working(question); }));
      Click(kNoX, kBoxButtonY);
    }
    EXPECT_FALSE(Quitting());
    ASSERT_TRUE(FramesUntil([name_box] { return Working(name_box); })) << "the name box is back";
    EXPECT_EQ(TextOf(name_box, "title_text_0"), Text("NEW_PROFILE_TITLE"));
  }
  // The name is typed through the platform window like real keys, then given two frames to arrive
  // before the accept button is clicked.
  platform_testing::PushText(App()->GetWindow(), "Wren");
  Frames(2);
  Click(kAcceptX, kEntryButtonY);
  ASSERT_NE(list->Current(), nullptr);
  EXPECT_EQ(list->Current()->name, u"Wren");
  EXPECT_EQ(list->Count(), 1u);
  Frames();
  EXPECT_EQ(TextOf(menu, "profile"), Text("profile_welcome") + " Wren!");
  ASSERT_TRUE(FramesUntil([name_box] { return !name_box->visible; }));
  // The menu asks again once nothing shows, so a few more frames are needed to see that having a
  // player stops it.
  Frames(5);
  EXPECT_FALSE(name_box->visible) << "asked no more";
  EXPECT_EQ(User()->captured_child, menu);
}

class OptionsTest : public FrontEndTest {
 protected:
  // The volumes and the full-screen flag belong to the whole program and not to the dialog, so
  // they are noted here and put back after each test.
  void SetUp() override {
    FrontEndTest::SetUp();
    options = Child<GameOptions>("GameOptions");
    ASSERT_NE(options, nullptr);
    saved_sound = cSoundSystem::Instance()->GetSoundVolume();
    saved_music = cSoundSystem::Instance()->GetMusicVolume();
    saved_full_screen = g_video_fullscreen;
  }
  void TearDown() override {
    // The setters take a percent such as 80 while the getters return another scale, so the saved
    // value goes through ToPercent first. This is done before the base class takes the fixture
    // down.
    cSoundSystem::Instance()->SetSoundVolume(GameOptions::ToPercent(saved_sound));
    cSoundSystem::Instance()->SetMusicVolume(GameOptions::ToPercent(saved_music));
    g_video_fullscreen = saved_full_screen;
    FrontEndTest::TearDown();
  }
  // The slider keeps its position as text. Text that is not a number would read as 0.
  int SliderCur(const char* slider) { return std::atoi(options->FindChild(slider)->GetProperty("cur")->c_str()); }
  GameOptions* options = nullptr;
  float saved_sound = 1, saved_music = 1;
  bool saved_full_screen = false;
};

TEST_F(OptionsTest, OpeningAndCancellingKeepsTheVolumesToThePercent) {
  cSoundSystem* sound = cSoundSystem::Instance();
  sound->SetSoundVolume(29);
  sound->SetMusicVolume(57);
  const float sound_before = sound->GetSoundVolume(), music_before = sound->GetMusicVolume();
  // Repeated because a small rounding loss shows up only by adding up: one percent lost at each
  // opening would bring 29 down to 19 after ten rounds.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(ClickUntilOpen(kMenuX, kOptionsY, options));
    EXPECT_EQ(SliderCur("sound_volume"), 29);
    EXPECT_EQ(SliderCur("music_volume"), 57);
    ASSERT_TRUE(ClickUntilClosed(kCancelX, kDialogButtonY, options));
  }
  EXPECT_FLOAT_EQ(sound->GetSoundVolume(), sound_before);
  EXPECT_FLOAT_EQ(sound->GetMusicVolume(), music_before);
}

TEST_F(OptionsTest, TheSlidersActAtOnceAndCancelRestores) {
  cSoundSystem* sound = cSoundSystem::Instance();
  sound->SetMusicVolume(80);
  ASSERT_TRUE(ClickUntilOpen(kMenuX, kOptionsY, options));
  // Setting the property stands in for dragging the slider, and the volume follows before OK is
  // pressed.
  options->FindChild("music_volume")->SetProperty("cur", "30");
  EXPECT_EQ(GameOptions::ToPercent(sound->GetMusicVolume()), 30) << "heard while dragged";
  options->FindChild("defaults_btn")->FireEvent("on_click");
  EXPECT_EQ(GameOptions::ToPercent(sound->GetMusicVolume()), 100);
  EXPECT_EQ(GameOptions::ToPercent(sound->GetSoundVolume()), 100);
  ASSERT_TRUE(ClickUntilClosed(kCancelX, kDialogButtonY, options));
  // Cancel goes back to the 80 from before the dialog opened, not to the 30 or the 100 set while
  // it was open.
  EXPECT_EQ(GameOptions::ToPercent(sound->GetMusicVolume()), 80);
}

TEST_F(OptionsTest, FullScreenIsAppliedOnOkOnlyWhenItChanged) {
  // The first round presses OK with nothing changed, the second with the box flipped to the
  // opposite of the current mode.
  for (bool toggle : {false, true}) {
    SCOPED_TRACE(toggle);
    const bool before = g_video_fullscreen;
    ASSERT_TRUE(ClickUntilOpen(kMenuX, kOptionsY, options));
    if (toggle) options->FindChild("full_screen")->SetProperty("checked", before ? "false" : "true");
    // The recording is cleared and covers only the closing click and the frames after it, so
    // device calls made earlier do not count.
    platform_testing::ClearRecording();
    platform_testing::StartRecording();
    ASSERT_TRUE(ClickUntilClosed(kOkX, kDialogButtonY, options));
    platform_testing::StopRecording();
    EXPECT_EQ(g_video_fullscreen, toggle ? !before : before);
    // The two sides must agree: no device is created in the round without a change, and at least
    // one in the round with it.
    EXPECT_EQ(platform_testing::RecordedCalls("DirectDrawCreateEx").empty(), !toggle) << "the device is made again";
    EXPECT_EQ(User()->captured_child, menu);
  }
}

TEST_F(OptionsTest, WithoutAReturnStateOkAndCancelCloseAndReleaseTheCapture) {
  for (const char* button : {"ok_btn", "cancel_btn"}) {
    SCOPED_TRACE(button);
    // The null second argument leaves the panel without a state to return to, so it must close
    // itself and release the capture on its own.
    auto* panel = new GameOptions("gui\\windows\\options", nullptr);
    GUIWindow* before = User()->captured_child;
    panel->Open();
    ASSERT_TRUE(FramesUntil([panel] { return Working(panel); }));
    EXPECT_EQ(User()->captured_child, panel);
    panel->FindChild(button)->FireEvent("on_click");
    // Checked right after the event, before the panel has faded out: the capture goes back as soon
    // as the button is pressed.
    EXPECT_EQ(User()->captured_child, before) << "the capture goes back";
    EXPECT_TRUE(FramesUntil([panel] { return !panel->visible; }));
    delete panel;
  }
}

TEST_F(OptionsTest, TheOptionsGolden) {
  ASSERT_TRUE(ClickUntilOpen(kMenuX, kOptionsY, options));
  // Ticked so that the picture shows a checked box. The cursor is then moved to a corner, where it
  // cannot change the look of a control.
  options->FindChild("relax_mode")->SetProperty("checked", "true");
  MoveCursor(1010, 10);
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "options"));
  ASSERT_TRUE(ClickUntilClosed(kCancelX, kDialogButtonY, options));
}

// The check box picture has a face at every frame the engine's check box shows, and exactly
// the checked faces carry the tick.
TEST(CheckBoxPictureTest, EveryFrameTheCheckBoxShowsIsDrawnAndTheCheckedOnesAreTicked) {
  // Runs the painter directly, so the picture is checked without starting the game.
  content::PictureRecipe recipe;
  recipe.name = "check";
  recipe.painter = "check_box";
  recipe.width = recipe.height = 48;
  const content::DrawnPicture p = content::DrawPicture(recipe);
  const content::PictureLayout& l = p.layout;
  // The size of one cell in pixels: the canvas is divided evenly into cells_x by cells_y faces.
  const int cw = l.canvas_width / l.cells_x, ch = l.canvas_height / l.cells_y;
  struct Face {
    int opaque = 0, green = 0;
  };
  // Frames run along a row and then down. With four cells across, frame 6 is in column 2 of row 1.
  // The loops then count only the pixels of that cell.
  auto face = [&](int frame) {
    Face f;
    const int cx = frame % l.cells_x, cy = frame / l.cells_x;
    for (int y = cy * ch; y < (cy + 1) * ch; ++y)
      for (int x = cx * cw; x < (cx + 1) * cw; ++x) {
        const formats::Rgba& px = p.pixels[static_cast<size_t>(y) * l.canvas_width + x];
        // Pixels that are more than slightly transparent, such as soft edges, count neither as
        // face nor as tick.
        if (px.a < 200) continue;
        ++f.opaque;
        // Green must stand out from both other channels, so a yellow such as 200, 180, 60 is not
        // taken for the tick, while 90, 180, 60 is.
        if (px.g > px.r + 30 && px.g > px.b + 60) ++f.green;
      }
    return f;
  };
  ASSERT_GE(l.CellCount(), 10);
  for (int state : {GUIButton::kNormal, GUIButton::kHover, GUIButton::kPressed, GUIButton::kDisabled})
    for (bool checked : {false, true}) {
      SCOPED_TRACE(testing::Message() << "state " << state << (checked ? ", checked" : ", unchecked"));
      // The frame comes from the engine's own function, so the picture is tested against the
      // numbering the check box really uses.
      const Face f = face(CheckedFrame(state, checked));
      EXPECT_GT(f.opaque, 30 * 30) << "a face is drawn";
      if (checked) EXPECT_GT(f.green, 60) << "ticked";
      else EXPECT_EQ(f.green, 0) << "not ticked";
    }
}

class LogoTest : public FrontEndTest {
 protected:
  // The logo is moved to the end of the children after opening, so that it lies above the menu.
  // The caller must delete it.
  GameLogoWindow* Open(const char* layout) {
    auto* logo = new GameLogoWindow("test_logo", layout);
    logo->Open();
    MoveToLast(logo);
    return logo;
  }
  static ModelInstance* Model(GameLogoWindow* logo, const char* child) {
    return logo->FindChild(child)->visual.GetModel();
  }
};

TEST_F(LogoTest, AClickJumpsWithinItsFortyFrameSegment) {
  struct Case {
    float at, expected;
  };
  // The segments start at 0, 40, 80 and so on. Early in a segment a click adds 30 frames, so 45
  // becomes 75. In the middle it goes to frame 30 of the segment, so 55 becomes 40 + 30 = 70. In
  // the last ten frames it changes nothing, as with 73.
  const Case cases[] = {{45, 75}, {55, 70}, {73, 73}, {87, 117}, {119.5f, 119.5f}, {160, 190}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    GameLogoWindow* logo = Open("test\\forms\\logo");
    ASSERT_TRUE(FramesUntil([logo] { return logo->GetFormState() == GameForm::kWorking; }));
    // Both animated children are set to the same time, because the click has to move them
    // together.
    for (const char* child : {"white_background", "card"}) Model(logo, child)->animation.SetTime(c.at);
    MouseButton(true);
    Frames();
    MouseButton(false);
    for (const char* child : {"white_background", "card"})
      EXPECT_NEAR(AnimationPosition(*Model(logo, child)), c.expected, 0.1f) << child;
    delete logo;
  }
  // The same rule asked directly, without a window, for positions in the first segment and one in
  // the second.
  EXPECT_FLOAT_EQ(GameLogoWindow::SkipTarget(5), 35);
  EXPECT_FLOAT_EQ(GameLogoWindow::SkipTarget(15), 30);
  EXPECT_FLOAT_EQ(GameLogoWindow::SkipTarget(33), 33);
  EXPECT_FLOAT_EQ(GameLogoWindow::SkipTarget(47), 77);
}

TEST_F(LogoTest, ThePointerHidesWhileItShowsAndReturnsInTheLastTenFrames) {
  // Read before the logo opens, since opening it sets the current cursor to null.
  const HCURSOR arrow = CurrentCursor();
  ASSERT_NE(arrow, nullptr);
  GameLogoWindow* logo = Open("test\\forms\\logo");
  ASSERT_TRUE(FramesUntil([logo] { return logo->GetFormState() == GameForm::kWorking; }));
  EXPECT_EQ(CurrentCursor(), nullptr);
  // The background ends at frame 200, so 185 is 15 frames before the end and 191 is 9.
  Model(logo, "white_background")->animation.SetTime(185);
  Frames();
  EXPECT_EQ(CurrentCursor(), nullptr) << "15 frames before the end";
  Model(logo, "white_background")->animation.SetTime(191);
  Frames();
  EXPECT_EQ(CurrentCursor(), arrow) << "in the last 10 frames";
  delete logo;
}

TEST_F(LogoTest, ALogoWithoutATimedBackgroundEndsAtOnce) {
  const HCURSOR arrow = CurrentCursor();
  // Neither layout gives the logo a background to time itself by, so it must not wait for one. It
  // has to go away within 30 frames and give back both the pointer and the capture.
  for (const char* layout : {"test\\forms\\logo_plain", "test\\forms\\logo_still"}) {
    SCOPED_TRACE(layout);
    GameLogoWindow* logo = Open(layout);
    EXPECT_EQ(logo->background, nullptr);
    EXPECT_TRUE(FramesUntil([logo] { return !logo->visible; }, 30));
    EXPECT_EQ(CurrentCursor(), arrow);
    EXPECT_EQ(User()->captured_child, menu);
    delete logo;
  }
}

// The logo the program opens at start-up, a second into its animation.
class StartUpLogoTest : public GameFixture {};

// Uses the plain game fixture, because the front-end one waits in its SetUp until this very logo
// has run out.
TEST_F(StartUpLogoTest, TheLogoGolden) {
  auto* logo = Child<GameLogoWindow>("logo_window");
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(logo->background, nullptr);
  ASSERT_TRUE(FramesUntil([logo] { return logo->GetFormState() == GameForm::kWorking; }));
  Frames(50);
  ASSERT_TRUE(logo->visible);
  EXPECT_TRUE(Golden(Screen(), "logo"));
}

TEST_F(FrontEndTest, ThePagedHelpTurnsPagesBetweenItsEnds) {
  auto* help = new HelpWindow();
  ASSERT_EQ(help->pages.size(), 3u);
  GUIWindow* left = help->FindChild("arrow_left");
  GUIWindow* right = help->FindChild("arrow_right");
  // A page counts as shown when all of its windows are visible. The result is the last such page,
  // or -1 when no page is complete.
  auto shown = [help] {
    int page = -1;
    for (size_t i = 0; i < help->pages.size(); ++i)
      if (std::all_of(help->pages[i].begin(), help->pages[i].end(), [](GUIWindow* w) { return w->visible; }))
        page = static_cast<int>(i);
    return page;
  };
  // Set to the last page before opening, so that finding page 0 afterwards proves that opening
  // resets it.
  help->ShowPage(2);
  help->Open();
  ASSERT_TRUE(FramesUntil([help] { return Working(help); }));
  EXPECT_EQ(shown(), 0) << "opening starts at the first page";
  EXPECT_FALSE(left->enabled);
  EXPECT_TRUE(right->enabled);
  // The event reaches the handler although the arrow is disabled, so this checks that the page
  // number itself is held at the end, not just that the button is grey.
  left->FireEvent("on_click");
  EXPECT_EQ(help->current_page, 0);
  right->FireEvent("on_click");
  right->FireEvent("on_click");
  EXPECT_EQ(shown(), 2);
  EXPECT_TRUE(left->enabled);
  EXPECT_FALSE(right->enabled);
  right->FireEvent("on_click");
  EXPECT_EQ(help->current_page, 2);
  // Pages run from 0 to 2. A request outside that range is ignored and the current page stays.
  help->ShowPage(-1);
  help->ShowPage(3);
  EXPECT_EQ(shown(), 2);
  Frames(2);
  help->ShowPage(0);
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "help_window"));
  help->FindChild("ok")->FireEvent("on_click");
  EXPECT_TRUE(FramesUntil([help] { return !help->visible; }));
  EXPECT_EQ(User()->captured_child, menu);
  delete help;
}

TEST_F(FrontEndTest, TheIconWindowShowsTheChosenFrameHeldToItsSheet) {
  auto* form = new GameForm("test_icons", nullptr);
  form->LoadLayout(FormHandle("test\\forms\\icons"));
  auto* icon = dynamic_cast<IconObject*>(form->FindChild("test_icon"));
  // The cast checks that the layout loader built the game's own class for this child and not a
  // general window.
  ASSERT_NE(icon, nullptr) << "the factory makes the game's icon type";
  EXPECT_STREQ(icon->GetTypeName(), "icon");
  ModelInstance* model = icon->visual.GetModel();
  ASSERT_NE(model, nullptr);
  // Two by two cells give a sheet of four frames, 0 to 3. The size must be set before the icon
  // numbers below can be held to it.
  icon->SetProperty("icon_width", "2");
  icon->SetProperty("icon_height", "2");
  EXPECT_EQ(model->texture_animation.GetNetSize().net_width, 2);
  EXPECT_EQ(model->texture_animation.GetNetSize().net_height, 2);
  struct Case {
    const char* icon;
    float frame;
  };
  // Numbers outside the sheet go to the nearest end: "-1" shows frame 0 and "9" shows frame 3.
  // Valid numbers are used as they are.
  for (const Case& c : {Case{"2", 2}, Case{"3", 3}, Case{"-1", 0}, Case{"9", 3}, Case{"0", 0}}) {
    icon->SetProperty("icon", c.icon);
    EXPECT_FLOAT_EQ(model->texture_animation.phases[0], c.frame) << c.icon;
  }
  // Before a model there is nothing to show: the sizes are only kept.
  auto* bare = new IconObject("bare_icon", form);
  bare->SetProperty("icon_width", "3");
  bare->SetProperty("icon", "2");
  EXPECT_EQ(bare->icon_width, 3);
  EXPECT_EQ(bare->visual.GetModel(), nullptr);
  delete form;
}

}  // namespace
