// The trophy room: the shelf as the profile has it, a new trophy presented in its steps
// (show, wait, hide) with its sound and texts, the half second in which clicks are
// ignored, trophies queued one after another, and the hover hints of the idle shelf.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/sound/sound_manager.h"
#include "engine/core/text.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text.h"
#include "engine/gui/gui_text_manager.h"
#include "game/data/game_profile.h"
#include "game/play/campaign/trophy_screen.h"
#include "game/rooms/rooms_fixture.h"

namespace rooms_test {
namespace {

// Drives a real trophy screen frame by frame and reads its queue, step, timer and child windows
// directly. A key passed to Open joins m_pending; on a later frame it moves to m_presented as the
// trophy window followed by the rays, and the step runs 0 (show), 1 (wait), 2 (hide) until
// m_presented is empty again. Profile and sound manager are shared with the running game, so each
// test starts from an emptied shelf and a fresh room. Clicks count only once m_present_timer is
// below zero, which the tests wait for or deliberately do not.
class TrophyRoomTest : public RoomsTest {
 protected:
  // The base set-up comes first because it starts the game that provides the current profile. All
  // trophy levels are then zeroed, so a test's shelf holds just what the test itself writes before
  // opening the room.
  void SetUp() override {
    RoomsTest::SetUp();
    profile = Profile::current;
    ASSERT_NE(profile, nullptr);
    profile->trophies.assign(Profile::kTrophies, 0);
    room = new TrophyScreen();
    sound = SoundHandle("audio\\game\\got_trophy");
  }
  // The mouse capture is released before the room goes, so the window system is not left pointing
  // at a deleted window. The hint popup is deleted separately and before the room, while the
  // pointer to it can still be read, and the game is shut down last.
  void TearDown() override {
    User()->SetCapture(nullptr);
    delete room->m_hint_popup;
    delete room;
    RoomsTest::TearDown();
  }

  // The property has to be set before Open, which is where the key is taken up. An empty key opens
  // the room with nothing to present, and calling this again on an open room queues a further
  // trophy.
  void OpenWith(const std::string& key) {
    room->SetProperty("add_trophy", key);
    room->Open();
  }
  GUIWindow* Child(const std::string& name) const { return room->FindChild(name); }
  // Only the front window is compared, as the trophy itself comes first and the rays after it. The
  // emptiness check guards front() between presentations.
  bool Presenting(const std::string& key) const {
    return !room->m_presented.empty() && room->m_presented.front()->name == key;
  }
  // The text a static or text window shows, and the text of an id in the table.
  std::u16string Shown(const std::string& child) const {
    // A missing child gives null, both casts then give null too, and the fallback text makes the
    // comparison fail visibly instead of crashing.
    GUIWindow* w = Child(child);
    if (auto* s = dynamic_cast<GUIStatic*>(w)) return s->text;
    if (auto* t = dynamic_cast<GUIText*>(w)) return t->text;
    return u"(no text window)";
  }
  static std::u16string Text(const std::string& id) { return FindGUIText(id); }
  bool SoundPlays() { return cSoundManager::Instance()->IsPlaying(sound); }
  // Through a presentation by clicks, once the click is taken, until the room is idle.
  bool FinishPresentation() {
    // A press before the timer runs out would be ignored and the room would then wait for another
    // click, so the timer is awaited first. The press may land in the show or in the wait; both
    // lead to hiding.
    if (!FramesUntil([&] { return room->m_present_timer < 0.0f; })) return false;
    Press();
    return FramesUntil([&] { return room->m_presented.empty(); });
  }

