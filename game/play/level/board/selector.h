// The board's mouse handling and cascade driver: the hovered chip shakes, a click selects,
// a click or drag onto a neighbour swaps (and swaps back when nothing matches), the swapped
// and the refilled cells are watched until they settle, and then the cascade check scores
// matches and counts the chain with its combo sounds and bonus. It also shows the periodic
// swap hint, runs the idle effects and reshuffles a board without moves. While a totem is
// chosen the clicks go to its spell, and while that spell is armed it alone runs.
#pragma once

#include <list>
#include <utility>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"
#include "game/play/level/board/selected_item.h"

class Cell;
class GameForm;
class Profile;
class Spell;

// The tutorial hint id that stands for none.
constexpr int kHintNone = 28;

class Selector : public Singletone<Selector> {
 public:
  static constexpr int kComboSounds = 9;
  static constexpr float kWaveSeconds = 9.0f;
  static constexpr float kKeyGlowSeconds = 8.0f;
  // The key chips flare only while at most this many goals are left.
  static constexpr unsigned kKeyGlowGoals = 5;
  static constexpr int kChainBonusPoints = 200;

  struct DelayedSound {
    int index;
    float seconds;
  };

  Selector();
  ~Selector() override;

  // A level starts fresh: queues emptied, nothing selected, the level-start sound, one
  // cascade check.
  void Reset();
  void Update();
  // The load's refill: true when no cell is pending.
  bool RefillStep();
  bool IsIdle() const { return swap_queue.empty() && pending_cells.empty() && !cascade_pending; }
  void QueueSwap(Cell* first, Cell* second) { swap_queue.emplace_back(first, second); }
  // The spell of the chosen totem has been cast and has not finished.
  bool HasActiveSpell() const;
  // The spells' target: a left click's cell this frame, iced allowed from level 1, stone
  // from level 2.
  Cell* CellUnderCursor(int level) const;
  float GetSpellUpgradeValue(const int& totem_type) const;

  void ClearSelection() { selection.Clear(); }
  Cell* SelectedCell() const { return selection.selected_cell; }

  // Steps of the update, public for the level screen and the tests.
  void HandleMouse();
  bool ClickCell(bool drag);
  void ProcessSwapQueue();
  void ProcessPendingCells();
  void CheckCascade();
  void UpdateIdleTimers();
  void UpdateComboTimer();
  void UpdateHint();
  void CheckNoMoves();
  void HandleDeveloperKeys();
  // Follows the panel's chosen totem: the spell left gets Cancel, the one chosen Reset.
  // False only while no totem is chosen.
  bool SyncSpellWithPanel();
  // Runs the chosen spell; true while it holds the update (armed, or cast this frame).
  bool UseSpell();
  // A spell was cast from a click or from its choice: the totem tutorial is over and
  // nothing stays selected.
  void OnSpellCast();
  // The developer keys and Page Down act only in developer mode for a developer profile.
  static bool DeveloperKeysOn();

  int pending_hint = kHintNone;
  SoundHandle level_start_sound;
  SoundHandle swap_sound;
  SoundHandle unswap_sound;
  SoundHandle no_moves_sound;
  std::vector<SoundHandle> combo_sounds;
  std::list<DelayedSound> delayed_sounds;
  float key_glow_timer = 0.0f;
  float wave_timer = 0.0f;
  GameForm* no_moves_form = nullptr;  // owned by the window tree
  Vec3 wrong_swap_position;
  bool wrong_swap = false;
  int selected_totem = -1;
  // By totem type; owned. Their forms belong to the window tree.
  std::vector<Spell*> spells;
  Spell* current_spell = nullptr;
  SelectedItem selection;
  // The chips clear it when the selected chip starts moving.
  Cell*& selected_cell = selection.selected_cell;
  Cell* hovered_cell = nullptr;
  Cell* tutorial_target = nullptr;
  Profile* profile = nullptr;
  std::vector<std::pair<Cell*, Cell*>> swap_queue;
  std::vector<Cell*> pending_cells;
  bool input_enabled = true;
  float combo_timer = 0.0f;
  int chain_count = -1;
  bool no_moves_due = false;
  float hint_timer = 0.0f;
  bool cascade_pending = false;
  // A chip changed, started moving or finished scoring: check for cascades next update.
  bool cascade_requested = false;
};

// The first played cell under the cursor whose idle chip can be picked: not empty, not a
// stone, not iced. Null when none.
Cell* FindPickableCell();
