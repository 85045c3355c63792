#include "engine/gui/gui_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "button_test_frame.h"
#include "engine/gui/gui_menu_item.h"

namespace {
using widget_test::Probe;

constexpr int kInX = 150, kInY = 125;    // inside the face (100, 100) to (200, 150)
constexpr int kOutX = 400, kOutY = 400;  // elsewhere

// One frame of a script and what it must give.
struct Step {
  enum Action { kNone, kDisable, kEnable };
  bool in;     // the cursor over the button, else elsewhere
  bool down;   // the left mouse button
  bool taken;  // the button took the input (the window after it was not offered it)
  int state;   // GetState after the frame
  const char* sound;
  int clicks;             // "on_click" calls so far
  Action action = kNone;  // done before the frame
};

struct Script {
  const char* name;
  std::vector<Step> steps;
};

class ButtonTest : public widget_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    if (HasFatalFailure()) return;
    MountSounds({"audio/game/button03", "audio/game/select"});
    Listen("audio\\game\\button03");
    Listen("audio\\game\\select");
  }

  template <class W>
  W* Make(const std::string& name, GUIWindow* parent) {
    W* w = new W(name, parent);
    w->visual.SetModel(Box(100, 100, 200, 150));
    w->SetProperty("select_sound", "audio\\game\\select");
    w->SetEventHandler("on_click", recorder.Handler(&gui_test::Recorder::OnClick));
    return w;
  }

  void Run(GUIButton* button, Probe* probe, const Script& script) {
    for (size_t i = 0; i < script.steps.size(); ++i) {
      const Step& s = script.steps[i];
      SCOPED_TRACE(std::string(script.name) + ", frame " + std::to_string(i));
      if (s.action == Step::kDisable) button->SetEnable(false);
      if (s.action == Step::kEnable) button->SetEnable(true);
      const int offered = probe->offered;
      Frame(s.in ? kInX : kOutX, s.in ? kInY : kOutY, s.down);
      EXPECT_EQ(probe->offered == offered, s.taken);
      EXPECT_EQ(button->GetState(), s.state);
      EXPECT_EQ(Played(), s.sound);
      EXPECT_EQ(static_cast<int>(recorder.calls.size()), s.clicks);
    }
  }

  gui_test::Recorder recorder;
};

const char kClick[] = "audio\\game\\button03";
const char kSelect[] = "audio\\game\\select";
// The first press over the button also enters it.
const char kBoth[] = "audio\\game\\button03 audio\\game\\select";

TEST_F(ButtonTest, ScriptedFrames) {
  // Each script starts with the cursor elsewhere and the button up.
  const Script scripts[] = {
      {"press and release over the button",
       {{false, false, false, 0, "", 0},
        {true, false, false, 1, kSelect, 0},
        {true, true, true, 2, kClick, 0},
        {true, false, false, 1, "", 1},
        {true, false, false, 1, "", 1}}},
      {"press, move off, release",
       {{false, false, false, 0, "", 0},
        {true, true, true, 2, kBoth, 0},
        {false, true, false, 0, "", 0},
        {false, false, false, 0, "", 0},
        {true, false, false, 1, kSelect, 0}}},
      {"back over the button while held shows pressed but does not click",
       {{false, false, false, 0, "", 0},
        {true, true, true, 2, kBoth, 0},
        {false, true, false, 0, "", 0},
        {true, true, false, 2, kSelect, 0},
        {true, false, false, 1, "", 0}}},
      {"a press begun elsewhere",
       {{false, true, false, 0, "", 0}, {true, true, false, 2, kSelect, 0}, {true, false, false, 1, "", 0}}},
      {"disabled, then enabled",
       {{false, false, false, 0, "", 0},
        {true, true, false, 3, "", 0, Step::kDisable},
        {true, false, false, 3, "", 0},
        {true, true, false, 3, "", 0},
        {true, false, false, 1, kSelect, 0, Step::kEnable},
        {true, true, true, 2, kClick, 0},
        {true, false, false, 1, "", 1}}},
  };
  for (const Script& script : scripts) {
    recorder.calls.clear();
    GUIButton* button = Make<GUIButton>("button", user);
    Probe* probe = new Probe("probe", user);
    Run(button, probe, script);
    delete probe;
    delete button;
  }
}

