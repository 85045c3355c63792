/*
 * Drives AnimationState, which turns a clip and a running time into two mesh frames and a blend
 * between them. A clip is added by name, selected with SetAnimation and started with Play; each
 * Advance then moves the time by the clock's step and derives the frames from it. The time counts
 * frames from the clip's start, not seconds, and the frames it yields count from the mesh's first
 * frame. The later tests feed damaged and extreme clips, for which the frames must stay inside the
 * mesh and the times finite.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/render/animation_state.h"
#include "tests/support/frame_clock.h"

namespace {
// A mesh of 30 frames numbered from 5, with the clip "walk" on frames 10..19.
AnimationState Walk(bool loop, float duration = 2.0f) {
  // The mesh holds frames 5 to 34, so clip frame 10 is mesh index 5, which the tests write as 10u
  // - 5u.
  AnimationState a(30, 5);
  a.AddAnimation("walk", AnimationDef{duration, loop, 10, 19});
  a.SetAnimation("walk");
  return a;
}
}  // namespace

TEST(AnimationState, DefaultClipSpansTheFramesAndStandsStill) {
  AnimationState a(5, 0);
  ASSERT_EQ(a.clips.count("def"), 1u);
  EXPECT_EQ(a.clips["def"].end, 4);
  EXPECT_EQ(a.current, "def");
  EXPECT_EQ(a.speed, 0.0f);
  EXPECT_TRUE(a.forward);
  EXPECT_FALSE(a.playing);
  // A mesh without frames gets no default clip.
  EXPECT_TRUE(AnimationState(0, 0).clips.empty());
}

TEST(AnimationState, SetAnimationTakesTheClip) {
  AnimationState a = Walk(true);
  // Speed is intervals over duration: frames 10 to 19 make 9 intervals, and 9 / 2 s = 4.5 frames a
  // second.
  EXPECT_FLOAT_EQ(a.speed, 4.5f);
  EXPECT_EQ(a.start_frame, 10);
  EXPECT_TRUE(a.loop);
  a.AddAnimation("walk", AnimationDef{9.0f, false, 0, 1});
  EXPECT_EQ(a.clips["walk"].duration, 2.0f) << "a clip name keeps its first definition";
}

TEST(AnimationState, ClipWithoutLoopStopsOnItsLastFrame) {
  test_support::FrameClock clock;
  AnimationState a = Walk(false);
  a.Play();
  int steps = 0;
  // The cap of 40 steps ends the loop if the clip fails to stop. Each step adds 0.45 frames, so 9
  // intervals take 20 steps, give or take one for rounding.
  while (a.playing && steps < 40) {
    clock.Step(0.1f);
    a.Advance();
    ++steps;
  }
  EXPECT_NEAR(steps, 20, 1) << "2 s at 4.5 frames a second covers the 9 intervals";
  EXPECT_FALSE(a.playing);
  EXPECT_EQ(a.frame, 19u - 5u);
  EXPECT_EQ(a.blend, 0.0f);
  EXPECT_FLOAT_EQ(a.time, 9.0f);
}

TEST(AnimationState, LoopingClipFoldsOverItsIntervals) {
  AnimationState a = Walk(true);
  // The clip is not started here: Advance still derives the frames from a time set by hand. The 9
  // intervals are the period, so 9.5 folds to 0.5, halfway between clip frames 10 and 11.
  a.time = 9.5f;
  a.Advance();
  EXPECT_FLOAT_EQ(a.time, 0.5f);
  EXPECT_EQ(a.frame, 10u - 5u);
  EXPECT_EQ(a.next_frame, 11u - 5u);
  EXPECT_FLOAT_EQ(a.blend, 0.5f);
  a.time = 8.25f;  // between the last two frames: the last one is only a blend target
  a.Advance();
  EXPECT_EQ(a.frame, 18u - 5u);
  EXPECT_EQ(a.next_frame, 19u - 5u);
}

// A duration of zero gives no usable speed, so the clip keeps playing without moving.
TEST(AnimationState, ZeroDurationStandsAtTheStart) {
  test_support::FrameClock clock;
  AnimationState a = Walk(true, 0.0f);
  a.Play();
  for (int i = 0; i < 5; ++i) {
    clock.Step(0.1f);
    a.Advance();
  }
  EXPECT_TRUE(a.playing);
  EXPECT_EQ(a.time, 0.0f);
  EXPECT_EQ(a.frame, 10u - 5u);
}

TEST(AnimationState, SetTimeTakesOnlyFramesOfTheClip) {
  AnimationState a = Walk(false);
  a.SetTime(5.0f);
  EXPECT_EQ(a.time, 0.0f);
  // SetTime takes a frame number of the clip's own range, not an offset: 12 is stored as 12 - 10 =
  // 2, while 5 and 20 lie outside 10 to 19 and leave the time as it was.
  a.SetTime(12.0f);
  EXPECT_EQ(a.time, 2.0f);
  a.SetTime(20.0f);
  EXPECT_EQ(a.time, 2.0f);
}

TEST(AnimationState, StopGoesToTheStartOrBackwardsToTheEnd) {
  AnimationState a = Walk(false);
  a.Play();
  a.time = 4.0f;
  a.Stop();
  EXPECT_FALSE(a.playing);
  EXPECT_EQ(a.time, 0.0f);
  // Played backwards, the clip begins at its end, so Stop rewinds to 9, the full length.
  a.forward = false;
  a.Stop();
  EXPECT_FLOAT_EQ(a.time, 9.0f);
}

TEST(AnimationState, BackwardsPlayWrapsOrStopsAtTheStart) {
  test_support::FrameClock clock;
  AnimationState looping = Walk(true);
  looping.forward = false;
  looping.Play();
  looping.time = 0.2f;
  clock.Step(0.1f);
  looping.Advance();  // 0.2 - 0.45 < 0: back to the clip's end, which folds to its start
  EXPECT_TRUE(looping.playing);
  EXPECT_EQ(looping.frame, 10u - 5u);

  AnimationState once = Walk(false);
  once.forward = false;
  once.Play();
  once.time = 0.2f;
  clock.Step(0.1f);
  once.Advance();
  EXPECT_FALSE(once.playing);
  EXPECT_EQ(once.time, 0.0f);
}

TEST(AnimationState, SetLoopOnAnotherClipChangesOnlyItsEntry) {
  AnimationState a = Walk(false);
  a.AddAnimation("run", AnimationDef{1.0f, false, 0, 3});
  a.SetLoop("run", true);
  EXPECT_TRUE(a.clips["run"].loop);
  // The state keeps its own loop flag for the current clip, so SetLoop must change both that and
  // the entry when the named clip is the current one.
  EXPECT_FALSE(a.loop);
  a.SetLoop("walk", true);
  EXPECT_TRUE(a.loop);
  EXPECT_TRUE(a.clips["walk"].loop);
}

TEST(AnimationState, FramesBeforeTheMeshsFirstFrameBecomeFrameZeroWithoutBlend) {
  AnimationState a(4, 1);
  a.AddAnimation("a", AnimationDef{1.0f, true, 1, 4});
  a.AddAnimation("b", AnimationDef{1.0f, true, 0, 3});
  a.SetAnimation("a");
  // Clip frame 1 + 2.5 = 3.5 in a mesh that starts at 1: indices 2 and 3, half blended.
  a.time = 2.5f;
  a.Advance();
  EXPECT_EQ(a.frame, 2u);
  EXPECT_EQ(a.next_frame, 3u);
  EXPECT_FLOAT_EQ(a.blend, 0.5f);
  a.SetAnimation("b");
  // Clip frame 0 lies before the mesh's first frame and would give index -1, so both frames become
  // 0.
  a.time = 0.5f;
  a.Advance();
  EXPECT_EQ(a.frame, 0u);
  EXPECT_EQ(a.next_frame, 0u);
  EXPECT_EQ(a.blend, 0.0f);
}

TEST(AnimationState, FramesNeverLeaveTheMesh) {
  AnimationState a(10, 0);
  a.AddAnimation("long", AnimationDef{1.0f, true, 0, 40});
  a.SetAnimation("long");
  // The time points between frames 25 and 26, and each is held to the last mesh frame, 9. The
  // clip's length is not shortened, or the time would have folded to an earlier frame.
  a.time = 25.5f;
  a.Advance();
  EXPECT_EQ(a.frame, 9u);
  EXPECT_EQ(a.next_frame, 9u);
}

TEST(AnimationState, DamagedClipsNeitherHangNorCrash) {
  AnimationState a(10, 0);
  a.AddAnimation("backwards", AnimationDef{1.0f, true, 8, 2});
  a.SetAnimation("backwards");
  a.Play();
  a.time = 3.0f;
  a.Advance();
  EXPECT_LT(a.frame, 10u);
  a.AddAnimation("far", AnimationDef{1.0f, true, 0, 5});
  a.SetAnimation("far");
  // This is beyond the int range, so the time has to be folded before it is converted to a frame
  // number.
  a.time = 3e9f;  // set directly by game code
  a.Advance();
  EXPECT_LT(a.frame, 5u);
  AnimationState none(0, 0);
  none.SetAnimation("missing");
  none.Advance();
  EXPECT_EQ(none.frame, 0u);
}

// Clips a stored scene may hold: frame numbers far apart, and durations too short for a
// speed in frames per second.
struct ExtremeClip {
  const char* what;
  AnimationDef def;
  bool forward;
};
// Found by GoogleTest through the type's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const ExtremeClip& c, std::ostream* os) { *os << c.what; }

class AnimationExtremes : public testing::TestWithParam<ExtremeClip> {};

TEST_P(AnimationExtremes, StayInTheMeshWithFiniteTimes) {
  test_support::FrameClock clock;
  AnimationState a(64, 0);
  a.AddAnimation("clip", GetParam().def);
  a.SetAnimation("clip");
  // The direction is set before Play, so the backwards cases run backwards from their first step.
  a.forward = GetParam().forward;
  a.Play();
  for (int i = 0; i < 4; ++i) {
    clock.Step(0.1f);
    a.Advance();
    EXPECT_TRUE(std::isfinite(a.speed)) << a.speed;
    EXPECT_TRUE(std::isfinite(a.time)) << a.time;
    EXPECT_GE(a.blend, 0.0f);
    EXPECT_LE(a.blend, 1.0f);
    EXPECT_LT(a.frame, 64u);
    EXPECT_LT(a.next_frame, 64u);
  }
  a.Stop();
  EXPECT_TRUE(std::isfinite(a.time)) << a.time;
}

// The first three spans leave the int range when subtracted in int: INT_MAX - INT_MIN is
// 4294967295. The tiny durations overflow the speed instead: 63 / 1e-40 is about 6e41, past the
// largest float of about 3.4e38. A NaN duration compares false with every number, so a test such
// as "not above zero" must be written with that in mind.
const ExtremeClip kExtremeClips[] = {
    {"span_past_int", {2.0f, true, 1610612992, -1400110992}, true},
    {"whole_int_range", {2.0f, true, INT_MIN, INT_MAX}, true},
    {"length_past_int_without_duration", {0.0f, false, INT_MIN, 63}, true},
    {"denormal_duration_looping", {1e-40f, true, 0, 63}, true},
    {"denormal_duration_once", {1e-40f, false, 0, 63}, true},
    {"denormal_duration_backwards", {1e-40f, true, 0, 63}, false},
    {"short_duration_far_frames", {1e-30f, true, 0, 2000000000}, true},
    {"no_number_duration", {std::nanf(""), true, 0, 63}, true},
    {"endless_duration", {INFINITY, true, 0, 63}, false},
};

INSTANTIATE_TEST_SUITE_P(Table, AnimationExtremes, testing::ValuesIn(kExtremeClips),
                         [](const testing::TestParamInfo<ExtremeClip>& info) { return std::string(info.param.what); });

// Unlike a zero duration, which stands at the start, a tiny positive one counts as over after a
// single step: the time lands on the full length of 63 and play ends.
TEST(AnimationState, ClipOfAlmostNoDurationPlaysThroughAtOnce) {
  test_support::FrameClock clock;
  AnimationState a(64, 0);
  a.AddAnimation("flash", AnimationDef{1e-40f, false, 0, 63});
  a.SetAnimation("flash");
  a.Play();
  clock.Step(0.1f);
  a.Advance();
  EXPECT_FALSE(a.playing);
  EXPECT_EQ(a.frame, 63u);
  EXPECT_FLOAT_EQ(a.time, 63.0f);
}
