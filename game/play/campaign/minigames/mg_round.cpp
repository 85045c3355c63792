/*
 * Rotates chips on a 3 x 3 grid, three at a time, until all nine lie on their points. StartTurn
 * records the cells and targets, ApplyTurn places the chips at a fraction of the way and EndTurn
 * updates the grid, so they must run in that order. A button click spreads them over several calls
 * of WorkingStep, while Open runs them at once to scramble. After a clicked turn the next step
 * calls CheckMatches, which updates the symbols and may end the game.
 */
#include "game/play/campaign/minigames/mg_round.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/timer.h"
#include "game/framework/engine_helpers.h"

// Each row is the centre cell followed by two neighbours on the outer ring, in clockwise order,
// and a chip moves from each listed cell to the next. Row 0 sends the centre chip to the top
// middle, that one to the top right, and the top right one to the centre.
const std::array<std::array<MGRound::Cell, 3>, 8> MGRound::kTurns = {{
    {{{1, 1}, {0, 1}, {0, 2}}},
    {{{1, 1}, {0, 2}, {1, 2}}},
    {{{1, 1}, {1, 2}, {2, 2}}},
    {{{1, 1}, {2, 2}, {2, 1}}},
    {{{1, 1}, {2, 1}, {2, 0}}},
    {{{1, 1}, {2, 0}, {1, 0}}},
    {{{1, 1}, {1, 0}, {0, 0}}},
    {{{1, 1}, {0, 0}, {0, 1}}},
}};

