// The single modal boxes of the sample content answered with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/gui_edit_box.h"
#include "game/framework/game_menu.h"
#include "game/framework/message_boxes.h"
#include "support/game_fixture.h"

namespace {
using game_test::GameFixture;

// Screen centres of the boxes' buttons (their layouts' rectangles).
constexpr int kYesX = 402, kNoX = 622, kButtonY = 478;
constexpr int kOkX = 512;
constexpr int kAcceptX = 402, kCancelX = 622, kEntryButtonY = 493;

// Every handler call: which event, and the window it was given.
struct Answers {
  // Kept in the order of the calls, so a test can check how often a handler ran as well as which
  // one.
  std::vector<std::pair<std::string, GUIWindow*>> calls;
  void Yes(GUIWindow* w) { calls.emplace_back("yes", w); }
  void No(GUIWindow* w) { calls.emplace_back("no", w); }
  void Ok(GUIWindow* w) { calls.emplace_back("ok", w); }
  // The name is copied into the entry at the moment of the call, so later changes to the edit box
  // do not alter what was recorded.
  void Accept(GUIWindow* w) { calls.emplace_back("accept:" + *w->GetProperty("edit_text"), w); }
  void Cancel(GUIWindow* w) { calls.emplace_back("cancel", w); }
  // The delegate holds a pointer to this object, so the Answers must live as long as a box can
  // still call the handler.
  BoxHandler Bind(void (Answers::*m)(GUIWindow*)) {
    return BoxHandler(new cMemberDelegate<Answers, GUIWindow*>(this, m));
  }
};

class MessageBoxesTest : public GameFixture {
 protected:
  static std::string TextOf(GUIWindow* box, const char* child) { return *box->FindChild(child)->GetProperty("text"); }
  // The tests wait for this state before they click or type, since a box that has just been shown
  // is still fading in.
  static bool WaitWorking(GameForm* box) {
    return FramesUntil([box] { return box->form_state == GameForm::kWorking; });
  }
  static bool WaitHidden(GameForm* box) {
    // Waits for the end of the fade-out. The answer itself arrives earlier, while the box is still
    // disappearing.
    return FramesUntil([box] { return !box->visible; });
  }
  Answers answers;
};

TEST_F(MessageBoxesTest, TheYesNoBoxAnswersThroughItsHandlersAfterClosing) {
  // Both answers are put to the same question in turn. The second round also shows that the box
  // can be asked again after it has closed.
  for (bool yes : {true, false}) {
    answers.calls.clear();
    ShowYesNoBox(u"Title", u"Body text", answers.Bind(&Answers::Yes), answers.Bind(&Answers::No));
    GameYesNoBox* box = YesNoBoxInstance();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(IsMessageBoxOpen());
    EXPECT_EQ(User()->children.back(), box) << "drawn over everything";
    EXPECT_EQ(TextOf(box, "title_text_0"), "Title");
    EXPECT_EQ(TextOf(box, "main_text_0"), "Body text");
    ASSERT_TRUE(WaitWorking(box));

    // A second question while the first is up changes nothing.
    Answers other;
    // The second question brings its own handlers, so a replaced binding would show up in
    // other.calls even if the texts had stayed the same.
    ShowYesNoBox(u"Other", u"Other text", other.Bind(&Answers::Yes), other.Bind(&Answers::No));
    EXPECT_EQ(TextOf(box, "title_text_0"), "Title");

    Click(yes ? kYesX : kNoX, kButtonY);
    // The handler has already run when Click returns, with the box still fading out; the checks
    // below depend on that moment.
    ASSERT_EQ(answers.calls.size(), 1u);
    EXPECT_EQ(answers.calls[0].first, yes ? "yes" : "no");
    EXPECT_EQ(answers.calls[0].second, box->FindChild(yes ? "yes" : "no")) << "the clicked button";
    EXPECT_TRUE(other.calls.empty());
    EXPECT_EQ(box->form_state, GameForm::kDisappearing);
    EXPECT_TRUE(IsMessageBoxOpen()) << "still fading out";
    EXPECT_EQ(User()->captured_child, nullptr) << "the input is given back at once";
    ASSERT_TRUE(WaitHidden(box));
    EXPECT_FALSE(IsMessageBoxOpen());
  }
}

// The menu underneath is opened first, so it is the window that must get the input back when the
// box above it closes.
TEST_F(MessageBoxesTest, TheOkBoxKeepsItsHandlerAndGivesTheInputBackToTheMenuUnderIt) {
  auto* menu = new GameMenuBase("menu_under_box", nullptr);
  menu->LoadLayout(FormHandle("test\\forms\\still"));
  menu->Open();
  ShowOkBoxWithHandler(u"First", u"one", answers.Bind(&Answers::Ok));
  GameOkBox* box = OkBoxInstance();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(WaitWorking(box));
  Click(kOkX, kButtonY);
  ASSERT_TRUE(WaitHidden(box));
  EXPECT_EQ(User()->captured_child, menu);

  // No handler is passed this time. The pointer from the first question is still used because the
  // same box object is shown again with new texts.
  ShowOkBox(u"Second", u"two");
  EXPECT_EQ(TextOf(box, "title_text_0"), "Second");
  ASSERT_TRUE(WaitWorking(box));
  Click(kOkX, kButtonY);
  // The first click made one call and this one adds another, although the second question named no
  // handler.
  ASSERT_EQ(answers.calls.size(), 2u) << "the earlier handler stays bound";
  EXPECT_EQ(answers.calls[1].second, box) << "the box itself";
  ASSERT_TRUE(WaitHidden(box));
  // The menu was made by the test, so the test closes and deletes it once the box above it is
  // hidden.
  menu->Close();
  delete menu;
}

TEST_F(MessageBoxesTest, TheNameEntryTrimsTheNameAndAcceptsOnceWithEnter) {
  ShowEnterNameBox(u"New", u"Your name?", u"  Ada \t", answers.Bind(&Answers::Accept), answers.Bind(&Answers::Cancel));
  GameEnterName* box = EnterNameBoxInstance();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(IsMessageBoxOpen()) << "the name box does not count";
  // The blanks and the tab around the suggested name are gone as soon as the box is shown, before
  // anything is accepted.
  EXPECT_EQ(*box->GetProperty("edit_text"), "Ada");
  EXPECT_TRUE(box->FindChild("ok_btn")->enabled);
  ASSERT_TRUE(WaitWorking(box));

  // Enter twice, the second while the box fades out: one answer.
  TapKey(DIK_RETURN);
  TapKey(DIK_RETURN);
  ASSERT_EQ(answers.calls.size(), 1u);
  EXPECT_EQ(answers.calls[0].first, "accept:Ada");
  EXPECT_EQ(answers.calls[0].second, box);
  ASSERT_TRUE(WaitHidden(box));

  // Only blanks: no name to accept, by button or by Enter; typing one enables it.
  answers.calls.clear();
  // The box is the same object as before, now with new texts and an emptied name.
  ShowEnterNameBox(u"New", u"Your name?", u"   ", answers.Bind(&Answers::Accept), answers.Bind(&Answers::Cancel));
  EXPECT_FALSE(box->FindChild("ok_btn")->enabled);
  ASSERT_TRUE(WaitWorking(box));
  // Enter and the button are tried one after the other because each could accept the name by its
  // own path; neither may leave a call behind.
  TapKey(DIK_RETURN);
  Click(kAcceptX, kEntryButtonY);
  EXPECT_TRUE(answers.calls.empty());
  platform_testing::PushText(App()->GetWindow(), "Bo");
  Frames(2);
  // Exactly "Bo" also shows that the three blanks given as the suggestion are not left in front of
  // the typed text.
  EXPECT_EQ(*box->GetProperty("edit_text"), "Bo");
  EXPECT_TRUE(box->FindChild("ok_btn")->enabled);
  Click(kCancelX, kEntryButtonY);
  // One call in all: the refused Enter and click above added nothing, and Cancel needs no valid
  // name.
  ASSERT_EQ(answers.calls.size(), 1u);
  EXPECT_EQ(answers.calls[0].first, "cancel");
  ASSERT_TRUE(WaitHidden(box));
}

TEST_F(MessageBoxesTest, ATypedNameStopsAtTheEditBoxLength) {
  ShowEnterNameBox(u"New", u"Your name?", u"", answers.Bind(&Answers::Accept), answers.Bind(&Answers::Cancel));
  GameEnterName* box = EnterNameBoxInstance();
  ASSERT_TRUE(WaitWorking(box));
  auto* edit = dynamic_cast<GUIEditBox*>(box->FindChild("edit_box_name"));
  ASSERT_NE(edit, nullptr);
  // 300 letters arrive in one push and the box must cut them at its own limit. The check below
  // holds only while that limit is at most 300.
  platform_testing::PushText(App()->GetWindow(), std::string(300, 'n').c_str());
  Frames(2);
  EXPECT_EQ(static_cast<int>(edit->text.size()), edit->text_length);
}
}  // namespace
