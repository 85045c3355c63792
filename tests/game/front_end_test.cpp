// The stock front end on the built content: the logo's timing and pointer, the main
// menu's buttons and the windows they open, the options dialog's volumes and full-screen
// switch, the records and help windows, the paged help and the icon window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/sound/sound_system.h"
#include "engine/core/text.h"
#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_settings.h"
#include "game/framework/help_records.h"
#include "game/framework/main_menu.h"
#include "game/framework/options_window.h"
#include "game/play/flow/game.h"
#include "game/play/flow/help_window.h"
#include "game/play/flow/icon_object.h"
#include "support/game_fixture.h"

namespace {
using game_test::GameFixture;

// Button centres in screen pixels, from the layouts.
constexpr int kMenuX = 512, kOptionsY = 334, kRecordsY = 414, kHelpY = 494, kExitY = 594;
constexpr int kDialogButtonY = 572, kOkX = 332, kCancelX = 692, kReturnX = 512;
constexpr int kNoX = 622, kBoxButtonY = 478;

template <class T>
T* Child(const char* name) {
  for (GUIWindow* w : GUIWindowManager::Instance()->GetWindow("user")->children)
    if (w->name == name) return dynamic_cast<T*>(w);
  return nullptr;
}

HCURSOR CurrentCursor() { return GUISystem::Instance()->cursor->current; }

class FrontEndTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The start-up logo runs out before the menu takes clicks.
    if (auto* logo = Child<GameLogoWindow>("logo_window")) {
      ASSERT_TRUE(FramesUntil([logo] { return !logo->visible; }, 600));
    }
    menu = Child<GameMainMenu>("MainMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(FramesUntil([this] { return menu->IsWorking(); }));
  }
  static bool Working(GameForm* f) { return f && f->IsWorking(); }
  // Clicks and waits until the form is working (open) or hidden (closed).
  static bool ClickUntilOpen(int x, int y, GameForm* f) {
    Click(x, y);
    return FramesUntil([f] { return Working(f); });
  }
  static bool ClickUntilClosed(int x, int y, GameForm* f) {
    Click(x, y);
    return FramesUntil([f] { return !f->visible; });
  }
  GameMainMenu* menu = nullptr;
};

TEST_F(FrontEndTest, TheMenuButtonsOpenTheirWindowsWhichReturnToTheMenu) {
  struct Case {
    const char* window;
    int open_y;
    int close_x;
  };
  const Case cases[] = {
      {"GameOptions", kOptionsY, kCancelX}, {"GameRecords", kRecordsY, kReturnX}, {"GameHelp", kHelpY, kReturnX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    auto* form = Child<GameForm>(c.window);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ClickUntilOpen(kMenuX, c.open_y, form));
    EXPECT_EQ(User()->captured_child, form) << "the window is modal";
    ASSERT_TRUE(ClickUntilClosed(c.close_x, kDialogButtonY, form));
    EXPECT_EQ(menu->owner->sub_state, nullptr) << "back to the menu's own state";
    EXPECT_EQ(User()->captured_child, menu) << "the input is the menu's again";
  }
}

TEST_F(FrontEndTest, TheRecordsWindowDrawsOnTopAndFiresOnReturnWhenItCloses) {
  auto* records = Child<GameRecords>("GameRecords");
  ASSERT_NE(records, nullptr);
  int returns = 0;
  struct Counter {
    int* n;
    void On(GUIWindow*) { ++*n; }
  } counter{&returns};
  records->SetEventHandler(
      "on_return", DelegateHolder<GUIWindow*>(new cMemberDelegate<Counter, GUIWindow*>(&counter, &Counter::On)));
  ASSERT_TRUE(ClickUntilOpen(kMenuX, kRecordsY, records));
  EXPECT_EQ(records->parent->children.back(), records);
  EXPECT_EQ(returns, 0);
  ASSERT_TRUE(ClickUntilClosed(kReturnX, kDialogButtonY, records));
  EXPECT_EQ(returns, 1);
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
  EXPECT_FALSE(Quitting());
}

TEST_F(FrontEndTest, TheMainMenuGolden) {
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "main_menu"));
}

class OptionsTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    options = Child<GameOptions>("GameOptions");
    ASSERT_NE(options, nullptr);
    saved_sound = cSoundSystem::Instance()->GetSoundVolume();
    saved_music = cSoundSystem::Instance()->GetMusicVolume();
    saved_full_screen = g_video_fullscreen;
  }
  void TearDown() override {
    cSoundSystem::Instance()->SetSoundVolume(GameOptions::ToPercent(saved_sound));
    cSoundSystem::Instance()->SetMusicVolume(GameOptions::ToPercent(saved_music));
    g_video_fullscreen = saved_full_screen;
    FrontEndTest::TearDown();
  }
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
  options->FindChild("music_volume")->SetProperty("cur", "30");
  EXPECT_EQ(GameOptions::ToPercent(sound->GetMusicVolume()), 30) << "heard while dragged";
  options->FindChild("defaults_btn")->FireEvent("on_click");
  EXPECT_EQ(GameOptions::ToPercent(sound->GetMusicVolume()), 100);
  EXPECT_EQ(GameOptions::ToPercent(sound->GetSoundVolume()), 100);
  ASSERT_TRUE(ClickUntilClosed(kCancelX, kDialogButtonY, options));
  EXPECT_EQ(GameOptions::ToPercent(sound->GetMusicVolume()), 80);
}

