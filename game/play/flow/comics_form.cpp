/*
 * Plays one comics page to its end and waits for the player's answer. WorkingStep shows the prompt
 * once the base step reports true, HandleInput records the reply in answered, and WorkingStep
 * returns true when the page is done, after a fade unless no_fade is set. Open takes the parent's
 * capture and Close gives it back.
 */
#include "game/play/flow/comics_form.h"

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/sound/sound_system.h"
#include "engine/gui/gui_static.h"
#include "engine/render/model_instance.h"
#include "game/framework/message_boxes.h"

namespace {
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

const KeyStateTable* Table(int slot) {
  InputSystem* input = InputSystem::Instance();
  if (!input) return nullptr;
  const KeyStateTable& t = input->GetTable(slot);
  return t.current && t.previous ? &t : nullptr;
}

bool WentDown(int slot, int index) {
  const KeyStateTable* t = Table(slot);
  return t && t->current[index] && !t->previous[index];
}

// Down, up or held this frame.
bool DownOrChanged(int slot, int index) {
  const KeyStateTable* t = Table(slot);
  return t && (t->current[index] || t->previous[index]);
}
}  // namespace

ComicsForm::ComicsForm(const std::string& form_name, int no_fade_, GUIWindow* parent_, bool panel_skip_)
    : GameForm("comics", parent_), no_fade(no_fade_ != 0), panel_skip(panel_skip_) {
  LoadLayout(FormHandle(form_name));
  prompt = new GUIStatic("press key", this);
  Matrix4 at;
  at.Translation(Vec3(0.0f, 10.0f, 0.0f));
  prompt->SetWorldMatrix(at);
  prompt->SetAlignment("cb");
  prompt->SetProperty("font_id", "23");
  prompt->SetProperty("text_id", "HIT_MOUSE_BUTTON_TO_CONTINUE");
  prompt->SetVisible(false);
}

ComicsForm::~ComicsForm() = default;

void ComicsForm::Open() {
  if (cSoundSystem* sound = cSoundSystem::Instance()) sound->PlayMusic(SoundHandle("audio\\music\\comics"));
  prompt->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f), true);
  answered = false;
  prompt_shown = false;
  fade = 1.0f;
  GameForm::Open();
  if (parent) {
    previous_capture = parent->captured_child;
    parent->SetCapture(this);
  }
  Update();
}

void ComicsForm::Close() {
  GameForm::Close();
  // Given back just while this form still holds it, so a capture taken by another window since
  // then stays.
  if (parent && parent->captured_child == this) parent->SetCapture(previous_capture);
}

bool ComicsForm::Update() {
  // An open message box freezes the page: its own step, with prompt and fade, does not run.
  if (IsMessageBoxOpen()) return false;
  return GameForm::Update();
}

bool ComicsForm::WorkingStep(float dt) {
  if (GameForm::WorkingStep(dt)) {
    prompt->SetVisible(true);
    // Alpha grows by dt, so the prompt is fully visible after one second; the page's fade below
    // takes as long.
    prompt->SetColor(Color(1.0f, 1.0f, 1.0f, Clamp01(prompt->GetAlpha() + dt)), true);
    prompt_shown = true;
  }
  if (no_fade) return prompt_shown && answered;
  if (prompt_shown && answered) {
    fade = Clamp01(fade - dt);
    SetColor(Color(1.0f, 1.0f, 1.0f, fade), true);
    return fade <= 0.0f;
  }
  return false;
}

bool ComicsForm::HandleInput() {
  if (prompt_shown) {
    // A mouse button held since before the prompt counts as an answer, while the key has to go
    // down anew.
    if (!answered)
      answered = DownOrChanged(InputSystem::kMouse, 0) || WentDown(InputSystem::kKeySummary, 255);
  } else if (panel_skip && WentDown(InputSystem::kMouse, 0)) {
    // Every picture jumps to its next panel: its position goes to the next multiple of
    // the panel length above it.
    for (GUIWindow* child : children) {
      ModelInstance* model = child->visual.GetModel();
      if (!model) continue;
      const float position = AnimationPosition(*model);
      // Position 45 gives 20 * (2 + 1) = 60. Exactly 40 gives 60 as well, so a click on a panel's
      // first frame moves on too.
      model->animation.SetTime(kPanelFrames * (std::floor(position / kPanelFrames) + 1.0f));
    }
  }
  return GameForm::HandleInput();
}
