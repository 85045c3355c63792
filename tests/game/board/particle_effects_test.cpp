// The game's particle effects: the systems the game object loads, emitters reused once
// their effect has finished, looping effects that keep theirs, missing systems.
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "game/play/particle_manager.h"
#include "support/game_fixture.h"

namespace {

class ParticleEffectsTest : public game_test::GameFixture {
 protected:
  // Frames until the emitter is free again; false when it stays busy.
  static bool RunUntilFree(ParticleManager* manager, Emiter* e, int limit = 1000) {
    // The limit keeps an effect that does not end from hanging the test. Returning the flag itself
    // means that an emitter freed by the last frame still counts as free.
    for (int i = 0; i < limit && !e->free; ++i) {
      Frames();
      manager->Update(game_test::kFrameSeconds);
    }
    return e->free;
  }
};

TEST_F(ParticleEffectsTest, TheGameLoadsEverySystem) {
  ASSERT_NE(ParticleManager::instance, nullptr) << "the game object creates the manager";
  ParticleManager* manager = ParticleManager::instance;
  // The manager must hold one slot per effect id, because the loop below uses the id as the index.
  ASSERT_EQ(manager->systems.size(), static_cast<size_t>(kEffectCount));
  for (int id = 0; id < kEffectCount; ++id)
    EXPECT_NE(manager->GetSystem(id), nullptr) << ParticleManager::EffectNames()[id];
  EXPECT_STREQ(ParticleManager::EffectNames()[kEffectPowerupCross], "powerup_cross");
  EXPECT_STREQ(ParticleManager::EffectNames()[kEffectTotemActive], "totem_active");
}

TEST_F(ParticleEffectsTest, FinishedEmittersAreReused) {
  ParticleManager* manager = ParticleManager::Instance();
  const float at[2] = {300, 200};
  Emiter* first = manager->StartEffect(kEffectChipCollect, at);
  // The first emitter is still busy at this point, so the same effect at the same place needs
  // another one.
  Emiter* second = manager->StartEffect(kEffectChipCollect, at);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->system, nullptr);
  EXPECT_NE(first, second) << "two at once need two emitters";
  EXPECT_FLOAT_EQ(first->system->emitter_position.x, 300.0f);
  EXPECT_TRUE(first->system->emitting);
  Emiter* other = manager->StartEffect(kEffectChipSelect, at);
  EXPECT_NE(other, first);
  ASSERT_TRUE(RunUntilFree(manager, first)) << "an effect that does not loop finishes";
  ASSERT_TRUE(RunUntilFree(manager, second));
  // The pool size is taken once both emitters are free. Starting the effect again must then leave
  // it unchanged, which shows reuse and not growth.
  const size_t pool = manager->emitters.size();
  EXPECT_EQ(manager->StartEffect(kEffectChipCollect, at), first) << "the first free emitter of that effect";
  EXPECT_EQ(manager->emitters.size(), pool);
  // kEffectCount is one past the last valid id, so it tests the upper bound of the lookup.
  EXPECT_EQ(manager->GetEmitter(kEffectCount), nullptr) << "an unknown effect";
}

TEST_F(ParticleEffectsTest, ALoopingEffectKeepsItsEmitter) {
  ParticleManager* manager = ParticleManager::Instance();
  const float at[2] = {100, 100};
  Emiter* e = manager->StartEffect(kEffectPowerupExplosion, at);
  ASSERT_NE(e->system, nullptr);
  // Looping is switched on by hand after the start, so the test does not depend on how the loaded
  // effect is set up. The emitter must then outlast the 300 frames allowed.
  e->system->looping = true;
  EXPECT_FALSE(RunUntilFree(manager, e, 300));
  manager->Render();
}

TEST_F(ParticleEffectsTest, AMissingSystemGivesAnEmptyEffect) {
  ParticleManager* manager = ParticleManager::Instance();
  // Dropping the manager's reference imitates an effect whose system could not be loaded.
  manager->systems[kEffectSandBlowOut].Release();
  EXPECT_EQ(manager->GetSystem(kEffectSandBlowOut), nullptr);
  const float at[2] = {1, 2};
  Emiter* e = manager->StartEffect(kEffectSandBlowOut, at);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->system, nullptr);
  // The emitter counts as busy until the next Update, even without a system. Render runs in
  // between and has to cope with the null system.
  EXPECT_FALSE(e->free);
  manager->Render();
  manager->Update(0.02f);
  EXPECT_TRUE(e->free) << "it has nothing to run";
}

}  // namespace
