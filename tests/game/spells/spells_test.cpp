// The spells on a level: which chips each totem takes by its level, the strikes, the swap
// totem's two choices, targets that change before the strike, the in-game menu and the
// right click while a spell flies.
#include <cmath>
#include <string>

#include "engine/render/model_instance.h"
#include "game/play/level/board/chips/chip_states.h"
#include "tests/game/spells/spells_fixture.h"

namespace spells_test {
namespace {

// Each test owns a totem at some level, lets the board rest, chooses the totem and clicks cells;
// an accepted click arms the spell, its form then runs up to the strike, and the end clears the
// selector's current spell. Resting first matters, because the tests pick cells by their position
// among the idle plain gems. The table tests turn such a gem into a special chip before the click
// and compare what the spell accepts with the row. Where a chip survives a row, the test puts its
// attributes back for the next one.
enum Special { kTough, kKey, kIce, kStone };

const char* SpecialName(int s) {
  static const char* const kNames[] = {"tough", "key", "ice", "stone"};
  return kNames[s];
}

// Stone is a colour and not a flag, so it replaces the gem's colour, while the other three set an
// attribute to 1 and leave the colour alone.
void MakeSpecial(Cell* cell, int special) {
  switch (special) {
    case kTough: Change(cell, kAttrTough, 1); break;
    case kKey: Change(cell, kAttrKey, 1); break;
    case kIce: Change(cell, kAttrIce, 1); break;
    default: Change(cell, kAttrColour, kColourStone); break;
  }
}

TEST_F(SpellsTest, TheFiveSpellsAreMadeInTheirOrderWithTheirForms) {
  // Their forms joined "user" in the order explosion, swap, bomb, reshuffle, discard.
  std::vector<std::string> order;
  // Searching backwards from position 0 finds "god_" only at the very start of the name, so other
  // children of "user" are left out of the order.
  for (GUIWindow* w : User()->children)
    if (w->name.rfind("god_", 0) == 0) order.push_back(w->name);
  // The number in the name is the totem type. The forms join as 1, 3, 2, 4, 0, yet the selector's
  // list is indexed by type from 0 to 4, which the loop below checks.
  EXPECT_EQ(order, (std::vector<std::string>{"god_1", "god_3", "god_2", "god_4", "god_0"}));
  for (int type = 0; type < kTotemTypeCount; ++type) {
    EXPECT_EQ(SpellOf(type)->totem_type, type);
    EXPECT_EQ(SpellOf(type)->form->name, "god_" + std::to_string(type));
    EXPECT_FALSE(SpellOf(type)->form->children.empty()) << "god_" << type << " has its layout";
  }
  EXPECT_FALSE(SpellOf(kTotemBomb)->form->FindChild("target")->visible);
}

TEST_F(SpellsTest, TheBombTotemTakesChipsByItsLevel) {
  struct Row {
    int level, special;
    bool taken;
  };
  const Row rows[] = {
      {2, kTough, false}, {2, kKey, false}, {2, kIce, false}, {2, kStone, false},
      {3, kTough, false}, {3, kKey, true},  {3, kIce, true},  {3, kStone, false},
      {4, kTough, true},  {4, kKey, true},  {4, kIce, true},  {4, kStone, true},
  };
  StartResting();
  Spell* bomb = SpellOf(kTotemBomb);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(SpecialName(row.special)) + " at totem level " + std::to_string(row.level));
    ASSERT_TRUE(Rest());
    Own(kTotemBomb, row.level);
    // The cell is looked up anew for each row, since a strike in an earlier row changes the board.
    Cell* cell = IdleCells()[7];
    Chip* chip = ChipOf(cell);
    // A refused chip stays on the board, so all its attributes are copied before it is made
    // special and written back after the refusal.
    const std::vector<int> plain(chip->attributes, chip->attributes + kAttrCount);
    MakeSpecial(cell, row.special);
    Choose(kTotemBomb);
    ASSERT_EQ(selector->current_spell, bomb);
    ClickOn(cell);
    EXPECT_EQ(bomb->armed, row.taken);
    if (!row.taken) {
      EXPECT_EQ(bomb->pending_hint, kHintBombRefused);
      EXPECT_FALSE(bomb->form->visible);
      // The refused totem is still chosen. Writing -1 and running a frame makes the selector let
      // go of it, so that the next row begins with a fresh choice.
      GamePanel::Instance()->selected_totem_type = -1;
      Step();
      EXPECT_EQ(selector->current_spell, nullptr);
      for (int a = 0; a < kAttrCount; ++a) chip->SetAttribute(a, plain[static_cast<size_t>(a)]);
      chip->Refresh();
      continue;
    }
    EXPECT_EQ(bomb->pending_hint, kHintNone);
    ASSERT_TRUE(StepToStrike(bomb));
    // Looked at on the strike itself, before the spell has ended and the board has moved on.
    EXPECT_TRUE(chip->marked) << "the chip is scored as destroyed";
    EXPECT_EQ(chip->destroy_reason, kDestroySpell);
    ASSERT_TRUE(StepToEnd());
  }
}

