// The program as it starts on the built content: its services and the game object, the
// resident resources, the board and panel windows, and the exit question of every close
// request, answered with the mouse, up to the end of the loop and the saved settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/config.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/resource_manager.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/text.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/render_manager.h"
#include "game/framework/language_manager.h"
#include "game/framework/message_boxes.h"
#include "support/game_fixture.h"

namespace {
using game_test::GameFixture;

// Cursor positions for the answers of the yes/no box. Both buttons sit at the same height, so only
// x differs. The tests hit the buttons by position and not by name, so moving them in the layout
// means changing these numbers too.
constexpr int kYesX = 402, kNoX = 622, kButtonY = 478;

class ProgramTest : public GameFixture {
 protected:
  // Converts the looked-up text to UTF-8, so that it compares directly with the string properties
  // that Shown reads.
  static std::string Text(const char* id) { return ToUtf8(GUISystem::Instance()->text_manager->GetText(id)); }
  // Dereferences the box, the child and the property unchecked, so call it only after
  // YesNoBoxInstance() was asserted to be non-null.
  static std::string Shown(const char* child) { return *YesNoBoxInstance()->FindChild(child)->GetProperty("text"); }
};

TEST_F(ProgramTest, TheServicesAndTheGameExistWithTheResidentResources) {
  EXPECT_NE(cConfig::instance, nullptr);
  EXPECT_NE(cLog::instance, nullptr);
  EXPECT_NE(cApplication::instance, nullptr);
  EXPECT_NE(cSoundSystem::instance, nullptr);
  EXPECT_NE(cResourceManager::instance, nullptr);
  EXPECT_NE(cTimerManager::instance, nullptr);
  EXPECT_NE(InputSystem::instance, nullptr);
  EXPECT_NE(cRenderManager::instance, nullptr);
  ASSERT_NE(GUISystem::instance, nullptr);
  EXPECT_TRUE(GUISystem::instance->initialised);
  ASSERT_NE(theGame::instance, nullptr);
  EXPECT_TRUE(theGame::alive);
  EXPECT_EQ(LanguageManager::Instance()->CurrentCode(), "en") << "from game_init";
  EXPECT_FALSE(Text("EXIT_TITLE").empty()) << "the English table";

  theGame* game = theGame::instance;
  // An assertion and not an expectation, because the loop below uses one index for both lists. The
  // literal count then pins the list itself: adding a resident sound means raising the number here
  // as well.
  ASSERT_EQ(game->sounds.size(), Game::ResidentSounds().size());
  EXPECT_EQ(game->sounds.size(), 43u);
  for (size_t i = 0; i < game->sounds.size(); ++i)
    EXPECT_TRUE(game->sounds[i]) << Game::ResidentSounds()[i] << " is held";
  // The forms the chips load or copy models from, each held for the whole run.
  ASSERT_EQ(game->chip_forms.size(), Game::ResidentChipForms().size());
  EXPECT_EQ(game->chip_forms.size(), 16u);
  for (size_t i = 0; i < game->chip_forms.size(); ++i)
    EXPECT_TRUE(game->chip_forms[i]) << Game::ResidentChipForms()[i] << " is held";

  EXPECT_EQ(game->CurrentState(), game->menu_state.Get()) << "the menu state is entered";
}

TEST_F(ProgramTest, TheBoardAndPanelWindowsAreRegisteredInDrawingOrder) {
  GUIWindow* logic = Window("game_logic_window");
  ASSERT_NE(logic, nullptr);
  std::vector<std::string> board;
  for (GUIWindow* w : logic->children) board.push_back(w->name);
  // Comparing the whole list catches a missing, an extra and a misplaced window alike.
  EXPECT_EQ(board, (std::vector<std::string>{"background_window", "connection_window", "cell_window", "dust_window",
                                             "chip_window", "hint_window", "explosion_window", "selector_window",
                                             "text_window"}));
  for (const Game::FixedWindow& w : Game::FixedWindows()) {
    GUIWindow* window = Window(w.name);
    ASSERT_NE(window, nullptr) << w.name;
    EXPECT_EQ(window->parent, Window(w.parent)) << w.name;
  }
}

TEST_F(ProgramTest, ClosingAsksTheExitQuestionOnceAndNoKeepsTheGameRunning) {
  RequestClose();
  Frames();
  ASSERT_NE(YesNoBoxInstance(), nullptr) << "the close request asks";
  GameYesNoBox* box = YesNoBoxInstance();
  EXPECT_TRUE(box->visible);
  EXPECT_EQ(Shown("title_text_0"), Text("EXIT_TITLE"));
  EXPECT_EQ(Shown("main_text_0"), Text("EXIT_TEXT_0") + " " + Text("EXIT_TEXT_1") + " " + Text("EXIT_TEXT_2"));
  // The box is already visible before it reaches kWorking. The picture waits for that state and
  // two more frames, so that it does not catch the box while it is still opening.
  ASSERT_TRUE(FramesUntil([box] { return box->form_state == GameForm::kWorking; }));
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "exit_question"));

  // More requests while it is up show nothing more.
  const size_t windows = User()->children.size();
  RequestClose();
  PressAltF4();
  Frames(3);
  EXPECT_EQ(User()->children.size(), windows);
  // The count alone would miss a box replaced by a new one; the last child must still be the same
  // object.
  EXPECT_EQ(User()->children.back(), box);
  EXPECT_EQ(box->form_state, GameForm::kWorking);

  Click(kNoX, kButtonY);
  // The pointer is read after the answer and again at the end of the test, so "no" must hide the
  // box and not destroy it.
  ASSERT_TRUE(FramesUntil([box] { return !box->visible; }));
  EXPECT_FALSE(Quitting()) << "\"no\" keeps the game running";
  Frames(5);

  PressAltF4();
  Frames();
  EXPECT_TRUE(box->visible) << "Alt+F4 asks too";
}

// In a process of its own: the loop that "yes" ends stays ended.
TEST_F(ProgramTest, YesEndsTheLoopAndTheSettingsAreSaved) {
  // In this style the child process starts the test program anew and runs this test up to the
  // statement, so it has a fixture of its own and leaves this process's memory alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string path = cConfig::Instance()->FilePath();
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::filesystem::path settings = path;
  // Each step that can go wrong in the child has its own exit code, 10 to 14, so the reported code
  // names the step. The settings file is removed first and must still be absent after "yes" (12),
  // which proves that RunAndShutDown writes it (14 if it does not).
  EXPECT_EXIT(
      {
        std::filesystem::remove(settings);
        RequestClose();
        Frames();
        GameYesNoBox* box = YesNoBoxInstance();
        if (!box || !FramesUntil([box] { return box->form_state == GameForm::kWorking; })) std::exit(10);
        Click(kYesX, kButtonY);
        if (!Quitting()) std::exit(11);
        if (std::filesystem::exists(settings)) std::exit(12);
        if (program::RunAndShutDown() != 0) std::exit(13);
        std::exit(std::filesystem::exists(settings) ? 0 : 14);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(Quitting()) << "this process goes on";
}
}  // namespace
