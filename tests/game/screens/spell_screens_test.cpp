// Golden pictures of the spells the fireball picture leaves out, each in the middle of its
// working clip: the discard and bomb fireballs on their way to one chip, the swap's two
// chips lifted towards each other and the reshuffle over the whole board.
#include "tests/game/spells/spells_fixture.h"

namespace spells_test {
namespace {

TEST_F(SpellsTest, EachSpellHalfWayThroughItsWork) {
  struct Case {
    int type;
    int targets;  // cells clicked to cast it
    const char* golden;
  };
  const Case cases[] = {{kTotemDiscard, 1, "spell_discard"},
                        {kTotemBomb, 1, "spell_bomb"},
                        {kTotemSwap, 2, "spell_swap"},
                        {kTotemReshuffle, 0, "spell_reshuffle"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    if (&c != cases) {
      TearDown();
      SetUp();
    }
    Own(c.type, 3);
    StartResting();
    Spell* spell = SpellOf(c.type);
    Choose(c.type);
    const std::vector<Cell*> cells = IdleCells();
    ASSERT_GT(cells.size(), 20u);
    if (c.targets >= 1) ClickOn(cells[cells.size() / 3]);
    if (c.targets >= 2) ClickOn(cells[cells.size() / 3 + 9]);
    ASSERT_TRUE(spell->armed);
    ASSERT_TRUE(StepUntil([&] { return spell->last_form_state == GameForm::kWorking; }, 200));
    MoveCursor(1010, 10);
    Step(15);
    ASSERT_EQ(spell->form->GetFormState(), GameForm::kWorking);
    EXPECT_TRUE(Golden(Screen(), c.golden));
  }
}

}  // namespace
}  // namespace spells_test
