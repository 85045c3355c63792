/*
 * Checks that a GUI particle effect runs its own copy of a particle template on a window. The
 * fixture writes a template and the resource list that names it, adds the group and takes a
 * handle; the tests then read the copy's duration, its emitter and the window's extra models. The
 * copy emits nothing until it is given a position, and deleting the effect takes its model off the
 * window.
 */
#include "engine/gui/gui_particle_effect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "button_test_frame.h"
#include "engine/render/particle_system.h"
#include "tools/formats/particle.h"
#include "tools/formats/scene.h"

namespace {
// The effect "fx\spark" (a 2-second template) as content declares it: its file and a
// "particles" entry in a resource list.
class ParticleEffectTest : public widget_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    if (HasFatalFailure()) return;
    sound_test::WriteFile("data/fx/spark.psf", formats::EncodeParticleSystem(formats::SparkParticles()));
    sound_test::WriteFile("data/effects.resource",
                          formats::ResourceListXml({formats::ResourceElement("fx\\spark", "particles")}));
    cResourceManager::Instance()->AddGroup("data");
    spark = "fx\\spark";
    ASSERT_TRUE(spark);
    window = new GUIWindow("panel", user);
    window->visual.SetModel(Box(100, 200, 300, 260));
  }

  static bool Shows(GUIWindow* w, ModelInstance* m) {
    const auto& extra = w->visual.GetExtraModels();
    return std::find(extra.begin(), extra.end(), m) != extra.end();
  }

  ParticlesHandle spark;
  GUIWindow* window = nullptr;
};

TEST_F(ParticleEffectTest, ADurationAboveZeroReplacesTheTemplatesAndOtherwiseItIsKept) {
  const struct {
    float given;
    float duration;
  } cases[] = {{5.0f, 5.0f}, {0.5f, 0.5f}, {0.0f, 2.0f}, {-1.0f, 2.0f}};
  // The overrides 5 and 0.5 come first, so the 2 read in the last two cases also shows that no
  // override reached the shared template.
  for (const auto& c : cases) {
    GUIParticleEffect effect(window, spark, c.given);
    ASSERT_NE(effect.system, nullptr);
    EXPECT_FLOAT_EQ(effect.system->parameters.duration, c.duration) << c.given;
  }
}

TEST_F(ParticleEffectTest, TheCopyIsDrawnWithTheWindowFollowsItAndLeavesWithTheEffect) {
  auto* effect = new GUIParticleEffect(window, spark, 0.0f);
  ASSERT_NE(effect->system, nullptr);
  ModelInstance* model = effect->system->GetModelInstance();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(Shows(window, model));
  EXPECT_FALSE(effect->system->emitting);

  effect->SetPosition(Vec3(10, 20, 0));
  EXPECT_TRUE(effect->system->emitting);
  EXPECT_FLOAT_EQ(effect->system->emitter_position.x, 10);
  Frame(600, 600, false);
  effect->Update();
  // Update replaces the (10, 20) set above with the middle of the box: x is (100 + 300) / 2 and y
  // is (200 + 260) / 2.
  EXPECT_FLOAT_EQ(effect->system->emitter_position.x, 200);  // the centre of the window's box
  EXPECT_FLOAT_EQ(effect->system->emitter_position.y, 230);

  delete effect;
  // The model is only compared by address here, since it may have gone with the effect.
  EXPECT_FALSE(Shows(window, model));
  EXPECT_TRUE(window->visual.GetExtraModels().empty());
}

TEST_F(ParticleEffectTest, AnEmptyHandleGivesAnEffectThatDoesNothing) {
  GUIParticleEffect effect(window, ParticlesHandle(), 3.0f);
  EXPECT_EQ(effect.system, nullptr);
  effect.SetPosition(Vec3(1, 2, 3));
  effect.Update();
  EXPECT_TRUE(window->visual.GetExtraModels().empty());
}
}  // namespace
