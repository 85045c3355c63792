// A level played through the harness with all five totems: the flask charged, each totem
// pressed on the panel and its spell cast on the board, one after the other; and the totem
// tutorial on the swap totem, which must end for its second chip to be taken.
#include "tests/game/spells/spells_fixture.h"

namespace spells_test {
namespace {

class SpellsGameTest : public SpellsTest {
 protected:
  // The panel's totem buttons from the bottom: bomb, swap, explosion, reshuffle, discard.
  static int ButtonOf(int type) {
    const int buttons[kTotemTypeCount] = {4, 2, 0, 1, 3};
    return buttons[type];
  }
  // Fills the flask and waits for the panel to light its totems.
  void Charge() {
    GamePanel* panel = GamePanel::Instance();
    panel->mana = panel->mana_capacity;
    Step(2);
  }
  // A click on the totem's stone on the screen.
  void PressTotem(int type) {
    GUIWindow* button = GamePanel::Instance()->totem_buttons[static_cast<size_t>(ButtonOf(type))];
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->visible) << "totem " << type << " is charged";
    const BoundingBox& box = ModelBox(*button->visual.GetModel()).world;
    ClickGui(Vec2((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f));
  }
};

TEST_F(SpellsGameTest, EachTotemIsChargedPressedAndCast) {
  profile->chosen_totems = {0, 1, 2, 3, 4};
  for (int type = 0; type < kTotemTypeCount; ++type) Own(type, 3);
  StartResting();
  GamePanel* panel = GamePanel::Instance();
  ChipManager* chips = ChipManager::Instance();
  const int order[] = {kTotemBomb, kTotemSwap, kTotemExplosion, kTotemReshuffle, kTotemDiscard};
  int cast = 0;
  for (int type : order) {
    SCOPED_TRACE("totem " + std::to_string(type));
    ASSERT_TRUE(Rest());
    Charge();
    PressTotem(type);
    ASSERT_EQ(panel->SelectedTotemType(), type);
    Spell* spell = SpellOf(type);
    ASSERT_EQ(selector->current_spell, spell);
    const std::vector<Cell*> cells = IdleCells();
    Cell* target = cells[cells.size() / 2];
    Chip* chip = ChipOf(target);
    const size_t blasts = chips->explosions.size();
    Cell* other = nullptr;
    if (type == kTotemSwap) {
      other = cells.front();
      ClickOn(target);
      ClickOn(other);
    } else if (type != kTotemReshuffle) {
      ClickOn(target);
    }
    ASSERT_TRUE(spell->armed);
    EXPECT_EQ(profile->spells_this_level, ++cast);
    ASSERT_TRUE(StepToStrike(spell));
    switch (type) {
      case kTotemBomb: EXPECT_TRUE(chip->marked); break;
      case kTotemSwap: EXPECT_EQ(other->GetChip(), chip); break;
      case kTotemReshuffle: EXPECT_FALSE(chips->saved_sets.empty()); break;
      default: EXPECT_EQ(chips->explosions.size(), blasts + 1); break;
    }
    ASSERT_TRUE(StepToEnd());
    EXPECT_FLOAT_EQ(panel->mana, 0.0f) << "the spell emptied the flask";
    EXPECT_EQ(panel->SelectedTotemType(), -1);
    EXPECT_EQ(*panel->totem_buttons[static_cast<size_t>(ButtonOf(type))]->GetProperty("checked"), "false");
  }
  ASSERT_TRUE(Rest());
  EXPECT_EQ(Phase(), LevelPhase::Play);
  EXPECT_TRUE(PlayOneMove()) << "the board plays on";
}

TEST_F(SpellsGameTest, TheTotemTutorialOnTheSwapTotemLetsTheSecondChipBeTaken) {
  profile->hint_bits[25] = false;
  profile->hint_bits[27] = false;
  profile->chosen_totems = {3};
  Own(kTotemSwap, 2);
  StartResting();
  GamePanel* panel = GamePanel::Instance();
  Charge();
  ASSERT_EQ(logic->GetState(), GameLogicState::TotemHint);
  PressTotem(kTotemSwap);
  Step();
  Cell* pointed = selector->tutorial_target;
  ASSERT_NE(pointed, nullptr);
  auto* swap = static_cast<SpellSwap*>(SpellOf(kTotemSwap));
  // Another chip than the one pointed at does not count while the tutorial runs.
  std::vector<Cell*> cells = IdleCells();
  Cell* other = cells.front() != pointed ? cells.front() : cells.back();
  ClickOn(other);
  EXPECT_EQ(swap->first, nullptr);
  ClickOn(pointed);
  EXPECT_EQ(swap->first, pointed);
  EXPECT_EQ(selector->tutorial_target, nullptr) << "the tutorial ends with the first chip";
  EXPECT_NE(logic->GetState(), GameLogicState::TotemHint);
  // The hint's windows close first; then the board takes clicks again.
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play && !logic->IsHintShown(); }, 200));
  Chip* chip = ChipOf(pointed);
  ClickOn(other);
  ASSERT_TRUE(swap->armed);
  ASSERT_TRUE(StepToStrike(swap));
  EXPECT_EQ(other->GetChip(), chip);
  ASSERT_TRUE(StepToEnd());
  EXPECT_FLOAT_EQ(panel->mana, 0.0f);
}

}  // namespace
}  // namespace spells_test
