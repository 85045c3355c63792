// The selector on a small board of the chip tests: the selection marker's scaling, what can
// be picked, clicks that swap or swap back, a selected chip that starts scoring, and the
// cascade check's chain counting.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/config.h"
#include "game/play/level/board/chips/chip_items.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/link.h"
#include "platform/dinput.h"
#include "platform/testing/input.h"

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

// Frames of the idle timers alone until the condition holds; the seconds it took, or -1.
template <class Condition>
float SecondsUntil(Selector* selector, Condition condition, float limit) {
  const float dt = game_test::kFrameSeconds;
  for (float t = dt; t < limit; t += dt) {
    selector->UpdateIdleTimers();
    if (condition()) return t;
  }
  return -1.0f;
}

TEST_F(SelectorTest, TheWaveComesEveryNineSecondsAndTheKeyGlowEveryEightWithFewGoalsLeft) {
  ChipManager* chips = ChipManager::Instance();
  Chip* key_chip = ChipOf(CellAt(0, 2));
  key_chip->SetAttribute(kAttrKey, 1);
  key_chip->Refresh();
  auto* key = static_cast<ChipKey*>(key_chip->Layer(kSlotKey));
  ASSERT_NE(key, nullptr);
  GamePanel* panel = GamePanel::Instance();
  const int saved_goal = panel->goal, saved_keys = panel->keys;
  const struct {
    int goals_left;
    bool glow;
  } kCases[] = {{6, false}, {5, true}, {1, true}, {0, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.goals_left);
    panel->goal = 10;
    panel->keys = 10 - c.goals_left;
    chips->wave_running = false;
    key->glow_pending = false;
    selector->wave_timer = selector->key_glow_timer = 0.0f;
    const float wave = SecondsUntil(
        selector, [&] { return chips->wave_running; }, 20.0f);
    EXPECT_NEAR(wave, Selector::kWaveSeconds, 2 * game_test::kFrameSeconds);
    key->glow_pending = false;
    selector->key_glow_timer = 0.0f;
    const float glow = SecondsUntil(
        selector, [&] { return key->glow_pending; }, 20.0f);
    if (c.glow) EXPECT_NEAR(glow, Selector::kKeyGlowSeconds, 2 * game_test::kFrameSeconds);
    else EXPECT_EQ(glow, -1.0f);
  }
  // A board in motion holds both timers at their start.
  chips->wave_running = false;
  ClickOn(CellAt(3, 0));
  ClickOn(CellAt(3, 1));
  ChipManager::Instance()->RefreshIdle();
  ASSERT_FALSE(chips->all_idle);
  selector->wave_timer = 5.0f;
  selector->UpdateIdleTimers();
  EXPECT_FLOAT_EQ(selector->wave_timer, 5.0f);
  Settle();
  chips->all_idle = false;
  selector->UpdateIdleTimers();
  EXPECT_LT(selector->wave_timer, 0.1f) << "restarted once the board rests";
  panel->goal = saved_goal;
  panel->keys = saved_keys;
}

TEST_F(SelectorTest, TheSwapHintComesEveryHintTimeOnlyWhileInputIsOn) {
  GameLogicConfig::Instance()->hint_time = 2.0f;
  const float dt = game_test::kFrameSeconds;
  for (bool input : {true, false}) {
    SCOPED_TRACE(input);
    selector->input_enabled = input;
    selector->hint_timer = 2.0f;
    LinkManager::Instance()->hint_connection = nullptr;
    std::vector<float> shown;
    float last = selector->hint_timer;
    for (float t = dt; t < 7.0f; t += dt) {
      selector->UpdateHint();
      if (selector->hint_timer > last) shown.push_back(t);
      last = selector->hint_timer;
    }
    if (!input) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 3u);
    // (The timer runs out in the frame after it reaches zero: a frame's slip per round.)
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], 2.0f * (i + 1), (i + 2) * dt) << i;
    // The hint points at the board's one move and shows its two chips.
    Connection* move = LinkManager::Instance()->hint_connection;
    ASSERT_NE(move, nullptr);
    const std::set<Cell*> ends = {move->GetCell(0), move->GetCell(1)};
    EXPECT_EQ(ends, (std::set<Cell*>{CellAt(2, 0), CellAt(2, 1)}));
    EXPECT_TRUE(ChipManager::Instance()->previews[0]->shown);
  }
}

