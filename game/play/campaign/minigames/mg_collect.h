// The collect minigame: a picture cut into 4 x 4 tiles, shuffled so that no tile is home;
// two clicked tiles swap, and a tile that reaches its home locks and fades out.
#pragma once

#include <vector>

#include "game/play/campaign/minigames/mg_common.h"

class MGCollect : public MGCommon {
 public:
  struct Fade {
    int tile = 0;
    float timer = 0.0f;
  };
  static constexpr int kSide = 4;
  static constexpr int kTiles = kSide * kSide;

  MGCollect();
  ~MGCollect() override;

  void Open() override;
  bool Update() override;
  bool HandleInput() override;
  void OnComplete() override;
  void OnTileClick(GUIWindow* frame);

  void Shuffle();
  // The window's main-model box centre moves to point.
  void MoveTileTo(GUIWindow* window, const Vec3& point);
  bool IsTileHome(int tile);
  void CheckMatches();

  std::vector<OrientedBox> m_home_boxes;
  SoundHandle m_select_sound, m_change_sound, m_match_sound;
  std::vector<GUIWindow*> m_pictures, m_frames, m_stones;
  std::vector<Fade> m_fading;
  int m_first = -1;
  int m_second = -1;
  int m_phase = 0;  // 0 clicks, 1 swapping, 2 fading, 3 completion wait, 4 finished
  float m_swap_timer = 0.0f;
  float m_swap_duration = 0.0f;
  Vec3 m_first_target, m_first_start, m_second_target, m_second_start;
  bool m_check_pending = false;
  int m_remaining = kTiles;
};
