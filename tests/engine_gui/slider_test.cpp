/*
 * Drives a slider and a scroll bar through properties and simulated mouse frames, and checks the
 * value, the thumb's place and the change events. The thumb is a child widget called "toddler",
 * placed along the track by the value, which runs from 0 to 100 unless a test changes the range.
 * Holding the button on the thumb drags it, while holding it on the bare track pages the value by
 * 5 a frame toward the cursor. Each test builds its widget with the fixture's Make and feeds Frame
 * a cursor position and a button state; changes are gathered in the shared recorder.
 */
#include "engine/gui/gui_slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "button_test_frame.h"
#include "engine/gui/gui_button.h"

namespace {
// A horizontal track from (100, 100) to (300, 132), 200 units long, and a vertical one
// from (100, 100) to (132, 300); the thumbs are authored at the track's start: the left
// end of a horizontal track, the top end of a vertical one.
class SliderTest : public widget_test::WidgetTest {
 protected:
  // Builds a widget of type S below `user`, with models for its track and thumb and a recorded
  // "on_change". Tests that loop over cases delete it at the end of each round, because every one
  // is placed at the same corner and would otherwise lie under the next.
  template <class S = GUISlider>
  S* Make(int orientation) {
    S* s = new S(orientation == GUI_ORIENTATION_HORIZONTAL ? "h" : "v", user);
    if (orientation == GUI_ORIENTATION_HORIZONTAL) {
      s->visual.SetModel(Box(100, 100, 300, 132));
      s->toddler->visual.SetModel(Box(100, 100, 132, 132));
    } else {
      s->SetProperty("orientation", "GUI_ORIENTATION_VERTICAL");
      s->visual.SetModel(Box(100, 100, 132, 300));
      s->toddler->visual.SetModel(Box(100, 268, 132, 300));
    }
    s->SetEventHandler("on_change", recorder.Handler(&gui_test::Recorder::OnChange));
    // Brings the world matrices in line with the models just set, before a frame tests the cursor
    // against them.
    gui->root->UpdateWorldMatrix();
    return s;
  }
  // The thumb's world box as it is drawn.
  const BoundingBox& Thumb(GUISlider* s) { return s->toddler->visual.GetModel()->bounds.world; }