  Profile* profile = nullptr;
  TrophyScreen* room = nullptr;
  SoundHandle sound;
};

TEST_F(TrophyRoomTest, TheShelfShowsTheProfileAndTheIdleRoomGivesHints) {
  profile->trophies[0] = 1;
  profile->trophies[3] = 3;
  profile->trophies[7] = 2;
  OpenWith("");
  ASSERT_TRUE(FramesUntil([&] { return room->GetFormState() == GameForm::kWorking; }));
  Frames();

  // The inactive place stays visible for every kind and only its enabled flag tells whether the
  // trophy is missing. At most one metal is visible: with levels 1, 3 and 2 at kinds 0, 3 and 7
  // these are bronze_0, gold_3 and silver_7, and the other kinds show none.
  for (int k = 0; k < Profile::kTrophies; ++k) {
    const int level = profile->trophies[static_cast<size_t>(k)];
    const std::string n = std::to_string(k);
    SCOPED_TRACE("kind " + n);
    EXPECT_TRUE(Child("inactive_" + n)->visible);
    EXPECT_EQ(Child("inactive_" + n)->enabled, level == 0);
    EXPECT_EQ(Child("bronze_" + n)->visible, level == 1);
    EXPECT_EQ(Child("silver_" + n)->visible, level == 2);
    EXPECT_EQ(Child("gold_" + n)->visible, level == 3);
  }
  EXPECT_TRUE(room->m_presented.empty());
  EXPECT_FALSE(SoundPlays());
  EXPECT_TRUE(Child("back_button")->visible);
  EXPECT_TRUE(Child("text_back")->visible);
  EXPECT_FALSE(Child("rays")->visible);

  // The place of kind 1, not won: its hint waits for the hover delay.
  MoveCursor(352, 230);
  Frames(10);
  EXPECT_FALSE(room->m_hint_popup->visible) << "the hint came before the delay";
  ASSERT_TRUE(FramesUntil([&] { return room->m_hint_popup->visible; }, 40));
  GUITextManager* texts = GUISystem::Live()->text_manager;
  // The expected hint is converted to UTF-8 because the window's text property is compared as a
  // narrow string. It is checked for being non-empty first, so that two missing texts cannot pass
  // as equal.
  const std::string expected = ToUtf8(texts->GetSectionText("trophy_help", "inactive_1"));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(*room->m_hint_popup->FindChild("text")->GetProperty("text"), expected);
  EXPECT_EQ(*room->m_hint_popup->FindChild("title_text")->GetProperty("text"),
            ToUtf8(texts->GetSectionText("trophy_help", "inactive_1_title")));

  // Back closes the hint and the room.
  Child("back_button")->FireEvent("on_click");
  ASSERT_TRUE(FramesUntil([&] { return !room->visible && !room->m_hint_popup->visible; }));
}

TEST_F(TrophyRoomTest, ANewTrophyWaitsHiddenThenShowsWaitsAndHides) {
  profile->trophies[3] = 3;
  OpenWith("gold_3");
  // No frame has run since Open, so the hiding must happen within Open itself. The inactive place
  // is already disabled, because the profile holds level 3 even while the gold window is hidden.
  EXPECT_FALSE(Child("gold_3")->visible) << "a trophy still to present is hidden at Open";
  EXPECT_FALSE(Child("inactive_3")->enabled);

  ASSERT_TRUE(FramesUntil([&] { return Presenting("gold_3"); }));
  EXPECT_TRUE(SoundPlays());
  // The size is asserted, not just expected, because the next check indexes the second element.
  ASSERT_EQ(room->m_presented.size(), 2u) << "the trophy and the rays behind the plaque";
  EXPECT_EQ(room->m_presented[1], Child("rays"));
  for (GUIWindow* w : room->m_presented) {
    EXPECT_TRUE(w->visible) << w->name;
    EXPECT_EQ(ClipOf(w), "show") << w->name;
  }
  ASSERT_FALSE(Text("gold_3_title").empty());
  EXPECT_EQ(Shown("title_text"), Text("gold_3_title"));
  EXPECT_EQ(Shown("text_0"), Text("gold_3"));
  EXPECT_FALSE(Child("back_button")->visible) << "no way back while a trophy is on show";
  EXPECT_FALSE(Child("text_back")->visible);

  // "show" ends by itself, "wait" then loops until a click.
  ASSERT_TRUE(FramesUntil([&] { return room->m_present_step == 1; }));
  EXPECT_EQ(ClipOf(Child("gold_3")), "wait");
  // The step is still 1 after 120 more frames, which shows that the end of a clip does not move
  // the room on from waiting.
  Frames(120);
  EXPECT_EQ(room->m_present_step, 1) << "waiting ends only with a click";
  EXPECT_TRUE(ModelPlays(Child("rays")));
  Press();
  EXPECT_EQ(room->m_present_step, 2);
  EXPECT_EQ(ClipOf(Child("gold_3")), "hide");
  ASSERT_TRUE(FramesUntil([&] { return room->m_presented.empty(); }));
  // The windows are read one frame after the presentation list empties, giving the room an update
  // in which to bring the back button and its text back.
  Frames();
  EXPECT_TRUE(Child("gold_3")->visible) << "the trophy stays on its shelf";
  EXPECT_TRUE(Child("back_button")->visible);
  EXPECT_TRUE(Child("text_back")->visible);
}

TEST_F(TrophyRoomTest, AClickInTheFirstHalfSecondIsIgnored) {
  profile->trophies[3] = 3;
  OpenWith("gold_3");
  ASSERT_TRUE(FramesUntil([&] { return Presenting("gold_3"); }));
  // The press comes right after the presentation begins and lasts two frames, so it falls inside
  // the guarded half second and changes neither step nor clip.
  Press();
  EXPECT_EQ(room->m_present_step, 0);
  EXPECT_EQ(ClipOf(Child("gold_3")), "show");
  ASSERT_TRUE(FramesUntil([&] { return room->m_present_timer < 0.0f; }));
  // The jump from step 0 to 2 can only be tested if the show clip outlasts the timer; should it be
  // shorter, the test stops here instead of checking the wrong path.
  ASSERT_EQ(room->m_present_step, 0) << "the show is still running once the click may be taken";
  Press();
  EXPECT_EQ(room->m_present_step, 2) << "a click while the show runs goes straight to hiding";
  EXPECT_EQ(ClipOf(Child("gold_3")), "hide");
}

TEST_F(TrophyRoomTest, TwoTrophiesArePresentedInTurnEachWithItsSound) {
  profile->trophies[3] = 3;
  profile->trophies[7] = 2;
  OpenWith("gold_3");
  OpenWith("silver_7");
  OpenWith("gold_3");
  // No frame runs between the three calls, so nothing has left the queue yet and the repeated
  // gold_3 is seen to be dropped, with the order of first arrival kept.
  EXPECT_EQ(room->m_pending, (std::vector<std::string>{"gold_3", "silver_7"})) << "a key is queued once";
  EXPECT_FALSE(Child("silver_7")->visible) << "queued while the room is open: its place waits empty";

  ASSERT_TRUE(FramesUntil([&] { return Presenting("gold_3"); }));
  EXPECT_TRUE(SoundPlays());
  // The first sound is cut off, so a sound heard at the second trophy must have been started by
  // that trophy.
  cSoundManager::Instance()->Stop(sound);
  ASSERT_TRUE(FinishPresentation());
  EXPECT_FALSE(Child("back_button")->visible) << "the second trophy still waits";
  ASSERT_TRUE(FramesUntil([&] { return Presenting("silver_7"); }, 3));
  EXPECT_TRUE(SoundPlays()) << "the second trophy has its own sound";
  EXPECT_EQ(Shown("title_text"), Text("silver_7_title"));
  ASSERT_TRUE(FinishPresentation());
  Frames();
  EXPECT_TRUE(Child("back_button")->visible);
}

TEST_F(TrophyRoomTest, ATrophyArrivingWhileTheRoomIsOpenQueues) {
  profile->trophies[3] = 3;
  OpenWith("");
  ASSERT_TRUE(FramesUntil([&] { return room->GetFormState() == GameForm::kWorking; }));
  Frames();
  EXPECT_TRUE(Child("back_button")->visible);

  // The campaign hands a trophy to the open room: it is presented in the room as it is.
  OpenWith("gold_3");
  ASSERT_TRUE(FramesUntil([&] { return Presenting("gold_3"); }, 3));
  EXPECT_FALSE(Child("back_button")->visible);
  // Another arrives during the presentation: it waits for its turn.
  profile->trophies[5] = 1;
  OpenWith("bronze_5");
  EXPECT_FALSE(Child("bronze_5")->visible) << "its place waits empty for its presentation";
  EXPECT_TRUE(Presenting("gold_3"));
  // Only bronze_5 is pending, since gold_3 left the queue when its presentation began.
  EXPECT_EQ(room->m_pending, std::vector<std::string>{"bronze_5"});
  ASSERT_TRUE(FinishPresentation());
  ASSERT_TRUE(FramesUntil([&] { return Presenting("bronze_5"); }, 3));
}

TEST_F(TrophyRoomTest, AKeyThatNamesNoTrophyIsDroppedWithoutASound) {
  OpenWith("gold_12");
  ASSERT_TRUE(FramesUntil([&] { return room->m_pending.empty(); }));
  // Two further frames give a presentation the chance to start, so the empty list below means the
  // key was discarded and not merely taken off the queue a moment ago.
  Frames(2);
  EXPECT_TRUE(room->m_presented.empty());
  EXPECT_FALSE(SoundPlays());
  EXPECT_TRUE(Child("back_button")->visible);
}

}  // namespace
}  // namespace rooms_test
