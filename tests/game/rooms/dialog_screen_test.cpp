// The dialogue screen: the dialogue's speakers enter, a line shows once they are still and
// 0.1 s has passed, a change of speaker stops the one and starts the other, the last click
// sends them out, "skip_button" closes at once, and data the screen cannot show (an
// unknown speaker, no line, an unknown dialogue) is skipped or closes the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/game_logic_config.h"
#include "game/play/flow/dialog_screen.h"
#include "game/rooms/rooms_fixture.h"

namespace rooms_test {
namespace {

// Takes both lists by value and moves them in, so the tests can write whole dialogues as braced
// lists.
DialogInfo Dialogue(std::vector<std::string> heroes, std::vector<DialogLine> lines) {
  DialogInfo d;
  d.heroes = std::move(heroes);
  d.lines = std::move(lines);
  return d;
}

class DialogScreenTest : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    // The host must have its layout before the screen is made, because the screen's constructor
    // takes the skip button and the text backing out of it.
    host = new GameForm("dialog_host", nullptr);
    host->LoadLayout(FormHandle("test\\forms\\dialog_host"));
    screen = new DialogScreen(host);
    auto& dialogs = GameLogicConfig::Instance()->dialogs;
    // The order of lines covers the three transitions: to another speaker, the same speaker again,
    // and back to the first. The entries go into the shared configuration, where Open finds them
    // by id.
    dialogs["test_turns"] = Dialogue({"hero", "old_man"}, {{"hero", "one"}, {"old_man", "two"}, {"old_man", "three"},
                                                           {"hero", "four"}});
    dialogs["test_pair"] = Dialogue({"hero", "guide"}, {{"guide", "hello"}, {"hero", "hi"}});
  }
  void TearDown() override {
    // The capture is released first, so the root window does not keep a pointer to a deleted
    // screen. The screen then goes before the host it was built on.
    User()->SetCapture(nullptr);
    delete screen;
    delete host;
    RoomsTest::TearDown();
  }

  void Open(const std::string& id) {
    screen->SetProperty("dialog_id", id);
    screen->Open();
  }
  // An unknown name throws here and fails the test; the index operator would quietly add an empty
  // entry.
  GameForm* Speaker(const std::string& name) { return screen->speakers.at(name); }
  std::string TextOf(const std::string& speaker) { return *Speaker(speaker)->FindChild("text")->GetProperty("text"); }
  std::string Bubble(const std::string& speaker) { return ClipOf(Speaker(speaker)->FindChild("bubble")); }
  std::string ChildAnimation(const std::string& speaker) {
    return *Speaker(speaker)->FindChild("text")->GetProperty("animation");
  }
  // Both conditions are needed: the text must match, and the screen must no longer be holding a
  // line back.
  bool LineShown(const std::string& speaker, const std::string& text) {
    return !screen->line_pending && TextOf(speaker) == text;
  }
  // Frames until the line is up and the screen takes the next click.
  bool ReadyAfter(const std::string& speaker, const std::string& text) {
    // A shown line is not enough to click on. The speakers must be idle as well, or the screen
    // ignores the next press.
    return FramesUntil([&] { return LineShown(speaker, text) && screen->AreSpeakersIdle(); });
  }

  GameForm* host = nullptr;
  DialogScreen* screen = nullptr;
};

TEST_F(DialogScreenTest, TheHostsSkipButtonAndBackingMoveIntoTheScreen) {
  // Null in the host and found in the screen together mean that the windows were moved and not
  // copied.
  EXPECT_EQ(host->FindChild("skip_button"), nullptr);
  EXPECT_EQ(host->FindChild("text_backa"), nullptr);
  EXPECT_EQ(screen->FindChild("skip_button"), screen->skip_button);
  EXPECT_EQ(screen->FindChild("text_backa"), screen->text_back);
  EXPECT_EQ(screen->GetFormState(), GameForm::kHidden);
  EXPECT_EQ(screen->speakers.size(), 5u);
}