TEST_F(SpellsTest, DiscardAndExplosionTakeIcedAndStoneChipsAtAnyLevel) {
  struct Row {
    int type, special;
  };
  const Row rows[] = {
      {kTotemDiscard, kIce}, {kTotemDiscard, kStone}, {kTotemExplosion, kIce}, {kTotemExplosion, kStone}};
  StartResting();
  for (const Row& row : rows) {
    SCOPED_TRACE("totem " + std::to_string(row.type) + " on " + SpecialName(row.special));
    ASSERT_TRUE(Rest());
    // At level 2 the bomb still refuses iced and stone chips, so these casts show that the two
    // totems do not share its limit.
    Own(row.type, 2);
    Cell* cell = IdleCells()[9];
    MakeSpecial(cell, row.special);
    Spell* spell = SpellOf(row.type);
    Choose(row.type);
    ClickOn(cell);
    ASSERT_TRUE(spell->armed);
    EXPECT_EQ(static_cast<SpellFireball*>(spell)->target, cell);
    // Counted after the cast and just before the wait, so the one blast added can be put down to
    // the strike.
    const size_t blasts = ChipManager::Instance()->explosions.size();
    ASSERT_TRUE(StepToStrike(spell));
    EXPECT_EQ(ChipManager::Instance()->explosions.size(), blasts + 1) << "the strike's blast";
    // The fireballs flew from the god and stopped at the target.
    auto* fireball = static_cast<SpellFireball*>(spell);
    ASSERT_FALSE(fireball->fireball_windows.empty());
    for (GUIWindow* window : fireball->fireball_windows) {
      // The local box is the fireball as it was built, before its world matrix moves it, so its
      // centre is the starting point.
      OrientedBox built;
      window->visual.GetModel()->ComputeBounds(built);
      const Vec3 centre((built.local.min.x + built.local.max.x) * 0.5f, (built.local.min.y + built.local.max.y) * 0.5f,
                        0.0f);
      // Row 3 of the matrix holds the shift. A fireball built around (500, 600) for a cell at
      // (300, 200) must end with a shift close to (-200, -400).
      const Matrix4& m = window->world_matrix;
      // Without this check a fireball built right on the target would pass the two below without
      // having flown at all.
      EXPECT_GT(std::hypot(centre.x - cell->x, centre.y - cell->y), 100.0f);
      EXPECT_NEAR(centre.x + m.m[3][0], cell->x, 8.0f);
      EXPECT_NEAR(centre.y + m.m[3][1], cell->y, 8.0f);
    }
    ASSERT_TRUE(StepToEnd());
  }
}

