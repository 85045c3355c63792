/*
 * Runs a swapping puzzle on a square of tiles: they start shuffled, two clicks trade two of them,
 * and a tile that reaches its home fades out. The phase steers Update: 0 waits for clicks, 1
 * slides the chosen pair, 2 fades matched tiles, 3 waits after completion, and 4 has no work left
 * here. Open sets up a round, and m_check_pending has the next Update look for matches. One index
 * stands for the same tile in the picture, frame, stone and home box lists.
 */
#include "game/play/campaign/minigames/mg_collect.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/timer.h"

namespace {
std::string TileName(const char* prefix, int r, int c) {
  return std::string(prefix) + "_" + std::to_string(r) + "_" + std::to_string(c);
}

void Colour(GUIWindow* w, float grey, float alpha) {
  if (w) w->SetColor(Color(grey, grey, grey, alpha), true);
}

void Show(GUIWindow* w, bool on) {
  if (w) w->SetVisible(on);
}
}  // namespace

MGCollect::MGCollect() : MGCommon("minigame_0", nullptr) {
  LoadLayout(FormHandle("minigames\\minigame_0\\minigame_0"));
  m_hint_kind = 19;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      GUIWindow* picture = FindChild(TileName("pic", r, c));
      GUIWindow* frame = FindChild(TileName("bor", r, c));
      GUIWindow* stone = FindChild(TileName("stone", r, c));
      if (!picture || !frame || !stone) LOG_ERROR("the collect minigame's layout lacks a window of tile %d %d", r, c);
      // Missing windows are stored as null too, so that the lists stay in step and tile r, c is at
      // index r * kSide + c in each.
      m_pictures.push_back(picture);
      m_frames.push_back(frame);
      m_stones.push_back(stone);
      if (frame) {
        frame->SetEventHandler("on_click", DelegateHolder<GUIWindow*>(new cMemberDelegate<MGCollect, GUIWindow*>(
                                               this, &MGCollect::OnTileClick)));
        frame->SetProperty("click_sound", "");
      }
      // The place the layout gives the picture is the tile's home, so it is recorded before
      // anything is shuffled.
      OrientedBox* home = minigame::FreshBox(picture);
      m_home_boxes.push_back(home ? *home : OrientedBox());
    }
  m_select_sound = "audio\\game\\minigame_0_select";
  m_change_sound = "audio\\game\\minigame_0_change";
  m_match_sound = "audio\\game\\minigame_0_match";
  BindBack();
}

MGCollect::~MGCollect() = default;

void MGCollect::Open() {
  // Drops a check left over from an earlier round before the base opens; it is set again once the
  // tiles are laid out.
  m_check_pending = false;
  MGCommon::Open();
  SetProperty("to_main_menu", "false");
  m_phase = 0;
  m_first = m_second = -1;
  m_fading.clear();
  Shuffle();
  for (int i = 0; i < kTiles; ++i) {
    Colour(m_frames[i], 1.0f, 1.0f);
    Colour(m_stones[i], 1.0f, 1.0f);
    Colour(m_pictures[i], 0.7f, 1.0f);
    if (m_frames[i]) m_frames[i]->SetProperty("checked", "false");
    Show(m_frames[i], true);
    Show(m_pictures[i], true);
    Show(m_stones[i], true);
  }
  m_remaining = kTiles;
  m_check_pending = true;
}

