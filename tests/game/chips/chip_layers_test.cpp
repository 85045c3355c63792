// Chip layers: texture frames by colour, the key's start delay and its front pass, the bomb
// variants by owned level with their appear sound (also when a reused chip becomes the
// same bomb again), the double key, and the order in which the layers react to a score.
#include <gtest/gtest.h>

#include "chips_fixture.h"
#include "engine/render/model_instance.h"
#include "game/play/level/board/chips/chip_bomb.h"
#include "game/play/level/board/chips/chip_explosion.h"
#include "game/play/level/board/chips/chip_items.h"
#include "game/play/level/panel/game_items.h"
#include "platform/testing/render.h"

namespace {
using chips_test::ChipsTest;
using game_test::kFrameSeconds;

// Follows a chip's layers from its attributes to what they show, sound and leave behind. Each test
// builds a small grid, puts a chip on it, writes attributes with SetAttribute and calls Refresh
// before it reads the layers. The later tests then score the chip with MarkAndScore and run frames
// with Step, because blasts, marks and flying keys come out of those frames. Sounds, marks and
// panel items live in singletons, so these tests compare counts taken before and after. Where a
// test sets owned levels, it does so before building the grid.
class ChipLayersTest : public ChipsTest {
 protected:
  // Gives null when the chip has no bomb layer, so callers that go on to read fields rely on a
  // bomb having been set and refreshed first.
  static ChipBombKind* BombKindOf(Chip* chip, int kind) {
    auto* bomb = static_cast<ChipBomb*>(chip->layers[kSlotBomb]);
    return bomb ? static_cast<ChipBombKind*>(bomb->Kind(kind)) : nullptr;
  }
  // Lets every playing sound end, so that the next play is seen.
  static void SilenceSounds(std::initializer_list<const char*> names) {
    for (const char* name : names) cSoundManager::Instance()->Stop(SoundHandle(name));
    cSoundManager::Instance()->Update();
  }
  // Counts only the draw calls made inside the callback, since the recording is cleared just
  // before it. Two searches are needed because "DrawIndexedPrimitive" does not contain
  // "DrawPrimitive"; other recorded calls are not counted.
  static size_t Draws(const std::function<void()>& draw) {
    platform_testing::ClearRecording();
    platform_testing::StartRecording();
    draw();
    platform_testing::StopRecording();
    size_t n = 0;
    for (const auto& call : platform_testing::RecordedCalls())
      if (call.method.find("DrawIndexedPrimitive") != std::string::npos ||
          call.method.find("DrawPrimitive") != std::string::npos)
        ++n;
    return n;
  }
};

TEST_F(ChipLayersTest, TextureFramesFollowTheColourAndAStoneShowsFrameSeven) {
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 0);
  chip->SetAttribute(kAttrIce, 1);
  chip->SetAttribute(kAttrTough, 1);
  struct Case {
    int colour;
    float main, shell;
  };
  // An ordinary colour is its own frame in both layers, so colour 3 gives 3 and 3. A stone breaks
  // the rule and differs per layer: 7 on the main model, 9 on the ice shell.
  for (const Case& c : {Case{0, 0, 0}, Case{3, 3, 3}, Case{4, 4, 4}, Case{kColourStone, 7, 9}}) {
    chip->SetAttribute(kAttrColour, c.colour);
    chip->Refresh();
    auto* main = static_cast<ChipMain*>(chip->layers[kSlotMain]);
    ASSERT_NE(main->current_model, nullptr) << "the chip model is registered";
    EXPECT_FLOAT_EQ(main->current_model->texture_animation.phases[0], c.main) << c.colour;
    EXPECT_FLOAT_EQ(main->highlight_model->texture_animation.phases[0], c.main) << c.colour;
    auto* ice = static_cast<ChipShell*>(chip->layers[kSlotIce]);
    ASSERT_NE(ice->model, nullptr);
    EXPECT_FLOAT_EQ(ice->model->texture_animation.phases[0], c.shell) << c.colour;
  }
  // The key chip uses its own model.
  chip->SetAttribute(kAttrKey, 1);
  chip->Refresh();
  auto* main = static_cast<ChipMain*>(chip->layers[kSlotMain]);
  EXPECT_EQ(main->current_model, main->models[1]);
}

