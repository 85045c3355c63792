/*
 * Plays one configured dialogue as a chain of steps that wait for animations. Open finds the lines
 * and slides the listed speakers in. WorkingStep writes the line at current_line once the speakers
 * are idle, and HandleInput answers a click by moving that iterator and raising line_pending, or
 * by starting the slide-out and setting finished. The next idle WorkingStep then closes the
 * screen. current_line and end point into the same vector, either the configuration's lines or
 * no_lines, so comparing them stays valid.
 */
#include "game/play/flow/dialog_screen.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/resource_handle.h"

namespace {
// Compares this poll with the previous one, so a button held down turns one page only. Missing
// tables count as no click.
bool LeftWentDown() {
  InputSystem* input = InputSystem::Instance();
  if (!input) return false;
  const KeyStateTable& t = input->GetTable(InputSystem::kMouse);
  return t.current && t.previous && t.current[0] && !t.previous[0];
}

void PlayOn(GameForm* speaker, const char* animation) {
  speaker->PlayAnimation(animation);
  SetChildrenAnimation(speaker, animation);
}
}  // namespace

void SetChildrenAnimation(GUIWindow* window, const std::string& name) {
  if (!window) return;
  for (GUIWindow* child : window->children) child->SetProperty("animation", name);
}

DialogScreen::DialogScreen(GUIWindow* host)
    : DialogScreen(host ? host->FindChild("skip_button") : nullptr, host ? host->FindChild("text_backa") : nullptr) {}

DialogScreen::DialogScreen(GUIWindow* skip, GUIWindow* back) : GameMenuBase("dialogs", nullptr) {
  for (const char* name : kSpeakers) {
    GameForm* form = new GameForm(name, this);
    form->LoadLayout(FormHandle(std::string("gui\\dialogues\\") + name));
    speakers[name] = form;
  }
  current_line = end = no_lines.end();
  text_back = back;
  if (text_back) {
    text_back->SetParent(this);
    // The backing sits under the speakers, whose texts lie on it.
    text_back->MoveToFront(true);
  }
  skip_button = skip;
  if (skip_button) {
    skip_button->SetParent(this);
    skip_button->SetEventHandler(
        "on_click", DelegateHolder<GUIWindow*>(new cMemberDelegate<DialogScreen, GUIWindow*>(this, &DialogScreen::OnSkip)));
  }
  SetFormState(kHidden);
}

DialogScreen::~DialogScreen() = default;

void DialogScreen::OnSkip(GUIWindow*) { Close(); }

// Open and HandleInput both run this after placing current_line, so WorkingStep's
// speakers[line.hero] finds an existing form and does not insert a null one.
bool DialogScreen::SkipUnknownSpeakers() {
  for (; current_line != end; ++current_line) {
    if (speakers.count(current_line->hero)) return true;
    LOG_WARNING("dialogue: a line of the unknown speaker \"%s\" is skipped", current_line->hero.c_str());
  }
  return false;
}

void DialogScreen::Open() {
  const std::string* id_property = GetProperty("dialog_id");
  const std::string id = id_property ? *id_property : std::string();
  GameMenuBase::Open();
  for (auto& [name, form] : speakers) form->SetFormState(kHidden);
  line_pending = true;
  finished = false;
  current_speaker.clear();
  // Zero still counts as waiting in AreSpeakersIdle; the first WorkingStep with a positive dt
  // takes it below zero.
  pause = 0.0f;

  const auto& dialogs = GameLogicConfig::Instance()->dialogs;
  auto found = dialogs.find(id);
  if (found == dialogs.end()) {
    LOG_WARNING("dialogue: no dialogue \"%s\"", id.c_str());
    current_line = end = no_lines.end();
    Close();
    return;
  }
  current_line = found->second.lines.begin();
  end = found->second.lines.end();
  if (!SkipUnknownSpeakers()) {
    LOG_WARNING("dialogue: \"%s\" has no line to show", id.c_str());
    Close();
    return;
  }
  for (const std::string& hero : found->second.heroes) {
    auto speaker = speakers.find(hero);
    if (speaker == speakers.end()) continue;
    speaker->second->Open();
    speaker->second->PlayAnimation("move_in");
  }
}

void DialogScreen::Close() {
  GameMenuBase::Close();
  for (auto& [name, form] : speakers)
    if (form->visible) form->SetFormState(kHidden);
}

bool DialogScreen::DisappearStep(float) {
  for (auto& [name, form] : speakers)
    if (form->visible) return false;
  return true;
}

bool DialogScreen::AreSpeakersIdle() {
  if (pause >= 0.0f) return false;
  for (auto& [name, form] : speakers)
    if (form->visible && form->IsAnimating()) return false;
  return true;
}

bool DialogScreen::WorkingStep(float dt) {
  pause -= dt;
  if (!AreSpeakersIdle()) return false;
  if (line_pending && current_line != end) {
    const DialogLine& line = *current_line;
    GameForm* speaker = speakers[line.hero];
    if (line.hero != current_speaker) {
      // Before the first line current_speaker is empty, so nothing is found and no stop animation
      // plays.
      auto previous = speakers.find(current_speaker);
      if (previous != speakers.end()) PlayOn(previous->second, "dialogue_stop");
      current_speaker = line.hero;
      PlayOn(speaker, "dialogue_start");
    }
    if (GUIWindow* text = speaker->FindChild("text")) text->SetProperty("text", line.text);
    line_pending = false;
    // With steps of 0.016 s the seventh one takes 0.1 below zero and lets clicks through again.
    pause = kLinePause;
  }
  if (finished) Close();
  return false;
}

bool DialogScreen::HandleInput() {
  // Clicks during the pause or an animation are dropped, not stored.
  if (!finished && AreSpeakersIdle() && LeftWentDown()) {
    if (current_line != end) {
      ++current_line;
      SkipUnknownSpeakers();
    }
    // Tested again because the step forward, or the skipping of unknown speakers, may have reached
    // the end.
    if (current_line != end) {
      line_pending = true;
    } else {
      for (auto& [name, form] : speakers)
        if (form->visible) form->PlayAnimation("move_out");
      // Blocks further clicks; WorkingStep closes once the slide-out has stopped animating.
      finished = true;
    }
  }
  return GameForm::HandleInput();
}