// A click needs the press and the release both seen by the widget. One that misses the
// input in between, hidden (itself or its parent), disabled or shut out by a modal
// window's capture, forgets its press: the release may have come meanwhile.
TEST_F(ButtonTest, APressIsForgottenWhenTheWidgetMissesTheInput) {
  enum Kind { kPush, kCheck, kRadio, kMenu };
  enum Interruption { kHidden, kParentHidden, kDisabled, kCaptured };
  const char* const kinds[] = {"button", "check box", "radio button", "menu item"};
  const char* const interruptions[] = {"hidden", "parent hidden", "disabled", "captured"};
  for (const Kind kind : {kPush, kCheck, kRadio, kMenu}) {
    for (const Interruption interruption : {kHidden, kParentHidden, kDisabled, kCaptured}) {
      SCOPED_TRACE(std::string(kinds[kind]) + ", " + interruptions[interruption]);
      recorder.calls.clear();
      GUIWindow* group = new GUIWindow("group", user);
      GUIWindow* modal = new GUIWindow("modal", user);
      GUIWindow* w = kind == kPush    ? static_cast<GUIWindow*>(Make<GUIButton>("w", group))
                     : kind == kCheck ? Make<GUICheckBox>("w", group)
                     : kind == kRadio ? static_cast<GUIWindow*>(Make<GUIRadioButton>("w", group))
                                      : Make<GUIMenuItem>("w", group);
      auto interrupt = [&](bool on) {
        switch (interruption) {
          case kHidden: w->SetVisible(!on); break;
          case kParentHidden: group->SetVisible(!on); break;
          case kDisabled: w->SetEnable(!on); break;
          case kCaptured: on ? user->SetCapture(modal) : user->SetCapture(nullptr); break;
        }
      };
      auto checked = [&] {
        if (auto* box = dynamic_cast<GUICheckBox*>(w)) return box->checked;
        if (auto* radio = dynamic_cast<GUIRadioButton*>(w)) return radio->checked;
        return false;
      };
      Frame(kInX, kInY, false);
      Frame(kInX, kInY, true);
      interrupt(true);
      Frame(kInX, kInY, false);   // released unseen
      Frame(kOutX, kOutY, true);  // and pressed again elsewhere
      interrupt(false);
      Frame(kInX, kInY, true);  // back over the widget, still held
      Frame(kInX, kInY, false);
      EXPECT_TRUE(recorder.calls.empty());
      EXPECT_FALSE(checked());
      // A press it sees whole clicks as ever.
      Frame(kInX, kInY, true);
      Frame(kInX, kInY, false);
      EXPECT_EQ(recorder.calls, (std::vector<std::string>{"on_click:w"}));
      EXPECT_EQ(checked(), kind == kCheck || kind == kRadio);
      delete group;
      delete modal;
    }
  }
}

TEST_F(ButtonTest, EnablingAndTheUpdateReturnToNormalUnlessTheCursorIsOver) {
  struct Case {
    int before;
    bool cursor_over;
    bool on;
    int after;
  };
  const Case cases[] = {
      {0, true, false, 3}, {1, true, false, 3}, {2, false, false, 3},  // off: disabled
      {3, true, true, 0},  {2, true, true, 0},  {0, true, true, 0},    // on: normal ...
      {1, true, true, 1},  {1, false, true, 0},                        // ... hover stays while over
  };
  GUIButton* button = Make<GUIButton>("button", user);
  gui->root->UpdateWorldMatrix();
  for (const Case& c : cases) {
    gui->cursor->x = c.cursor_over ? kInX : kOutX;
    gui->cursor->y = c.cursor_over ? kInY : kOutY;
    button->state = c.before;
    button->SetEnable(c.on);
    EXPECT_EQ(button->state, c.after) << c.before << (c.cursor_over ? " over" : " elsewhere") << " on " << c.on;
    EXPECT_EQ(button->enabled, c.on);
  }

  // A disabled button ignores a click handed to it even directly.
  button->SetEnable(false);
  Frame(kInX, kInY, true);
  EXPECT_FALSE(button->HandleInput());
  EXPECT_EQ(button->GetState(), 3);
  Frame(kInX, kInY, false);
  EXPECT_FALSE(button->HandleInput());
  EXPECT_TRUE(recorder.calls.empty());

  // A hovered button that is not asked to handle input this frame still goes back to
  // normal once the cursor has left.
  button->SetEnable(true);
  button->state = 1;
  gui->cursor->x = kOutX;
  button->Update();
  EXPECT_EQ(button->state, 0);
  EXPECT_FALSE(button->was_over);
}

TEST_F(ButtonTest, RenderShowsTheStateFrameOfTheFace) {
  GUIButton* button = Make<GUIButton>("button", user);
  GUICheckBox* box = Make<GUICheckBox>("box", user);
  ModelInstance* face = button->visual.GetModel();
  Frame(kInX, kInY, true);
  button->Render();
  EXPECT_EQ(face->texture_animation.phases[0], 2.0f);
  button->SetEnable(false);
  button->Render();
  EXPECT_EQ(face->texture_animation.phases[0], 3.0f);
  box->checked = true;
  box->state = 2;
  box->Render();
  EXPECT_EQ(box->visual.GetModel()->texture_animation.phases[0], 9.0f);
}

