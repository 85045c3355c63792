/*
 * Runs a dialog whose volume sliders act at once, while the full-screen choice waits for "ok".
 * Open remembers the volumes in force and fills the controls from the live settings, and "cancel"
 * puts those volumes back. "ok" applies a changed screen mode and leaves the volumes as the
 * sliders set them. Both buttons leave through End, which either requests the return state or
 * closes the dialog.
 */
#include "game/framework/options_window.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/sound/sound_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "game/framework/game_base.h"

namespace {
using Handler = DelegateHolder<GUIWindow*>;

int SliderPercent(GUIWindow* slider) {
  // A missing slider or property reads as 0, which is silence. atoi drops a fraction, so "72.9"
  // gives 72.
  const std::string* cur = slider ? slider->GetProperty("cur") : nullptr;
  return cur ? std::atoi(cur->c_str()) : 0;
}
}  // namespace

GameOptions::GameOptions(const std::string& layout_name, GameState* return_state_)
    : GameMenuBase("GameOptions", nullptr), return_state(return_state_) {
  LoadLayout(FormHandle(layout_name));
  SetChildEventHandler("sound_volume", "on_change",
                       Handler(new cMemberDelegate<GameOptions, GUIWindow*>(this, &GameOptions::OnSoundVolume)));
  SetChildEventHandler("music_volume", "on_change",
                       Handler(new cMemberDelegate<GameOptions, GUIWindow*>(this, &GameOptions::OnMusicVolume)));
  SetChildEventHandler("ok_btn", "on_click",
                       Handler(new cMemberDelegate<GameOptions, GUIWindow*>(this, &GameOptions::OnOk)));
  SetChildEventHandler("defaults_btn", "on_click",
                       Handler(new cMemberDelegate<GameOptions, GUIWindow*>(this, &GameOptions::OnDefaults)));
  SetChildEventHandler("cancel_btn", "on_click",
                       Handler(new cMemberDelegate<GameOptions, GUIWindow*>(this, &GameOptions::OnCancel)));
}

GameOptions::~GameOptions() = default;

// Rounding matters because many decimals have no exact float: 0.29f times 100 is just under 29,
// which a plain cast would turn into 28.
int GameOptions::ToPercent(float volume) { return static_cast<int>(std::lround(static_cast<double>(volume) * 100.0)); }

void GameOptions::SetChild(const char* child, const char* property, const std::string& value) {
  if (GUIWindow* w = FindChild(child)) w->SetProperty(property, value);
}

void GameOptions::Open() {
  GameMenuBase::Open();
  cSoundSystem* sound = cSoundSystem::Instance();
  // Both volumes are saved before a slider is written, since a slider's change handler sets the
  // live volume.
  saved_sound_volume = sound->GetSoundVolume();
  saved_music_volume = sound->GetMusicVolume();
  relax_mode = false;
  full_screen = g_video_fullscreen;
  // Whole percents: a fraction written here would come back truncated by the slider's
  // handler and lower the volume a little on every open.
  SetChild("sound_volume", "cur", std::to_string(ToPercent(saved_sound_volume)));
  SetChild("music_volume", "cur", std::to_string(ToPercent(saved_music_volume)));
  SetChild("relax_mode", "checked", "false");
  SetChild("full_screen", "checked", full_screen ? "true" : "false");
}

void GameOptions::Close() { GameMenuBase::Close(); }

void GameOptions::OnSoundVolume(GUIWindow* slider) { cSoundSystem::Instance()->SetSoundVolume(SliderPercent(slider)); }
void GameOptions::OnMusicVolume(GUIWindow* slider) { cSoundSystem::Instance()->SetMusicVolume(SliderPercent(slider)); }

void GameOptions::OnDefaults(GUIWindow*) {
  // Only the controls are written here. The screen mode stays as it is until "ok", and "cancel"
  // still returns to the volumes that Open saved.
  SetChild("sound_volume", "cur", "100");
  SetChild("music_volume", "cur", "100");
  SetChild("relax_mode", "checked", "false");
  SetChild("full_screen", "checked", "true");
}

void GameOptions::OnOk(GUIWindow*) {
  if (GUIWindow* box = FindChild("full_screen")) {
    const std::string* checked = box->GetProperty("checked");
    const bool wanted = checked && *checked == "true";
    // The device is reset only for a real change. A check box without a "checked" property counts
    // as off, and a layout without the box leaves the mode alone.
    if (wanted != g_video_fullscreen) {
      g_video_fullscreen = wanted;
      // The device is made again at once; the frame in progress draws on the new one.
      if (RenderSystem* render = Renderer()) {
        render->CheckMode();
        render->Reset(3);
      }
    }
  }
  End();
}

void GameOptions::OnCancel(GUIWindow*) {
  cSoundSystem* sound = cSoundSystem::Instance();
  // The saved values are fractions but the setters take percent, so 0.7 goes back as 70.
  sound->SetSoundVolume(ToPercent(saved_sound_volume));
  sound->SetMusicVolume(ToPercent(saved_music_volume));
  End();
}

void GameOptions::End() {
  // Here the dialog only records the state it wants next; it does not close itself.
  if (return_state) {
    next_state = return_state;
    return;
  }
  // Without a state machine to close it, the dialog closes itself and hands the input back.
  Close();
}
