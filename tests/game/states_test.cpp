// The game's two-level state machine and the window state that opens and closes its form.
#include <gtest/gtest.h>

#include <string>

#include "game/framework/game_base.h"
#include "game/framework/game_form.h"
#include "support/game_fixture.h"

namespace {
using game_test::GameFixture;

// Writes "name+" on Enter and "name-" on Leave, and counts its updates.
class RecordingState : public GameState {
 public:
  // The owner target goes straight to the base class, and the log is taken by reference, so all
  // states of a test write to one string and their order against each other shows.
  RecordingState(const GameStateTarget& owner_, std::string name_, std::string& log_)
      : GameState(owner_), name(std::move(name_)), log(log_) {}
  void Enter() override { log += name + "+"; }
  void Leave() override { log += name + "-"; }
  // Calls the base update after counting, because that is what passes the update on to a
  // sub-state; without it x.updates would stay 0 in the sub-state test.
  void Update(float dt) override {
    ++updates;
    GameState::Update(dt);
  }
  std::string name;
  std::string& log;
  int updates = 0;
};

class StatesTest : public GameFixture {
 protected:
  // Outlives the states, which are locals of the test bodies, so a test that sets one on the game
  // sets null before it ends.
  GameFramework::GameBase game;
  std::string log;
};

TEST_F(StatesTest, SetStateLeavesTheOldStateAndEntersTheNewOneOnce) {
  RecordingState a(GameStateTarget(&game), "a", log), b(GameStateTarget(&game), "b", log);
  game.SetState(&a);
  game.SetState(&a);
  EXPECT_EQ(log, "a+") << "the current state again changes nothing";
  game.SetState(&b);
  EXPECT_EQ(log, "a+a-b+");
  game.Update(0.02f);
  EXPECT_EQ(b.updates, 1);
  EXPECT_EQ(a.updates, 0) << "only the current state is updated";
  game.SetState(nullptr);
  EXPECT_EQ(log, "a+a-b+b-");
  game.Update(0.02f);
  EXPECT_EQ(b.updates, 1);
}

TEST_F(StatesTest, SubStatesSwitchAndTheStateItselfClearsTheSubState) {
  RecordingState parent(GameStateTarget(&game), "p", log);
  RecordingState x(GameStateTarget(&parent), "x", log), y(GameStateTarget(&parent), "y", log);
  // x's target names parent, so the switch lands in parent.sub_state and the game is not involved;
  // parent is never set on it.
  x.owner.SwitchTo(&x);
  EXPECT_EQ(log, "x+") << "a sub-state's target is its parent";
  EXPECT_EQ(parent.sub_state, &x);
  parent.SetSubState(&x);
  EXPECT_EQ(log, "x+");
  parent.Update(0.02f);
  EXPECT_EQ(x.updates, 1) << "the parent forwards its update";
  y.owner.SwitchTo(&y);
  EXPECT_EQ(log, "x+x-y+");
  // A child asks to return to its parent by naming the parent.
  y.owner.SwitchTo(&parent);
  EXPECT_EQ(log, "x+x-y+y-");
  EXPECT_EQ(parent.sub_state, nullptr);
  parent.SetSubState(&x);
  parent.SetSubState(nullptr);
  EXPECT_EQ(log, "x+x-y+y-x+x-");
  EXPECT_EQ(parent.sub_state, nullptr);

  // The cast picks the constructor that takes a state over the one that takes a game.
  GameStateTarget nowhere(static_cast<GameState*>(nullptr));
  nowhere.SwitchTo(&x);
  EXPECT_EQ(log, "x+x-y+y-x+x-") << "a target with neither game nor parent switches nothing";
}

TEST_F(StatesTest, AWindowStateOpensAndClosesItsFormAndFollowsItsRequest) {
  GameWindowState empty(GameStateTarget(&game), nullptr);
  EXPECT_FALSE(empty.IsReady());
  game.SetState(&empty);
  game.Update(0.02f);
  game.SetState(nullptr);  // nothing to open or close: no crash

  // Has no parent window, so the test deletes it itself, and only after the last
  // SetState(nullptr), because shown still points to it until then.
  auto* form = new GameForm("state_form", nullptr);
  form->LoadLayout(FormHandle("test\\forms\\still"));
  GameWindowState shown(GameStateTarget(&game), nullptr);
  shown.SetWindow(form);
  EXPECT_TRUE(shown.IsReady());
  EXPECT_FALSE(form->visible) << "attaching hides the form";
  RecordingState next(GameStateTarget(&game), "n", log);

  game.SetState(&shown);
  EXPECT_EQ(form->form_state, GameForm::kAppearing);
  Frames(3);
  EXPECT_EQ(form->form_state, GameForm::kWorking);
  // The switch needs no call to SetState: the window state's update finds the request and passes
  // it on, here within one update.
  form->next_state = &next;
  game.Update(0.02f);
  EXPECT_EQ(game.CurrentState(), &next) << "the form's request is followed";
  EXPECT_EQ(log, "n+");
  EXPECT_EQ(form->form_state, GameForm::kDisappearing) << "leaving the state closes the form";
  EXPECT_EQ(form->next_state, &next) << "the request stays until the form is opened again";
  // Opening has to drop the old request, or a later update would leave for next again.
  game.SetState(&shown);
  EXPECT_EQ(form->next_state, nullptr);
  game.SetState(nullptr);
  delete form;
}
}  // namespace
