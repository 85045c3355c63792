// The bomb layer: a container of the three bomb kinds (simple, cross, discard), of which
// the one the bomb attribute names is shown. Each kind draws one variant of its forms,
// chosen by the owned level of its bonus, plays "appear" and then loops "working"; when
// its chip is scored it sets off its blast and leaves a copy of itself that plays
// "disappear" among the explosion marks.
#pragma once

#include <vector>

#include "game/play/level/board/chips/chip_items.h"

class ChipBombKind : public ChipItem {
 public:
  ~ChipBombKind() override;
  void Update() override;
  void Render(int slot) override;
  void SetShown(const bool& value) override;
  bool IsDisappearing() const override { return disappearing; }
  bool OnChipDestroyed(bool marked, Chip* chip) override;
  void StartDisappear() override;
  void SetColor(const Color& rgba) override;

  // The variant the owned level gives: levels 2, 3 and 4 the forms _1, _2 and _3; lower
  // levels the first.
  static int VariantFor(int owned_level);
  int Variant() const;
  // The copy left behind when the bomb goes off: the same variant, no sounds, hidden.
  virtual ChipBombKind* CopyForExplosion() const = 0;

  ChipModelGroup variant_groups[3];
  ChipModelGroup* current_group = nullptr;
  bool appearing = false;
  bool disappearing = false;
  SoundHandle appear_sound;
  SoundHandle powerup_sound;
  std::vector<FormHandle> forms;  // the prototype's variant forms, kept while it lives
  const int bonus;                // the profile's bonus entry and further upgrade list

 protected:
  // The prototype: loads the three variant forms and the two sounds.
  ChipBombKind(int bonus, const char* const forms[3], const char* appear, const char* powerup);
  // A clone (with sounds) or an explosion copy (without).
  ChipBombKind(const ChipBombKind& source, int* attributes, bool with_sounds);
  virtual void Blast(Chip* chip, float value) = 0;
};

class ChipBombSimple : public ChipBombKind {
 public:
  ChipBombSimple();
  ChipItem* Clone(int* attributes) const override;
  ChipBombKind* CopyForExplosion() const override;

 protected:
  void Blast(Chip* chip, float value) override;

 private:
  ChipBombSimple(const ChipBombSimple& source, int* attributes, bool with_sounds)
      : ChipBombKind(source, attributes, with_sounds) {}
};

class ChipBombCross : public ChipBombKind {
 public:
  ChipBombCross();
  ChipItem* Clone(int* attributes) const override;
  ChipBombKind* CopyForExplosion() const override;

 protected:
  void Blast(Chip* chip, float value) override;

 private:
  ChipBombCross(const ChipBombCross& source, int* attributes, bool with_sounds)
      : ChipBombKind(source, attributes, with_sounds) {}
};

class ChipBombDiscard : public ChipBombKind {
 public:
  ChipBombDiscard();
  ChipItem* Clone(int* attributes) const override;
  ChipBombKind* CopyForExplosion() const override;

 protected:
  void Blast(Chip* chip, float value) override;

 private:
  ChipBombDiscard(const ChipBombDiscard& source, int* attributes, bool with_sounds)
      : ChipBombKind(source, attributes, with_sounds) {}
};

class ChipBomb : public ChipItem {
 public:
  ChipBomb();  // the prototype
  ~ChipBomb() override;
  void Update() override;
  void Render(int slot) override;
  // The current kind is shown only while the container is: a hidden bomb clears its
  // kind's flag, so the next time the chip becomes that bomb it appears again.
  void SetShown(const bool& value) override;
  bool IsDisappearing() const override;
  bool OnChipDestroyed(bool marked, Chip* chip) override;
  void UpdateFromAttributes() override;
  void SetColor(const Color& rgba) override;
  void OnRelease() override;
  ChipItem* Clone(int* attributes) const override;

  ChipItem* Kind(int bomb) const { return bomb >= 0 && bomb < 4 ? kinds[bomb] : nullptr; }

  ChipItem* kinds[4] = {};  // by BombKind, [0] none; owned
  ChipItem* current_kind = nullptr;

 private:
  ChipBomb(const ChipBomb& prototype, int* attributes);
};
