// Game forms through their show cycle on built forms (tests/game/content): finite and
// looping clips, no clips, the faded variants, modal capture. No form may wait for ever
// or close itself unless its working clip is finite.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/framework/game_form.h"
#include "game/framework/game_menu.h"
#include "support/game_fixture.h"

namespace {
using game_test::GameFixture;
using game_test::kFrameSeconds;

class FormsTest : public GameFixture {
 protected:
  void TearDown() override {
    for (GUIWindow* w : made) delete w;
    GameFixture::TearDown();
  }
  template <class Form = GameForm>
  Form* Make(const std::string& layout, GUIWindow* parent = nullptr) {
    auto* form = new Form("test_form_" + std::to_string(made.size()), parent);
    form->LoadLayout(FormHandle(layout));
    if (!parent) made.push_back(form);
    return form;
  }
  // Frames until the form is in the state; the frames that took, or -1.
  static int FramesTo(GameForm* form, int state, int limit = 100) {
    for (int frame = 0; frame <= limit; ++frame) {
      if (form->form_state == state) return frame;
      Frames();
    }
    return -1;
  }
  std::vector<GUIWindow*> made;
};

TEST_F(FormsTest, TheShowCycleFollowsTheClipsOfTheForm) {
  struct Case {
    const char* layout;
    bool works_until_closed;
  } cases[] = {
      {"test\\forms\\finite", false},  // its working clip ends the working state
      {"test\\forms\\looping", true},
      {"test\\forms\\still", true},         // no clips at all, a static mesh
      {"test\\forms\\missing_font", true},  // a static whose font slot is empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    GameForm* form = Make(c.layout);
    ASSERT_EQ(form->form_state, GameForm::kHidden);
    EXPECT_FALSE(form->visible);
    form->Open();
    EXPECT_EQ(form->form_state, GameForm::kAppearing);
    EXPECT_TRUE(form->visible);
    const int appear = FramesTo(form, GameForm::kWorking);
    ASSERT_GE(appear, 1) << "never appeared";
    EXPECT_LE(appear, 14);
    if (c.works_until_closed) {
      Frames(60);
      EXPECT_EQ(form->form_state, GameForm::kWorking);
      form->Close();
    }
    const int closed = FramesTo(form, GameForm::kHidden);
    EXPECT_GE(closed, 1);
    EXPECT_LE(closed, c.works_until_closed ? 14 : 30);
    EXPECT_FALSE(form->visible);
  }
}

TEST_F(FormsTest, AFormWithoutClipsWorksFromItsSecondUpdate) {
  GameForm* form = Make("test\\forms\\still");
  form->Open();
  EXPECT_TRUE(form->Update());
  EXPECT_EQ(form->form_state, GameForm::kAppearing) << "the first update only skips the step test";
  form->Update();
  EXPECT_EQ(form->form_state, GameForm::kWorking);
}

TEST_F(FormsTest, AnAppearClipOnAHiddenChildDoesNotHoldTheForm) {
  GameForm* form = Make("test\\forms\\missing_font");
  form->FindChild("t")->SetVisible(false);
  form->Open();
  const int frames = FramesTo(form, GameForm::kWorking, 3);
  EXPECT_GE(frames, 0);
  EXPECT_LE(frames, 2);
  Frames(20);
  EXPECT_EQ(form->form_state, GameForm::kWorking);
}

TEST_F(FormsTest, TransitionsTakeNoInputAndStateChangesFromOutsideRestartOnlyWhenTheyChange) {
  GameForm* form = Make("test\\forms\\looping");
  form->SetInputLocked(true);
  form->Open();
  EXPECT_FALSE(form->input_locked) << "Open clears the lock";
  EXPECT_FALSE(form->HandleInput()) << "appearing";
  FramesTo(form, GameForm::kWorking);
  EXPECT_TRUE(form->IsWorking());
  form->SetInputLocked(true);
  EXPECT_FALSE(form->IsWorking());
  form->SetInputLocked(false);

  // Close then Open in the same frame: appearing again, the clip from its start.
  form->Close();
  EXPECT_FALSE(form->HandleInput()) << "disappearing";
  form->Open();
  EXPECT_EQ(form->form_state, GameForm::kAppearing);
  EXPECT_TRUE(form->IsPlayingAnimation("appear"));

  // A parked form neither steps nor takes input.
  form->SetFormState(5);
  Frames(30);
  EXPECT_EQ(form->form_state, 5);
  EXPECT_FALSE(form->HandleInput());
  form->SetFormState(GameForm::kAppearing);
  EXPECT_GE(FramesTo(form, GameForm::kWorking), 1);
}

TEST_F(FormsTest, NumberedChildrenAndChildrenByObject) {
  GameForm* form = Make("test\\forms\\still");
  for (const char* name : {"totem_0", "totem_1", "totem_3"}) new GUIWindow(name, form);
  form->FindChild("totem_1")->SetProperty("object", "stone");
  form->FindChild("totem_3")->SetProperty("object", "stone");
  form->FindChild("a")->SetProperty("object", "stones");
  std::vector<GUIWindow*> numbered, stones;
  form->CollectNumberedChildren("totem", numbered, 0);
  EXPECT_EQ(numbered, (std::vector<GUIWindow*>{form->FindChild("totem_0"), form->FindChild("totem_1")}));
  form->CollectChildrenByObject(stones, "stone");
  EXPECT_EQ(stones, (std::vector<GUIWindow*>{form->FindChild("totem_1"), form->FindChild("totem_3")}));
}

TEST_F(FormsTest, FadedFormsRampTheirAlphaOverHalfASecond) {
  auto* window = Make<GameFadedWindow>("test\\forms\\still");
  auto* menu = Make<GameFadedMenu>("test\\forms\\still");
  for (GameForm* form : std::vector<GameForm*>{window, menu}) {
    SCOPED_TRACE(form == window ? "faded window" : "faded menu");
    form->Open();
    // A menu takes full colour on opening, as every menu does; its first step sets the fade.
    EXPECT_FLOAT_EQ(form->GetAlpha(), form == window ? 0.0f : 1.0f);
    Frames();
    EXPECT_NEAR(form->GetAlpha(), 2 * kFrameSeconds, 1e-4) << "one fade-in step";
    const int in = FramesTo(form, GameForm::kWorking);
    EXPECT_NEAR((in + 1) * kFrameSeconds, 0.5f, 2.5 * kFrameSeconds);
    EXPECT_GT(form->GetAlpha(), 0.95f);
    Frames(40);
    EXPECT_EQ(form->form_state, GameForm::kWorking) << "no clip: it works until closed";
    form->Close();
    EXPECT_FLOAT_EQ(form->GetAlpha(), 1.0f);
    const int out = FramesTo(form, GameForm::kHidden);
    EXPECT_NEAR(out * kFrameSeconds, 0.5f, 2.5 * kFrameSeconds);
  }
}

TEST_F(FormsTest, ClosingDuringTheFadeInFadesOutFromFullAlpha) {
  auto* form = Make<GameFadedWindow>("test\\forms\\still");
  form->Open();
  Frames(5);
  EXPECT_LT(form->GetAlpha(), 0.5f);
  form->Close();
  EXPECT_FLOAT_EQ(form->GetAlpha(), 1.0f);
  Frames(2);
  EXPECT_LT(form->GetAlpha(), 1.0f);
  EXPECT_GT(form->GetAlpha(), 0.8f);
}

TEST_F(FormsTest, MenusTakeTheCaptureAndHandItBackInOrder) {
  GUIWindow* user = User();
  GameMenuBase* first = Make<GameMenuBase>("test\\forms\\still");
  GameMenuBase* second = Make<GameMenuBase>("test\\forms\\still");
  GameMenuBase* never = Make<GameMenuBase>("test\\forms\\still");
  ASSERT_EQ(user->captured_child, nullptr);

  first->Open();
  EXPECT_EQ(user->captured_child, first);
  second->Open();
  EXPECT_EQ(user->captured_child, second);
  second->Close();
  EXPECT_EQ(user->captured_child, first) << "the box over the menu gives the input back to it";

  // Opened again while it holds the capture (a key that re-opens a menu): the holder from
  // before is still the one that gets the input back.
  first->Open();
  first->Close();
  EXPECT_EQ(user->captured_child, nullptr) << "the chain is cleared, as before the first Open";
  EXPECT_EQ(GUISystem::Instance()->root->captured_child, nullptr);

  second->Open();
  never->Close();
  EXPECT_EQ(user->captured_child, second) << "a menu never opened leaves the capture alone";
  second->Close();
}
}  // namespace
