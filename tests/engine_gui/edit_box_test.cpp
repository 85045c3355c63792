/*
 * Drives a GUIEditBox through real window messages and checks its text, cursor, scroll and visible
 * part after the frame that handled them. A test builds a list of LoopFrames with Keys, and
 * nothing in the list happens until RunLoop plays it: one callback prepares the box and posts the
 * keys, the other checks the result. The box lives across frames, so text, cursor, scroll and the
 * insert or overwrite mode carry from one entry to the next until Make replaces it. Properties and
 * the blink are checked directly, without the loop.
 */
#include "engine/gui/gui_edit_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "button_test_frame.h"
#include "engine/core/text.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_static.h"
#include "tests/engine_gui/font_test_util.h"

namespace {
// A key script: characters stand for themselves; <L> <R> <H> <E> <B> <D> <I> are Left,
// Right, Home, End, Backspace, Delete and Insert.
void PostKeys(HWND window, const std::string& script) {
  for (size_t i = 0; i < script.size(); ++i) {
    // A '<' without a '>' two places on is posted as an ordinary character. A letter in brackets
    // that the switch lacks still posts a key-down, with key code 0.
    if (script[i] == '<' && i + 2 < script.size() && script[i + 2] == '>') {
      WPARAM vk = 0;
      switch (script[i + 1]) {
        case 'L': vk = GUIEditBox::kLeft; break;
        case 'R': vk = GUIEditBox::kRight; break;
        case 'H': vk = GUIEditBox::kHome; break;
        case 'E': vk = GUIEditBox::kEnd; break;
        case 'B': vk = GUIEditBox::kBack; break;
        case 'D': vk = GUIEditBox::kDelete; break;
        case 'I': vk = GUIEditBox::kInsert; break;
      }
      PostMessageA(window, WM_KEYDOWN, vk, 0);
      // With the loop's own increment this passes all three characters of "<L>".
      i += 2;
    } else {
      // The cast keeps bytes above 0x7F positive: "\xE9" goes out as 0xE9, where a signed char
      // would be sign-extended into a huge WPARAM.
      PostMessageA(window, WM_CHAR, static_cast<unsigned char>(script[i]), 0);
    }
  }
}

// Keys typed into one edit box made anew for each script.
class EditBoxTest : public widget_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    if (HasFatalFailure()) return;
    font_test::AddTestFont(owned);  // every glyph 10 units wide
    // Slot 1 is the one Make selects through "font_id", so the font has to be in place before a
    // box is made.
    gui->font_list->SetFont(1, new GUIFont(FontHandle("fonts\\test")));
    MountSounds({"audio/game/text"});
    Listen("audio\\game\\text");
  }
  void TearDown() override {
    // The font holds the test's font resources, which go with the fixture.
    if (gui && gui->font_list) gui->font_list->SetFont(1, nullptr);
    WidgetTest::TearDown();
  }

  // Replaces the box of the previous script. The last one needs no delete here, since it is a
  // child of user and WidgetTest::TearDown deletes those. The default width of 100 holds ten of
  // the 10-unit glyphs.
  GUIEditBox* Make(int text_length = 255, float text_width = 100) {
    delete box;
    box = new GUIEditBox("edit", user);
    box->SetProperty("font_id", "1");
    box->SetProperty("text_length", std::to_string(text_length));
    box->SetProperty("text_width", std::to_string(text_width));
    box->SetEventHandler("on_change", recorder.Handler(&gui_test::Recorder::OnChange));
    // The recorder outlives the boxes, so calls left from an earlier one are dropped here.
    recorder.calls.clear();
    return box;
  }
  // A frame that posts the keys of the script after before().
  LoopFrame Keys(const std::string& keys, std::function<void()> after, std::function<void()> before = nullptr) {
    HWND window = application->GetWindow();
    // before() runs ahead of the posting, so a box made or disabled there is already in that state
    // when the keys reach it.
    return LoopFrame{[before, keys, window] {
                       if (before) before();
                       PostKeys(window, keys);
                     },
                     std::move(after)};
  }

  std::string Text() const { return ToUtf8(box->text); }
  std::string Visible() const { return ToUtf8(box->text_static->text); }

  font_test::OwnedResources owned;
  GUIEditBox* box = nullptr;
  gui_test::Recorder recorder;
};

// The keys of one frame and what the box must hold after it. An empty visible text is a real
// expectation (the zero-width script has one), hence the "\x01" marker for "not checked".
struct ScriptStep {
  std::string keys;
  std::string text;
  int cursor;
  int scroll = -1;               // -1: not checked
  std::string visible = "\x01";  // not checked
};
struct KeyScript {
  const char* name;
  int text_length;
  float text_width;
  std::vector<ScriptStep> steps;
};

