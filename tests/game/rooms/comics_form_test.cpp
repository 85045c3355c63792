// A comics page: its panels animate in the finite "working" clip, a click before the
// prompt skips every picture to its next panel (where panel skip is on), the prompt fades
// in once the clip has ended, an answer (also a button still held from the page before)
// fades the page out, and the page stands still while a message box is open.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gui/gui_static.h"
#include "game/framework/message_boxes.h"
#include "game/play/flow/comics_form.h"
#include "game/rooms/rooms_fixture.h"

namespace rooms_test {
namespace {

constexpr const char* kPage = "comics\\location_0_page_1";

class ComicsFormTest : public RoomsTest {
 protected:
  void TearDown() override {
    User()->SetCapture(nullptr);
    delete page;
    RoomsTest::TearDown();
  }
  void Make(bool panel_skip) { page = new ComicsForm(kPage, 0, nullptr, panel_skip); }
  float PositionOf(const char* child) { return AnimationPosition(*page->FindChild(child)->visual.GetModel()); }
  // Every panel to the last frame of the page's clip, once it plays: the prompt follows.
  void RunPanelsOut() {
    ASSERT_TRUE(FramesUntil([&] { return page->GetFormState() == GameForm::kWorking; }, 5));
    Frames();
    for (GUIWindow* child : page->children)
      if (ModelInstance* m = child->visual.GetModel()) m->animation.SetTime(60.0f);
  }

  ComicsForm* page = nullptr;
};

TEST_F(ComicsFormTest, AClickBeforeThePromptSkipsToTheNextPanel) {
  for (bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "panel skip" : "no panel skip");
    Make(skip);
    page->Open();
    Frames(3);
    const float before = PositionOf("panel_1");
    ASSERT_GT(before, 0.0f);
    ASSERT_LT(before, 20.0f);
    MouseButton(true);
    Frames();
    if (skip) {
      // The frame went on from the panel's start.
      for (const char* panel : {"panel_0", "panel_1", "panel_2"}) EXPECT_NEAR(PositionOf(panel), 20.0f, 0.5f) << panel;
    } else {
      EXPECT_LT(PositionOf("panel_1"), 20.0f);
    }
    MouseButton(false);
    Frames();
    EXPECT_FALSE(page->answered) << "a click while the page animates is no answer";
    if (skip) {
      // From inside a panel to the start of the one after.
      Frames(20);
      ASSERT_GT(PositionOf("panel_2"), 21.0f);
      Press();
      EXPECT_NEAR(PositionOf("panel_2"), 40.0f, 0.5f);
    }
    User()->SetCapture(nullptr);
    delete page;
    page = nullptr;
  }
}

TEST_F(ComicsFormTest, TheAnswerFadesThePageOutAndGivesTheInputBack) {
  Make(true);
  page->Open();
  EXPECT_EQ(User()->captured_child, page);
  EXPECT_FALSE(page->prompt->visible);
  RunPanelsOut();
  ASSERT_TRUE(FramesUntil([&] { return page->prompt_shown; }, 5));
  EXPECT_TRUE(page->prompt->visible);
  EXPECT_LT(page->prompt->GetAlpha(), 0.5f) << "the prompt fades in";
  Frames(10);
  EXPECT_FALSE(page->answered);
  TapKey(DIK_SPACE);
  EXPECT_TRUE(page->answered);
  ASSERT_TRUE(FramesUntil([&] { return page->GetFormState() != GameForm::kWorking; }, 70));
  EXPECT_LE(page->fade, 0.0f);
  page->Close();
  EXPECT_EQ(User()->captured_child, nullptr) << "the capture goes back to who held it before";
}

TEST_F(ComicsFormTest, AButtonHeldFromThePageBeforeAnswersAtOnce) {
  Make(true);
  MouseButton(true);
  Frames(2);
  page->Open();
  RunPanelsOut();
  ASSERT_TRUE(FramesUntil([&] { return page->prompt_shown; }, 5));
  Frames();
  EXPECT_TRUE(page->answered) << "the held button answers in the first frame of the prompt";
}

TEST_F(ComicsFormTest, ThePageStandsStillWhileAMessageBoxIsOpen) {
  Make(true);
  page->Open();
  Frames(2);
  ShowOkBox(u"Title", u"Text");
  ASSERT_TRUE(IsMessageBoxOpen());
  const float at = PositionOf("panel_0");
  EXPECT_FALSE(page->Update());
  EXPECT_FLOAT_EQ(PositionOf("panel_0"), at);
}

}  // namespace
}  // namespace rooms_test
