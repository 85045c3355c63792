/*
 * Moves puzzle pieces by mouse and keeps one fitted flag for each, with pieces, places and shadows
 * in three lists that share an index. Pick takes a piece on the press, Drag shifts it with its
 * shadow while the button is held, and Release either locks it to its place or leaves it lying.
 * Pick skips pieces flagged as fitted. m_solved_count is either 0 or kPieces, and the latter stops
 * the input and starts the completion wait.
 */
#include "game/play/campaign/minigames/mg_puzzle.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/gui/gui_button.h"
#include "game/framework/engine_helpers.h"

namespace {
std::string PieceName(const char* prefix, int r, int c) {
  return std::string(prefix) + "_" + std::to_string(r) + "_" + std::to_string(c);
}

void Grey(GUIWindow* w, float grey) {
  if (w) w->SetColor(Color(grey, grey, grey, 1.0f), true);
}
}  // namespace

MGPuzzle::MGPuzzle() : MGCommon("minigame_4", nullptr) {
  LoadLayout(FormHandle("minigames\\minigame_4\\minigame_4"));
  m_hint_kind = 23;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      GUIWindow* piece = FindChild(PieceName("picture", r, c));
      GUIWindow* place = FindChild(PieceName("empty", r, c));
      GUIWindow* shadow = FindChild(PieceName("shadow", r, c));
      // A piece needs its place and its shadow; without them it is left out as placed.
      if (piece && (!place || !shadow)) {
        LOG_ERROR("the puzzle piece %d %d has no place or no shadow; it is left out", r, c);
        piece->SetVisible(false);
        piece = nullptr;
      }
      // A null piece still takes its slot, so the index stays r * 7 + c. Row 3, column 3 gives 24,
      // which is kCentrePiece.
      m_pieces.push_back(piece);
      m_places.push_back(place);
      m_shadows.push_back(shadow);
      if (piece) {
        place->SetVisible(true);
        shadow->SetVisible(true);
        Grey(piece, 0.8f);
      }
    }
  if (GUIWindow* border = FindChild("border")) {
    // The border is only measured: its box gives the limits that Drag applies to a piece's centre.
    border->SetVisible(false);
    if (OrientedBox* box = minigame::FreshBox(border)) {
      m_border[0] = box->world.min.x;
      m_border[1] = box->world.min.y;
      m_border[2] = box->world.max.x;
      m_border[3] = box->world.max.y;
    }
  } else {
    LOG_ERROR("the puzzle's layout has no \"border\"");
  }
  Grey(m_pieces[kCentrePiece], 1.0f);
  m_fitted.fill(false);
  m_fitted[kCentrePiece] = true;
  m_click_sound = "audio\\game\\minigame_4_click";
  m_release_sound = "audio\\game\\minigame_4_release";
  m_fit_sound = "audio\\game\\minigame_4_fit";
  BindBack();
}

MGPuzzle::~MGPuzzle() = default;

void MGPuzzle::Open() {
  MGCommon::Open();
  SetProperty("to_main_menu", "false");
  m_dragged = m_dragged_shadow = nullptr;
  for (int i = 0; i < kPieces; ++i) {
    // A piece that was left out counts as fitted, or the test for all pieces in Release could not
    // succeed.
    m_fitted[static_cast<size_t>(i)] = m_pieces[static_cast<size_t>(i)] == nullptr;
    GUIWindow* piece = m_pieces[static_cast<size_t>(i)];
    if (!piece) continue;
    GUIWindow* shadow = m_shadows[static_cast<size_t>(i)];
    // The identity matrix drops the shifts of an earlier run, so the piece returns to where its
    // model itself lies.
    piece->SetWorldMatrix(Matrix4::identity);
    shadow->SetWorldMatrix(Matrix4::identity);
    minigame::FreshBox(piece);
    minigame::FreshBox(shadow);
    shadow->SetVisible(true);
    Grey(piece, 0.8f);
  }
  // Done after the loop, which has just cleared this flag and greyed the centre piece like the
  // others.
  m_fitted[kCentrePiece] = true;
  Grey(m_pieces[kCentrePiece], 1.0f);
  m_solved_count = 0;
}