// At the length limit the cursor rests on the last character instead of after it: with limit 3,
// "abcd" gives "abc" and cursor 2. Backspace there removes the character under the cursor, giving
// "ab" with the cursor still 2; the text is no longer full, so the next one removes the character
// before it, giving "a" and 1. A full text refuses inserted characters but still accepts
// overwriting ones.
TEST_F(EditBoxTest, KeyScripts) {
  // The end scroll leaves one slot for the cursor: 20 characters in ten slots scroll to 11,
  // showing nine. Moving right to the tenth slot scrolls five on, but not past the end scroll, so
  // 12 characters stop at 3. Moving left or deleting back onto the first visible character scrolls
  // five back, but not below 0: nine backspaces from 20 reach cursor 11, equal to the scroll,
  // which becomes 6.
  const KeyScript scripts[] = {
      {"insert and overwrite", 255, 100, {{"abc", "abc", 3}, {"<L><L>x", "axbc", 2}, {"<I>y", "axyc", 3}}},
      {"delete at the end and at the start",
       255,
       100,
       {{"abc<D>", "abc", 3}, {"<H><D>", "bc", 0}, {"<D><D><D>", "", 0}}},
      {"backspace at 0 and after the end", 255, 100, {{"abc<H><B>", "abc", 0}, {"<E><B>", "ab", 2}}},
      {"backspace on the last character of a text that is not full",
       255,
       100,
       {{"abc<L><B>", "ac", 1}, {"<B>", "c", 0}}},
      {"backspace on the last character of a full text",
       3,
       100,
       {{"abcd", "abc", 2}, {"<B>", "ab", 2}, {"<B>", "a", 1}}},
      {"the length limit", 3, 100, {{"abcd", "abc", 2}, {"<H>xy", "abc", 0}, {"<I>xy", "xyc", 2}}},
      {"a length below 1 holds one character", 0, 100, {{"ab", "a", 0}, {"<B>", "", 0}, {"z", "z", 0}}},
      {"home, end, left and right at their ends",
       255,
       100,
       {{"ab<R><R>", "ab", 2}, {"<H><L><L>", "ab", 0}, {"<E>", "ab", 2}, {"<L><R>", "ab", 2}}},
      {"characters the font lacks are ignored, a space is not", 255, 100, {{"a\xE9 b", "a b", 3}}},
      // Ten slots of 10 units: the text before the cursor and the cursor itself.
      {"typing scrolls to keep the cursor in view",
       255,
       100,
       {{"abcdefghijklmnopqrst", "abcdefghijklmnopqrst", 20, 11, "lmnopqrst"},
        {"<H>", "abcdefghijklmnopqrst", 0, 0, "abcdefghij"},
        {"<R><R><R><R><R><R><R><R>", "abcdefghijklmnopqrst", 8, 0, "abcdefghij"},
        {"<R>", "abcdefghijklmnopqrst", 9, 5, "fghijklmno"},  // five on
        {"<L><L><L>", "abcdefghijklmnopqrst", 6, 5, "fghijklmno"},
        {"<L>", "abcdefghijklmnopqrst", 5, 0, "abcdefghij"},  // onto the first visible: five back
        {"<E>", "abcdefghijklmnopqrst", 20, 11, "lmnopqrst"}}},
      {"scrolling stops at the end scroll and at 0",
       255,
       100,
       {{"abcdefghijkl<H><R><R><R><R><R><R><R><R><R>", "abcdefghijkl", 9, 3, "defghijkl"},
        {"<L><L><L><L><L><L>", "abcdefghijkl", 3, 0, "abcdefghij"}}},
      {"backspace onto the first visible character scrolls back",
       255,
       100,
       {{"abcdefghijklmnopqrst<B><B><B><B><B><B><B><B><B>", "abcdefghijk", 11, 6, "ghijk"}}},
      {"a cursor wider than the visible width does not hang the scroll",
       255,
       0,
       {{"abc", "abc", 3, 3, ""}, {"<H><R>", "abc", 1}}},
  };
  std::vector<LoopFrame> list;
  for (const KeyScript& script : scripts) {
    for (size_t i = 0; i < script.steps.size(); ++i) {
      const ScriptStep& step = script.steps[i];
      std::function<void()> make;
      // Only the first step makes a box; later steps continue from the state the previous one
      // left.
      if (i == 0) make = [this, &script] { Make(script.text_length, script.text_width); };
      // The checks hold references into scripts, so that array must stay alive until RunLoop
      // returns; i changes in the loop and is copied.
      list.push_back(Keys(
          step.keys,
          [this, &script, &step, i] {
            SCOPED_TRACE(std::string(script.name) + ", step " + std::to_string(i) + " \"" + step.keys + "\"");
            EXPECT_EQ(Text(), step.text);
            EXPECT_EQ(box->cursor, step.cursor);
            if (step.scroll >= 0) {
              EXPECT_EQ(box->scroll, step.scroll);
            }
            if (step.visible != "\x01") {
              EXPECT_EQ(Visible(), step.visible);
            }
          },
          make));
    }
  }
  RunLoop(std::move(list));
}

