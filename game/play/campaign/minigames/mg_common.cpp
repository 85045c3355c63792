/*
 * Gives the campaign's minigames a common opening and ending, plus helpers for model boxes, the
 * mouse and window placement. A solved game calls OnComplete and then keeps calling CompletionWait
 * from its step until the completion text is no longer visible; that call records the game under
 * its window name and closes it. The box helpers measure anew on each call, so a window may be
 * moved freely between two of them.
 */
#include "game/play/campaign/minigames/mg_common.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_window_visual.h"
#include "engine/render/model_instance.h"
#include "game/data/game_profile.h"
#include "game/framework/game_form.h"
#include "game/play/flow/game_logic.h"

MGCommon::MGCommon(const std::string& name, GUIWindow* parent_) : GameFadedMenu(name, parent_) {
  m_complete_window = new GameForm("complete", nullptr);
  m_complete_window->LoadLayout(FormHandle("gui\\windows\\minigame_complete_text"));
  m_complete_sound = "audio\\game\\minigame_complete";
}

MGCommon::~MGCommon() { delete m_complete_window; }

void MGCommon::Open() {
  m_finished = false;
  if (Profile::current) Profile::current->SaveFile();
  GameMenuBase::Open();
  if (m_logic) {
    const Vec3 origin;
    m_logic->ShowHint(m_hint_kind, false, &origin);
  }
}

void MGCommon::OnComplete() {
  minigame::Play(m_complete_sound);
  if (m_complete_window) m_complete_window->Open();
}

void MGCommon::OnBack(GUIWindow*) {
  SetProperty("to_main_menu", "true");
  Close();
}

bool MGCommon::CompletionWait() {
  if (m_finished) return true;
  if (m_complete_window && m_complete_window->visible) return false;
  if (Profile::current) Profile::current->minigames_done[name] = true;
  // Set before Close, because closing steps the game again and that nested call has to leave at
  // the first test.
  m_finished = true;
  Close();
  return true;
}

void MGCommon::BindBack() {
  if (!FindChild("back_button")) LOG_ERROR("the minigame \"%s\" has no \"back_button\"", name.c_str());
  SetChildEventHandler("back_button", "on_click",
                       DelegateHolder<GUIWindow*>(new cMemberDelegate<MGCommon, GUIWindow*>(this, &MGCommon::OnBack)));
}

// 2.5 leaves 0.5 after the cut and gives 3, while 2.4 gives 2. A negative x leaves a difference of
// zero or less, so it is only cut: -2.7 gives -2.
float RoundHalfUp(float x) {
  const float n = static_cast<float>(static_cast<int>(x));
  return x - n >= 0.5f ? n + 1.0f : n;
}

namespace minigame {

ModelInstance* MainModel(GUIWindow* window) { return window ? window->visual.GetModel() : nullptr; }

OrientedBox* FreshBox(GUIWindow* window) {
  ModelInstance* model = MainModel(window);
  if (!model) return nullptr;
  model->UpdateBounds(window->world_matrix);
  return &ModelBox(*model);
}

Vec3 BoxCentre(GUIWindow* window) {
  OrientedBox* box = FreshBox(window);
  return box ? box->centre : Vec3();
}

void Play(const SoundHandle& sound) {
  if (sound) cSoundManager::Instance()->Play(sound, false);
}

namespace {
bool LeftEdge(bool down) {
  const KeyStateTable& t = InputSystem::Instance()->GetTable(InputSystem::kMouse);
  if (!t.current || !t.previous) return false;
  const bool now = t.current[0] != 0, before = t.previous[0] != 0;
  return now != before && now == down;
}
}  // namespace

bool LeftWentDown() { return LeftEdge(true); }
bool LeftWentUp() { return LeftEdge(false); }

Vec3 Cursor() {
  const Vec2 p = gui_widget::CursorPosition();
  return Vec3(p.x, p.y, 0.0f);
}

void MoveTo(GUIWindow* window, const Vec3& point) {
  if (!window) return;
  // The box centre need not be the window's origin, so the origin is shifted by the distance the
  // centre must travel. With the origin at x 100, the centre at 110 and point at 200, the origin
  // goes to 190.
  const Vec3 delta = point - BoxCentre(window);
  const Vec3 at(window->world_matrix.m[3][0] + delta.x, window->world_matrix.m[3][1] + delta.y,
                window->world_matrix.m[3][2] + delta.z);
  Matrix4 m;
  m.Translation(at);
  window->SetWorldMatrix(m);
  FreshBox(window);
}

}  // namespace minigame