void MGPuzzle::Pick() {
  m_last_cursor = minigame::Cursor();
  // The last child of the game's own list is drawn on top: that piece is the one picked.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const int i = IndexOfWindow(m_pieces, *it);
    if (i < 0 || m_fitted[static_cast<size_t>(i)] || !(*it)->visible) continue;
    minigame::FreshBox(*it);
    if (!gui_widget::HitsPickSegment(*it)) continue;
    m_dragged = *it;
    m_dragged_shadow = m_shadows[static_cast<size_t>(i)];
    break;
  }
  // The reordering below waits until the search is over, because it changes the list the loop
  // walks. The shadow is raised first so that the piece ends up above it.
  if (!m_dragged) return;
  minigame::Play(m_click_sound);
  m_dragged_shadow->MoveToFront(false);
  m_dragged->MoveToFront(false);
}

// Needs a dragged piece that is in m_pieces, since its index is used unchecked; HandleInput makes
// sure one is held.
void MGPuzzle::Release() {
  const int i = IndexOfWindow(m_pieces, m_dragged);
  const Vec3 p = minigame::BoxCentre(m_dragged);
  const Vec3 e = minigame::BoxCentre(m_places[static_cast<size_t>(i)]);
  const float dx = p.x - e.x, dy = p.y - e.y;
  // Squared lengths are compared, so no root is needed. Offsets of 5 and 6 give 61, below 64, and
  // fit; 6 and 6 give 72 and do not.
  if (dx * dx + dy * dy < kFitDistance * kFitDistance) {
    m_fitted[static_cast<size_t>(i)] = true;
    Matrix4 m = m_dragged->world_matrix;
    m.Translate(Vec3(e.x - p.x, e.y - p.y, 0.0f));
    m_dragged->SetWorldMatrix(m);
    m_dragged_shadow->SetWorldMatrix(m);
    minigame::FreshBox(m_dragged);
    Grey(m_dragged, 1.0f);
    // With true the window goes to the bottom of the stack, so a placed piece does not cover loose
    // ones. The decorations are sent down after it and so end up beneath it.
    m_dragged->MoveToFront(true);
    m_dragged_shadow->SetVisible(false);
    // The board's decorations stay under every piece.
    for (const char* name : {"frame", "back", "frame_shadow"})
      if (GUIWindow* w = FindChild(name)) w->MoveToFront(true);
    const bool all = std::all_of(m_fitted.begin(), m_fitted.end(), [](bool f) { return f; });
    m_solved_count = all ? kPieces : 0;
    if (m_solved_count == kPieces) OnComplete();
    minigame::Play(m_fit_sound);
  } else {
    minigame::Play(m_release_sound);
  }
  m_dragged = m_dragged_shadow = nullptr;
}

void MGPuzzle::Drag() {
  const Vec3 cursor = minigame::Cursor();
  Matrix4 m = m_dragged->world_matrix;
  const Vec3 c = minigame::BoxCentre(m_dragged);
  // The limit is applied to the centre as it was before this move, so a piece that went past the
  // border is pulled back on the next call. With a right limit of 800, a centre at 806 and a
  // cursor step of 2, the shift is 2 - 6 = -4 and the centre comes to 802.
  const Vec3 q(std::clamp(c.x, m_border[0], m_border[2]), std::clamp(c.y, m_border[1], m_border[3]), c.z);
  m.Translate(Vec3(cursor.x - m_last_cursor.x + q.x - c.x, cursor.y - m_last_cursor.y + q.y - c.y, 0.0f));
  m_last_cursor = cursor;
  m_dragged->SetWorldMatrix(m);
  // Both windows start from the identity matrix in Open, so one matrix keeps the shadow with its
  // piece.
  m_dragged_shadow->SetWorldMatrix(m);
  minigame::FreshBox(m_dragged);
  minigame::FreshBox(m_dragged_shadow);
}

bool MGPuzzle::HandleInput() {
  const bool r = MGCommon::HandleInput();
  if (m_solved_count == kPieces) return r;
  if (minigame::LeftWentDown()) Pick();
  else if (minigame::LeftWentUp()) {
    if (m_dragged) Release();
  } else if (m_dragged) {
    Drag();
  }
  return r;
}

bool MGPuzzle::WorkingStep(float dt) {
  if (m_solved_count == kPieces) CompletionWait();
  return MGCommon::WorkingStep(dt);
}

void MGPuzzle::OnComplete() { MGCommon::OnComplete(); }