TEST_F(EditBoxTest, EverythingTypedWithinOneFrameArrivesWithOneEventAndOneSound) {
  std::vector<LoopFrame> list;
  // A frame without keys makes the box, and Played() silences whatever was already sounding, so
  // that the next frame counts only its own sound.
  list.push_back(Keys(
      "", [this] { Played(); }, [this] { Make(); }));
  // Five steps left from 11 put the cursor at 6, before "world", where "big " goes in.
  list.push_back(Keys("Hello world<L><L><L><L><L>big ", [this] {
    EXPECT_EQ(Text(), "Hello big world");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"on_change:edit"}));
    EXPECT_EQ(Played(), "audio\\game\\text");
  }));
  // Keys that change no text play nothing and fire nothing.
  list.push_back(Keys("<H><E><I><I>", [this] {
    // Still the one call from the typing frame. The second Insert also puts the box back in insert
    // mode.
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(Played(), "");
  }));
  // A frame without keys is not handled at all.
  list.push_back(Keys("", [this] { EXPECT_FALSE(box->HandleInput()); }));
  // A disabled box takes no keys.
  list.push_back(Keys(
      "abc",
      [this] {
        EXPECT_EQ(Text(), "Hello big world");
        EXPECT_FALSE(box->HandleInput());
      },
      [this] { box->SetEnable(false); }));
  RunLoop(std::move(list));
}

TEST_F(EditBoxTest, TextPropertyMovesTheCursorToTheEndAndFiresOnlyOnAChange) {
  Make();
  box->SetProperty("text", "caf\xC3\xA9 au lait");
  EXPECT_EQ(box->text, u"caf\u00E9 au lait");
  // The cursor counts UTF-16 units, not bytes: the text is 13 bytes in UTF-8 but 12 characters.
  EXPECT_EQ(box->cursor, 12);
  EXPECT_EQ(*box->GetProperty("text"), "caf\xC3\xA9 au lait");
  EXPECT_EQ(recorder.calls.size(), 1u);
  box->SetProperty("text", "caf\xC3\xA9 au lait");
  // Setting the same text again leaves the count at one.
  EXPECT_EQ(recorder.calls.size(), 1u);

  // Just the first character of the value is taken, and it reaches the static that draws the
  // cursor too.
  box->SetProperty("cursor_char", "|x");
  EXPECT_EQ(box->cursor_char, u'|');
  EXPECT_EQ(box->cursor_static->text, u"|");
  EXPECT_EQ(*box->GetProperty("cursor_char"), "|");
  box->SetProperty("text_offset", "4 6");
  EXPECT_FLOAT_EQ(box->text_offset.y, 6);
  box->SetProperty("font_color", "1 0.5 0.25 1");
  EXPECT_FLOAT_EQ(box->font_color.g, 0.5f);
  EXPECT_EQ(*box->GetProperty("font_id"), "1");
  EXPECT_EQ(box->cursor_static->font_id, 1);
  // Make passes std::to_string(100.0f), which writes six decimals.
  EXPECT_EQ(*box->GetProperty("text_width"), "100.000000");
}

// Both ends of a phase belong to what follows: 0.4 is already hidden and 0.8 shown again. The
// cycle repeats every 0.8, so 1.25 falls at 0.45 of the second one, in its hidden half.
TEST(EditBoxBlink, TheCursorShowsForFourTenthsThenHidesAsLong) {
  const struct {
    float t;
    bool shown;
  } cases[] = {{0, true}, {0.39f, true}, {0.4f, false}, {0.79f, false}, {0.8f, true}, {1.25f, false}};
  for (const auto& c : cases) EXPECT_EQ(GUIEditBox::CursorShown(c.t), c.shown) << c.t;
}
}  // namespace