TEST_F(DialogScreenTest, OnlyTheDialoguesSpeakersEnter) {
  Open("test_pair");
  // Goes through every known speaker, so those outside the dialogue are checked to stay hidden as
  // well.
  for (const char* name : DialogScreen::kSpeakers) {
    const bool in_it = std::string(name) == "hero" || std::string(name) == "guide";
    EXPECT_EQ(Speaker(name)->visible, in_it) << name;
    if (in_it) {
      EXPECT_EQ(ClipOf(Speaker(name)->FindChild("portrait")), "move_in") << name;
    }
  }
  ASSERT_TRUE(ReadyAfter("guide", "hello"));
  // The first line belongs to "guide", although "hero" comes first in the list of speakers: the
  // lines decide who begins.
  EXPECT_EQ(screen->current_speaker, "guide");
}

TEST_F(DialogScreenTest, AChangeOfSpeakerStopsOneAndStartsTheOther) {
  Open("test_turns");
  ASSERT_TRUE(ReadyAfter("hero", "one"));
  EXPECT_EQ(Bubble("hero"), "dialogue_start");
  EXPECT_EQ(ChildAnimation("hero"), "dialogue_start");
  EXPECT_EQ(Bubble("old_man"), "move_in") << "the listener has not spoken yet";

  Press();
  ASSERT_TRUE(ReadyAfter("old_man", "two"));
  EXPECT_EQ(Bubble("hero"), "dialogue_stop");
  EXPECT_EQ(ChildAnimation("hero"), "dialogue_stop");
  EXPECT_EQ(Bubble("old_man"), "dialogue_start");
  EXPECT_EQ(ChildAnimation("old_man"), "dialogue_start");

  // The same speaker again: only the text changes.
  ModelInstance* bubble = Speaker("old_man")->FindChild("bubble")->visual.GetModel();
  // The clip's position is kept from before the click. Starting "dialogue_start" again would leave
  // the clip's name the same, so only the position can show a restart.
  const float position = AnimationPosition(*bubble);
  Press();
  ASSERT_TRUE(ReadyAfter("old_man", "three"));
  EXPECT_EQ(AnimationPosition(*bubble), position) << "no clip was started again";
  EXPECT_EQ(Bubble("hero"), "dialogue_stop");

  Press();
  ASSERT_TRUE(ReadyAfter("hero", "four"));
  EXPECT_EQ(Bubble("old_man"), "dialogue_stop");
  EXPECT_EQ(Bubble("hero"), "dialogue_start");

  // The last click sends both out; once they are still, the screen closes.
  Press();
  EXPECT_TRUE(screen->finished);
  EXPECT_EQ(ClipOf(Speaker("hero")->FindChild("portrait")), "move_out");
  EXPECT_EQ(ClipOf(Speaker("old_man")->FindChild("portrait")), "move_out");
  // Closing has to wait for the "move_out" clips, so this wait has no short limit, unlike the one
  // for the skip button.
  ASSERT_TRUE(FramesUntil([&] { return screen->GetFormState() == GameForm::kHidden; }));
  EXPECT_FALSE(Speaker("hero")->visible);
  EXPECT_FALSE(Speaker("old_man")->visible);
}

