/*
 * Plays the memory trials as a state machine held in m_trial_phase. WorkingStep counts down a
 * pause, has StartTrial draw three numbers from the pool and open the covers, times the showing,
 * closes the covers and then leaves phase 4 to HandleInput. There a wrong click returns the three
 * numbers to the pool, while the third right one keeps them out, and both lead back to phase 0.
 * Each won trial thus shrinks the pool by three, until StartTrial finds too few numbers and ends
 * the game.
 */
#include "game/play/campaign/minigames/mg_remember_pictures.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/timer.h"
#include "engine/render/model_instance.h"

MGRememberPictures::MGRememberPictures(const std::string& layout) : MGCommon("minigame_2", nullptr) {
  LoadLayout(FormHandle(layout));
  m_hint_kind = 21;
  // The pairs must be numbered from 0 without a gap, because the first incomplete pair ends the
  // search.
  for (int n = 0;; ++n) {
    Icon icon;
    icon.on = FindChild("icon_" + std::to_string(n) + "_on");
    icon.off = FindChild("icon_" + std::to_string(n) + "_off");
    if (!icon.on || !icon.off) break;
    icon.on->SetVisible(false);
    icon.off->SetVisible(true);
    m_icons.push_back(icon);
  }
  m_cover_top = FindChild("cover_top");
  m_cover_bottom = FindChild("cover_bottom");
  for (int n = 0; n < 3; ++n) m_shown_pictures.push_back(FindChild("picture_" + std::to_string(n)));
  // StartTrial needs more than three numbers in the pool, so with fewer than four pairs the first
  // trial would end the game at once.
  if (m_icons.size() < 4 || !m_cover_top || !m_cover_bottom ||
      std::count(m_shown_pictures.begin(), m_shown_pictures.end(), nullptr) != 0)
    LOG_ERROR("the memory minigame's layout needs four icon pairs or more, the two covers and three pictures");
  m_showpics_sound = "audio\\game\\minigame_2_showpics";
  m_click_sound = "audio\\game\\minigame_2_click";
  m_wrong_sound = "audio\\game\\minigame_2_wrong";
  BindBack();
}

MGRememberPictures::~MGRememberPictures() = default;

void MGRememberPictures::CoversPlay(bool forward) {
  for (GUIWindow* cover : {m_cover_top, m_cover_bottom}) {
    ModelInstance* model = minigame::MainModel(cover);
    if (!model || !model->animation.clips.count("up")) continue;
    AnimationState& a = model->animation;
    if (a.current != "up") a.SetAnimation("up");
    a.forward = forward;
    a.Play();
  }
}

// A cover without a model counts as still, so it cannot hold up the phases that wait for the
// covers.
bool MGRememberPictures::CoversPlaying() {
  for (GUIWindow* cover : {m_cover_top, m_cover_bottom})
    if (ModelInstance* model = minigame::MainModel(cover))
      if (model->animation.playing) return true;
  return false;
}

void MGRememberPictures::Open() {
  MGCommon::Open();
  SetProperty("to_main_menu", "false");
  for (Icon& icon : m_icons) {
    icon.on->SetVisible(false);
    icon.off->SetVisible(true);
    icon.lit = 0.0f;
    icon.solved = false;
    icon.clickable = true;
  }
  for (GUIWindow* cover : {m_cover_top, m_cover_bottom}) {
    ModelInstance* model = minigame::MainModel(cover);
    if (!model || !model->animation.clips.count("up")) continue;
    model->animation.SetAnimation("up");
    model->animation.forward = true;
    // Time 0 of "up" is the closed position: CoversPlay runs the clip forward to open and backward
    // to close.
    model->animation.time = 0.0f;
    model->animation.playing = false;
  }
  m_trial_timer = 1.0f;
  m_trial_phase = 0;
  m_answers.clear();
  m_pool.clear();
  for (int n = 0; n < static_cast<int>(m_icons.size()); ++n) m_pool.push_back(n);
}

void MGRememberPictures::StartTrial() {
  minigame::Play(m_showpics_sound);
  CoversPlay(true);
  // Icons clicked correctly in a failed trial become clickable again here and fade back to "off";
  // solved ones stay lit.
  for (Icon& icon : m_icons)
    if (!icon.solved) icon.clickable = true;
  m_answers.clear();
  if (m_pool.size() > 3) {
    for (GUIWindow* picture : m_shown_pictures) {
      // The pool has at least four numbers before the three draws, so the remainder is never taken
      // by zero. Erasing each drawn number keeps the three answers distinct.
      const size_t k = static_cast<size_t>(Random()) % m_pool.size();
      const int number = m_pool[k];
      m_answers.push_back(number);
      m_pool.erase(m_pool.begin() + static_cast<std::ptrdiff_t>(k));
      if (ModelInstance* model = minigame::MainModel(picture))
        model->texture_animation.phases[0] = static_cast<float>(number);
    }
    m_correct = 0;
  } else {
    for (GUIWindow* cover : {m_cover_top, m_cover_bottom}) {
      ModelInstance* model = minigame::MainModel(cover);
      if (!model || !model->animation.clips.count("up")) continue;
      model->animation.forward = true;
      model->animation.Stop();
    }
    m_correct = 0;
    OnComplete();
  }
}

