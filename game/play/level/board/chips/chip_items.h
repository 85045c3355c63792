// The drawing layers of a chip: its coloured face, a key, ice, a tough shell and a bomb.
// ChipManager keeps one prototype of each kind with the models and sounds loaded; a chip
// clones the prototype with its own attribute array the first time it needs the layer.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "game/play/level/board/chips/chip_model_group.h"

class Chip;
class ModelInstance;

class ChipItem {
 public:
  explicit ChipItem(int* attributes);
  virtual ~ChipItem() = default;
  ChipItem(const ChipItem&) = delete;
  ChipItem& operator=(const ChipItem&) = delete;

  virtual void SetAnimation(const std::string&) {}
  virtual void SetAnimationLoop(const std::string&, bool) {}
  virtual void Update() {}
  virtual void Render(int slot) = 0;
  virtual void RenderHighlight(float) {}
  virtual void SetShown(const bool& value) { shown = value; }
  virtual bool IsDisappearing() const { return false; }
  // The chip was scored; true when the layer changed the chip.
  virtual bool OnChipDestroyed(bool, Chip*) { return false; }
  virtual void StartDisappear() {}
  virtual void UpdateFromAttributes() {}
  virtual float GetAnimationTime() const { return 0.0f; }
  virtual void SetColor(const Color& rgba) = 0;
  virtual void StartGlow(float) {}
  virtual void OnRelease() {}
  virtual ChipItem* Clone(int* attributes) const = 0;

  // A copy of the registered model of that name; null when none is registered.
  static ModelInstance* LoadModel(const std::string& name);
  // The texture frame a chip colour shows: its colour, 7 for a stone.
  static float FrameOf(int colour);
  static void SetFrame(ModelInstance* model, float frame);

  int Attribute(int index) const { return attributes[index]; }

  bool shown = false;
  int* attributes;  // the chip's, or a shared all-zero array for prototypes

 protected:
  static int* PrototypeAttributes();
};

class ChipMain : public ChipItem {
 public:
  ChipMain();  // the prototype
  ~ChipMain() override;
  void SetAnimation(const std::string& name) override;
  void SetAnimationLoop(const std::string& name, bool loop) override;
  void Update() override;
  void Render(int slot) override;
  void RenderHighlight(float alpha) override;
  void UpdateFromAttributes() override;
  float GetAnimationTime() const override;
  void SetColor(const Color& rgba) override;
  ChipItem* Clone(int* attributes) const override;

  std::vector<ModelInstance*> models;  // [0] the chip, [1] the chip with a key; owned
  ModelInstance* current_model = nullptr;
  ModelInstance* highlight_model = nullptr;  // owned

 private:
  ChipMain(const ChipMain& prototype, int* attributes);
};

class ChipKey : public ChipItem {
 public:
  ChipKey();  // the prototype
  void Update() override;
  void Render(int slot) override;
  bool OnChipDestroyed(bool marked, Chip* chip) override;
  void UpdateFromAttributes() override;
  void SetColor(const Color& rgba) override;
  void StartGlow(float delay) override;
  ChipItem* Clone(int* attributes) const override;

  ChipModelGroup glow_group;
  ChipModelGroup flare_group;
  float start_delay = 0.0f;
  float glow_delay = 0.0f;
  bool glow_pending = false;

 private:
  explicit ChipKey(int* attributes);
};

// Ice (attribute 3, mark 1) and the tough shell (attribute 2, mark 2): they take a hit
// for the chip, unless a spell struck it.
class ChipShell : public ChipItem {
 public:
  void Update() override;
  void Render(int slot) override;
  bool OnChipDestroyed(bool marked, Chip* chip) override;
  void UpdateFromAttributes() override;
  void SetColor(const Color& rgba) override;

  ModelInstance* model = nullptr;  // owned
  SoundHandle break_sound;
  const int attribute;
  const int mark_kind;

 protected:
  ChipShell(int attribute, int mark_kind, const char* model_name, const char* sound_name);
  ChipShell(const ChipShell& prototype, int* attributes);
  ~ChipShell() override;
};

class ChipIce : public ChipShell {
 public:
  ChipIce();
  ChipItem* Clone(int* attributes) const override;

 private:
  ChipIce(const ChipIce& prototype, int* attributes) : ChipShell(prototype, attributes) {}
};

class ChipTough : public ChipShell {
 public:
  ChipTough();
  void SetAnimation(const std::string& name) override;
  void SetAnimationLoop(const std::string& name, bool loop) override;
  ChipItem* Clone(int* attributes) const override;

 private:
  ChipTough(const ChipTough& prototype, int* attributes) : ChipShell(prototype, attributes) {}
};

// Model helpers shared by the layers that shake.
void SetModelAnimation(ModelInstance* model, const std::string& name);
void SetModelAnimationLoop(ModelInstance* model, const std::string& name, bool loop);