TEST_F(OptionsTest, FullScreenIsAppliedOnOkOnlyWhenItChanged) {
  for (bool toggle : {false, true}) {
    SCOPED_TRACE(toggle);
    const bool before = g_video_fullscreen;
    ASSERT_TRUE(ClickUntilOpen(kMenuX, kOptionsY, options));
    if (toggle) options->FindChild("full_screen")->SetProperty("checked", before ? "false" : "true");
    platform_testing::ClearRecording();
    platform_testing::StartRecording();
    ASSERT_TRUE(ClickUntilClosed(kOkX, kDialogButtonY, options));
    platform_testing::StopRecording();
    EXPECT_EQ(g_video_fullscreen, toggle ? !before : before);
    EXPECT_EQ(platform_testing::RecordedCalls("DirectDrawCreateEx").empty(), !toggle) << "the device is made again";
    EXPECT_EQ(User()->captured_child, menu);
  }
}

TEST_F(OptionsTest, WithoutAReturnStateOkAndCancelCloseAndReleaseTheCapture) {
  for (const char* button : {"ok_btn", "cancel_btn"}) {
    SCOPED_TRACE(button);
    auto* panel = new GameOptions("gui\\windows\\options", nullptr);
    GUIWindow* before = User()->captured_child;
    panel->Open();
    ASSERT_TRUE(FramesUntil([panel] { return Working(panel); }));
    EXPECT_EQ(User()->captured_child, panel);
    panel->FindChild(button)->FireEvent("on_click");
    EXPECT_EQ(User()->captured_child, before) << "the capture goes back";
    EXPECT_TRUE(FramesUntil([panel] { return !panel->visible; }));
    delete panel;
  }
}

TEST_F(OptionsTest, TheOptionsGolden) {
  ASSERT_TRUE(ClickUntilOpen(kMenuX, kOptionsY, options));
  MoveCursor(1010, 10);
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "options"));
  ASSERT_TRUE(ClickUntilClosed(kCancelX, kDialogButtonY, options));
}

class LogoTest : public FrontEndTest {
 protected:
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
  const Case cases[] = {{45, 75}, {55, 70}, {73, 73}, {87, 117}, {119.5f, 119.5f}, {160, 190}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    GameLogoWindow* logo = Open("test\\forms\\logo");
    ASSERT_TRUE(FramesUntil([logo] { return logo->GetFormState() == GameForm::kWorking; }));
    for (const char* child : {"white_background", "card"}) Model(logo, child)->animation.SetTime(c.at);
    MouseButton(true);
    Frames();
    MouseButton(false);
    for (const char* child : {"white_background", "card"})
      EXPECT_NEAR(AnimationPosition(*Model(logo, child)), c.expected, 0.1f) << child;
    delete logo;
  }
  EXPECT_FLOAT_EQ(GameLogoWindow::SkipTarget(5), 35);
  EXPECT_FLOAT_EQ(GameLogoWindow::SkipTarget(15), 30);
  EXPECT_FLOAT_EQ(GameLogoWindow::SkipTarget(33), 33);
  EXPECT_FLOAT_EQ(GameLogoWindow::SkipTarget(47), 77);
}

TEST_F(LogoTest, ThePointerHidesWhileItShowsAndReturnsInTheLastTenFrames) {
  const HCURSOR arrow = CurrentCursor();
  ASSERT_NE(arrow, nullptr);
  GameLogoWindow* logo = Open("test\\forms\\logo");
  ASSERT_TRUE(FramesUntil([logo] { return logo->GetFormState() == GameForm::kWorking; }));
  EXPECT_EQ(CurrentCursor(), nullptr);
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

TEST_F(FrontEndTest, ThePagedHelpTurnsPagesBetweenItsEnds) {
  auto* help = new HelpWindow();
  ASSERT_EQ(help->pages.size(), 3u);
  GUIWindow* left = help->FindChild("arrow_left");
  GUIWindow* right = help->FindChild("arrow_right");
  auto shown = [help] {
    int page = -1;
    for (size_t i = 0; i < help->pages.size(); ++i)
      if (std::all_of(help->pages[i].begin(), help->pages[i].end(), [](GUIWindow* w) { return w->visible; }))
        page = static_cast<int>(i);
    return page;
  };
  help->ShowPage(2);
  help->Open();
  ASSERT_TRUE(FramesUntil([help] { return Working(help); }));
  EXPECT_EQ(shown(), 0) << "opening starts at the first page";
  EXPECT_FALSE(left->enabled);
  EXPECT_TRUE(right->enabled);
  left->FireEvent("on_click");
  EXPECT_EQ(help->current_page, 0);
  right->FireEvent("on_click");
  right->FireEvent("on_click");
  EXPECT_EQ(shown(), 2);
  EXPECT_TRUE(left->enabled);
  EXPECT_FALSE(right->enabled);
  right->FireEvent("on_click");
  EXPECT_EQ(help->current_page, 2);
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
  ASSERT_NE(icon, nullptr) << "the factory makes the game's icon type";
  EXPECT_STREQ(icon->GetTypeName(), "icon");
  ModelInstance* model = icon->visual.GetModel();
  ASSERT_NE(model, nullptr);
  icon->SetProperty("icon_width", "2");
  icon->SetProperty("icon_height", "2");
  EXPECT_EQ(model->texture_animation.GetNetSize().net_width, 2);
  EXPECT_EQ(model->texture_animation.GetNetSize().net_height, 2);
  struct Case {
    const char* icon;
    float frame;
  };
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