TEST_F(SpellsTest, TheReshuffleTotemCastsOnThePressInTheModeOfItsLevel) {
  // Mode 1 keeps the stones, modes 2 and 3 turn them into gems; mode 3 alone hands out the
  // owned bombs.
  struct Row {
    int level;
    bool reshuffles, stone_kept, bombs;
  };
  // The mode is one less than the totem level: level 1 is mode 0, which reshuffles nothing, and
  // level 4 is mode 3.
  const Row rows[] = {{1, false, true, false}, {2, true, true, false}, {3, true, false, false}, {4, true, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE("totem level " + std::to_string(row.level));
    // The test framework has already set up the first row. Each later row tears the level down and
    // builds a new one, because the row before left a reshuffled board; the framework's own
    // teardown then closes the last.
    if (&row != rows) {
      TearDown();
      SetUp();
    }
    // SetUp clears the totems, so the levels are given again in each row. Bombs are owned in all
    // four rows, so their absence from the saved sets comes from the mode and not from an empty
    // stock.
    profile->bonuses.assign(Profile::kLevelPairs, LevelPair{2, 2});
    Own(kTotemReshuffle, row.level);
    StartResting();
    Cell* stone = IdleCells()[3];
    MakeSpecial(stone, kStone);
    Step();
    Spell* spell = SpellOf(kTotemReshuffle);
    Choose(kTotemReshuffle);
    EXPECT_TRUE(spell->armed) << "pressing the totem casts it";
    ASSERT_TRUE(StepToStrike(spell));
    ChipManager* chips = ChipManager::Instance();
    EXPECT_EQ(chips->any_reshuffling, row.reshuffles);
    EXPECT_EQ(chips->saved_sets.empty(), !row.reshuffles);
    // When nothing is reshuffled no sets are saved and the loop cannot find the stone, so it
    // counts as kept from the start. Otherwise it has to turn up among the saved attribute sets.
    bool stone_kept = !row.reshuffles, bombs = false;
    for (const std::vector<int>& set : chips->saved_sets) {
      if (set[kAttrColour] == kColourStone) stone_kept = true;
      if (set[kAttrBomb] != 0) bombs = true;
    }
    EXPECT_EQ(stone_kept, row.stone_kept);
    EXPECT_EQ(bombs, row.bombs);
    ASSERT_TRUE(StepToEnd());
  }
}

TEST_F(SpellsTest, TheSwapTotemReleasesTheFirstCellOnASecondClick) {
  Own(kTotemSwap, 2);
  StartResting();
  auto* swap = static_cast<SpellSwap*>(SpellOf(kTotemSwap));
  Choose(kTotemSwap);
  EXPECT_TRUE(swap->form->visible) << "the form shows while the cells are chosen";
  const std::vector<Cell*> cells = IdleCells();
  ClickOn(cells[0]);
  EXPECT_EQ(swap->first, cells[0]);
  // The same cell again does not count as the second choice: it clears the first and casts
  // nothing, and the totem stays ready for a new cell.
  ClickOn(cells[0]);
  EXPECT_EQ(swap->first, nullptr);
  EXPECT_FALSE(swap->armed);
  ClickOn(cells[5]);
  EXPECT_EQ(swap->first, cells[5]);
  EXPECT_FALSE(swap->armed);
}

TEST_F(SpellsTest, TheSwapTotemSwapsAnyTwoChipsAtTheStrikeWithoutAMatch) {
  Own(kTotemSwap, 2);
  StartResting();
  auto* swap = static_cast<SpellSwap*>(SpellOf(kTotemSwap));
  Choose(kTotemSwap);
  // Two chips of one colour far apart: on a resting board their exchange makes no run.
  std::vector<Cell*> cells = IdleCells();
  Cell* a = cells.front();
  Cell* b = nullptr;
  // Searching from the end gives the last chip of the same colour, and the test against a keeps
  // the search from returning the first cell itself.
  for (auto it = cells.rbegin(); it != cells.rend() && !b; ++it)
    if (ChipOf(*it)->GetColour() == ChipOf(a)->GetColour() && *it != a) b = *it;
  ASSERT_NE(b, nullptr);
  Chip* chip_a = ChipOf(a);
  Chip* chip_b = ChipOf(b);
  ClickOn(a);
  ClickOn(b);
  ASSERT_TRUE(swap->armed) << "the second chip casts";
  StepUntil([&] { return swap->last_form_state == GameForm::kWorking; }, 200);
  EXPECT_EQ(a->GetChip(), chip_a) << "nothing changes before the strike";
  ASSERT_TRUE(StepToStrike(swap));
  // The cells exchange their chips at the strike, but the chips are still moving, as their state
  // shows. Their positions are therefore compared only once the board rests.
  EXPECT_EQ(a->GetChip(), chip_b);
  EXPECT_EQ(b->GetChip(), chip_a);
  EXPECT_EQ(chip_a->StateId(), kChipSwapping);
  ASSERT_TRUE(StepToEnd());
  ASSERT_TRUE(Rest());
  EXPECT_EQ(a->GetChip(), chip_b);
  EXPECT_NEAR(chip_b->GetPosition().x, a->x, 0.5f);
  EXPECT_NEAR(chip_b->GetPosition().y, a->y, 0.5f);
  EXPECT_NEAR(chip_a->GetPosition().x, b->x, 0.5f);
}

TEST_F(SpellsTest, TheSwapTotemTakesKeysFromLevelThreeAndToughChipsFromLevelFour) {
  struct Row {
    int level, special;
    bool taken;
  };
  const Row rows[] = {{2, kKey, false},   {2, kTough, false}, {3, kKey, true},
                      {3, kTough, false}, {4, kKey, true},    {4, kTough, true}};
  StartResting();
  auto* swap = static_cast<SpellSwap*>(SpellOf(kTotemSwap));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(SpecialName(row.special)) + " at totem level " + std::to_string(row.level));
    Own(kTotemSwap, row.level);
    Cell* cell = IdleCells()[4];
    // Only this one attribute is changed, so it alone is saved. One click never casts the swap, so
    // the chip stays on the board and is restored in taken and refused rows alike.
    const int before = ChipOf(cell)->GetAttribute(row.special == kKey ? kAttrKey : kAttrTough);
    MakeSpecial(cell, row.special);
    Step();
    Choose(kTotemSwap);
    ClickOn(cell);
    EXPECT_EQ(swap->first == cell, row.taken);
    EXPECT_EQ(swap->pending_hint, row.taken ? kHintNone : kHintSwapRefused);
    GamePanel::Instance()->selected_totem_type = -1;
    Step();
    Change(cell, row.special == kKey ? kAttrKey : kAttrTough, before);
  }
}