TEST_F(ChipLayersTest, AKeyWaitsItsRandomDelayAndDrawsOnlyInTheFrontPass) {
  BuildGrid(4, 1);
  std::vector<float> delays;
  for (int i = 0; i < 4; ++i) {
    Chip* chip = Put(CellAt(i), i);
    chip->SetAttribute(kAttrKey, 1);
    chip->Refresh();
    auto* key = static_cast<ChipKey*>(chip->layers[kSlotKey]);
    EXPECT_GE(key->start_delay, 0.0f);
    EXPECT_LT(key->start_delay, 0.5f);
    EXPECT_FALSE(key->glow_group.models.empty()) << "the glow of colour " << i;
    EXPECT_FALSE(key->flare_group.models.empty()) << "the flare";
    delays.push_back(key->start_delay);
  }
  // Compares just the first two delays; the range check above covers all four.
  EXPECT_NE(delays[0], delays[1]) << "the keys do not glow in step";

  auto* key = static_cast<ChipKey*>(static_cast<Chip*>(CellAt(0)->chip)->layers[kSlotKey]);
  EXPECT_EQ(Draws([&] { key->Render(kSlotKey); }), 0u) << "nothing during the delay";
  // Shorter than one 0.02 s frame, so a single step takes the delay below zero, which is the state
  // in which the key draws.
  key->start_delay = 0.001f;
  Step(1);
  ASSERT_LT(key->start_delay, 0.0f);
  EXPECT_GT(Draws([&] { key->Render(kSlotKey); }), 0u);
  // The delay is already over here, so the zero comes from the slot passed in and not from
  // waiting.
  EXPECT_EQ(Draws([&] { key->Render(kSlotKeyBack); }), 0u) << "the back pass draws no key";
}

TEST_F(ChipLayersTest, ACrossBombShowsTheOwnedVariantAndAppearsOnce) {
  const SoundHandle appear("audio\\game\\appear_linear");
  ASSERT_TRUE(appear);
  struct Case {
    int owned, variant;
  };
  // Levels 0 and 2 share the first variant, and each level above 2 moves one further: 3 gives
  // variant 1 and 4 gives variant 2.
  for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{4, 2}}) {
    SCOPED_TRACE(c.owned);
    SetOwned(0, c.owned, 0);
    BuildGrid(1, 1);
    Chip* chip = Put(CellAt(0), 1);
    // The sound of the previous round may still be playing, so it is ended before the count is
    // taken.
    SilenceSounds({"audio\\game\\appear_linear"});
    const size_t before = SoundEntries();
    chip->SetAttribute(kAttrBomb, kBombCross);
    chip->Refresh();
    ChipBombKind* cross = BombKindOf(chip, kBombCross);
    ASSERT_NE(cross, nullptr);
    EXPECT_TRUE(cross->shown);
    EXPECT_EQ(cross->current_group, &cross->variant_groups[c.variant]);
    EXPECT_FALSE(cross->current_group->models.empty()) << "the form chips\\chip_linear_" << c.variant + 1;
    // The groups that were not chosen must stay without models, so a variant left over from
    // another level would show up here.
    for (int v = 0; v < 3; ++v)
      if (v != c.variant) {
        EXPECT_TRUE(cross->variant_groups[v].models.empty()) << v;
      }
    EXPECT_EQ(SoundEntries(), before + 1) << "one appear sound for the two rebuilds of a refresh";
    EXPECT_TRUE(cSoundManager::Instance()->IsPlaying(appear));
    EXPECT_TRUE(cross->appearing);

    // The same chip loses its bomb. Both the kind and the whole layer must hide, and the sound
    // count must stay where the appearance left it.
    chip->SetAttribute(kAttrBomb, kBombNone);
    chip->Refresh();
    EXPECT_FALSE(cross->shown);
    EXPECT_FALSE(chip->layers[kSlotBomb]->shown);
    EXPECT_EQ(SoundEntries(), before + 1) << "hiding is silent";
  }
}

TEST_F(ChipLayersTest, AReusedChipMadeTheSameBombAgainAppearsAgain) {
  SetOwned(0, 2, 0);
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 1);
  chip->SetAttribute(kAttrBomb, kBombCross);
  chip->Refresh();
  MarkAndScore(chip, kDestroySimple);
  // Two frames are enough for this reason; the tests that score with kDestroyMatch step through
  // kLightningTime first.
  Step(2);
  ASSERT_TRUE(chip->free) << "the bomb went off with its chip";

  SilenceSounds({"audio\\game\\appear_linear", "audio\\game\\powerup_linear"});
  const size_t before = SoundEntries();
  Chip* again = Put(CellAt(0), 2);
  // The test depends on getting the same object: only a reused chip can carry the old bomb's state
  // into its next life.
  ASSERT_EQ(again, chip) << "the pool gives the same chip back";
  again->SetAttribute(kAttrBomb, kBombCross);
  again->Refresh();
  ChipBombKind* cross = BombKindOf(again, kBombCross);
  EXPECT_TRUE(cross->shown);
  EXPECT_TRUE(cross->appearing) << "it plays \"appear\" again";
  EXPECT_EQ(SoundEntries(), before + 1) << "and its appear sound";
}

