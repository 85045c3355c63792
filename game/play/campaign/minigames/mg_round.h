// The rotation minigame: nine chips on a 3 x 3 grid; each of eight buttons turns a triangle
// of three cells (the centre and two ring cells) one step. Solved when every chip lies on
// its point.
#pragma once

#include <array>
#include <vector>

#include "game/play/campaign/minigames/mg_common.h"

class MGRound : public MGCommon {
 public:
  struct Cell {
    int row;
    int column;
  };
  struct TurnMove {
    GUIWindow** cell = nullptr;
    Vec3 centre;
    Vec3 target;
    Vec3 start;
  };
  static constexpr float kTurnSeconds = 0.8f;
  static constexpr int kScrambleTries = 1000;
  // For each button the cells A, B, C it turns: A's chip goes to B, B's to C, C's to A.
  static const std::array<std::array<Cell, 3>, 8> kTurns;

  MGRound();
  ~MGRound() override;

  void Open() override;
  bool WorkingStep(float dt) override;
  void OnComplete() override;
  void OnTurnButton(GUIWindow* button);

  void StartTurn(int button);
  // Every chip of the turn at fraction t of its way.
  void ApplyTurn(float t);
  // The cells' contents move on by one.
  void EndTurn();
  bool IsChipOnPoint(int chip);
  void CheckMatches();

  std::vector<GUIWindow*> m_chips, m_points, m_symbols, m_turn_buttons;
  GUIWindow* m_grid[3][3] = {};
  bool m_complete = false;
  bool m_turning = false;
  bool m_check_pending = false;
  float m_turn_timer = 0.0f;
  TurnMove m_turn_moves[3];
  SoundHandle m_swap_sound, m_match_sound;
  // The layout has the nine chips, points and symbols and the eight buttons.
  bool m_valid = false;
};