TEST_F(SelectorTest, AMovelessBoardIsReshuffledOnlyOnceItHasSettled) {
  ChipManager* chips = ChipManager::Instance();
  for (bool input_first : {false, true}) {
    SCOPED_TRACE(input_first);
    // Two by two cells hold no line of three: never a move.
    BuildGrid(2, 2);
    for (int i = 0; i < 4; ++i) Put(CellAt(i), i);
    selector->Reset();
    // A wrong swap sets the chips travelling there and back.
    selector->input_enabled = true;
    ClickOn(CellAt(0, 0));
    ClickOn(CellAt(1, 0));
    selector->no_moves_due = true;
    selector->input_enabled = input_first;
    bool reshuffled_while_moving = false;
    int frames = 0;
    for (; frames < 200 && !chips->any_reshuffling; ++frames) {
      Step();
      chips->RefreshIdle();
      CellManager::Instance()->UpdateSettled();
      const bool resting = chips->all_idle && CellManager::Instance()->AllSettled();
      // Input comes back halfway through when it was off.
      if (frames == 5) selector->input_enabled = true;
      selector->CheckNoMoves();
      if (chips->any_reshuffling && !resting) reshuffled_while_moving = true;
    }
    EXPECT_TRUE(chips->any_reshuffling);
    EXPECT_FALSE(reshuffled_while_moving);
    EXPECT_GT(frames, 5);
    EXPECT_FALSE(selector->no_moves_due);
    EXPECT_TRUE(selector->no_moves_form->visible);
    for (int i = 0; i < 300 && chips->any_reshuffling; ++i) Step();
  }
}

// The mouse as the player moves it: a cell's chip under the cursor, the left button.
class SelectorMouseTest : public SelectorTest {
 protected:
  void Point(Cell* cell) {
    const Vec2 at = cell->GetChip()->GetPosition();
    MoveCursor(static_cast<int>(at.x + 0.5f), static_cast<int>(768.0f - at.y + 0.5f));
  }
  // One input frame, then the selector's mouse handling.
  void Frame() {
    Frames();
    selector->HandleMouse();
  }
  void TearDown() override {
    MouseButton(false);
    Frames();
    selector->tutorial_target = nullptr;
    SelectorTest::TearDown();
  }
};

TEST_F(SelectorMouseTest, ADragOntoANeighbourSwapsInThatFrame) {
  Cell* from = CellAt(2, 0);
  Cell* to = CellAt(2, 1);
  Chip* dragged = ChipOf(from);
  Point(from);
  MouseButton(true);
  Frame();
  ASSERT_EQ(selector->SelectedCell(), from);
  Point(to);
  Frame();
  EXPECT_EQ(to->GetChip(), dragged) << "swapped in the frame the cursor reached the neighbour";
  EXPECT_EQ(selector->swap_queue.size(), 1u);
  EXPECT_EQ(selector->SelectedCell(), nullptr);
}

TEST_F(SelectorMouseTest, TheTutorialTargetIsTheOnlyCellThatTakesAClick) {
  selector->tutorial_target = CellAt(2, 0);
  Point(CellAt(1, 0));
  MouseButton(true);
  Frame();
  EXPECT_EQ(selector->SelectedCell(), nullptr);
  MouseButton(false);
  Frame();
  Point(CellAt(2, 0));
  MouseButton(true);
  Frame();
  EXPECT_EQ(selector->SelectedCell(), CellAt(2, 0));
}

TEST_F(SelectorTest, DeveloperKeysNeedTheSettingAndTheDeveloperProfile) {
  cConfig* config = cConfig::Instance();
  const std::string saved = config->Get("developer_mode");
  GamePanel* panel = GamePanel::Instance();
  const struct {
    const char* setting;
    bool developer;
    bool on;
  } kCases[] = {{"true", true, true}, {"false", true, false}, {"", true, false}, {"true", false, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.setting << " " << c.developer);
    config->SetProperty("developer_mode", c.setting);
    profile.developer = c.developer;
    EXPECT_EQ(Selector::DeveloperKeysOn(), c.on);
    panel->mana = 0.0f;
    platform_testing::SendKey(DIK_F4, true);
    Frames();
    selector->Update();
    platform_testing::SendKey(DIK_F4, false);
    Frames();
    EXPECT_FLOAT_EQ(panel->mana, c.on ? 25.0f : 0.0f);
  }
  config->SetProperty("developer_mode", saved);
  profile.developer = false;
}

}  // namespace
}  // namespace level_test