TEST_F(DialogScreenTest, ClicksWhileSpeakersMoveOrWithinATenthOfASecondAreIgnored) {
  GameLogicConfig::Instance()->dialogs["test_monologue"] =
      Dialogue({"shaman"}, {{"shaman", "a"}, {"shaman", "b"}, {"shaman", "c"}});
  Open("test_monologue");
  Frames();
  // Guards the test itself: if the speaker had already stopped, the press below would be a valid
  // click and not an early one.
  ASSERT_TRUE(Speaker("shaman")->IsAnimating()) << "still moving in";
  Press();
  ASSERT_TRUE(ReadyAfter("shaman", "a"));
  // With three lines, a distance of -3 from the end means the first line is still current. A click
  // remembered from the move would have advanced it to -2.
  EXPECT_EQ(screen->current_line - screen->end, -3) << "the click during the move was not kept";

  // One speaker: the next line changes only the text, so only the pause holds clicks back.
  Press();
  // The line may already be up after the press, so it is checked before any more frames run. The
  // limit of 3 frames keeps the pause from running out before the next press.
  ASSERT_TRUE(LineShown("shaman", "b") || FramesUntil([&] { return LineShown("shaman", "b"); }, 3));
  ASSERT_FALSE(Speaker("shaman")->IsAnimating());
  // The pause must still be running here, or the press below would rightly bring the third line.
  ASSERT_GE(screen->pause, 0.0f);
  Press();
  EXPECT_EQ(TextOf("shaman"), "b") << "a click within 0.1 s of the line";
  // The speaker is known to be still, so what this waits for is the end of the pause; after it the
  // same click is accepted.
  ASSERT_TRUE(FramesUntil([&] { return screen->AreSpeakersIdle(); }, 10));
  Press();
  ASSERT_TRUE(FramesUntil([&] { return LineShown("shaman", "c"); }, 3));
}

TEST_F(DialogScreenTest, TheSkipButtonHidesTheSpeakersWithoutMovingThemOut) {
  Open("test_pair");
  ASSERT_TRUE(ReadyAfter("guide", "hello"));
  Click(972, 52);
  ASSERT_TRUE(FramesUntil([&] { return screen->GetFormState() == GameForm::kHidden; }, 5));
  for (const char* name : {"hero", "guide"}) {
    EXPECT_FALSE(Speaker(name)->visible) << name;
    // The speakers are hidden directly, so their portraits must not have been switched to the
    // leaving clip.
    EXPECT_NE(ClipOf(Speaker(name)->FindChild("portrait")), "move_out") << name;
  }
}

TEST_F(DialogScreenTest, ALineOfAnUnknownSpeakerIsSkipped) {
  // The unknown speaker stands at the start and between two known lines, so skipping is tested on
  // opening and after a click. "wizard" is also in the list of speakers, which must not stop the
  // others from entering.
  GameLogicConfig::Instance()->dialogs["test_stranger"] =
      Dialogue({"wizard", "hero"}, {{"wizard", "boo"}, {"hero", "who?"}, {"wizard", "boo again"}, {"hero", "gone"}});
  Open("test_stranger");
  ASSERT_TRUE(ReadyAfter("hero", "who?"));
  Press();
  ASSERT_TRUE(ReadyAfter("hero", "gone"));
  Press();
  EXPECT_TRUE(screen->finished);
}

// One way in which a dialogue has nothing to show; "what" also becomes part of the test's name.
struct ClosingCase {
  const char* what;
  const char* id;  // empty: no dialogue of that id exists
  std::vector<DialogLine> lines;
};

class DialogueThatClosesAtOnce : public DialogScreenTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(DialogueThatClosesAtOnce, ClosesWithoutShowingAnything) {
  const ClosingCase& c = GetParam();
  std::string id = "test_not_there";
  if (*c.id) {
    id = c.id;
    // "hero" is a known speaker and is listed even when no line is his, so the test would notice
    // him entering before the screen closes.
    GameLogicConfig::Instance()->dialogs[id] = Dialogue({"hero", "spectre"}, c.lines);
  }
  Open(id);
  // Three frames leave no time for speakers to move in and out, so the screen has to close without
  // that.
  ASSERT_TRUE(FramesUntil([&] { return screen->GetFormState() == GameForm::kHidden; }, 3));
  for (const char* name : DialogScreen::kSpeakers) EXPECT_FALSE(Speaker(name)->visible) << name;
}

// The last argument names each case after "what", so those strings may hold only letters, digits
// and underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogueThatClosesAtOnce,
    ::testing::Values(ClosingCase{"unknown_id", "", {}}, ClosingCase{"no_lines", "test_empty", {}},
                      ClosingCase{"only_unknown_speakers", "test_ghosts", {{"spectre", "ooh"}, {"spectre", "aah"}}}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rooms_test