TEST_F(ChipLayersTest, ASimpleBombAtOwnedLevelThreeBlastsWithThatLevelsRadius) {
  SetOwned(3, 0, 0);
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 1);
  chip->SetAttribute(kAttrBomb, kBombSimple);
  chip->Refresh();
  // Owned level 3 selects variant 1, as it does for the cross bomb.
  EXPECT_EQ(BombKindOf(chip, kBombSimple)->current_group, &BombKindOf(chip, kBombSimple)->variant_groups[1]);
  MarkAndScore(chip, kDestroySpell);
  // One frame only, because a blast leaves the manager's list once it has run its course.
  Step(1);
  ChipManager* manager = ChipManager::Instance();
  ASSERT_EQ(manager->explosions.size(), 1u);
  const float radius = GameLogicConfig::Instance()->UpgradeValue(kUpgradePointExplosion, 3);
  // Without this check a missing upgrade value would let the comparison below pass as zero against
  // zero.
  EXPECT_GT(radius, 0.0f);
  EXPECT_FLOAT_EQ(manager->explosions[0]->radius, radius);
  bool copy_left = false;
  for (const auto& e : ExplosionManager::Instance()->entries) copy_left = copy_left || e.item != nullptr;
  EXPECT_TRUE(copy_left) << "the bomb's copy disappears among the marks";
}

TEST_F(ChipLayersTest, ADoubleKeyGivesOneKeyKeepsTheChipAndLeavesAMark) {
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 2);
  chip->SetAttribute(kAttrKey, 2);
  chip->Refresh();
  const size_t flying = GamePanel::Instance()->items->items.size();
  MarkAndScore(chip, kDestroyMatch);
  // The division is cut down to whole frames; the two extra frames cover the lost fraction and the
  // work that follows the lightning.
  Step(static_cast<int>(chips_test::kLightningTime / kFrameSeconds) + 2);
  EXPECT_FALSE(chip->free);
  EXPECT_EQ(chip->attributes[kAttrKey], 1);
  EXPECT_GT(GamePanel::Instance()->items->items.size(), flying) << "a key flies to the panel";
  // A fresh baseline, since the first key may still be on its way when the second one starts.
  const size_t flying_one = GamePanel::Instance()->items->items.size();
  // The mark is recognised by its model's name, and entries without a model are skipped.
  bool mark = false;
  for (const auto& e : ExplosionManager::Instance()->entries)
    if (e.model && ChipModelGroup::ModelName(e.model.get()) == ExplosionManager::MarkModel(kMarkDoubleKey)) mark = true;
  EXPECT_TRUE(mark) << "a double-key mark";

  // The single key then goes with its chip.
  MarkAndScore(chip, kDestroyMatch);
  Step(static_cast<int>(chips_test::kLightningTime / kFrameSeconds) + 2);
  EXPECT_TRUE(chip->free);
  EXPECT_GT(GamePanel::Instance()->items->items.size(), flying_one) << "and the other";
}

// Without the bonus the level's bomb has no radius, so its own blast does not take the chip
// that the ice saved.
TEST_F(ChipLayersTest, ABombUnderIceGoesOffAndTheIceSavesTheChip) {
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 2);
  chip->SetAttribute(kAttrBomb, kBombSimple);
  chip->SetAttribute(kAttrIce, 1);
  chip->Refresh();
  MarkAndScore(chip, kDestroyMatch);
  Step(static_cast<int>(chips_test::kLightningTime / kFrameSeconds) + 2);
  EXPECT_FALSE(chip->free) << "the ice took the hit";
  // One score uses up both attributes: the bomb is cleared and the ice drops from 1 to 0, yet the
  // chip stays in its cell.
  EXPECT_EQ(chip->attributes[kAttrBomb], kBombNone) << "after the bomb went off";
  EXPECT_EQ(chip->attributes[kAttrIce], 0);
  EXPECT_FALSE(chip->layers[kSlotBomb]->shown);
  EXPECT_EQ(ChipManager::Instance()->explosions.size(), 0u) << "the empty blast is over";
}
}  // namespace
