// The users menu on the player list of the running program: which player each slot shows
// and selects, with and without a scroll bar, and the new, rename and delete dialogs down
// to deleting the last player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/text.h"
#include "engine/gui/gui_menu_item.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/model_instance.h"
#include "game/framework/help_records.h"
#include "game/framework/main_menu.h"
#include "game/framework/profile.h"
#include "game/framework/users_menu.h"
#include "support/game_fixture.h"

namespace {
using game_test::GameFixture;

// Screen centres, from the layouts: the test menus' slots and buttons, the boxes' buttons.
constexpr int kSlotX = 200, kFirstSlotY = 125, kSlotPitch = 60;
constexpr int kButtonY = 525, kNewX = 160, kRenameX = 310, kDeleteX = 460;
constexpr int kYesX = 402, kNoX = 622, kBoxButtonY = 478;
constexpr int kAcceptX = 402, kCancelX = 622, kEntryButtonY = 493;
constexpr int kPlayersY = 334;

// Expected texts come from the program's own text table, so the checks do not depend on the
// wording or the language.
std::string Text(const char* id) { return ToUtf8(GUISystem::Instance()->text_manager->GetText(id)); }
float Number(GUIWindow* w, const char* property) { return std::strtof(w->GetProperty(property)->c_str(), nullptr); }

class UsersMenuTest : public GameFixture {
 protected:
  // Ends with the main menu found and list pointing at the program's own player list. The tests
  // change that list directly, which is why each begins with Players.
  void SetUp() override {
    GameFixture::SetUp();
    if (GUIWindow* logo = Window("user")->FindChild("logo_window")) {
      ASSERT_TRUE(FramesUntil([logo] { return !logo->visible; }, 600));
    }
    menu = dynamic_cast<GameMainMenu*>(Window("user")->FindChild("MainMenu"));
    ASSERT_NE(menu, nullptr);
    // The logo hands the input back to the first start's name box, which the fixture
    // answered by hiding it: the menu under it takes the input, as after a real answer.
    if (User()->captured_child && !User()->captured_child->visible) User()->SetCapture(menu);
    list = ProfileManager::instance->profiles;
    ASSERT_NE(list, nullptr);
  }
  // Deletes the users menu before the fixture's own teardown. Tests that delete it themselves set
  // users to null, and deleting null does nothing.
  void TearDown() override {
    delete users;
    GameFixture::TearDown();
  }

  // The players are exactly these, in no frame: the menu never sees the list empty.
  void Players(std::initializer_list<const char16_t*> names, const char16_t* current) {
    // Names are copied first, because Remove changes the container the loop would be walking.
    // Adding comes before removing: going from Fen to Ann, the list holds both for a moment
    // instead of none.
    std::vector<std::u16string> old;
    for (const auto& [name, profile] : list->Profiles()) old.push_back(name);
    for (const char16_t* name : names) list->Add(name);
    for (const std::u16string& name : old)
      if (std::find_if(names.begin(), names.end(), [&](const char16_t* n) { return name == n; }) == names.end())
        list->Remove(name);
    ASSERT_TRUE(list->Select(current));
    ASSERT_EQ(list->Count(), names.size());
  }
  // Returns once the form has finished opening, so that clicks can follow at once. The wait is an
  // EXPECT because gtest's ASSERT macros work only in functions that return void.
  GameProfile* Open(const char* layout) {
    users = new GameProfile(nullptr, layout);
    users->Open();
    MoveToLast(users);
    EXPECT_TRUE(FramesUntil([this] { return users->IsWorking(); }));
    return users;
  }
  std::string Current() const { return list->Current() ? ToUtf8(list->Current()->name) : ""; }
  // One text for each slot, empty ones included, so a comparison checks the slot count too. A slot
  // of another type gives a marker text instead of a null access.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (GUIWindow* slot : users->slots) {
      auto* item = dynamic_cast<GUIMenuItem*>(slot);
      texts.push_back(item ? ToUtf8(item->text) : "(no menu item)");
    }
    return texts;
  }
  // Slot 0 lies at y 125 and slot 4 at 125 + 4 * 60 = 365.
  static void ClickSlot(int k) { Click(kSlotX, kFirstSlotY + kSlotPitch * k); }
  static bool Working(GameForm* f) { return f && f->IsWorking(); }
  // The pointer is copied into the wait, so one that is null at the call never becomes ready;
  // fetch the box after the click that opens it.
  static bool WaitWorking(GameForm* f) {
    return FramesUntil([f] { return Working(f); });
  }

  ProfileList* list = nullptr;
  GameMainMenu* menu = nullptr;
  GameProfile* users = nullptr;
};

