// Explosion marks: the mark a scored chip leaves (a stone's with the stone frame), marks
// that play "main" once, models that are not registered, and clearing.
#include <gtest/gtest.h>

#include "chips_fixture.h"

namespace {
using chips_test::ChipsTest;

// Makes marks in two ways, by scoring a chip and by calling the manager directly, then reads them
// from its entries list. That list is shared by the whole program, so tests depend on it being
// empty at the start; the fixture clears it and the loop over colours clears it again for each
// case.
class ExplosionManagerTest : public ChipsTest {
 protected:
  // Gives null when there are no marks. The pointer refers to the entry in the list, so it must
  // not be used after that entry is removed.
  static const ExplosionManager::Entry* LastMark() {
    const auto& entries = ExplosionManager::Instance()->entries;
    return entries.empty() ? nullptr : &entries.back();
  }
};

TEST_F(ExplosionManagerTest, AScoredChipLeavesAMarkInItsColourAndAStoneInTheStoneFrame) {
  BuildGrid(2, 1);
  struct Case {
    int colour;
    float frame;
  };
  for (const Case& c : {Case{3, 3.0f}, Case{0, 0.0f}, Case{kColourStone, 7.0f}}) {
    SCOPED_TRACE(c.colour);
    ExplosionManager::Instance()->Clear();
    Chip* chip = Put(CellAt(0), c.colour);
    MarkAndScore(chip, kDestroySpell);
    // Only the chips are updated, not the marks as Step would do, so the new mark is examined
    // before its clip advances.
    ChipManager::Instance()->Update();
    ASSERT_TRUE(chip->free);
    const ExplosionManager::Entry* mark = LastMark();
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(mark->model, nullptr);
    EXPECT_EQ(ChipModelGroup::ModelName(mark->model.get()), ExplosionManager::MarkModel(kMarkChip));
    EXPECT_FLOAT_EQ(mark->model->texture_animation.phases[0], c.frame);
    EXPECT_EQ(mark->model->animation.current, "main");
    // Turned up from the x-z plane and placed on the chip.
    EXPECT_NEAR(mark->transform.m[1][2], -1.0f, 1e-6f);
    EXPECT_NEAR(mark->transform.m[2][1], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(mark->transform.m[3][0], CellAt(0)->x);
    EXPECT_FLOAT_EQ(mark->transform.m[3][1], CellAt(0)->y);
  }
}

TEST_F(ExplosionManagerTest, MarksPlayMainOnceAndGo) {
  ExplosionManager* marks = ExplosionManager::Instance();
  const float at[2] = {100, 100};
  for (int kind = 0; kind < 4; ++kind) marks->AddChipExplosion(at, kind, 2);
  ASSERT_EQ(marks->entries.size(), 4u) << "the four mark models are registered";
  // The limit of 300 frames keeps a mark that never ends from hanging the test.
  for (int n = 0; n < 300 && !marks->IsEmpty(); ++n) marks->Update();
  EXPECT_TRUE(marks->IsEmpty()) << "each ends after one \"main\"";

  // A model without "main" is dropped at the first update.
  marks->AddChipExplosion(at, kMarkChip, 1);
  marks->entries.back().model->animation.playing = false;
  marks->Update();
  EXPECT_TRUE(marks->IsEmpty());
}

TEST_F(ExplosionManagerTest, UnknownKindsAndUnregisteredModelsAddNothingAndClearEmpties) {
  ExplosionManager* marks = ExplosionManager::Instance();
  const float at[2] = {0, 0};
  // -1 and 4 lie just outside the valid kinds 0 to 3.
  marks->AddChipExplosion(at, -1, 0);
  marks->AddChipExplosion(at, 4, 0);
  EXPECT_TRUE(marks->IsEmpty());
  EXPECT_EQ(CreateRegisteredModel("chips\\no_such_form\\no_model"), nullptr);
  marks->AddChipExplosion(at, kMarkIce, 0);
  marks->AddChipExplosion(at, kMarkTough, 0);
  EXPECT_EQ(marks->entries.size(), 2u);
  marks->Clear();
  EXPECT_TRUE(marks->IsEmpty());
}
}  // namespace
