// A golden picture of a spell in flight: the explosion god risen over the board, its
// fireball half-way to the target and the target's ring.
#include "tests/game/spells/spells_fixture.h"

namespace spells_test {
namespace {

TEST_F(SpellsTest, AFireballHalfWayToItsTarget) {
  Own(kTotemExplosion, 3);
  StartResting();
  auto* explosion = static_cast<SpellFireball*>(SpellOf(kTotemExplosion));
  Choose(kTotemExplosion);
  const std::vector<Cell*> cells = IdleCells();
  ClickOn(cells[cells.size() / 3]);
  ASSERT_TRUE(explosion->armed);
  ASSERT_TRUE(StepUntil([&] { return explosion->last_form_state == GameForm::kWorking; }, 200));
  Step(15);
  ASSERT_EQ(explosion->form->GetFormState(), GameForm::kWorking);
  EXPECT_TRUE(Golden(Screen(), "spell_in_flight"));
}

}  // namespace
}  // namespace spells_test
