// The totems' spells: a spell is chosen with its totem button, takes its target from the
// player's clicks on the board, then plays its form (appear, working, disappear) and
// strikes the board when the form starts to disappear. The totem's level in the profile
// decides which chips it may take, how strong it is and which parts of its form show.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "game/framework/game_form.h"
#include "game/play/level/board/selector.h"

class Cell;
class Chip;
class GUIWindow;

// Index into the selector's spells, the panel's totem buttons and the profile's totem levels.
enum TotemType : int {
  kTotemDiscard = 0,
  kTotemExplosion = 1,
  kTotemBomb = 2,
  kTotemSwap = 3,
  kTotemReshuffle = 4,
  kTotemTypeCount = 5,
};

// The tutorial hints a refused target raises.
constexpr int kHintBombRefused = 6;
constexpr int kHintSwapRefused = 11;

// The animated window of a spell, built from "spells\gods\" + the god's name. It stands
// still while the in-game menu shows, so the spell pauses with the game.
class SpellForm : public GameForm {
 public:
  explicit SpellForm(const std::string& god);

  bool Update() override;
  // Children with a "level" property show exactly when it equals level - 2; the others show.
  void ShowLevel(int level);
};

class Spell {
 public:
  Spell(const std::string& god, const std::string& cast_sound_name, int type, Selector* owner_);
  Spell(const Spell&) = delete;
  Spell& operator=(const Spell&) = delete;

  // The form entered appearing, working, disappearing (the strike).
  virtual void OnAppear() {}
  virtual void OnWorking() {}
  virtual void Apply() {}
  // The form belongs to the window tree and outlives nothing here.
  virtual ~Spell() = default;
  // Asked every frame while the spell is chosen and not armed: true casts it.
  virtual bool SelectTarget();
  // The spell has just been chosen.
  virtual void Reset();
  // Another totem or none was chosen.
  virtual void Cancel();
  // A left click on the board while chosen and not armed; cell is the hovered one or null.
  virtual bool OnCellClicked(Cell* cell);
  virtual void Cast();
  // Follows the form while armed; the strike comes with its disappearing.
  virtual void UpdateState();

  // The profile's level of this totem; 0 when it holds none.
  int GetTotemLevel() const;
  // The totem level less 2: 0, 1 or 2 for an owned totem.
  int Power() const { return GetTotemLevel() - 2; }

  // place: every window stands at target. Otherwise window i moves from points[i] towards
  // target by the played share of the first window's clip (the models stand at their
  // points when untransformed).
  static void MoveWindows(const std::vector<GUIWindow*>& windows, const std::vector<Vec3>& points, const Vec3& target,
                          bool place);
  // The centre of the box of each window's model as it was built.
  static std::vector<Vec3> StartPoints(const std::vector<GUIWindow*>& windows);
  // Makes every window's world transform the identity.
  static void ClearTransforms(const std::vector<GUIWindow*>& windows);
  // The cell's centre at z 0.
  static Vec3 CellPosition(const Cell* cell);

  Selector* owner = nullptr;
  SpellForm* form = nullptr;  // a child of "user", owned by the window tree
  int totem_type = 0;
  SoundHandle strike_sound;
  int last_form_state = GameForm::kHidden;
  int pending_hint = kHintNone;
  SoundHandle cast_sound;
  bool armed = false;
  bool finished = false;
};

// Discard, explosion and bomb: fireballs fly from the god to one target cell.
class SpellFireball : public Spell {
 public:
  SpellFireball(const std::string& god, const std::string& cast_sound_name, const std::string& strike_sound_name,
                int type, Selector* owner_);

  void OnWorking() override { fireballs_moving = true; }
  // Shakes the screen, then strikes a target cell that still holds an idle chip.
  void Apply() override;
  // Any idle chip under a click, iced and stone chips included.
  bool SelectTarget() override;
  void Cast() override;
  void UpdateState() override;

  Cell* target = nullptr;
  std::vector<GUIWindow*> fireball_windows;
  std::vector<GUIWindow*> spell_windows;
  std::vector<Vec3> start_points;
  Vec3 target_position;
  bool fireballs_moving = false;

 protected:
  virtual void Strike(Chip* chip) = 0;
};

class SpellDiscard : public SpellFireball {
 public:
  explicit SpellDiscard(Selector* owner_);

 protected:
  void Strike(Chip* chip) override;
};

class SpellExplosion : public SpellFireball {
 public:
  explicit SpellExplosion(Selector* owner_);

 protected:
  void Strike(Chip* chip) override;
};

class SpellBomb : public SpellFireball {
 public:
  explicit SpellBomb(Selector* owner_);

  // Iced chips from power 1, stone, tough chips from power 2, keys from power 1; a refused
  // chip raises the bomb's hint.
  bool SelectTarget() override;

 protected:
  void Strike(Chip* chip) override;
};

// No target: choosing it casts it.
class SpellReshuffle : public Spell {
 public:
  explicit SpellReshuffle(Selector* owner_);

  void Reset() override;
  // Totem level 2, 3, 4: reshuffle modes 1, 2, 3.
  void Apply() override;
};

// Two clicks choose two cells anywhere on the board; their chips change places when the
// form starts to disappear, whether that makes a match or not.
class SpellSwap : public Spell {
 public:
  explicit SpellSwap(Selector* owner_);

  void OnWorking() override { fireballs_moving = true; }
  void Apply() override;
  bool SelectTarget() override;
  void Reset() override;
  bool OnCellClicked(Cell* cell) override;
  void Cast() override;
  void UpdateState() override;

  // Keys from power 1, tough chips from power 2 (the same rule for the choice and the strike).
  bool Takes(const Cell* cell) const;

  std::vector<GUIWindow*> chip1_windows;
  std::vector<GUIWindow*> chip2_windows;
  std::vector<GUIWindow*> fireball1_windows;
  std::vector<GUIWindow*> fireball2_windows;
  SoundHandle select_sound;
  Cell* first = nullptr;
  Cell* second = nullptr;
  bool fireballs_moving = false;
  std::vector<Vec3> chip1_points;
  std::vector<Vec3> chip2_points;
  std::vector<Vec3> fireball1_points;
  std::vector<Vec3> fireball2_points;
  Vec3 first_position;
  Vec3 second_position;

 private:
  // The chip windows whose appear clip has ended go on to their working clip.
  void ContinueChipClips();
};
