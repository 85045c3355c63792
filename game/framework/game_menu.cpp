/*
 * Adds two things to the form cycle: a menu takes its parent's input capture on opening and hands
 * it back on closing, and the faded classes drive alpha while appearing and disappearing. Both
 * faded classes pass their steps to FadeStep and their state changes to EnterFadeState, each with
 * a FormFade of its own.
 */
#include "game/framework/game_menu.h"

#include "engine/core/maths.h"

namespace {
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void SetAlpha(GameForm* form, float alpha) { form->SetColor(Color(1.0f, 1.0f, 1.0f, alpha), true); }

// Fade in (alpha rises) or out; once the timer has run out, the form's own test decides.
bool FadeStep(GameForm* form, FormFade& fade, float dt, bool in, bool transition_done) {
  fade.timer -= dt;
  if (fade.timer < 0.0f) return transition_done;
  // The timer runs from 0.5 down to 0 and the factor 2 stretches that to the alpha range: with 0.4
  // s left, a fade-in has alpha 0.2 and a fade-out 0.8.
  SetAlpha(form, Clamp01(in ? (FormFade::kSeconds - fade.timer) * 2.0f : fade.timer * 2.0f));
  return false;
}

// The entry actions of the fades. The base change may already have moved the form on (a
// nested update that finished a zero-length clip): the actions of a state are applied
// only while the form is still in it.
void EnterFadeState(GameForm* form, FormFade& fade, int state, bool full_alpha_when_working) {
  if (form->form_state != state) return;
  switch (state) {
    case GameForm::kAppearing:
      fade.timer = FormFade::kSeconds;
      if (!form->animation_found) {
        fade.working_started_early = true;
        // The result is not stored, so animation_found stays false: the fade then ends with its
        // timer alone, and the default WorkingStep does not close the form when this clip stops.
        form->PlayAnimation("working");
      }
      SetAlpha(form, 0.0f);
      // The base change has just set skip_step_test, so this update takes no time off the fade.
      form->Update();
      break;
    case GameForm::kWorking:
      if (full_alpha_when_working) SetAlpha(form, 1.0f);
      else fade.working_started_early = false;
      break;
    case GameForm::kDisappearing:
      SetAlpha(form, 1.0f);
      fade.timer = FormFade::kSeconds;
      fade.working_started_early = false;
      form->Update();
      break;
    default: fade.working_started_early = false; break;
  }
}
}  // namespace

GameMenuBase::GameMenuBase(const std::string& name, GUIWindow* parent_)
    : GameForm(name, parent_), previous_capture(this) {}

GameMenuBase::~GameMenuBase() = default;

void GameMenuBase::Open() {
  GameForm::Open();
  TakeCapture();
  SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f), true);
}

void GameMenuBase::TakeCapture() {
  GUIWindow* holder = parent ? parent->captured_child : nullptr;
  if (holder != this) previous_capture = holder;
  SetCapture(this);
}

void GameMenuBase::Close() {
  GameForm::Close();
  // The menu's own pointer means that no capture was taken yet, so there is nothing to hand back.
  // Null is a real value here: nobody held the input before, and the parent is told so.
  if (previous_capture != this && parent) parent->SetCapture(previous_capture);
}

GameFadedWindow::GameFadedWindow(const std::string& name, GUIWindow* parent_) : GameForm(name, parent_) {}
GameFadedWindow::~GameFadedWindow() = default;

bool GameFadedWindow::AppearStep(float dt) { return FadeStep(this, fade, dt, true, TransitionDone()); }
bool GameFadedWindow::DisappearStep(float dt) { return FadeStep(this, fade, dt, false, TransitionDone()); }

void GameFadedWindow::SetFormState(int state) {
  // Decided before the base change, which reads it; otherwise a working clip started during the
  // fade-in would be played a second time.
  working_suppressed = state == kWorking && fade.working_started_early;
  GameForm::SetFormState(state);
  EnterFadeState(this, fade, state, true);
}

GameFadedMenu::GameFadedMenu(const std::string& name, GUIWindow* parent_) : GameMenuBase(name, parent_) {}
GameFadedMenu::~GameFadedMenu() = default;

bool GameFadedMenu::AppearStep(float dt) { return FadeStep(this, fade, dt, true, TransitionDone()); }
bool GameFadedMenu::DisappearStep(float dt) { return FadeStep(this, fade, dt, false, TransitionDone()); }

void GameFadedMenu::SetFormState(int state) {
  working_suppressed = state == kWorking && fade.working_started_early;
  GameForm::SetFormState(state);
  EnterFadeState(this, fade, state, false);
}