  gui_test::Recorder recorder;
};

TEST_F(SliderTest, ValuesAreClampedWithTheMinimumTestedFirstAndChangesFireOnce) {
  GUISlider* s = Make(GUI_ORIENTATION_HORIZONTAL);
  // The rows build on each other and `events` is a running total. Setting 150 clamps to 100 and
  // fires once; setting 100 again changes nothing and stays silent. With "min" at 120 and "max"
  // still 100, the value 100 is raised to 120, and "max" 130 then has nothing to correct. Lowering
  // "max" to 125 pulls 125.5 down and fires the fifth event.
  const struct {
    const char* property;
    const char* text;
    float value;
    size_t events;
  } steps[] = {
      {"cur", "150", 100, 1}, {"cur", "100", 100, 1},      {"cur", "-3", 0, 2},
      {"page", "7", 0, 2},    {"min", "120", 120, 3},  // beyond max: the minimum wins
      {"max", "130", 120, 3}, {"cur", "125.5", 125.5f, 4}, {"max", "125", 125, 5},
  };
  for (const auto& step : steps) {
    s->SetProperty(step.property, step.text);
    EXPECT_FLOAT_EQ(s->value, step.value) << step.property << " " << step.text;
    EXPECT_EQ(recorder.calls.size(), step.events) << step.property << " " << step.text;
  }
  // Numbers read back with six decimals, whatever form they were set in.
  EXPECT_EQ(*s->GetProperty("cur"), "125.000000");
  EXPECT_EQ(*s->GetProperty("min"), "120.000000");
  EXPECT_EQ(*s->GetProperty("max"), "125.000000");
  EXPECT_EQ(*s->GetProperty("page"), "7.000000");
  EXPECT_EQ(recorder.calls.back(), "on_change:h");
}

TEST_F(SliderTest, OnlyTheExactHorizontalNameMakesAHorizontalSlider) {
  GUISlider* s = Make(GUI_ORIENTATION_HORIZONTAL);
  EXPECT_EQ(*s->GetProperty("orientation"), "GUI_ORIENTATION_HORIZONTAL");
  const struct {
    const char* text;
    int orientation;
  } cases[] = {{"GUI_ORIENTATION_VERTICAL", 1},
               {"GUI_ORIENTATION_HORIZONTAL", 0},
               {"horizontal", 1},
               {"", 1},
               {"GUI_ORIENTATION_HORIZONTAL ", 1}};
  for (const auto& c : cases) {
    // Starts each case from horizontal, so that a 1 comes from the text under test and not from
    // the row before.
    s->SetProperty("orientation", "GUI_ORIENTATION_HORIZONTAL");
    s->SetProperty("orientation", c.text);
    EXPECT_EQ(s->orientation, c.orientation) << "\"" << c.text << "\"";
    EXPECT_EQ(*s->GetProperty("orientation"),
              c.orientation ? "GUI_ORIENTATION_VERTICAL" : "GUI_ORIENTATION_HORIZONTAL");
  }
}

TEST_F(SliderTest, TheThumbTakesItsShareOfTheFreeLength) {
  // The thumb can travel the track less its own length, 200 - 32 = 168 units. Value 50 of 0 to 100
  // is half of that, 84; in a vertical slider the offset is taken from y.
  const struct {
    int orientation;
    float value;
    float dx, dy;
  } cases[] = {
      {GUI_ORIENTATION_HORIZONTAL, 0, 0, 0},     {GUI_ORIENTATION_HORIZONTAL, 50, 84, 0},
      {GUI_ORIENTATION_HORIZONTAL, 100, 168, 0}, {GUI_ORIENTATION_VERTICAL, 50, 0, -84},
      {GUI_ORIENTATION_VERTICAL, 100, 0, -168},  // down as the value grows
  };
  for (const auto& c : cases) {
    GUISlider* s = Make(c.orientation);
    s->SetValue(c.value);
    Frame(600, 600, false);
    const BoundingBox& thumb = Thumb(s);
    const float x0 = 100, y0 = c.orientation == GUI_ORIENTATION_HORIZONTAL ? 100 : 268;
    EXPECT_FLOAT_EQ(thumb.min.x, x0 + c.dx) << c.orientation << " at " << c.value;
    EXPECT_FLOAT_EQ(thumb.min.y, y0 + c.dy) << c.orientation << " at " << c.value;
    // The thumb's model is authored in place, so its matrix holds only the offset: at value 50 the
    // box starts at x 184 while the matrix moves it by 84.
    EXPECT_FLOAT_EQ(s->toddler->world_matrix.m[3][0], c.dx);
    delete s;
  }
}

TEST_F(SliderTest, DraggingFollowsTheMovementAtTheRangeOverTheTrackLength) {
  GUISlider* s = Make(GUI_ORIENTATION_HORIZONTAL);
  // A frame with the button up comes first, so that the next one counts as a fresh press.
  Frame(116, 116, false);
  Frame(116, 116, true);  // on the thumb
  EXPECT_TRUE(s->dragging);
  EXPECT_FLOAT_EQ(s->value, 0);
  // The cursor's 10 units count as 10 * 100 / 200 = 5. The divisor is the whole track and not the
  // 168 free units, so the thumb itself moves only 8.4.
  Frame(126, 116, true);
  EXPECT_FLOAT_EQ(s->value, 5);
  Frame(126, 400, true);  // off the track, still held: y does not count
  EXPECT_FLOAT_EQ(s->value, 5);
  // Moving 30 units back is worth -15, and 5 - 15 is clamped to 0.
  Frame(96, 400, true);
  EXPECT_FLOAT_EQ(s->value, 0);
  // The frame that releases the button ends the drag without applying its movement: the 54 units
  // from 96 to 150 would have been worth 27.
  Frame(150, 400, false);
  EXPECT_FALSE(s->dragging);
  Frame(170, 400, false);
  EXPECT_FLOAT_EQ(s->value, 0);
  // One event for 0 to 5 and one for 5 to 0; pressing, moving across the axis and releasing add
  // none.
  EXPECT_EQ(recorder.calls.size(), 2u);

  GUISlider* v = Make(GUI_ORIENTATION_VERTICAL);
  Frame(116, 284, false);
  Frame(116, 284, true);
  Frame(116, 274, true);  // 10 units down: the value grows
  EXPECT_FLOAT_EQ(v->value, 5);
}

// Holding the button on the track off the thumb pages the value every frame until the
// thumb is under the cursor, which then drags it.
TEST_F(SliderTest, PagingMovesTheThumbTowardTheCursorInBothOrientations) {
  // A horizontal thumb at value v covers x from 100 + 1.68 v to 132 + 1.68 v. To reach 250 from
  // the left, v must be at least 70.2, so pages of 5 stop at 75, where it covers 226 to 258.
  // Coming from 100 toward 150, v must fall to 29.8 or less, which gives 25. The vertical cases
  // are the same sums counted down from y 268 and 300.
  const struct {
    const char* what;
    int orientation;
    float start;
    int x, y;
    float end;
  } cases[] = {
      {"right of a horizontal thumb", GUI_ORIENTATION_HORIZONTAL, 0, 250, 116, 75},
      {"left of a horizontal thumb", GUI_ORIENTATION_HORIZONTAL, 100, 150, 116, 25},
      {"below a vertical thumb", GUI_ORIENTATION_VERTICAL, 0, 116, 150, 75},
      {"above a vertical thumb", GUI_ORIENTATION_VERTICAL, 100, 116, 250, 25},
  };
  for (const auto& c : cases) {
    GUISlider* s = Make(c.orientation);
    s->SetValue(c.start);
    Frame(c.x, c.y, false);
    Frame(c.x, c.y, true);
    EXPECT_FLOAT_EQ(s->value, c.start + (c.end > c.start ? 5 : -5)) << c.what << ": one page a frame";
    // Fourteen more pages are enough to get from 5 to 75; the frames left over show that the value
    // then rests.
    for (int i = 0; i < 30; ++i) Frame(c.x, c.y, true);
    EXPECT_FLOAT_EQ(s->value, c.end) << c.what;
    EXPECT_TRUE(s->dragging) << c.what;
    EXPECT_TRUE(gui_widget::PointInWindowRect(s->toddler, Vec2(c.x, c.y))) << c.what;
    Frame(c.x, c.y, false);
    delete s;
  }
}

// A track wider across its axis than its thumb: the button held on the track beside the
// thumb, within the thumb's range along the axis, pages no further.
TEST_F(SliderTest, PagingStopsWhenTheThumbIsUnderTheCursorAlongTheTrack) {
  // The cursor stands 150 units along the cross axis, beyond the thumb's edge at 132 but inside
  // the widened track that ends at 164. It can therefore never be on the thumb, and the paging has
  // to stop by position along the track alone.
  const struct {
    const char* what;
    int orientation;
    int x, y;
    float end;
  } cases[] = {
      {"above a horizontal thumb", GUI_ORIENTATION_HORIZONTAL, 116, 150, 0},
      {"right of it, then above it", GUI_ORIENTATION_HORIZONTAL, 250, 150, 75},
      {"beside a vertical thumb", GUI_ORIENTATION_VERTICAL, 150, 284, 0},
      {"below it, then beside it", GUI_ORIENTATION_VERTICAL, 150, 150, 75},
  };
  for (const auto& c : cases) {
    GUISlider* s = Make(c.orientation);
    // The tracks of Make, 64 units across instead of 32.
    if (c.orientation == GUI_ORIENTATION_HORIZONTAL) s->visual.SetModel(Box(100, 100, 300, 164));
    else s->visual.SetModel(Box(100, 100, 164, 300));
    gui->root->UpdateWorldMatrix();
    Frame(c.x, c.y, false);
    std::vector<float> values;
    for (int i = 0; i < 30; ++i) {
      Frame(c.x, c.y, true);
      values.push_back(s->value);
    }
    // The last ten values must all be equal, not just the final one: a thumb that stepped past the
    // cursor and back would swing between two pages and could still end on the right number.
    EXPECT_EQ(std::vector<float>(values.end() - 10, values.end()), std::vector<float>(10, c.end)) << c.what;
    EXPECT_FALSE(s->dragging) << c.what << ": the cursor is off the thumb";
    Frame(c.x, c.y, false);
    delete s;
  }
}

// A drag lasts while the slider sees the button held: hidden, disabled or shut out by a
// modal window's capture, it forgets the drag, so a later hold elsewhere moves nothing.
TEST_F(SliderTest, ADragIsForgottenWhenTheSliderMissesTheInput) {
  enum Interruption { kHidden, kDisabled, kCaptured };
  const char* const names[] = {"hidden", "disabled", "captured"};
  for (const Interruption interruption : {kHidden, kDisabled, kCaptured}) {
    SCOPED_TRACE(names[interruption]);
    GUISlider* s = Make(GUI_ORIENTATION_HORIZONTAL);
    GUIWindow* modal = new GUIWindow("modal", user);
    // Switches the chosen interruption on or off, so that all three ways of missing input run
    // through the same mouse frames.
    auto interrupt = [&](bool on) {
      switch (interruption) {
        case kHidden: s->SetVisible(!on); break;
        case kDisabled: s->SetEnable(!on); break;
        case kCaptured: on ? user->SetCapture(modal) : user->SetCapture(nullptr); break;
      }
    };
    Frame(116, 116, false);
    Frame(116, 116, true);  // on the thumb
    ASSERT_TRUE(s->dragging);
    interrupt(true);
    Frame(116, 400, false);  // released unseen, off the track
    Frame(116, 400, true);   // and held again there
    interrupt(false);
    // The slider last saw the button held and sees it held again now, with the release in between
    // missed. If the old drag were still alive, the way from x 116 to 200 would add 84 * 100 / 200
    // = 42.
    Frame(200, 400, true);
    EXPECT_FALSE(s->dragging);
    EXPECT_FLOAT_EQ(s->value, 0);
    // Releases the button before the widgets go, so the next case does not begin with a held
    // button.
    Frame(200, 400, false);
    delete modal;
    delete s;
  }
}

TEST_F(SliderTest, AnEmptyRangeHasItsThumbAtTheStartAndIgnoresDrags) {
  GUISlider* s = Make(GUI_ORIENTATION_HORIZONTAL);
  // Raising the minimum lifts the value from 0 to 50 and fires an event; that one is cleared below
  // so that only the drag can add to the list.
  s->SetProperty("min", "50");
  s->SetProperty("max", "50");
  EXPECT_FLOAT_EQ(s->value, 50);
  recorder.calls.clear();
  Frame(116, 116, false);
  EXPECT_FLOAT_EQ(Thumb(s).min.x, 100);
  Frame(116, 116, true);
  // The 34 units moved are scaled by a range of 0 and so change nothing. The thumb's share of an
  // empty range has no meaning either, and its place is taken to be the start.
  Frame(150, 116, true);
  EXPECT_FLOAT_EQ(s->value, 50);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_FLOAT_EQ(Thumb(s).min.x, 100);
}

TEST_F(SliderTest, ADisabledSliderTakesNoInputAndDisablesItsThumb) {
  GUISlider* s = Make(GUI_ORIENTATION_HORIZONTAL);
  // This point is on the track but off the thumb, so it is the slider itself that shows the hover.
  Frame(250, 116, false);
  EXPECT_EQ(s->state, GUISlider::kHover);
  s->SetEnable(false);
  EXPECT_EQ(s->state, GUISlider::kDisabled);
  EXPECT_EQ(s->toddler->GetState(), GUIButton::kDisabled);
  EXPECT_FALSE(s->HandleInput());
  // Two held frames here would page an enabled slider to 10.
  Frame(250, 116, true);
  Frame(250, 116, true);
  EXPECT_FLOAT_EQ(s->value, 0);
  s->SetEnable(true);
  EXPECT_EQ(s->state, GUISlider::kNormal);
  EXPECT_TRUE(s->toddler->enabled);
}

TEST_F(SliderTest, ScrollArrowsStepByOneAtMostEveryFifthOfASecond) {
  GUIScroll* s = Make<GUIScroll>(GUI_ORIENTATION_HORIZONTAL);
  // The arrows stand clear of the track, which ends at x 300, so a press on one cannot page the
  // slider as well.
  s->increment->visual.SetModel(Box(400, 100, 432, 132));
  s->decrement->visual.SetModel(Box(450, 100, 482, 132));
  s->SetValue(10);
  recorder.calls.clear();
  const int inc = 416, dec = 466, y = 116;
  // An arrow acts on the release, and `dt` adds up between steps. The first release steps 10 to 9.
  // The next comes 0.05 + 0.05 = 0.1 s later and is ignored; the third comes 0.3 s after the step
  // and gives 8.
  const struct {
    int x;
    bool down;
    float dt;
    float value;
  } frames[] = {
      {inc, false, 0.05f, 10}, {inc, true, 0.05f, 10}, {inc, false, 0.05f, 9},  // "_inc" lowers
      {inc, true, 0.05f, 9},   {inc, false, 0.05f, 9},                          // 0.1 s later: ignored
      {inc, false, 0.1f, 9},   {inc, true, 0.05f, 9},  {inc, false, 0.05f, 8},  // 0.3 s later
      {dec, false, 0.1f, 8},   {dec, true, 0.1f, 8},   {dec, false, 0.1f, 9},   // "_dec" raises
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    Frame(frames[i].x, y, frames[i].down, frames[i].dt);
    EXPECT_FLOAT_EQ(s->value, frames[i].value) << "frame " << i;
  }
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"on_change:h", "on_change:h", "on_change:h"}));

  // Disabling the scroll bar must carry over to the three child widgets, which take input of their
  // own.
  s->SetEnable(false);
  EXPECT_FALSE(s->increment->enabled);
  EXPECT_FALSE(s->decrement->enabled);
  EXPECT_FALSE(s->toddler->enabled);
}

