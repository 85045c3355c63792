// The chips of a level: the pool and its free list, the two preview chips of the swap
// hint, the layer prototypes, the glow and flare templates of the key layers, the counts
// of special chips, the refill's spawn rules, the reshuffle, the highlight wave and the
// running bomb blasts.
#pragma once

#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"
#include "game/play/level/board/board_chip.h"
#include "game/play/level/board/chips/chip_model_group.h"

class Cell;
class Chip;
class ChipExplosion;
class ChipItem;
class Connection;
struct StageInfo;

// How many chips of one special kind are on the board, how many were added during the
// level, and the stage's limit. For stones the count is "made minus converted back": a
// stone that is scored is not given back, so destroyed stones are not replaced.
struct SpecialCount {
  int count = 0;
  int total = 0;
  int limit = 0;
  int bonus = 0;
};

enum ChipPrototype { kProtoMain = 0, kProtoKey = 1, kProtoIce = 2, kProtoTough = 3, kProtoBomb = 4, kProtoCount = 5 };

class ChipManager : public Singletone<ChipManager>, public BoardChipSource {
 public:
  ChipManager();
  ~ChipManager() override;

  void StartLevel(const StageInfo& stage, int cell_count);
  void Clear();
  void Update();
  void DrawChips();
  void DrawPreview();
  BoardChip* SpawnChip(Cell* cell, const float position[2], const int* colour) override;
  Chip* Spawn(Cell* cell, const float position[2], const int* colour);
  Chip* AllocateChip();
  Chip* FindChip(int attribute, int value, bool equal) const;
  void Reshuffle(int mode);
  void ShowSwapHint(Connection* connection);
  void StartWave();
  void StartKeyGlow();
  void RefreshIdle();
  void StopShaking(int ignored);
  bool DestroyChip(Chip* chip);
  void AddSimpleExplosion(const float centre[2], float radius);
  void AddCrossExplosion(Chip* bomb, float radius);
  void AddDiscardExplosion(int colour, const float centre[2], float radius);

  // The spawn chances: stone, ice and tough by the count rule, the key by the key rule.
  static int CountChance(const SpecialCount& c);
  static int KeyChance(const SpecialCount& c);
  // The board's frame counter: one step per Update. The score sounds play at most once
  // per value.
  unsigned Frame() const { return frame; }

  ChipItem* Prototype(int kind) const { return prototypes[kind]; }
  SpecialCount* CountOf(int attribute);

  std::vector<SoundHandle> sounds;
  SpecialCount stone, ice, tough, key;
  ChipModelGroup crystal_group;
  ChipModelGroup glow_groups[5];
  ChipItem* prototypes[kProtoCount] = {};
  OrientedBox chip_bounds;
  std::vector<Chip*> pool;
  std::vector<std::vector<int>> saved_sets;
  bool all_idle = true;
  float wave_time = 0.0f;
  Vec3 wave_origin;
  bool wave_running = true;
  std::vector<ChipExplosion*> explosions;
  std::vector<int> free_list;
  Chip* previews[2] = {nullptr, nullptr};

  unsigned frame = 0;
  // The frame at which each score sound last played (chip_score, chip_score_key).
  long long score_sound_frame = -1;
  long long key_sound_frame = -1;

 private:
  void DeletePool();
};
