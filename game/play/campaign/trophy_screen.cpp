/*
 * Shows the trophy shelf and presents newly won trophies on it one after another. Open queues the
 * key from "add_trophy" and, if the room was closed, sets the shelf from Profile::current.
 * WorkingStep takes a key from m_pending, puts its trophy and the frame windows in m_presented and
 * moves them through "show", "wait" and "hide"; a click in HandleInput can cut this short. The
 * back button and the hover hints wait until both lists are empty.
 */
#include "game/play/campaign/trophy_screen.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/text.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/model_instance.h"
#include "game/data/game_profile.h"

namespace {
constexpr const char* kHelpSection = "trophy_help";

bool LeftWentDown() {
  InputSystem* input = InputSystem::Instance();
  if (!input) return false;
  const KeyStateTable& t = input->GetTable(InputSystem::kMouse);
  return t.current && t.previous && t.current[0] && !t.previous[0];
}

// Makes the clip of the window's main model current and plays it; false without it.
bool PlayModelClip(GUIWindow* window, const char* clip, bool loop) {
  ModelInstance* model = window->visual.GetModel();
  if (!model || !model->animation.clips.count(clip)) return false;
  model->animation.SetLoop(clip, loop);
  model->animation.SetAnimation(clip);
  model->animation.Play();
  return true;
}

// A window without a model counts as finished, so it does not hold up a presentation step.
bool ModelPlaying(GUIWindow* window) {
  ModelInstance* model = window->visual.GetModel();
  return model && model->animation.playing;
}

void ShowIf(GUIWindow* window, bool on) {
  if (window) window->SetVisible(on);
}

std::string HelpText(const std::string& id) {
  GUISystem* gui = GUISystem::Live();
  if (!gui || !gui->text_manager) return std::string();
  return ToUtf8(gui->text_manager->GetSectionText(kHelpSection, id));
}
}  // namespace

TrophyScreen::TrophyScreen() : GameFadedMenu("trophy", nullptr), m_got_trophy_sound("audio\\game\\got_trophy") {
  LoadLayout(FormHandle("gui\\trophy_room\\trophy_room"));
  m_hint_popup = new GameForm("hint", nullptr);
  m_hint_popup->LoadLayout(FormHandle("gui\\windows\\popup_window"));
  CollectNumberedChildren("inactive", m_inactive_trophies, 0);
  CollectNumberedChildren("bronze", m_bronze_trophies, 0);
  CollectNumberedChildren("silver", m_silver_trophies, 0);
  CollectNumberedChildren("gold", m_gold_trophies, 0);
  // Each window's own name serves as its text id, so the hint for "gold_3" needs the texts
  // "gold_3" and "gold_3_title" in the help section.
  for (const auto* list : {&m_inactive_trophies, &m_bronze_trophies, &m_silver_trophies, &m_gold_trophies})
    for (GUIWindow* window : *list) RegisterHint(window, window->name);
  CollectChildrenByObject(m_trophy_extras, "trophy");
  m_back_button = FindChild("back_button");
  SetChildEventHandler("back_button", "on_click",
                       DelegateHolder<GUIWindow*>(new cMemberDelegate<TrophyScreen, GUIWindow*>(this, &TrophyScreen::OnBack)));
}

TrophyScreen::~TrophyScreen() = default;

void TrophyScreen::RegisterHint(GUIWindow* window, const std::string& text_id) {
  HintBinding binding;
  binding.callback =
      DelegateHolder<sHintCallback&>(new cMemberDelegate<TrophyScreen, sHintCallback&>(this, &TrophyScreen::OnHint));
  binding.text_id = text_id;
  m_hint_manager.Register(window, binding);
}

void TrophyScreen::OnHint(sHintCallback& hint) {
  hint.window = m_hint_popup;
  if (GUIWindow* text = m_hint_popup->FindChild("text")) text->SetProperty("text", HelpText(hint.id));
  if (GUIWindow* title = m_hint_popup->FindChild("title_text")) title->SetProperty("text", HelpText(hint.id + "_title"));
  m_hint_popup->MoveToFront(false);
}

void TrophyScreen::OnBack(GUIWindow*) {
  m_hint_popup->Close();
  Close();
}

