// The selector on a small board of the chip tests: the selection marker's scaling, what can
// be picked, clicks that swap or swap back, a selected chip that starts scoring, and the
// cascade check's chain counting.
#include <gtest/gtest.h>

#include <cmath>

#include "game/play/level/board/selected_item.h"
#include "game/play/level/board/selector.h"
#include "tests/game/chips/chips_fixture.h"

namespace level_test {
namespace {

using chips_test::ChipsTest;

float ScaleOf(const Chip* chip) {
  const auto& m = chip->transform.m;
  return std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]);
}

class SelectorTest : public ChipsTest {
 protected:
  void SetUp() override {
    ChipsTest::SetUp();
    selector = Selector::Instance();
    // A 4 x 3 board, rows upwards: swapping (2,0) with (2,1) completes the bottom row;
    // swapping (3,0) with (3,1) makes nothing.
    BuildGrid(4, 3);
    const int colours[3][4] = {{0, 0, 1, 2}, {1, 2, 0, 3}, {3, 4, 3, 4}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) Put(CellAt(c, r), colours[r][c]);
    selector->Reset();
    selector->input_enabled = true;
  }
  void TearDown() override {
    selector->Reset();
    selector->hovered_cell = nullptr;
    ChipsTest::TearDown();
  }
  // A click on the cell as the mouse handling makes it.
  bool ClickOn(Cell* cell, bool drag = false) {
    selector->hovered_cell = cell;
    return selector->ClickCell(drag);
  }
  Chip* ChipOf(Cell* cell) { return static_cast<Chip*>(cell->GetChip()); }
  // Frames of the chips and the swap queue until every pair has settled.
  void Settle() {
    for (int i = 0; i < 200 && !selector->swap_queue.empty(); ++i) {
      Step();
      selector->ProcessSwapQueue();
    }
  }
  Selector* selector = nullptr;
};

TEST_F(SelectorTest, TheMarkerScalesFromTheSizeReached) {
  SelectedItem& item = selector->selection;
  Cell* cell = CellAt(0, 0);
  Chip* chip = ChipOf(cell);
  EXPECT_FALSE(item.Select(cell, false));
  item.Update(0.1f);
  EXPECT_NEAR(ScaleOf(chip), 1.05f, 1e-4f);
  // A second selection of the same cell keeps one record.
  item.AddScaleRecord(cell, SelectedItem::kSelectedScale);
  EXPECT_EQ(item.records.size(), 1u);
  item.Update(0.0f);
  // Deselected at 0.1 s: it shrinks from 1.05, half-way after another 0.1 s.
  EXPECT_FALSE(item.Select(cell, false));
  EXPECT_EQ(item.selected_cell, nullptr);
  item.Update(0.1f);
  EXPECT_NEAR(ScaleOf(chip), 1.025f, 1e-4f);
  item.Update(0.1f);
  EXPECT_NEAR(ScaleOf(chip), 1.0f, 1e-4f);
  EXPECT_TRUE(item.records.empty());
}

TEST_F(SelectorTest, AChipLeavingItsCellDropsItsRecordAndKeepsItsSize) {
  SelectedItem& item = selector->selection;
  Cell* a = CellAt(0, 2);
  Cell* b = CellAt(1, 2);
  Chip* chip = ChipOf(a);
  item.Select(a, false);
  item.Update(0.1f);
  ASSERT_TRUE(a->SwapChips(*b));
  item.Update(0.05f);
  EXPECT_TRUE(item.records.empty());
  EXPECT_NEAR(ScaleOf(chip), 1.05f, 1e-4f);
}

TEST_F(SelectorTest, OnlyIdlePlainChipsArePicked) {
  Cell* cell = CellAt(1, 1);
  const Vec2 at = cell->Position();
  MoveCursor(static_cast<int>(at.x), static_cast<int>(768.0f - at.y));
  Frames();
  EXPECT_EQ(FindPickableCell(), cell);
  const struct {
    const char* what;
    int attribute, value;
  } kBlocked[] = {{"iced", kAttrIce, 1}, {"stone", kAttrColour, kColourStone}};
  for (const auto& row : kBlocked) {
    const int before = ChipOf(cell)->GetAttribute(row.attribute);
    ChipOf(cell)->SetAttribute(row.attribute, row.value);
    EXPECT_EQ(FindPickableCell(), nullptr) << row.what;
    ChipOf(cell)->SetAttribute(row.attribute, before);
  }
  ChipOf(cell)->StartSwap(ConnectionManager::Instance()->Find(cell, CellAt(2, 1))->GetPath(cell, CellAt(2, 1)));
  EXPECT_EQ(FindPickableCell(), nullptr) << "moving";
}

