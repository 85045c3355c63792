// The language manager and the framework's start-up resource: the language it names, the
// fonts it lists and the text table of that language.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/gui/gui_font.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/framework/game_base.h"
#include "game/framework/language_manager.h"
#include "support/game_fixture.h"
#include "support/log_capture.h"

namespace {
using game_test::GameFixture;

class LanguageTest : public GameFixture {
 protected:
  void TearDown() override {
    // The program's own start-up again: its language, fonts and texts.
    theGame::instance->GameBase::Init(0);
    GameFixture::TearDown();
  }
  static LanguageManager* Languages() { return LanguageManager::Instance(); }
  static GUIFontList* Fonts() { return GUISystem::Instance()->font_list; }
  static const cResource* FontAt(int id) {
    GUIFont* f = Fonts()->GetFont(id);
    return f ? f->font.Get() : nullptr;
  }
  static const cResource* Font(const char* name) { return FontHandle(name).Get(); }
};

TEST_F(LanguageTest, CodesAreFoundIgnoringCaseAndUnknownOnesAreAdded) {
  const size_t built_in = Languages()->Languages().size();
  Languages()->SetLanguage("RU");
  ASSERT_NE(Languages()->Current(), nullptr);
  EXPECT_EQ(Languages()->CurrentCode(), "ru");
  EXPECT_EQ(Languages()->Current()->identifier, 1049);
  Languages()->EnsureLanguage();
  EXPECT_EQ(Languages()->CurrentCode(), "ru") << "a current language stays";

  Languages()->SetLanguage("pt");
  EXPECT_EQ(Languages()->CurrentCode(), "pt");
  EXPECT_EQ(Languages()->Current()->identifier, 1033);
  EXPECT_EQ(Languages()->Current()->name, "english");
  Languages()->SetLanguage("PT");
  EXPECT_EQ(Languages()->Languages().size(), built_in + 1) << "the added code is found again";

  // The language changes no number formatting.
  char text[32];
  std::snprintf(text, sizeof text, "%f", 1.5);
  EXPECT_STREQ(text, "1.500000");
  EXPECT_DOUBLE_EQ(std::atof("2.25"), 2.25);
}

TEST_F(LanguageTest, FontsTakeTheirIdOrTheRunningCounterAndBadIdsAreSkipped) {
  GameFramework::GameBase game;
  game.startup_resource = "test\\init\\fonts";
  test_support::LogCapture log;
  game.Init(0);
  EXPECT_EQ(Languages()->CurrentCode(), "en") << "\"EN\" names the built-in language";
  EXPECT_EQ(FontAt(5), Font("fonts\\title")) << "an explicit id";
  EXPECT_EQ(FontAt(1), Font("fonts\\small")) << "no id: the counter, advanced by the element before";
  EXPECT_EQ(FontAt(4), Font("fonts\\entry")) << "the two skipped ids advanced the counter, the unknown type did not";
  EXPECT_EQ(FontAt(0), Font("fonts\\button")) << "an id that is no number counts as 0";
  EXPECT_EQ(FontAt(10), nullptr) << "only the first matching language is read";
  EXPECT_EQ(FontAt(9), nullptr) << "another language's fonts are not read";
  EXPECT_LT(Fonts()->Size(), 4096u) << "id 5000 did not grow the list";
  EXPECT_TRUE(log.Contains("\"-1\"")) << log.Text();
  EXPECT_TRUE(log.Contains("\"5000\"")) << log.Text();
  EXPECT_EQ(game.next_font_id, 6);
}

TEST_F(LanguageTest, TheLanguageComesFromTheFileOnlyBeforeTheMatchingLanguage) {
  struct Case {
    const char* resource;
    const char* language;  // current before Init
    const char* expected;
  } cases[] = {
      // The walk ends at the matching "lang": the later "active_language" is not read.
      {"test\\init\\language_after", "ru", "ru"},
      // No start-up resource: the language that was current stays, its table is looked up.
      {"test\\init\\missing", "ru", "ru"},
      // The program's own file names "en" first.
      {"game_init\\game_init", "ru", "en"},
  };
  for (const Case& c : cases) {
    Languages()->SetLanguage(c.language);
    GameFramework::GameBase game;
    game.startup_resource = c.resource;
    game.Init(0);
    EXPECT_EQ(Languages()->CurrentCode(), c.expected) << c.resource;
  }
  // With "ru" current the table "ru" is asked for; the sample content has none, so every
  // text is empty.
  Languages()->SetLanguage("ru");
  GameFramework::GameBase game;
  game.startup_resource = "test\\init\\missing";
  game.Init(0);
  EXPECT_EQ(GUISystem::Instance()->text_manager->GetText("EXIT_TITLE"), u"");
}

TEST_F(LanguageTest, TheLanguageCodeNamesTheTextTableWhoseIdsIgnoreCase) {
  Languages()->SetLanguage("zz");
  GameFramework::GameBase game;
  game.startup_resource = "test\\init\\missing";
  game.Init(0);
  GUITextManager* texts = GUISystem::Instance()->text_manager;
  EXPECT_EQ(texts->GetText("TWO_LINES"), u"first line\nsecond line");
  EXPECT_EQ(texts->GetText("two_lines"), u"first line\nsecond line");
  EXPECT_EQ(texts->GetText("EXIT_TITLE"), u"") << "the English table is no longer current";
}
}  // namespace
