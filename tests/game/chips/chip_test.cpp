// Chips: attributes and the special-chip counts, points, the match bookkeeping, the layer
// slots and their drawing order, the preview tint, and the swap that must not interrupt a
// chip's scoring.
#include <gtest/gtest.h>

#include "chips_fixture.h"
#include "game/play/level/board/chips/chip_items.h"

namespace {
using chips_test::ChipsTest;

// Works mostly on single chips and reads the results in ChipManager's counters, the chip's match
// totals and its layer slots. Attribute changes go through SetAttribute, which keeps the counters,
// and Refresh then brings the layers into line with the attributes, so tests that look at layers
// call it first. The last test runs the scoring state to its end to see the chip leave its cell
// and return to the pool.
class ChipTest : public ChipsTest {};

// A layer that only notes the slot it is drawn for.
class SlotLog : public ChipItem {
 public:
  // Starts shown because Draw passes over hidden layers, and a hidden one would log nothing. The
  // vector belongs to the test and is only pointed to.
  explicit SlotLog(std::vector<int>* log) : ChipItem(nullptr), log(log) { shown = true; }
  void Render(int slot) override { log->push_back(slot); }
  void SetColor(const Color&) override {}
  ChipItem* Clone(int*) const override { return nullptr; }
  std::vector<int>* log;
};

TEST_F(ChipTest, SpecialCountsFollowAttributeChangesButNotResets) {
  BuildGrid(3, 1);
  ChipManager* manager = ChipManager::Instance();
  Chip* chip = Put(CellAt(0), 2);

  chip->SetAttribute(kAttrColour, kColourStone);
  EXPECT_EQ(manager->stone.count, 1);
  EXPECT_EQ(manager->stone.total, 1);
  chip->SetAttribute(kAttrColour, 3);
  EXPECT_EQ(manager->stone.count, 0) << "a stone turned into colour 3 is taken off the board's count";
  EXPECT_EQ(manager->stone.total, 1) << "the level's total keeps it";

  // The count goes back to 1 here. The reset below then removes the stone colour but leaves the
  // count at 1, which shows that it bypasses SetAttribute's bookkeeping.
  chip->SetAttribute(kAttrColour, kColourStone);
  const float at[2] = {0, 0};
  const int colour = 1;
  chip->Reset(at, &colour);
  EXPECT_EQ(chip->Colour(), 1);
  EXPECT_EQ(manager->stone.count, 1) << "a reset sets the attributes directly, without counting";

  // Keys, tough and ice count the same way; a double key turned single lowers the count.
  chip->SetAttribute(kAttrKey, 2);
  chip->SetAttribute(kAttrIce, 1);
  chip->SetAttribute(kAttrTough, 1);
  EXPECT_EQ(manager->key.count, 1);
  EXPECT_EQ(manager->ice.count, 1);
  EXPECT_EQ(manager->tough.count, 1);
  chip->SetAttribute(kAttrKey, 1);
  EXPECT_EQ(manager->key.count, 0);
  EXPECT_EQ(manager->key.total, 1);
  chip->SetAttribute(kAttrIce, 1);
  EXPECT_EQ(manager->ice.total, 1) << "an unchanged value counts nothing";
}

TEST_F(ChipTest, PointsPerScoredChip) {
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 0);
  struct Case {
    int colour, key, tough, ice, points;
  };
  // The values do not add up, the highest one applies: the last case has a key (100) and ice
  // (1000) and gives 1000, not 1100.
  for (const Case& c : {Case{0, 0, 0, 0, 10}, Case{0, 1, 0, 0, 100}, Case{0, 2, 0, 0, 100}, Case{0, 0, 1, 0, 1000},
                        Case{0, 0, 0, 1, 1000}, Case{kColourStone, 0, 0, 0, 1000}, Case{3, 1, 0, 1, 1000}}) {
    const int values[kAttrCount] = {c.colour, c.key, c.tough, c.ice, 0};
    chip->SetAttributes(values);
    EXPECT_EQ(chip->Points(), c.points) << c.colour << " " << c.key << " " << c.tough << " " << c.ice;
  }
}

TEST_F(ChipTest, AMatchOnTheSameLinkTwiceAddsOnlyItsLength) {
  BuildGrid(3, 3);
  FillWithoutRuns();
  Chip* pivot = static_cast<Chip*>(CellAt(1, 1)->chip);
  // Links are loaded rows first, then columns. In a 3 x 3 grid, index 1 is the middle row and 3 +
  // 1 the middle column, which cross at the pivot.
  Link* row = LinkManager::Instance()->links[1];
  Link* column = LinkManager::Instance()->links[3 + 1];
  std::vector<BoardChip*> run = {CellAt(0, 1)->chip, pivot, CellAt(2, 1)->chip};

  pivot->AddMatch(row, 2, run);
  pivot->AddMatch(row, 2, run);
  // Each call adds its length of 2 even on a known link, so the total is 2 + 2 = 4 while the link
  // and the chips are recorded once.
  EXPECT_EQ(pivot->match_total, 4);
  EXPECT_EQ(pivot->match_links.size(), 1u);
  EXPECT_EQ(pivot->group_chips.size(), 3u) << "the run's chips are taken once";
  pivot->AddMatch(column, 2, {CellAt(1, 0)->chip, pivot, CellAt(1, 2)->chip});
  EXPECT_EQ(pivot->match_links.size(), 2u);
  // Every chip of both runs must carry the final 2 + 2 + 2 = 6, so those taken with the first run
  // have to be updated when the column joins.
  for (BoardChip* c : pivot->group_chips) EXPECT_EQ(static_cast<Chip*>(c)->group_total, 6);
  pivot->ResetMatch();
  EXPECT_EQ(pivot->match_total, 0);
  EXPECT_TRUE(pivot->match_links.empty());
}

