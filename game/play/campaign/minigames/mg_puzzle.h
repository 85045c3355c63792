// The puzzle minigame: 7 x 7 pieces lying round a board; a piece dragged with its shadow and
// dropped close to its place snaps in, lights up and stays. The centre piece starts placed.
#pragma once

#include <array>
#include <vector>

#include "game/play/campaign/minigames/mg_common.h"

class MGPuzzle : public MGCommon {
 public:
  static constexpr int kSide = 7;
  static constexpr int kPieces = kSide * kSide;
  static constexpr int kCentrePiece = 24;
  // A piece fits when its centre is closer than this to its place's, in x and y.
  static constexpr float kFitDistance = 8.0f;

  MGPuzzle();
  ~MGPuzzle() override;

  void Open() override;
  bool HandleInput() override;
  bool WorkingStep(float dt) override;
  void OnComplete() override;

  GUIWindow* m_dragged = nullptr;
  GUIWindow* m_dragged_shadow = nullptr;
  std::vector<GUIWindow*> m_pieces, m_shadows, m_places;
  int m_solved_count = 0;
  SoundHandle m_click_sound, m_release_sound, m_fit_sound;
  float m_border[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // min x, min y, max x, max y
  Vec3 m_last_cursor;
  std::array<bool, kPieces> m_fitted{};

 private:
  void Pick();
  void Release();
  void Drag();
};
