// Particle systems run on a fake clock: emission over time, capacity and duration
// guards, motion with floor bounces, spin by version, cloning, sorting.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/model_instance.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/particle_system.h"
#include "tests/support/frame_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/particle.h"

namespace {
using namespace formats;

// Long-lived particles going nowhere, so only emission changes the live count.
ParticleFile Still() {
  ParticleFile p;
  p.capacity = 100;
  p.duration = 2.0f;
  for (int k = 0; k < 6; ++k) {
    p.lifetime[k] = 100.0f;
    p.speed[k] = 0.0f;
  }
  return p;
}

std::unique_ptr<ParticleSystem> Make(const ParticleFile& p) {
  test_support::BytesStream s(EncodeParticleSystem(p));
  return std::make_unique<ParticleSystem>("fx\\test", s);
}

// The live pool entries, in slot order.
std::vector<ParticleVertex*> Live(ParticleSystem& system) {
  std::vector<ParticleVertex*> out;
  ParticleRenderer* r = system.GetRenderer();
  for (int slot = 0; slot < r->capacity(); ++slot) {
    if (!r->GetParticle(slot)->dead) out.push_back(r->GetParticle(slot));
  }
  return out;
}

class ParticleSystemTest : public testing::Test {
 public:
  void Step(ParticleSystem& system, float dt = 0.1f) { Run(system, 1, dt); }
  void Run(ParticleSystem& system, int updates, float dt = 0.1f) {
    for (int i = 0; i < updates; ++i) {
      clock.Step(dt);
      system.Update();
    }
  }

