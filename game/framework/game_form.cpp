/*
 * Runs a form's show cycle: Open and Close ask for a state, SetFormState starts its clip, and
 * Update asks the current state's step whether to move on. A step answers true when its state is
 * finished, so subclasses change the timing by overriding steps. Once hidden, the form is
 * invisible and Update returns at once.
 */
#include "game/framework/game_form.h"

#include "engine/core/text.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_window_manager.h"

namespace {
GUIWindow* ParentOrUser(GUIWindow* parent) { return parent ? parent : GUIWindowManager::Instance()->GetWindow("user"); }

float FrameTime() {
  cTimerManager* timers = cTimerManager::instance;
  return timers ? timers->GetFrameTime() : 0.0f;
}
}  // namespace

GameForm::GameForm(const std::string& name, GUIWindow* parent) : GUIWindow(name, ParentOrUser(parent)) {}

GameForm::~GameForm() = default;

void GameForm::LoadLayout(const FormHandle& form) {
  if (!layout && form) {
    layout = form;
    static_cast<cGUIFormResource*>(layout.Get())->CreateWindows(this);
    FinishLayout();
  }
  SetFormState(kHidden);
}

bool GameForm::Update() {
  if (!visible) return false;
  // What the children answer does not hold the form: a static without its font answers
  // false for as long as the font is missing, and a box that never reached working could
  // not be answered.
  const bool children = GUIWindow::Update();
  const float dt = FrameTime();
  switch (form_state) {
    case kAppearing:
      if (!skip_step_test && AppearStep(dt)) SetFormState(kWorking);
      break;
    case kWorking:
      if (!skip_step_test && WorkingStep(dt)) SetFormState(kDisappearing);
      break;
    case kDisappearing:
      if (!skip_step_test && DisappearStep(dt)) {
        SetFormState(kHidden);
        return true;
      }
      break;
    default: return children;
  }
  // A state change from outside Update leaves the flag set, so the next Update runs no step and
  // only clears it here. After a change made by a step above, it is cleared in the same pass.
  skip_step_test = false;
  return children;
}

bool GameForm::HandleInput() {
  if (!visible || form_state != kWorking || input_locked) return false;
  return GUIWindow::HandleInput();
}

bool GameForm::TransitionDone() { return !animation_found || !IsAnimating(); }

bool GameForm::AppearStep(float) { return TransitionDone(); }

bool GameForm::DisappearStep(float) { return TransitionDone(); }

// A form without a working clip stays until it is closed from outside; one with a clip starts to
// disappear when the clip stops.
bool GameForm::WorkingStep(float) { return animation_found && !IsAnimating(); }

void GameForm::SetFormState(int state) {
  if (state == form_state) return;
  // Stored before the nested Update calls below, which therefore run the step of the new state;
  // with a clip that is already over, the form can reach a later state before this call returns.
  form_state = state;
  skip_step_test = false;
  switch (state) {
    case kHidden: SetVisible(false); break;
    case kAppearing:
      SetVisible(true);
      animation_found = PlayAnimation("appear");
      if (animation_found) Update();
      skip_step_test = true;
      break;
    case kWorking:
      SetVisible(true);
      // When suppressed, neither the running clip nor animation_found is touched.
      if (!working_suppressed) {
        animation_found = PlayAnimation("working");
        if (animation_found) Update();
      }
      skip_step_test = true;
      break;
    case kDisappearing:
      animation_found = PlayAnimation("disappear");
      if (animation_found) Update();
      skip_step_test = true;
      break;
    default: break;
  }
}

void GameForm::SetInputLocked(bool locked) { input_locked = locked; }

void GameForm::Open() {
  input_locked = false;
  // A request left from the last showing would make the window state switch away at once.
  next_state = nullptr;
  SetFormState(kAppearing);
}

void GameForm::Close() { SetFormState(kDisappearing); }

void GameForm::CaptureInput() {
  if (parent) parent->SetCapture(this);
}

void GameForm::SetChildEventHandler(const std::string& child, const std::string& event,
                                    const DelegateHolder<GUIWindow*>& handler) {
  if (GUIWindow* w = FindChild(child)) w->SetEventHandler(event, handler);
}

// Appends to out without clearing it. With prefix "slot" and first 1, the children slot_1, slot_2
// and slot_4 give the first two, as the search stops at the missing slot_3.
void GameForm::CollectNumberedChildren(const std::string& prefix, std::vector<GUIWindow*>& out, int first) {
  for (int n = first;; ++n) {
    GUIWindow* w = FindChild(prefix + "_" + ToString(n));
    if (!w) return;
    out.push_back(w);
  }
}

void GameForm::CollectChildrenByObject(std::vector<GUIWindow*>& out, const std::string& name) {
  for (GUIWindow* child : children) {
    auto found = child->properties.find("object");
    if (found != child->properties.end() && found->second.Get() == name) out.push_back(child);
  }
}