TEST_F(UsersMenuTest, ThreePlayersInFiveSlotsEachSlotSelectsItsOwnPlayer) {
  // A layout may lack the scroll bar; then users->scroll is null and the state of the new button
  // is checked instead.
  for (const char* layout : {"test\\forms\\users_five", "test\\forms\\users_five_plain"}) {
    SCOPED_TRACE(layout);
    Players({u"Ann", u"Bea", u"Cal"}, u"Cal");
    Open(layout);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Ann", "Bea", "Cal", "", ""}));
    EXPECT_TRUE(dynamic_cast<GUIMenuItem*>(users->slots[2])->selected) << "the current player is marked";
    for (int k : {0, 1, 2}) EXPECT_TRUE(users->slots[static_cast<size_t>(k)]->enabled);
    for (int k : {3, 4}) EXPECT_FALSE(users->slots[static_cast<size_t>(k)]->enabled);
    if (users->scroll) {
      EXPECT_FALSE(users->scroll->visible) << "fewer players than slots";
      // Three players less five slots would give -2.
      EXPECT_EQ(Number(users->scroll, "max"), 0.0f) << "the range never goes below zero";
      EXPECT_EQ(Number(users->scroll, "cur"), 0.0f);
    } else {
      EXPECT_TRUE(users->new_button->enabled) << "room for another player";
    }
    const char* expected[] = {"Ann", "Bea", "Cal"};
    // Each click picks a player other than the current one, so a click that did nothing would
    // show. The last one leaves Ann current, which the check of the empty slots relies on.
    for (int k : {0, 1, 2, 1, 0}) {
      ClickSlot(k);
      EXPECT_EQ(Current(), expected[k]) << "slot " << k;
    }
    // An empty slot selects nothing, even when its click comes through.
    for (size_t k : {3u, 4u}) {
      users->slots[k]->FireEvent("on_click");
      EXPECT_EQ(Current(), "Ann") << "slot " << k;
    }
    delete users;
    users = nullptr;
  }
}

TEST_F(UsersMenuTest, AsManyPlayersAsSlotsShowTheBarWithAnEmptyRange) {
  for (const char* layout : {"test\\forms\\users_five", "test\\forms\\users_five_plain"}) {
    SCOPED_TRACE(layout);
    Players({u"Ann", u"Bea", u"Cal", u"Dan", u"Eve"}, u"Dan");
    Open(layout);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Ann", "Bea", "Cal", "Dan", "Eve"}));
    if (users->scroll) {
      EXPECT_TRUE(users->scroll->visible);
      // Five players less five slots is 0: nothing to scroll, though the bar shows from a full
      // page on.
      EXPECT_EQ(Number(users->scroll, "max"), 0.0f);
      EXPECT_EQ(Number(users->scroll, "cur"), 0.0f);
    } else {
      EXPECT_FALSE(users->new_button->enabled) << "every slot is taken";
    }
    const char* expected[] = {"Ann", "Bea", "Cal", "Dan", "Eve"};
    for (int k : {4, 0, 3, 1, 2}) {
      ClickSlot(k);
      EXPECT_EQ(Current(), expected[k]) << "slot " << k;
    }
    delete users;
    users = nullptr;
  }
}