 protected:
  test_support::FrameClock clock;
};

TEST_F(ParticleSystemTest, StepwiseEmissionBurstsAtEachKeyAndStopsAtTheDuration) {
  ParticleFile p = Still();
  for (int k = 0; k < 6; ++k) p.rate[k] = static_cast<float>(k + 1);
  auto system = Make(p);
  system->emitting = true;
  // Key steps begin every 0.4 s; updates at the boundaries themselves are not checked,
  // since the clock's readings are not exact.
  const struct {
    int updates;
    int live;
  } expected[] = {{1, 1}, {3, 1}, {5, 3}, {7, 3}, {9, 6}, {11, 6}, {13, 10}, {15, 10}, {17, 15}, {19, 15}};
  int done = 0;
  for (const auto& e : expected) {
    Run(*system, e.updates - done);
    done = e.updates;
    EXPECT_EQ(system->live_count, e.live) << "after " << done << " updates";
    EXPECT_TRUE(system->emitting);
  }
  Run(*system, 3);
  EXPECT_FALSE(system->emitting);
  EXPECT_EQ(system->live_count, 15);
}

TEST_F(ParticleSystemTest, InterpolatedEmissionCarriesFractions) {
  ParticleFile p = Still();
  p.interpolate = true;
  for (float& r : p.rate) r = 2.5f;  // a quarter of a particle per 0.1 s update
  auto system = Make(p);
  system->emitting = true;
  system->looping = true;
  Run(*system, 3);
  EXPECT_EQ(system->live_count, 0);
  Run(*system, 37);  // 4 s in all
  EXPECT_NEAR(system->live_count, 10, 1);
}

TEST_F(ParticleSystemTest, CapacityLimitsABurstAndTheRestIsDropped) {
  ParticleFile p = Still();
  p.capacity = 3;
  p.rate[0] = 5.0f;
  auto system = Make(p);
  system->emitting = true;
  Run(*system, 1);
  EXPECT_EQ(system->live_count, 3);
  EXPECT_TRUE(system->GetRenderer()->free_slots().empty());
  Run(*system, 2);  // still key 0: no new burst owed
  EXPECT_EQ(system->live_count, 3);
}

TEST_F(ParticleSystemTest, LoopingWithoutDurationStopsInsteadOfHanging) {
  for (float duration : {0.0f, -1.0f}) {
    ParticleFile p = Still();
    p.duration = duration;
    p.rate[0] = 5.0f;
    auto system = Make(p);
    system->emitting = true;
    system->looping = true;
    Run(*system, 2);
    EXPECT_FALSE(system->emitting) << duration;
    EXPECT_EQ(system->live_count, 0) << duration;
  }
}

TEST_F(ParticleSystemTest, LoopingCycleTooShortToStepBackByIsFoldedAtOnce) {
  // Subtracting such a cycle from a frame's time changes nothing: a denormal, and one
  // below the precision of a tenth of a second.
  for (float duration : {7e-41f, 1e-9f}) {
    ParticleFile p = Still();
    p.duration = duration;
    for (float& rate : p.rate) rate = 1.0f;
    auto system = Make(p);
    system->emitting = true;
    system->looping = true;
    Run(*system, 3);
    EXPECT_TRUE(system->emitting) << duration;
    EXPECT_GE(system->live_count, 1) << duration;
  }
}

TEST_F(ParticleSystemTest, LoopingRepeatsTheBursts) {
  ParticleFile p = Still();
  p.duration = 1.0f;
  p.rate[0] = 2.0f;
  auto system = Make(p);
  system->emitting = true;
  system->looping = true;
  Run(*system, 25);  // key 0 begins at 0, 1 and 2 s
  EXPECT_TRUE(system->emitting);
  EXPECT_EQ(system->live_count, 6);
}

TEST_F(ParticleSystemTest, ClearingEmittingLetsTheLiveParticlesFinish) {
  ParticleFile p = Still();
  p.interpolate = true;
  for (int k = 0; k < 6; ++k) {
    p.rate[k] = 20.0f;
    p.lifetime[k] = 0.5f;
  }
  auto system = Make(p);
  system->emitting = true;
  Run(*system, 3);
  const int live = system->live_count;
  EXPECT_GT(live, 0);
  system->emitting = false;
  Run(*system, 1);
  EXPECT_GT(system->live_count, 0);
  EXPECT_LE(system->live_count, live);
  Run(*system, 6);
  EXPECT_EQ(system->live_count, 0);
}

TEST_F(ParticleSystemTest, DirectionKeysNearZeroCarryTheEarlierKey) {
  ParticleFile p = Still();
  p.rate[0] = 1.0f;
  for (int k = 0; k < 6; ++k) {
    p.direction[k] = k == 0 ? ParticleVec3{2, 0, 0} : ParticleVec3{0.01f, 0.01f, 0};
    p.speed[k] = 0.1f;
  }
  auto system = Make(p);
  system->emitting = true;
  Run(*system, 30);
  const auto live = Live(*system);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_GT(live[0]->position.x, 20.0f);
  EXPECT_FLOAT_EQ(live[0]->position.y, 0.0f);
  EXPECT_FLOAT_EQ(live[0]->position.z, 0.0f);
}

// Under strong gravity every update is a floor contact: with bounce 0.5 and a minimum
// speed factor of 0.2 the third contact (factor 0.125) stops the particle.
TEST_F(ParticleSystemTest, FloorBouncesStopAtTheThirdContact) {
  for (bool die : {true, false}) {
    ParticleFile p = Still();
    p.rate[0] = 1.0f;
    p.gravity_on = true;
    p.gravity = 1000.0f;
    p.floor_on = true;
    p.floor = 0.0f;
    p.bounce = 0.5f;
    p.minimum_speed = 0.2f;
    p.die_when_stopped = die;
    for (int k = 0; k < 6; ++k) {
      p.direction[k] = {0, 0, -1};
      p.speed[k] = 1.0f;
    }
    auto system = Make(p);
    system->emitting = true;
    Run(*system, 3);
    ASSERT_EQ(system->live_count, 1) << die;
    EXPECT_FLOAT_EQ(Live(*system)[0]->position.z, 0.0001f);
    Run(*system, 1);
    if (die) {
      EXPECT_EQ(system->live_count, 0);
    } else {
      ASSERT_EQ(system->live_count, 1);
      EXPECT_FLOAT_EQ(Live(*system)[0]->position.z, 0.0001f);
    }
  }
}

TEST_F(ParticleSystemTest, SpinGrowsPerUpdateOnlyInVersion205) {
  for (int version : {204, 205}) {
    ParticleFile p = Still();
    p.version = version;
    p.rate[0] = 1.0f;
    for (float& s : p.spin) s = 0.25f;
    auto system = Make(p);
    system->emitting = true;
    Run(*system, 4, 0.05f);
    const auto live = Live(*system);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_FLOAT_EQ(live[0]->spin, version == 205 ? 1.0f : 0.0f) << version;
  }
}

TEST_F(ParticleSystemTest, ColourAndSizeFollowTheKeysOverALifetime) {
  ParticleFile p = Still();
  p.rate[0] = 1.0f;
  for (int k = 0; k < 6; ++k) {
    p.lifetime[k] = 1.0f;
    p.size[k] = static_cast<float>(k);
    p.colour[k] = {1, 0, 0, 1.0f - 0.2f * static_cast<float>(k)};
  }
  auto system = Make(p);
  system->emitting = true;
  Run(*system, 5);  // age about 0.5: halfway between keys 2 and 3
  const auto live = Live(*system);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_NEAR(live[0]->size, 2.5f, 0.05f);
  EXPECT_NEAR(live[0]->colour[3], 0.5f, 0.01f);
}

TEST_F(ParticleSystemTest, BoxEmitterSpreadsInsideTheBoxAroundThePosition) {
  ParticleFile p = Still();
  p.rate[0] = 50.0f;
  p.shape = 1;
  p.box_min = {-1, -2, 0};
  p.box_max = {1, 2, 0};
  auto system = Make(p);
  system->emitter_position = Vec3(10, 0, 5);
  system->emitting = true;
  Run(*system, 1);
  for (ParticleVertex* v : Live(*system)) {
    EXPECT_GE(v->position.x, 9.0f);
    EXPECT_LE(v->position.x, 11.0f);
    EXPECT_GE(v->position.y, -2.0f);
    EXPECT_LE(v->position.y, 2.0f);
    EXPECT_FLOAT_EQ(v->position.z, 5.0f);
  }
}

TEST_F(ParticleSystemTest, CloneIsIdleWithTheTemplatesParameters) {
  ParticleFile p = Still();
  p.rate[0] = 4.0f;
  p.shape = 1;
  auto base = Make(p);
  base->emitting = true;
  Run(*base, 1);
  ASSERT_EQ(base->live_count, 4);
  ParticleSystem clone(*base);
  EXPECT_FALSE(clone.emitting);
  EXPECT_FALSE(clone.looping);
  EXPECT_EQ(clone.live_count, 0);
  EXPECT_EQ(clone.emitter_shape, 1);
  EXPECT_EQ(clone.parameters.capacity, 100);
  EXPECT_TRUE(Live(clone).empty());
  clone.emitting = true;
  Run(clone, 1);
  EXPECT_EQ(clone.live_count, 4);
}

// The game clones systems that are running: whatever the source has alive, the clone's
// records and sprite slots all start free together, so it can fill its whole capacity.
TEST_F(ParticleSystemTest, CloneOfARunningSystemCanFillItsWholeCapacity) {
  const struct {
    const char* what;
    float rate0, rate1;  // bursts at 0 s and at 0.4 s, four in all
    int source_live;     // after the source's first update
  } cases[] = {{"source_full", 4, 0, 4}, {"source_half_full", 2, 2, 2}, {"source_idle", 4, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleFile p = Still();
    p.capacity = 4;
    p.rate[0] = c.rate0;
    p.rate[1] = c.rate1;
    auto source = Make(p);
    source->emitting = c.source_live > 0;
    Run(*source, 1);
    ASSERT_EQ(source->live_count, c.source_live);
    ParticleSystem clone(*source);
    EXPECT_EQ(clone.GetRenderer()->free_slots().size(), 4u);
    clone.emitting = true;
    Run(clone, 6);
    EXPECT_EQ(clone.live_count, 4);
    EXPECT_EQ(Live(clone).size(), 4u);
    EXPECT_TRUE(clone.GetRenderer()->free_slots().empty());
    EXPECT_EQ(source->live_count, c.source_live);
  }
}

TEST_F(ParticleSystemTest, EmptySystemAfterAReadErrorIsHarmless) {
  test_support::LogCapture log;
  test_support::BytesStream s("not a particle file");
  ParticleSystem broken("fx\\broken", s);
  EXPECT_TRUE(log.Contains("Incorrect \"fx\\broken\" file format"));
  EXPECT_EQ(broken.parameters.capacity, 0);
  EXPECT_EQ(broken.GetRenderer(), nullptr);
  broken.emitting = true;
  Run(broken, 2);
  broken.Render();
  ParticleSystem clone(broken);
  EXPECT_EQ(clone.GetRenderer(), nullptr);
  EXPECT_EQ(clone.GetModelInstance(), nullptr);
}

// Bursts at three places along z (key steps begin every 0.2 s; each place is held over
// two updates, so the clock's rounding cannot move a burst to another place).
std::unique_ptr<ParticleSystem> ThreeStillSprites(ParticleSystemTest& test, float lifetime, const float (&z)[3]) {
  ParticleFile p = Still();
  p.duration = 1.0f;
  const float bursts[6] = {1, 0, 1, 0, 1, 0};
  for (int k = 0; k < 6; ++k) {
    p.rate[k] = bursts[k];
    p.lifetime[k] = lifetime;
    p.size[k] = 2.0f;
    p.colour[k] = {1.0f, 0.5f, 0.0f, 1.0f};
  }
  auto system = Make(p);
  system->emitting = true;
  for (int u = 1; u <= 9; ++u) {
    if (u == 1 || u == 4 || u == 7) system->emitter_position = Vec3(10, 20, z[(u - 1) / 3]);
    test.Step(*system);
  }
  return system;
}

TEST_F(ParticleSystemTest, QuadsAreWrittenFarthestFirstAndDrawnAtOnce) {
  ASSERT_EQ(CameraHandle::current, nullptr);  // the first updates come before any render
  auto system = ThreeStillSprites(*this, 100.0f, {1, 5, 3});
  Run(*system, 1);  // the renderer writes the pool as it was before this update's moves
  ModelInstance* instance = system->GetModelInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->primitive_count, 6);
  EXPECT_FALSE(instance->colour_draw);
  Vertex* v = instance->vertex_buffer->Lock(0, 12);
  const float order[3] = {5, 3, 1};  // identity axes: looking along +z from the origin
  for (int j = 0; j < 3; ++j) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(v[4 * j + c].position.z, order[j]) << j << " " << c;
  }
  // Corners -R-U, U-R, R-U, R+U at half size 2, in the sprite's vertex colour.
  EXPECT_FLOAT_EQ(v[0].position.x, 8.0f);
  EXPECT_FLOAT_EQ(v[0].position.y, 18.0f);
  EXPECT_FLOAT_EQ(v[1].position.x, 8.0f);
  EXPECT_FLOAT_EQ(v[1].position.y, 22.0f);
  EXPECT_FLOAT_EQ(v[3].position.x, 12.0f);
  EXPECT_FLOAT_EQ(v[3].position.y, 22.0f);
  EXPECT_EQ(v[0].diffuse, 0xFFFF8000u);
  EXPECT_FLOAT_EQ(v[1].u, 0.0f);
  EXPECT_FLOAT_EQ(v[1].v, 1.0f);
  instance->vertex_buffer->buffer->Unlock();
}

