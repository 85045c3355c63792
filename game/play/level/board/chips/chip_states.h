// The six states of a chip: idle, swap, swap and back, fall along a refill path, score,
// and the reshuffle flight. Each chip owns one of each; Chip::Update runs the current one.
#pragma once

#include "engine/core/resource_handle.h"
#include "game/play/level/board/chips/chip.h"

class MotionPath;

class ChipNone : public ChipState {
 public:
  ChipNone() : ChipState(nullptr, this) {}
  ChipState* Update() override { return this; }
  int GetId() const override { return kChipIdle; }
  void Reset() override {}
};

class ChipSwap : public ChipState {
 public:
  using ChipState::ChipState;
  ~ChipSwap() override;
  void Leave() override;
  ChipState* Update() override;
  int GetId() const override { return kChipSwapping; }
  void Reset() override;
  void Start(const MotionPath* source);

  MotionPath* path = nullptr;  // owned
};

class ChipUnswap : public ChipState {
 public:
  using ChipState::ChipState;
  ~ChipUnswap() override;
  void Leave() override;
  ChipState* Update() override;
  int GetId() const override { return kChipUnswapping; }
  void Reset() override;
  void Start(const MotionPath* source);

  MotionPath* path = nullptr;  // owned
  bool first_leg = false;
};

class ChipMove : public ChipState {
 public:
  using ChipState::ChipState;
  ~ChipMove() override;
  void Leave() override;
  ChipState* Update() override;
  int GetId() const override { return kChipMoving; }
  void Reset() override;
  void Start(MotionPath* taken, int ignored, const float from[2], const float to[2], bool add_markers);

  MotionPath* path = nullptr;  // owned
  float elapsed = 0.0f;
};

class ChipScore : public ChipState {
 public:
  ChipScore(Chip* chip, ChipState* none);
  void Enter() override;
  // Finishes (again): the second run gives the chip's second unit of mana.
  void Leave() override;
  ChipState* Update() override;
  int GetId() const override { return kChipScoring; }
  void Reset() override {}
  void Finish();

  // The bomb a pivot becomes from its match total, its number of match links and the
  // owned levels of the simple, cross and discard bonuses; kBombNone when none.
  static int BombForMatch(int total, int links, const int owned[3]);

  float delay = 0.0f;
  bool pending = false;
  SoundHandle key_score_sound;
  SoundHandle score_sound;
};

class ChipReshuffle : public ChipState {
 public:
  using ChipState::ChipState;
  ~ChipReshuffle() override;
  void Enter() override;
  void Leave() override;
  ChipState* Update() override;
  int GetId() const override { return kChipReshuffling; }
  void Reset() override;

  MotionPath* path = nullptr;  // owned
  float elapsed = 0.0f;
};