bool MGRememberPictures::WorkingStep(float dt) {
  const float step = cTimerManager::Instance()->GetFrameTime();
  for (Icon& icon : m_icons) {
    // Icons that cannot be clicked fade towards "on" and the others towards "off", at 2 per
    // second, so a full change takes half a second. A step of 0.1 takes lit from 0 to 0.2.
    icon.lit = std::clamp(icon.lit + (icon.clickable ? -2.0f : 2.0f) * step, 0.0f, 1.0f);
    icon.on->SetVisible(icon.lit > 0.00001f);
    icon.on->SetColor(Color(1.0f, 1.0f, 1.0f, icon.lit), true);
    const float rest = 1.0f - icon.lit;
    icon.off->SetVisible(rest > 0.00001f);
    icon.off->SetColor(Color(rest, rest, rest, rest), true);
  }
  switch (m_trial_phase) {
    case 0:
      m_trial_timer -= step;
      if (m_trial_timer < 0.0f) {
        // The phase is set before the call because StartTrial may reach OnComplete, which sets it
        // to 5. In the other order 1 would overwrite that and CompletionWait would not be called.
        m_trial_phase = 1;
        StartTrial();
      }
      break;
    case 1:
      if (!CoversPlaying()) {
        m_trial_timer = kShowSeconds;
        m_trial_phase = 2;
      }
      break;
    case 2:
      m_trial_timer -= step;
      if (m_trial_timer < 0.0f) {
        m_trial_phase = 3;
        CoversPlay(false);
      }
      break;
    case 3:
      if (!CoversPlaying()) {
        m_trial_phase = 4;
        m_trial_timer = 2.0f;
      }
      break;
    case 5: CompletionWait(); break;
    default: break;
  }
  return MGCommon::WorkingStep(dt);
}

bool MGRememberPictures::HandleInput() {
  const bool r = MGCommon::HandleInput();
  if (m_trial_phase != 4 || m_answers.empty() || !minigame::LeftWentDown()) return r;
  const Vec3 cursor = minigame::Cursor();
  const float point[2] = {cursor.x, cursor.y};
  int n = -1;
  for (size_t i = 0; i < m_icons.size() && n < 0; ++i) {
    Icon& icon = m_icons[i];
    // A right click clears clickable, so clicking the same icon again cannot count twice towards
    // the three.
    if (icon.solved || !icon.off->visible || !icon.clickable) continue;
    OrientedBox* box = minigame::FreshBox(icon.off);
    if (box && box->world.min.x < point[0] && point[0] < box->world.max.x && box->world.min.y < point[1] &&
        point[1] < box->world.max.y)
      n = static_cast<int>(i);
  }
  if (n < 0) return r;
  if (std::find(m_answers.begin(), m_answers.end(), n) == m_answers.end()) {
    minigame::Play(m_wrong_sound);
    m_trial_timer = 0.0f;
    m_trial_phase = 0;
    // All three answers go back, including those already clicked correctly. Phase 0 blocks further
    // clicks, so they are returned once; StartTrial then clears m_answers.
    m_pool.insert(m_pool.end(), m_answers.begin(), m_answers.end());
  } else {
    minigame::Play(m_click_sound);
    m_icons[static_cast<size_t>(n)].clickable = false;
    if (++m_correct == 3) {
      // The solved mark keeps StartTrial from making these icons clickable again.
      for (int answer : m_answers) m_icons[static_cast<size_t>(answer)].solved = true;
      m_trial_timer = 0.0f;
      m_trial_phase = 0;
    }
  }
  return r;
}

void MGRememberPictures::OnComplete() {
  MGCommon::OnComplete();
  // Lights the icon of the first number left over. Sixteen icons, for example, leave 16 - 5 * 3 =
  // 1 number, and its icon joins the solved ones.
  if (!m_pool.empty() && m_pool.front() >= 0 && m_pool.front() < static_cast<int>(m_icons.size()))
    m_icons[static_cast<size_t>(m_pool.front())].clickable = false;
  m_trial_phase = 5;
}