TEST_F(ParticleSystemTest, NoQuadIsDrawnOnceTheParticlesHaveDied) {
  auto system = ThreeStillSprites(*this, 0.15f, {1, 2, 3});
  // The update in which the last one dies still wrote its quad; the next writes none and
  // draws none, rather than last update's count.
  for (int u = 0; u < 10 && system->live_count > 0; ++u) Step(*system);
  ASSERT_EQ(system->live_count, 0);
  EXPECT_EQ(system->GetModelInstance()->primitive_count, 2);
  Step(*system);
  EXPECT_EQ(system->GetModelInstance()->primitive_count, 0);
}

TEST_F(ParticleSystemTest, SpinTurnsTheCornersAboutTheViewAxis) {
  ParticleFile p = Still();
  p.rate[0] = 1.0f;
  for (int k = 0; k < 6; ++k) {
    p.spin[k] = 0.25f;
    p.size[k] = 1.0f;
  }
  auto system = Make(p);
  system->emitting = true;
  Run(*system, 3);  // the quads show the spin after two updates: 0.5
  Vertex* v = system->GetModelInstance()->vertex_buffer->Lock(0, 4);
  const Vec3 corner = v[0].position;  // about the origin: -R-U turned by 0.5
  system->GetModelInstance()->vertex_buffer->buffer->Unlock();
  EXPECT_NEAR(corner.Length(), std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR((corner.x * -1 + corner.y * -1) / 2.0f, std::cos(0.5f), 1e-5f);
  EXPECT_FLOAT_EQ(corner.z, 0.0f);
}

struct SortCase {
  const char* what;
  SpriteAxes axes;
  std::vector<float> order;  // z of the sprites, farthest first
};

class ParticleSort : public testing::TestWithParam<SortCase> {};

TEST_P(ParticleSort, FarthestFirst) {
  ParticleRenderer r(4, ResourceRef<Shader>());
  const float colour[4] = {1, 1, 1, 1};
  for (float z : {1.0f, 5.0f, 3.0f}) r.Emit(Vec3(0, 0, z), 1.0f, colour);
  ASSERT_EQ(r.Sort(GetParam().axes), 3);
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(r.Sorted()[i]->position.z, GetParam().order[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Axes, ParticleSort,
    testing::Values(SortCase{"no_camera", SpriteAxes(), {5, 3, 1}},
                    SortCase{"looking_down_z_from_above", {{0, 0, 10}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {1, 3, 5}}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.what); });

TEST(ParticleRendererPool, SlotsComeFromTheBackAndReturnThere) {
  ParticleRenderer r(3, ResourceRef<Shader>());
  const float colour[4] = {1, 0, 0, 1};
  EXPECT_EQ(r.Emit(Vec3(), 1, colour), 2);
  EXPECT_EQ(r.Emit(Vec3(), 1, colour), 1);
  r.Free(2);
  EXPECT_TRUE(r.GetParticle(2)->dead);
  EXPECT_EQ(r.Emit(Vec3(), 1, colour), 2);
  ParticleRenderer copy(r, true);
  EXPECT_FALSE(copy.GetParticle(1)->dead);
  EXPECT_EQ(copy.free_slots(), r.free_slots());
  // Without the particles every slot is free again, in the order of a new pool.
  ParticleRenderer fresh(r, false);
  EXPECT_TRUE(fresh.GetParticle(1)->dead);
  EXPECT_EQ(fresh.free_slots(), std::deque<int>({0, 1, 2}));
}

}  // namespace

namespace {
TEST(ParticleCamera, IdentityAxesUntilACameraIsAppliedThenItsView) {
  ASSERT_EQ(CameraHandle::current, nullptr);
  const SpriteAxes none = CurrentSpriteAxes();
  EXPECT_FLOAT_EQ(none.right.x, 1.0f);
  EXPECT_FLOAT_EQ(none.up.y, 1.0f);
  EXPECT_FLOAT_EQ(none.look.z, 1.0f);
  EXPECT_FLOAT_EQ(none.eye.x + none.eye.y + none.eye.z, 0.0f);

  // A view turned a quarter about y: its columns are the axes.
  CameraHandle handle(CreateCameraD3D7(false));
  handle.camera->position = Vec3(1, 2, 3);
  Matrix4 view;
  view.m[0][0] = 0;
  view.m[0][2] = -1;
  view.m[2][0] = 1;
  view.m[2][2] = 0;
  handle.camera->view = view;
  CameraHandle::current = &handle;
  const SpriteAxes axes = CurrentSpriteAxes();
  EXPECT_FLOAT_EQ(axes.eye.z, 3.0f);
  EXPECT_FLOAT_EQ(axes.right.z, 1.0f);
  EXPECT_FLOAT_EQ(axes.up.y, 1.0f);
  EXPECT_FLOAT_EQ(axes.look.x, -1.0f);
}
}  // namespace