TEST(CheckedFrames, StateByCheckedWithTheDisabledCheckedFrameSharedWithHover) {
  const int unchecked[] = {0, 1, 2, 6};
  const int checked[] = {3, 8, 9, 8};
  for (int state = 0; state < 4; ++state) {
    EXPECT_EQ(CheckedFrame(state, false), unchecked[state]) << state;
    EXPECT_EQ(CheckedFrame(state, true), checked[state]) << state;
  }
  EXPECT_EQ(CheckedFrame(7, true), 3) << "an unknown state shows as normal";
}

TEST_F(ButtonTest, CheckBoxTogglesOnAClickOnlyAndTheHandlerSeesTheNewValue) {
  GUICheckBox* box = Make<GUICheckBox>("box", user);
  std::vector<bool> seen;
  struct Reader {
    GUICheckBox* box;
    std::vector<bool>* seen;
    void Read(GUIWindow*) { seen->push_back(box->checked); }
  } reader{box, &seen};
  box->SetEventHandler("on_click",
                       DelegateHolder<GUIWindow*>(new cMemberDelegate<Reader, GUIWindow*>(&reader, &Reader::Read)));
  EXPECT_EQ(*box->GetProperty("checked"), "false");

  Frame(kOutX, kOutY, false);
  Frame(kInX, kInY, true);
  EXPECT_FALSE(box->checked) << "a press alone does not toggle";
  EXPECT_EQ(box->GetState(), 2);
  Frame(kInX, kInY, false);
  EXPECT_TRUE(box->checked);
  EXPECT_EQ(*box->GetProperty("checked"), "true");
  EXPECT_EQ(box->GetState(), 8);

  Frame(kInX, kInY, true);
  Frame(kOutX, kOutY, false);  // released elsewhere: no click, no toggle
  EXPECT_TRUE(box->checked);
  Frame(kInX, kInY, true);
  Frame(kInX, kInY, false);
  EXPECT_FALSE(box->checked);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  box->SetProperty("checked", "true");
  EXPECT_TRUE(box->checked);
  box->SetEnable(false);
  EXPECT_EQ(box->GetState(), 8);
}

TEST_F(ButtonTest, RadioButtonsKeepOneOfTheirSiblingsChecked) {
  GUIWindow* group = new GUIWindow("group", user);
  GUIRadioButton* a = Make<GUIRadioButton>("a", group);
  GUIRadioButton* b = Make<GUIRadioButton>("b", group);
  GUIRadioButton* c = Make<GUIRadioButton>("c", group);
  GUIWindow* label = new GUIWindow("label", group);
  // Only b's face is under the cursor.
  a->visual.SetModel(Box(0, 0, 50, 50));
  c->visual.SetModel(Box(0, 60, 50, 110));
  a->SetProperty("radio", "true");
  EXPECT_TRUE(a->checked);

  // The handler runs before the siblings are cleared.
  std::vector<bool> a_checked_in_handler;
  struct Reader {
    GUIRadioButton* a;
    std::vector<bool>* seen;
    void Read(GUIWindow*) { seen->push_back(a->checked); }
  } reader{a, &a_checked_in_handler};
  b->SetEventHandler("on_click",
                     DelegateHolder<GUIWindow*>(new cMemberDelegate<Reader, GUIWindow*>(&reader, &Reader::Read)));
  Frame(kInX, kInY, true);
  Frame(kInX, kInY, false);
  EXPECT_EQ(a_checked_in_handler, (std::vector<bool>{true}));
  EXPECT_FALSE(a->checked);
  EXPECT_TRUE(b->checked);
  EXPECT_FALSE(c->checked);
  EXPECT_EQ(*label->GetProperty("radio"), "false") << "a plain sibling just keeps the text";

  // A click on the checked one fires but changes nothing.
  Frame(kInX, kInY, true);
  Frame(kInX, kInY, false);
  EXPECT_EQ(a_checked_in_handler.size(), 2u);
  EXPECT_TRUE(b->checked);

  // As a layout sets it.
  c->SetProperty("radio", "true");
  EXPECT_FALSE(a->checked);
  EXPECT_FALSE(b->checked);
  EXPECT_TRUE(c->checked);
  EXPECT_EQ(c->GetState(), 3);

  // The radio button keeps its hover frame after the cursor left, until it handles input.
  b->state = 1;
  gui->cursor->x = kOutX;
  b->Update();
  EXPECT_EQ(b->state, 1);
}
}  // namespace