TEST_F(SpellsTest, ATargetThatLostItsChipBeforeTheStrikeIsNotHit) {
  Own(kTotemExplosion, 2);
  Own(kTotemSwap, 2);
  StartResting();
  // The explosion's target scores away while the fireball flies.
  Spell* explosion = SpellOf(kTotemExplosion);
  Cell* target = IdleCells()[10];
  Choose(kTotemExplosion);
  ClickOn(target);
  ASSERT_TRUE(explosion->armed);
  ChipManager::Instance()->DestroyChip(ChipOf(target));
  // The chip does not have to leave its cell at once. The blasts are counted after this wait,
  // close to the strike that must not add one.
  ASSERT_TRUE(StepUntil([&] { return target->GetChip() == nullptr || explosion->last_form_state == 4; }, 400));
  const size_t blasts = ChipManager::Instance()->explosions.size();
  ASSERT_TRUE(StepToStrike(explosion));
  EXPECT_EQ(ChipManager::Instance()->explosions.size(), blasts) << "no blast at an empty cell";
  ASSERT_TRUE(StepToEnd());
  // The board has to refill first, so that the second half picks its cells from a settled board.
  ASSERT_TRUE(Rest());

  // The swap's first cell loses its chip: the other chip stays where it was.
  auto* swap = static_cast<SpellSwap*>(SpellOf(kTotemSwap));
  const std::vector<Cell*> cells = IdleCells();
  Cell* a = cells[2];
  Cell* b = cells[cells.size() - 3];
  Choose(kTotemSwap);
  ClickOn(a);
  ClickOn(b);
  ASSERT_TRUE(swap->armed);
  Chip* chip_b = ChipOf(b);
  ChipManager::Instance()->DestroyChip(ChipOf(a));
  // StepToStrike succeeds only while the spell is armed, so the lost chip does not cancel the
  // cast: the strike still comes, moves nothing and forgets the first cell.
  ASSERT_TRUE(StepToStrike(swap));
  EXPECT_EQ(b->GetChip(), chip_b);
  EXPECT_TRUE(chip_b->IsIdle());
  EXPECT_EQ(swap->first, nullptr);
  ASSERT_TRUE(StepToEnd());
  EXPECT_TRUE(Rest()) << "the board refills and goes on";
}

