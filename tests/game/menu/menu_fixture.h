// The game's main menu on the built content, opened and working, with the start-up logo
// run out. The menu is the game's own when the program made one; otherwise the stock menu
// of the menu state is replaced by it for the test (each test runs in its own process).
#pragma once

#include <gtest/gtest.h>

#include "app/program.h"
#include "engine/core/text.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/framework/help_records.h"
#include "game/framework/main_menu.h"
#include "game/framework/options_window.h"
#include "game/framework/users_menu.h"
#include "game/play/flow/main_menu.h"
#include "support/game_fixture.h"

namespace menu_test {

// Centres of the menu's button frames in screen pixels, from the layout: the four the
// credits trick watches, in its order.
constexpr int kMenuX = 512;
constexpr int kButtonY[4] = {264, 404, 474, 644};
// A point over no button.
constexpr int kAwayX = 120, kAwayY = 300;

class MenuTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    for (GUIWindow* w : User()->children)
      if (auto* logo = dynamic_cast<GameLogoWindow*>(w)) {
        ASSERT_TRUE(FramesUntil([logo] { return !logo->visible; }, 600));
      }
    GameWindowState* state = theGame::Instance()->menu_state.Get();
    ASSERT_NE(state, nullptr);
    menu = dynamic_cast<MainMenu*>(state->window);
    if (!menu) {
      // The stock menu and the windows it made give way to the game's menu.
      auto* stock = dynamic_cast<GameMainMenu*>(state->window);
      ASSERT_NE(stock, nullptr);
      for (GameForm* f : {static_cast<GameForm*>(stock->users_window), static_cast<GameForm*>(stock->options_window),
                          static_cast<GameForm*>(stock->records_window), stock->help_state->window})
        delete f;
      delete stock;
      state->window = nullptr;
      menu = new MainMenu(state);
      state->SetWindow(menu);
      menu->Open();
    }
    if (User()->captured_child && !User()->captured_child->visible) User()->SetCapture(menu);
    ASSERT_TRUE(FramesUntil([this] { return menu->IsWorking(); }));
  }

  static std::string Text(const char* id) { return ToUtf8(GUISystem::Instance()->text_manager->GetText(id)); }
  static std::string TextOf(GUIWindow* w) {
    const std::string* text = w ? w->GetProperty("text") : nullptr;
    return text ? *text : std::string("<none>");
  }
  // The pointer over button i of the trick (or away from all of them), one frame.
  static void Hover(int i) {
    if (i < 0) MoveCursor(kAwayX, kAwayY);
    else MoveCursor(kMenuX, kButtonY[i]);
    Frames();
  }
  // Closes the menu and opens it again, as leaving and re-entering the menu state does.
  void Reopen() {
    menu->Close();
    ASSERT_TRUE(FramesUntil([this] { return !menu->visible; }));
    menu->Open();
    ASSERT_TRUE(FramesUntil([this] { return menu->IsWorking() || OkBoxInstance(); }));
  }

  MainMenu* menu = nullptr;
};

}  // namespace menu_test
