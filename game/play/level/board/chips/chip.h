// A piece on the board: five attributes (colour, key, tough, ice, bomb) shown by up to
// five drawing layers, a small state machine of six states, a position and the match
// bookkeeping that the match search writes on a pivot chip. Chips belong to ChipManager's
// pool and are reused within a level.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "game/play/level/board/board_chip.h"

class Cell;
class ChipItem;
class ChipState;
class Link;
class MotionPath;

// The colour that reshuffle mode 0 gives every chip.
constexpr int32_t kColourReshuffle = 10;

enum BombKind { kBombNone = 0, kBombSimple = 1, kBombCross = 2, kBombDiscard = 3 };

constexpr int kChipStateCount = 6;

// Why a chip was marked for destruction.
enum DestroyReason { kDestroyMatch = 0, kDestroyCross = 2, kDestroySpell = 4, kDestroySimple = 5, kDestroyDiscard = 6 };

// Layer slots and the attribute each shows; slot 0 is the key layer again, drawn in the
// back pass.
constexpr int kChipSlotCount = 6;
constexpr int kSlotKeyBack = 0, kSlotMain = 1, kSlotKey = 2, kSlotIce = 3, kSlotTough = 4, kSlotBomb = 5;
constexpr int kSlotAttribute[kChipSlotCount] = {kAttrKey, kAttrColour, kAttrKey, kAttrIce, kAttrTough, kAttrBomb};

class ChipState {
 public:
  ChipState(class Chip* chip, ChipState* none) : next(this), none(none), chip(chip) {}
  virtual ~ChipState() = default;
  ChipState(const ChipState&) = delete;
  ChipState& operator=(const ChipState&) = delete;

  virtual void Enter() { next = this; }
  virtual void Leave() { next = none; }
  virtual ChipState* Update() { return next; }
  virtual int GetId() const = 0;
  // The chip goes back to the pool.
  virtual void Reset() = 0;

  ChipState* next;
  ChipState* none;
  class Chip* chip;
};

class Chip : public BoardChip {
 public:
  explicit Chip(bool preview);
  ~Chip() override;
  Chip(const Chip&) = delete;
  Chip& operator=(const Chip&) = delete;

  // Ready for a new use at the position with the colour (not shown).
  void Reset(const float position[2], const int* colour);
  // Back to the pool: free, off its cell, states reset, key dropped.
  void Release();

  // Sets one attribute and keeps the manager's special-chip counts in step; no refresh.
  void SetAttribute(int attribute, int value) override;
  // All five directly, without counting, then a refresh.
  void SetAttributes(const int values[kAttrCount]);
  // The layers follow the attributes, and the selector checks for cascades next update.
  void Refresh() override;
  void RebuildItems();

  void SetTransform(const Matrix4& m);
  void SetPosition(const Vec3& p);
  void SetShown(bool shown) override;
  bool IsShown() const { return shown; }
  void Draw();
  void RenderHighlight(float alpha);
  bool StartKeyGlow(float delay);
  virtual void SetAnimation(const std::string& name);
  virtual void SetAnimationLoop(const std::string& name, bool loop);
  float GetAnimationTime() const;

  void Update(bool active);
  // A swap or an unswap along a connection's path (copied); ignored while the chip moves,
  // scores or flies off in a reshuffle, so that a scoring chip always finishes.
  void StartSwap(const MotionPath* path) override;
  void StartUnswap(const MotionPath* path) override;
  // Takes the path; ignored (the path deleted) during a reshuffle flight.
  void StartMove(MotionPath* path, int ignored, const float from[2], const float to[2], bool add_markers) override;
  void StartReshuffle();
  bool HasEnteredBoard() const override;

  // Enters the score state and gives the chip's points to the panel; callers mark first.
  void Score() override;
  int Points() const;
  bool NotifyLayersScored();
  void AddMatch(Link* link, int length, const std::vector<BoardChip*>& run) override;
  void ResetMatch();

  int GetStateId() const override;
  int StateId() const { return GetStateId(); }
  ChipState* State(int id) const { return states[id]; }
  float X() const { return transform.m[3][0]; }
  float Y() const { return transform.m[3][1]; }
  Vec3 Position() const { return Vec3(X(), Y(), 0.0f); }
  int Colour() const { return attributes[kAttrColour]; }
  ChipItem* Layer(int slot) const { return layers[slot]; }

  const bool preview;
  bool free;
  bool released = false;
  bool shown = false;
  OrientedBox bounds;
  int group_total = 0;
  std::vector<BoardChip*> group_chips;
  std::vector<Link*> match_links;
  int match_total = 0;
  ChipItem* layers[kChipSlotCount] = {};
  std::vector<ChipState*> states;  // owned, by id
  ChipState* current = nullptr;

 private:
  void ApplyPreviewTint(ChipItem* layer);
};