TEST_F(SpellsTest, TheInGameMenuFreezesTheSpellsForm) {
  Own(kTotemBomb, 4);
  StartResting();
  auto* bomb = static_cast<SpellFireball*>(SpellOf(kTotemBomb));
  Choose(kTotemBomb);
  ClickOn(IdleCells()[6]);
  ASSERT_TRUE(bomb->armed);
  ASSERT_TRUE(StepUntil([&] { return bomb->last_form_state == GameForm::kWorking; }, 200));
  Step(5);
  GamePanel* panel = GamePanel::Instance();
  panel->OnMenuButton(nullptr);
  // Two frames let the menu open before the fireball's time and place are read as the values to
  // hold.
  Step(2);
  ASSERT_TRUE(panel->IsOptionsShown());
  const ModelInstance* fireball = bomb->fireball_windows.front()->visual.GetModel();
  ASSERT_NE(fireball, nullptr);
  const float time = fireball->animation.time;
  // A copy, not a reference: a reference would follow the window and the comparison below could
  // never fail.
  const Matrix4 at = bomb->fireball_windows.front()->world_matrix;
  Step(90);
  EXPECT_EQ(bomb->form->GetFormState(), GameForm::kWorking);
  EXPECT_FLOAT_EQ(fireball->animation.time, time);
  EXPECT_FLOAT_EQ(bomb->fireball_windows.front()->world_matrix.m[3][0], at.m[3][0]);
  panel->OnBackToGame(nullptr);
  ASSERT_TRUE(StepUntil([&] { return !panel->IsOptionsShown(); }, 100));
  // After the menu closes the same cast goes on to its strike, so the form was held and not
  // dropped.
  ASSERT_TRUE(StepToStrike(bomb));
  EXPECT_TRUE(StepToEnd());
}

TEST_F(SpellsTest, ARightClickDropsAChosenTotemButNotACastSpell) {
  Own(kTotemBomb, 4);
  StartResting();
  GamePanel* panel = GamePanel::Instance();
  Spell* bomb = SpellOf(kTotemBomb);
  // Chosen, not cast: the right click drops it and keeps the flask.
  const float mana = panel->mana_capacity * 0.4f;
  // A flask partly filled tells the two outcomes apart: the dropped totem leaves 0.4 of the
  // capacity, the cast one leaves 0.
  panel->mana = mana;
  // Starts above 0 so that the reset to 0 by the cast can be seen at the end.
  profile->spell_free_streak = 3;
  Choose(kTotemBomb);
  // Choose writes only the totem type, so the pressed button and its "checked" mark are set by
  // hand here.
  panel->selected_totem_button = panel->totem_buttons[0];
  panel->totem_buttons[0]->SetProperty("checked", "true");
  RightClick();
  Step();
  EXPECT_EQ(selector->current_spell, nullptr);
  EXPECT_EQ(panel->selected_totem_type, -1);
  EXPECT_FLOAT_EQ(panel->mana, mana);
  EXPECT_FALSE(bomb->form->visible);

  // Cast: the right click is ignored, the strike lands and the flask empties at the end.
  Choose(kTotemBomb);
  panel->selected_totem_button = panel->totem_buttons[0];
  Cell* cell = IdleCells()[8];
  Chip* chip = ChipOf(cell);
  ClickOn(cell);
  ASSERT_TRUE(bomb->armed);
  RightClick();
  EXPECT_TRUE(bomb->armed);
  EXPECT_EQ(selector->current_spell, bomb);
  ASSERT_TRUE(StepToStrike(bomb));
  EXPECT_TRUE(chip->marked);
  EXPECT_FLOAT_EQ(panel->mana, mana) << "the flask empties when the spell ends";
  ASSERT_TRUE(StepToEnd());
  EXPECT_FLOAT_EQ(panel->mana, 0.0f);
  EXPECT_EQ(panel->selected_totem_type, -1);
  // Only the cast counts as a spell; the totem dropped before it added nothing.
  EXPECT_EQ(profile->spells_this_level, 1);
  EXPECT_EQ(profile->spell_free_streak, 0);
}

TEST_F(SpellsTest, ASpellInFlightIsDroppedWhenANewLevelStarts) {
  Own(kTotemExplosion, 3);
  StartResting();
  Spell* explosion = SpellOf(kTotemExplosion);
  Choose(kTotemExplosion);
  ClickOn(IdleCells()[5]);
  ASSERT_TRUE(explosion->armed);
  Step(10);
  // A level starting afresh (as the level screen's load does) drops it: its target belongs
  // to the old board.
  GamePanel::Instance()->selected_totem_type = -1;
  // The panel's choice is cleared before the reset, because the selector reads it every frame and
  // would otherwise take the same totem up again.
  selector->Reset();
  EXPECT_EQ(selector->current_spell, nullptr);
  EXPECT_EQ(selector->selected_totem, -1);
  EXPECT_FALSE(selector->HasActiveSpell());
  // The selector forgets the spell at once, while the form may take some frames to disappear.
  ASSERT_TRUE(StepUntil([&] { return !explosion->form->visible; }, 200));
  EXPECT_TRUE(PlayOneMove());
}

}  // namespace
}  // namespace spells_test