TEST_F(UsersMenuTest, MorePlayersThanSlotsPageFromTheCurrentOneAndTheBarScrolls) {
  Players({u"P0", u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7"}, u"P6");
  Open("test\\forms\\users_five");
  ASSERT_TRUE(users->scroll->visible);
  // Eight players less five slots leave 3 as the first position of the last page. The current
  // player, P6, is at position 6, which is held to 3, so the slots show P3 to P7.
  EXPECT_EQ(Number(users->scroll, "max"), 3.0f);
  EXPECT_EQ(Number(users->scroll, "cur"), 3.0f) << "the current player's position, held to the last page";
  EXPECT_EQ(Shown(), (std::vector<std::string>{"P3", "P4", "P5", "P6", "P7"}));
  ClickSlot(0);
  EXPECT_EQ(Current(), "P3");

  // Moving the bar shows its page and leaves the bar there; the slots follow it.
  users->scroll->SetProperty("cur", "1");
  EXPECT_EQ(Number(users->scroll, "cur"), 1.0f);
  // The page starts at position 1 although P3 is current: the bar, not the selection, decides what
  // shows.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"P1", "P2", "P3", "P4", "P5"}));
  Frames(2);
  ClickSlot(0);
  EXPECT_EQ(Current(), "P1");
  ClickSlot(4);
  EXPECT_EQ(Current(), "P5");
}

TEST_F(UsersMenuTest, DeletingTheCurrentPlayerInTheMiddleSelectsTheNextOne) {
  Players({u"Ann", u"Bea", u"Cal"}, u"Bea");
  Open("test\\forms\\users_five");
  Click(kDeleteX, kButtonY);
  // Fetched after the click, and used again for the second question below; the wait for it to
  // disappear keeps the second WaitWorking from being met by the first question.
  GameYesNoBox* question = YesNoBoxInstance();
  ASSERT_TRUE(WaitWorking(question));
  EXPECT_EQ(*question->FindChild("title_text_0")->GetProperty("text"), Text("DELETE_PROFILE_TITLE"));
  EXPECT_EQ(
      *question->FindChild("main_text_0")->GetProperty("text"),
      Text("DELETE_PROFILE_TEXT_0") + " " + Text("DELETE_PROFILE_TEXT_1") + " \"Bea\"" + Text("DELETE_PROFILE_TEXT_3"));
  Click(kYesX, kBoxButtonY);
  EXPECT_EQ(Current(), "Cal");
  EXPECT_EQ(list->Profiles().count(u"Bea"), 0u);
  // Cal moves up from slot 2 to slot 1 and takes the mark with it, and slot 2 has to be cleared
  // and disabled.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Ann", "Cal", "", "", ""}));
  EXPECT_TRUE(dynamic_cast<GUIMenuItem*>(users->slots[1])->selected);
  EXPECT_FALSE(users->slots[2]->enabled) << "the last used slot is empty now";

  // The last one in name order: the one before it follows.
  ASSERT_TRUE(FramesUntil([question] { return !question->visible; }));
  Click(kDeleteX, kButtonY);
  ASSERT_TRUE(WaitWorking(question));
  Click(kYesX, kBoxButtonY);
  EXPECT_EQ(Current(), "Ann");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Ann", "", "", "", ""}));
}

TEST_F(UsersMenuTest, DeletingTheLastPlayerAsksForANewOneUntilThereIsOne) {
  // Both rounds go through cancel, exit question and no; they differ in whether the name box is
  // still fading out when no arrives, which must not keep it from coming back.
  for (bool answer_during_the_fade : {false, true}) {
    SCOPED_TRACE(answer_during_the_fade ? "no answered while the name box fades out" : "no answered later");
    Players({u"Ann"}, u"Ann");
    Open("test\\forms\\users_five");
    Click(kDeleteX, kButtonY);
    GameYesNoBox* question = YesNoBoxInstance();
    ASSERT_TRUE(WaitWorking(question));
    Click(kYesX, kBoxButtonY);
    EXPECT_EQ(list->Count(), 0u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", "", "", ""}));
    GameEnterName* name_box = EnterNameBoxInstance();
    ASSERT_TRUE(WaitWorking(name_box)) << "a new name is asked for at once";
    EXPECT_EQ(*name_box->FindChild("title_text_0")->GetProperty("text"), Text("NEW_PROFILE_TITLE"));

    // Cancel asks the exit question; its "no" brings the name box back.
    Click(kCancelX, kEntryButtonY);
    ASSERT_TRUE(FramesUntil([question] { return question->visible; }));
    EXPECT_EQ(*question->FindChild("title_text_0")->GetProperty("text"), Text("EXIT_TITLE"));
    if (answer_during_the_fade) {
      ASSERT_EQ(name_box->GetFormState(), GameForm::kDisappearing);
      // Fired directly, without waiting for the question to finish opening, because the name box
      // could finish its fade during that wait.
      question->FindChild("no")->FireEvent("on_click");
    } else {
      ASSERT_TRUE(WaitWorking(question));
      Click(kNoX, kBoxButtonY);
    }
    EXPECT_FALSE(Quitting());
    ASSERT_TRUE(FramesUntil([name_box] { return name_box->IsWorking(); }));

    // The text is queued as input, and the two frames let the box take it before the accept click.
    platform_testing::PushText(App()->GetWindow(), "Fen");
    Frames(2);
    Click(kAcceptX, kEntryButtonY);
    EXPECT_EQ(Current(), "Fen");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Fen", "", "", "", ""}));
    ASSERT_TRUE(FramesUntil([name_box] { return !name_box->visible; }));
    delete users;
    users = nullptr;
  }
}

TEST_F(UsersMenuTest, NewAndRenameReportNamesThatAreTaken) {
  Players({u"Ann", u"Bea"}, u"Bea");
  Open("test\\forms\\users_five");
  // The helpers below share these two by reference: enter sets name_box, conflict_shown sets
  // ok_box, and close_ok uses what conflict_shown found, so it must run after it.
  GameEnterName* name_box = nullptr;
  GameOkBox* ok_box = nullptr;
  // Types the name into the name box the button opened and accepts it.
  auto enter = [&](int button_x, const char* name) {
    Click(button_x, kButtonY);
    name_box = EnterNameBoxInstance();
    ASSERT_TRUE(WaitWorking(name_box));
    auto* edit = name_box->FindChild("edit_box_name");
    edit->SetProperty("text", "");
    platform_testing::PushText(App()->GetWindow(), name);
    Frames(2);
    Click(kAcceptX, kEntryButtonY);
    ASSERT_TRUE(FramesUntil([&] { return !name_box->visible; }));
  };
  // The title tells the conflict from other uses of the same box, and the visibility check keeps a
  // closed box, which may still hold the old title, from counting.
  auto conflict_shown = [&] {
    ok_box = OkBoxInstance();
    return ok_box && ok_box->visible &&
           *ok_box->FindChild("title_text_0")->GetProperty("text") == Text("PROFILE_NAME_CONFLICT_TITLE");
  };
  auto close_ok = [&] {
    ok_box->FindChild("ok")->FireEvent("on_click");
    ASSERT_TRUE(FramesUntil([&] { return !ok_box->visible; }));
  };

  // A new player under a taken name: that player becomes current, and the conflict shows.
  enter(kNewX, "Ann");
  EXPECT_EQ(Current(), "Ann");
  EXPECT_EQ(list->Count(), 2u);
  EXPECT_TRUE(conflict_shown());
  close_ok();
  enter(kNewX, "Cal");
  EXPECT_EQ(Current(), "Cal");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Ann", "Bea", "Cal", "", ""}));

  // Rename to a taken name keeps the old one; another letter case is another name.
  enter(kRenameX, "Bea");
  EXPECT_EQ(Current(), "Cal");
  EXPECT_TRUE(conflict_shown());
  close_ok();
  enter(kRenameX, "cal");
  EXPECT_EQ(Current(), "cal");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Ann", "Bea", "cal", "", ""}));
  EXPECT_FALSE(conflict_shown());
}

TEST_F(UsersMenuTest, TheMainMenuOpensTheUsersMenuWhichReturnsAndItsGolden) {
  Players({u"Marigold", u"Tobias", u"Wren"}, u"Tobias");
  ASSERT_TRUE(FramesUntil([this] { return menu->IsWorking(); }));
  Click(512, kPlayersY);
  // Here the main menu's own users window is tested, not one made by Open, so users stays null and
  // TearDown has nothing to delete.
  GameProfile* real = menu->users_window;
  ASSERT_TRUE(WaitWorking(real));
  // The window opens as a sub-state of the state the main menu belongs to, and it takes the input;
  // going back must undo both.
  EXPECT_EQ(menu->owner->sub_state, menu->users_state.Get());
  EXPECT_EQ(User()->captured_child, real);
  ASSERT_EQ(real->slots.size(), 10u);
  EXPECT_EQ(real->slots[9]->name, "frame_9") << "slots in the order of their numbers";
  EXPECT_FALSE(real->scroll->visible);
  // Parks the cursor in a corner, away from the slots and buttons, so that the picture does not
  // depend on where the last click was.
  MoveCursor(1010, 10);
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "users_menu"));
  real->FindChild("back_to_game")->FireEvent("on_click");
  ASSERT_TRUE(FramesUntil([real] { return !real->visible; }));
  EXPECT_EQ(menu->owner->sub_state, nullptr);
  EXPECT_EQ(User()->captured_child, menu);
}

}  // namespace