void TrophyScreen::Open() {
  const std::string* property = GetProperty("add_trophy");
  const std::string key = property ? *property : std::string();
  // A key already waiting is not queued twice. One being presented has left m_pending, so it can
  // be queued again.
  if (!key.empty() && IndexOfString(m_pending, key) < 0) {
    m_pending.push_back(key);
    // Queued while the room is open: the shelf already shows the raised grade, so its place
    // stays empty until the trophy's own presentation.
    GUIWindow* window = visible ? FindChild(key) : nullptr;
    // A trophy in the middle of its presentation must stay visible, even if its key arrives again.
    if (window && std::find(m_presented.begin(), m_presented.end(), window) == m_presented.end())
      window->SetVisible(false);
  }

  if (!visible) {
    PlayAnimation("stand");
    GameMenuBase::Open();
    const Profile* profile = Profile::current;
    const size_t slots = profile ? profile->trophies.size() : 0;
    // The shortest list bounds k. Without a profile that is 0, and the shelf stays as it was.
    const size_t n = std::min({m_bronze_trophies.size(), m_silver_trophies.size(), m_gold_trophies.size(), slots});
    for (size_t k = 0; k < n; ++k) {
      const int level = profile->trophies[k];
      if (k < m_inactive_trophies.size()) m_inactive_trophies[k]->SetEnable(level == 0);
      // Grade g stands for level g + 1: level 2 shows the silver window alone, level 0 none. A won
      // trophy whose key still waits stays hidden until it is presented.
      GUIWindow* grades[] = {m_bronze_trophies[k], m_silver_trophies[k], m_gold_trophies[k]};
      for (int g = 0; g < 3; ++g)
        grades[g]->SetVisible(level == g + 1 && IndexOfString(m_pending, grades[g]->name) < 0);
    }
    for (GUIWindow* extra : m_trophy_extras) extra->SetVisible(false);
    // A presentation cut off by closing is dropped here; keys still in m_pending are kept and come
    // next.
    m_presented.clear();
  }
  Update();
}

bool TrophyScreen::WorkingStep(float dt) {
  // With one key waiting, the button is hidden in this step and the key leaves the queue below.
  // While m_presented is filled the button is left alone, and the step after the presentation
  // shows it again.
  if (m_back_button && m_back_button->visible != m_pending.empty() && m_presented.empty()) {
    m_back_button->SetVisible(m_pending.empty());
    ShowIf(FindChild("text_back"), m_pending.empty());
  }

  if (!m_pending.empty() && m_presented.empty()) {
    const std::string key = m_pending.front();
    // The key goes before the lookup, so an unknown one is dropped instead of being tried again
    // each step.
    m_pending.erase(m_pending.begin());
    GUIWindow* trophy = FindChild(key);
    if (!trophy) {
      // The panel makes keys of its own trophy kinds only; anything else is not ours.
      LOG_WARNING("trophy room: no trophy \"%s\" to present", key.c_str());
    } else {
      cSoundManager::Instance()->Play(m_got_trophy_sound, false);
      m_presented.push_back(trophy);
      m_presented.insert(m_presented.end(), m_trophy_extras.begin(), m_trophy_extras.end());
      for (GUIWindow* window : m_presented) {
        window->SetVisible(true);
        PlayModelClip(window, "show", false);
      }
      if (GUIWindow* title = FindChild("title_text")) title->SetProperty("text_id", key + "_title");
      if (GUIWindow* text = FindChild("text_0")) text->SetProperty("text_id", key);
      m_present_timer = kPresentSeconds;
      m_present_step = 0;
      // The first frame of "show" is drawn this frame; the form's own step is not run
      // again from inside itself.
      GUIWindow::Update();
    }
  } else if (!m_presented.empty()) {
    m_present_timer -= dt;
    // A step ends when none of the models plays any more. "wait" is set to loop, so normally the
    // click in HandleInput ends it; if no model has that clip, "hide" follows by itself.
    if (std::none_of(m_presented.begin(), m_presented.end(), ModelPlaying)) {
      switch (m_present_step) {
        case 0:
          for (GUIWindow* window : m_presented) PlayModelClip(window, "wait", true);
          m_present_step = 1;
          break;
        case 1:
          for (GUIWindow* window : m_presented) PlayModelClip(window, "hide", false);
          m_present_step = 2;
          break;
        default: m_presented.clear(); break;
      }
    }
  } else {
    m_hint_manager.Update(dt);
  }
  return GameForm::WorkingStep(dt);
}

bool TrophyScreen::HandleInput() {
  // Step 2 is excluded so that a second click does not restart "hide". The timer drops below zero
  // half a second after the start, so an earlier click is ignored.
  if (!m_presented.empty() && m_present_step != 2 && m_present_timer < 0.0f && LeftWentDown()) {
    for (GUIWindow* window : m_presented) PlayModelClip(window, "hide", false);
    m_present_step = 2;
  }
  return GameForm::HandleInput();
}