TEST_F(SliderTest, ScrollPropertiesReachTheArrowsAndTheThumbSoundsFollowTheSize) {
  GUIScroll* s = Make<GUIScroll>(GUI_ORIENTATION_HORIZONTAL);
  EXPECT_EQ(s->increment->name, "h_inc");
  EXPECT_EQ(s->decrement->name, "h_dec");
  EXPECT_EQ(s->toddler->name, "h_toddler");
  // The prefix picks the arrow and the rest is set on it as an ordinary property. The twelve
  // numbers are four rows of three, so 20 lands in m[3][1], and the other arrow keeps its unit
  // matrix.
  s->SetProperty("inc_matrix", "2 0 0 0 3 0 0 0 1 10 20 0");
  EXPECT_FLOAT_EQ(s->increment->local_matrix.m[0][0], 2);
  EXPECT_FLOAT_EQ(s->increment->local_matrix.m[3][1], 20);
  EXPECT_FLOAT_EQ(s->decrement->local_matrix.m[0][0], 1);
  s->SetProperty("dec_model", "scene\\arrow");
  EXPECT_EQ(*s->decrement->GetProperty("model"), "scene\\arrow");

  // The size is stored and also becomes the x and y scale of the thumb's own matrix.
  s->SetProperty("toddler_size", "20 40");
  EXPECT_FLOAT_EQ(s->toddler_width, 20);
  EXPECT_FLOAT_EQ(s->toddler_height, 40);
  EXPECT_FLOAT_EQ(s->toddler->local_matrix.m[0][0], 20);
  EXPECT_FLOAT_EQ(s->toddler->local_matrix.m[1][1], 40);
}
}  // namespace