void MGCollect::Shuffle() {
  std::vector<int> pool(kTiles), p;
  for (int i = 0; i < kTiles; ++i) pool[i] = i;
  while (!pool.empty()) {
    // Draws from the numbers still in the pool, so each place is given out once. p[i] becomes the
    // place where tile i starts.
    const size_t k = static_cast<size_t>(Random()) % pool.size();
    p.push_back(pool[k]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
  }
  // Every fixed point trades with the last tile (the last one with the first), so no tile
  // keeps its own place.
  for (int i = 0; i < kTiles; ++i)
    if (p[i] == i) std::swap(p[i], p[i < kTiles - 1 ? kTiles - 1 : 0]);
  for (int i = 0; i < kTiles; ++i) {
    // Only picture and frame move; the stones are left where they are.
    const Vec3 home = m_home_boxes[p[i]].centre;
    MoveTileTo(m_pictures[i], home);
    MoveTileTo(m_frames[i], home);
  }
}

void MGCollect::MoveTileTo(GUIWindow* window, const Vec3& point) { minigame::MoveTo(window, point); }

bool MGCollect::IsTileHome(int tile) {
  const Vec3 at = minigame::BoxCentre(m_frames[tile]);
  const Vec3& home = m_home_boxes[tile].centre;
  const float dx = at.x - home.x, dy = at.y - home.y;
  // Compares squared distances, so a tile is home within about 5.5 units, height ignored: an
  // offset of (5, 2) gives 29 and passes, (4, 4) gives 32 and does not.
  return dx * dx + dy * dy < 30.0f;
}

void MGCollect::CheckMatches() {
  for (int i = 0; i < kTiles; ++i) {
    // A hidden frame marks a tile that has already faded out; without this test it would match
    // again and be counted twice.
    if (!m_frames[i] || !m_frames[i]->visible || !IsTileHome(i)) continue;
    minigame::Play(m_match_sound);
    m_fading.push_back({i, 0.5f});
    m_phase = 2;
  }
}

void MGCollect::OnTileClick(GUIWindow* frame) {
  const int n = IndexOfWindow(m_frames, frame);
  if (n < 0 || m_phase != 0) return;
  if (m_first == -1) {
    minigame::Play(m_select_sound);
    m_first = n;
    return;
  }
  // A second click on the chosen tile drops the choice.
  if (m_first == n) {
    m_first = -1;
    return;
  }
  minigame::Play(m_change_sound);
  m_second = n;
  for (int tile : {m_first, m_second})
    for (GUIWindow* w : {m_pictures[tile], m_frames[tile]})
      if (w) w->MoveToFront(false);
  m_first_start = minigame::BoxCentre(m_frames[m_first]);
  m_second_start = minigame::BoxCentre(m_frames[m_second]);
  m_first_target = m_second_start;
  m_second_target = m_first_start;
  m_phase = 1;
  // The time grows with the distance: tiles 200 units apart take 0.2.
  m_swap_duration = m_swap_timer = (m_first_start - m_second_start).Length() * 0.001f;
}

bool MGCollect::Update() {
  if (!visible) return false;
  const float dt = cTimerManager::Instance()->GetFrameTime();
  if (m_check_pending) {
    CheckMatches();
    m_check_pending = false;
  }
  if (m_phase == 1) {
    m_swap_timer -= dt;
    // t runs from 1 down to 0, the share of the way still to go: with 0.05 left of 0.2 it is 0.25.
    // The clamp lands the tiles exactly on their targets, and a zero duration goes straight there
    // without a division.
    const float t = m_swap_duration > 0.0f ? std::clamp(m_swap_timer / m_swap_duration, 0.0f, 1.0f) : 0.0f;
    const Vec3 a = m_first_target + (m_first_start - m_first_target) * t;
    const Vec3 b = m_second_target + (m_second_start - m_second_target) * t;
    MoveTileTo(m_pictures[m_first], a);
    MoveTileTo(m_frames[m_first], a);
    MoveTileTo(m_pictures[m_second], b);
    MoveTileTo(m_frames[m_second], b);
    if (m_swap_timer <= 0.0f) {
      m_phase = 0;
      // The match check runs at the start of the next Update, with both tiles at rest.
      m_check_pending = true;
      m_frames[m_first]->SetProperty("checked", "false");
      m_frames[m_second]->SetProperty("checked", "false");
      m_first = m_second = -1;
    }
  } else if (m_phase == 2) {
    for (size_t k = 0; k < m_fading.size();) {
      Fade& f = m_fading[k];
      f.timer -= dt;
      // The timer starts at 0.5, so doubling it takes the alpha from 1 to 0.
      const float a = std::clamp(2.0f * f.timer, 0.0f, 1.0f);
      Colour(m_stones[f.tile], 1.0f, a);
      Colour(m_frames[f.tile], 1.0f, a);
      Colour(m_pictures[f.tile], 0.7f, a);
      if (f.timer <= 0.0f) {
        Show(m_frames[f.tile], false);
        --m_remaining;
        // Erasing moves the next entry to k, so k advances only when nothing was erased.
        m_fading.erase(m_fading.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
    }
    if (m_fading.empty()) {
      if (m_remaining != 0) m_phase = 0;
      else OnComplete();
    }
  } else if (m_phase == 3) {
    if (CompletionWait()) m_phase = 4;
  }
  return MGCommon::Update();
}

bool MGCollect::HandleInput() {
  // Holds input back while tiles move or fade and after completion, so that no new pair is chosen
  // then.
  if (m_phase != 0) return false;
  return MGCommon::HandleInput();
}

void MGCollect::OnComplete() {
  MGCommon::OnComplete();
  // Starts the wait that Update watches through CompletionWait.
  m_phase = 3;
}