TEST_F(ChipTest, LayersDrawBombKeyBackMainToughIceKeyFront) {
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 0);
  std::vector<int> log;
  // Slot 0 is the back key slot and shares its object with the key slot. Starting at 1 deletes
  // that object once; deleting through both slots would free it twice.
  for (int slot = 1; slot < kChipSlotCount; ++slot) {
    delete chip->layers[slot];
    chip->layers[slot] = new SlotLog(&log);
  }
  // The same object is drawn twice in one pass, first with slot 0 behind the main layer and last
  // with slot 2 in front, so the log tells the two calls apart.
  chip->layers[kSlotKeyBack] = chip->layers[kSlotKey];
  chip->Draw();
  EXPECT_EQ(log, (std::vector<int>{5, 0, 1, 4, 3, 2}));

  log.clear();
  chip->layers[kSlotIce]->shown = false;
  chip->Draw();
  EXPECT_EQ(log, (std::vector<int>{5, 0, 1, 4, 2})) << "a hidden layer is not drawn";
}

TEST_F(ChipTest, LayersAreMadeOnDemandAndKeptWhenHidden) {
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 0);
  EXPECT_NE(chip->layers[kSlotMain], nullptr);
  // A plain chip has only its main layer. The others stay null until an attribute needs them, so
  // code that reads a slot must expect null.
  for (int slot : {kSlotKey, kSlotIce, kSlotTough, kSlotBomb}) EXPECT_EQ(chip->layers[slot], nullptr) << slot;

  chip->SetAttribute(kAttrIce, 1);
  chip->SetAttribute(kAttrKey, 1);
  chip->Refresh();
  ChipItem* ice = chip->layers[kSlotIce];
  ASSERT_NE(ice, nullptr);
  EXPECT_TRUE(ice->shown);
  EXPECT_EQ(chip->layers[kSlotKeyBack], chip->layers[kSlotKey]) << "one key object in both key slots";

  chip->SetAttribute(kAttrIce, 0);
  chip->Refresh();
  EXPECT_EQ(chip->layers[kSlotIce], ice) << "kept for later";
  // Hiding keeps the pointer, so a non-null slot does not mean the chip has ice now. The shown
  // flag tells that.
  EXPECT_FALSE(ice->shown);
}

TEST_F(ChipTest, PreviewChipsAreTintedToHalfAlpha) {
  BuildGrid(2, 1);
  FillWithoutRuns();
  ChipManager* manager = ChipManager::Instance();
  Chip* preview = manager->previews[0];
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->preview);
  EXPECT_FALSE(preview->free);
  EXPECT_FALSE(preview->shown);
  preview->SetAttribute(kAttrKey, 1);
  // The key layer is made after the preview itself, so the half alpha must reach layers added
  // later as well.
  preview->Refresh();

  auto* main = static_cast<ChipMain*>(preview->layers[kSlotMain]);
  ASSERT_NE(main->current_model, nullptr);
  EXPECT_FLOAT_EQ(main->current_model->colour.a, 0.5f);
  auto* key = static_cast<ChipKey*>(preview->layers[kSlotKey]);
  for (ModelInstance* m : key->glow_group.models) EXPECT_FLOAT_EQ(m->colour.a, 0.5f);

  // An ordinary chip serves as the control: its model must stay opaque, which a tint applied to
  // every chip would break.
  auto* plain = static_cast<ChipMain*>(static_cast<Chip*>(CellAt(0)->chip)->layers[kSlotMain]);
  ASSERT_NE(plain->current_model, nullptr);
  EXPECT_FLOAT_EQ(plain->current_model->colour.a, 1.0f);
}

// A swap must not take over a chip that scores: it would stay marked on the board for
// ever, refused by every blast, spell and reshuffle.
TEST_F(ChipTest, ASwapStartedOnAScoringChipIsIgnoredAndTheChipIsReleased) {
  BuildGrid(3, 1);
  FillWithoutRuns();
  Chip* chip = static_cast<Chip*>(CellAt(0)->chip);
  Connection* connection = ConnectionManager::Instance()->Find(CellAt(0), CellAt(1));
  ASSERT_NE(connection, nullptr);

  MarkAndScore(chip, kDestroyMatch);
  ASSERT_EQ(chip->StateId(), kChipScoring);
  // Both calls get a real path from an existing connection, so the scoring state is what makes
  // them refuse, not a missing path.
  chip->StartSwap(connection->GetPath(CellAt(1), CellAt(0)));
  EXPECT_EQ(chip->StateId(), kChipScoring) << "the swap is ignored";
  chip->StartUnswap(connection->GetPath(CellAt(0), CellAt(1)));
  EXPECT_EQ(chip->StateId(), kChipScoring);

  // 0.3 / 0.02 is about 15 frames, and two more cover rounding. If either call had replaced the
  // scoring state, the chip would not be released by then.
  Step(static_cast<int>(chips_test::kLightningTime / game_test::kFrameSeconds) + 2);
  EXPECT_TRUE(chip->free);
  EXPECT_TRUE(chip->released);
  EXPECT_FALSE(chip->marked);
  EXPECT_EQ(CellAt(0)->chip, nullptr);
  ChipManager* manager = ChipManager::Instance();
  // back() on an empty list is undefined, so the test must stop here if nothing was filed.
  ASSERT_FALSE(manager->free_list.empty());
  // The list holds indices into the pool, not pointers, and the chip released last is at its end.
  EXPECT_EQ(manager->pool[manager->free_list.back()], chip) << "filed in the free list";
}
}  // namespace