TEST_F(SelectorTest, AMatchingSwapStaysAndAWrongOneGoesBack) {
  // Matching: both chips travel, nothing stays selected.
  Chip* moved = ChipOf(CellAt(2, 0));
  EXPECT_FALSE(ClickOn(CellAt(2, 1)));
  EXPECT_EQ(selector->SelectedCell(), CellAt(2, 1));
  ClickOn(CellAt(2, 0));
  EXPECT_EQ(selector->SelectedCell(), nullptr);
  ASSERT_EQ(selector->swap_queue.size(), 1u);
  EXPECT_FALSE(selector->wrong_swap);
  EXPECT_EQ(CellAt(2, 1)->GetChip(), moved);
  Settle();

  // Wrong: the chips go there and back, the flag and the aimed chip's position are kept.
  Cell* a = CellAt(3, 0);
  Cell* b = CellAt(3, 1);
  BoardChip* chip_a = a->GetChip();
  const Vec2 aimed = b->GetChip()->GetPosition();
  ClickOn(a);
  ClickOn(b);
  EXPECT_TRUE(selector->wrong_swap);
  EXPECT_FLOAT_EQ(selector->wrong_swap_position.x, aimed.x);
  EXPECT_FLOAT_EQ(selector->wrong_swap_position.y, aimed.y);
  EXPECT_EQ(a->GetChip(), chip_a) << "the board is as it was";
  EXPECT_EQ(selector->SelectedCell(), nullptr);
  Settle();
  EXPECT_TRUE(selector->swap_queue.empty());
  EXPECT_FALSE(a->swapped);
  EXPECT_FALSE(b->swapped);
}

TEST_F(SelectorTest, AClickBeyondTheNeighboursMovesTheSelection) {
  ClickOn(CellAt(0, 0));
  EXPECT_TRUE(ClickOn(CellAt(3, 2)) || selector->SelectedCell() == CellAt(3, 2));
  EXPECT_EQ(selector->SelectedCell(), CellAt(3, 2));
  EXPECT_TRUE(selector->swap_queue.empty());
  ClickOn(CellAt(3, 2));
  EXPECT_EQ(selector->SelectedCell(), nullptr) << "a click on the selected chip lets it go";
}

TEST_F(SelectorTest, ASelectedChipThatStartsScoringLosesItsSelection) {
  Cell* selected = CellAt(2, 1);
  Cell* neighbour = CellAt(2, 0);
  ClickOn(selected);
  ASSERT_EQ(selector->SelectedCell(), selected);
  MarkAndScore(ChipOf(selected), kDestroyMatch);
  ASSERT_EQ(ChipOf(selected)->GetStateId(), kChipScoring);
  selector->Update();
  // The neighbour click selects the neighbour; no swap starts on the scoring chip.
  ClickOn(neighbour);
  EXPECT_EQ(selector->SelectedCell(), neighbour);
  EXPECT_TRUE(selector->swap_queue.empty());
  EXPECT_EQ(ChipOf(neighbour)->GetStateId(), kChipIdle);
}

// One table over the steps of a chain: the combo sound queued (none at the first step,
// then 2..8, then 1 at the ninth) and the 200 points from the third step on.
TEST_F(SelectorTest, ChainStepsQueueComboSoundsAndBonus) {
  const struct {
    int step, sound, bonus;
  } kSteps[] = {{1, -1, 0},  {2, 2, 0},   {3, 3, 200}, {4, 4, 200}, {5, 5, 200},
                {6, 6, 200}, {7, 7, 200}, {8, 8, 200}, {9, 1, 200}};
  GamePanel* panel = GamePanel::Instance();
  int plain_points = -1;
  for (const auto& row : kSteps) {
    // The same run of three on the bottom row each time.
    BuildGrid(4, 3);
    const int colours[3][4] = {{0, 0, 0, 2}, {1, 2, 1, 3}, {3, 4, 3, 4}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) Put(CellAt(c, r), colours[r][c]);
    selector->delayed_sounds.clear();
    selector->chain_count = row.step - 1;
    panel->score = 0;
    selector->CheckCascade();
    EXPECT_TRUE(selector->cascade_pending) << row.step;
    EXPECT_EQ(selector->chain_count, row.step);
    if (row.sound < 0) {
      EXPECT_TRUE(selector->delayed_sounds.empty()) << row.step;
    } else {
      ASSERT_EQ(selector->delayed_sounds.size(), 1u) << row.step;
      EXPECT_EQ(selector->delayed_sounds.front().index, row.sound) << row.step;
      EXPECT_FLOAT_EQ(selector->delayed_sounds.front().seconds, chips_test::kLightningTime);
    }
    if (plain_points < 0) plain_points = panel->score;
    EXPECT_EQ(panel->score - plain_points, row.bonus) << row.step;
    Step(100);
  }
}

TEST_F(SelectorTest, ACheckWithoutMatchesMakesTheNoMovesCheckDue) {
  selector->no_moves_due = false;
  selector->CheckCascade();
  EXPECT_FALSE(selector->cascade_pending);
  EXPECT_TRUE(selector->no_moves_due);
  EXPECT_FLOAT_EQ(selector->hint_timer, GameLogicConfig::Instance()->hint_time);
  // With input off the check cannot run: it stays due.
  selector->input_enabled = false;
  ChipManager::Instance()->RefreshIdle();
  CellManager::Instance()->UpdateSettled();
  selector->CheckNoMoves();
  EXPECT_TRUE(selector->no_moves_due);
  selector->input_enabled = true;
  selector->CheckNoMoves();
  EXPECT_FALSE(selector->no_moves_due) << "the board has a move: no reshuffle, the check is done";
  EXPECT_FALSE(ChipManager::Instance()->any_reshuffling);
}

}  // namespace
}  // namespace level_test
