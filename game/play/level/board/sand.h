// The sand glass on the level panel: every scored chip drops a grain that falls as dust
// into a pile of columns; the pile slides toward its first column, levels out and leaks
// away. A full glass gives the sand bonus (points and a row of coins) and then drains.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"

class GUIWindow;
class Mesh;
class ModelInstance;
class MotionPath;
class ParticleSystem;

// One falling grain's dust trail, from where the chip was scored down to the glass.
class DustParticle {
 public:
  DustParticle(const Vec3& from, const Vec3& to);
  virtual ~DustParticle();
  DustParticle(const DustParticle&) = delete;
  DustParticle& operator=(const DustParticle&) = delete;

  void Update();

  MotionPath* path = nullptr;      // owned
  ParticleSystem* dust = nullptr;  // owned; null without the "sand_dust" system
  bool done = false;
  float age = 0.0f;
};

class Sand : public Singletone<Sand> {
 public:
  enum Mode : int { kFilling = 0, kBonus = 1 };
  static constexpr float kDrainSpeed = 0.1f;
  static constexpr float kBonusGrainFactor = 0.1f;
  // Slack on the steepness test: a pair relaxed to exactly max_diff apart stays relaxed
  // however float rounds the mean.
  static constexpr float kRelaxSlack = 1e-5f;
  // Relaxing passes per column at most.
  static constexpr unsigned kRelaxPassesPerColumn = 4;
  // Coins of the bonus row at most per column.
  static constexpr int kMaxCoinsPerColumn = 1;

  struct Grain {
    float delay;   // seconds until it lands
    float column;  // 0 .. n - 1
    float mass;
  };

  Sand();
  ~Sand() override;

  void InitPile();
  void SetColumnCount(unsigned count);
  void ResetPile();
  void BuildModel();
  // A grain from (x, y) in GUI units.
  void DropGrain(const float* position, float mass);
  void AddSand(float mass, float column);
  void Update(float dt);
  void Render();
  void SetMode(bool bonus);
  void Relax();
  float AverageHeight() const;

  // Dust speed and acceleration as the dust uses them: clamped so that every grain lands.
  static float DustSpeed();
  static float DustAcceleration();

  int mode = kFilling;
  unsigned n = 0;
  float max_diff = 0.25f;
  float leak_speed = 0.0f;
  float mass_speed = 0.0f;
  float col_speed = 0.0f;
  float drain_speed = kDrainSpeed;
  float bonus_grain_factor = kBonusGrainFactor;
  float bonus_fill = 0.0f;
  std::vector<float> heights;
  std::vector<float> shown_heights;
  float level = 0.0f;
  // The glass: false (and no pile drawn, no grain taken) without an area.
  bool has_area = false;
  float centre_x = 0.0f;
  float centre_y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  std::vector<Grain> grains;
  std::vector<DustParticle*> dust;  // owned
  SoundHandle bonus_sound;
  ModelInstance* sand_model = nullptr;  // owned
  Mesh* sand_mesh = nullptr;            // owned
  GUIWindow* sand_window = nullptr;
  OrientedBox coin_box;
  bool has_coin = false;

 private:
  // The glass from the picture of the sand window's parent.
  void ReadArea();
  void SpreadFrom(int left, int right, float rest);
  void WriteModel();
};