MGRound::MGRound() : MGCommon("minigame_1", nullptr) {
  LoadLayout(FormHandle("minigames\\minigame_1\\minigame_1"));
  m_hint_kind = 20;
  CollectNumberedChildren("chip", m_chips, 0);
  CollectNumberedChildren("point", m_points, 0);
  CollectNumberedChildren("symbol", m_symbols, 0);
  CollectNumberedChildren("button_turn", m_turn_buttons, 0);
  m_valid = m_chips.size() >= 9 && m_points.size() >= 9 && m_symbols.size() >= 9 && m_turn_buttons.size() >= 8;
  if (!m_valid) LOG_ERROR("the rotation minigame's layout needs nine chips, points and symbols and eight buttons");
  // The points stay hidden; only their boxes are used, as the targets in IsChipOnPoint.
  for (GUIWindow* w : m_points) w->SetVisible(false);
  for (GUIWindow* w : m_symbols) w->SetVisible(false);
  for (GUIWindow* button : m_turn_buttons) {
    button->SetProperty("click_sound", "audio\\game\\button02");
    button->SetEventHandler(
        "on_click", DelegateHolder<GUIWindow*>(new cMemberDelegate<MGRound, GUIWindow*>(this, &MGRound::OnTurnButton)));
  }
  if (m_valid) {
    // Chip 0 in the centre, chips 1 to 8 clockwise from the top middle.
    const int start[3][3] = {{8, 1, 2}, {7, 0, 3}, {6, 5, 4}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m_grid[r][c] = m_chips[start[r][c]];
  }
  m_swap_sound = "audio\\game\\minigame_1_swap";
  m_match_sound = "audio\\game\\minigame_1_match";
  BindBack();
}

MGRound::~MGRound() = default;

void MGRound::StartTurn(int button) {
  const auto& cells = kTurns[static_cast<size_t>(button & 7)];
  for (int k = 0; k < 3; ++k) {
    TurnMove& move = m_turn_moves[k];
    move.cell = &m_grid[cells[k].row][cells[k].column];
    move.centre = minigame::BoxCentre(*move.cell);
    const Matrix4& m = (*move.cell)->world_matrix;
    move.start = Vec3(m.m[3][0], m.m[3][1], m.m[3][2]);
  }
  // A second loop, because a target is the centre of another chip and all three must be measured
  // first. The remainder sends the last chip to the first cell.
  for (int k = 0; k < 3; ++k) m_turn_moves[k].target = m_turn_moves[(k + 1) % 3].centre;
}

void MGRound::ApplyTurn(float t) {
  for (TurnMove& move : m_turn_moves) {
    Matrix4 m;
    // The chip moves by the distance between box centres, since its origin may lie elsewhere. With
    // start 0, centre 100, target 160 and t 0.5 it is placed at 30. Counting from start each time
    // keeps rounding errors from adding up.
    MakeTranslationMatrix(&m, move.start + (move.target - move.centre) * t);
    (*move.cell)->SetWorldMatrix(m);
    minigame::FreshBox(*move.cell);
  }
}

void MGRound::EndTurn() {
  // All three chips are read before the first write, or one would be overwritten and lost from the
  // grid.
  GUIWindow* a = *m_turn_moves[0].cell;
  GUIWindow* b = *m_turn_moves[1].cell;
  GUIWindow* c = *m_turn_moves[2].cell;
  *m_turn_moves[1].cell = a;
  *m_turn_moves[2].cell = b;
  *m_turn_moves[0].cell = c;
}

bool MGRound::IsChipOnPoint(int chip) {
  OrientedBox* a = minigame::FreshBox(m_chips[chip]);
  if (!a) return false;
  // Copied before the second box is measured. The test below uses x and y only, and touching edges
  // count as overlap.
  const BoundingBox box = a->world;
  OrientedBox* b = minigame::FreshBox(m_points[chip]);
  if (!b) return false;
  return box.max.x >= b->world.min.x && b->world.max.x >= box.min.x && box.max.y >= b->world.min.y &&
         b->world.max.y >= box.min.y;
}

void MGRound::CheckMatches() {
  if (!m_valid) return;
  int count = 0;
  for (int i = 0; i < 9; ++i) {
    if (IsChipOnPoint(i)) {
      // The sound belongs to a new match, so a chip that was already on its point stays silent.
      if (!m_symbols[i]->visible) minigame::Play(m_match_sound);
      m_symbols[i]->SetVisible(true);
      ++count;
    } else {
      m_symbols[i]->SetVisible(false);
    }
  }
  if (count == 9) OnComplete();
}

void MGRound::OnTurnButton(GUIWindow* button) {
  // A click during a turn is dropped, because StartTurn would replace the moves still being
  // animated.
  if (!m_valid || m_turning || m_complete) return;
  const int n = IndexOfWindow(m_turn_buttons, button);
  if (n < 0 || n > 7) return;
  m_turning = true;
  minigame::Play(m_swap_sound);
  StartTurn(n);
  m_turn_timer = kTurnSeconds;
}

bool MGRound::WorkingStep(float dt) {
  if (m_check_pending) {
    CheckMatches();
    m_check_pending = false;
  }
  if (m_complete) {
    CompletionWait();
  } else if (m_turning) {
    m_turn_timer -= cTimerManager::Instance()->GetFrameTime();
    // The clamp makes the last call use exactly 1 when the timer has passed zero, so the chips
    // land on their targets. With a quarter of the time left, t is 0.75.
    ApplyTurn(std::clamp((kTurnSeconds - m_turn_timer) / kTurnSeconds, 0.0f, 1.0f));
    if (m_turn_timer < 0.0f) {
      EndTurn();
      m_turning = false;
      m_check_pending = true;
    }
  }
  return MGCommon::WorkingStep(dt);
}

void MGRound::Open() {
  MGCommon::Open();
  SetProperty("to_main_menu", "false");
  m_complete = m_turning = m_check_pending = false;
  if (!m_valid) return;
  // Scrambling with real turns keeps the game solvable, since making the same turn twice more
  // undoes it. The loop stops early once no chip is on its point; if the tries run out,
  // CheckMatches shows the symbols of those that still are.
  for (int tries = 0; tries < kScrambleTries; ++tries) {
    StartTurn(Random() & 7);
    ApplyTurn(1.0f);
    EndTurn();
    bool any = false;
    for (int i = 0; i < 9 && !any; ++i) any = IsChipOnPoint(i);
    if (!any) break;
  }
  CheckMatches();
}

void MGRound::OnComplete() {
  MGCommon::OnComplete();
  // From here buttons are ignored and WorkingStep only waits for the completion text.
  m_complete = true;
}
