#include <gtest/gtest.h>

#include "engine/core/timer.h"
#include "platform/testing/mmsystem.h"

namespace {
using platform_testing::AdvanceMultimediaTimeMicroseconds;

class TimerTest : public testing::Test {
 protected:
  void SetUp() override { platform_testing::OverrideMultimediaTime(1000000); }
  void TearDown() override { platform_testing::RestoreMultimediaTime(); }
};

TEST_F(TimerTest, FrameTimeIsClampedToItsBounds) {
  struct Case {
    uint64_t frame_microseconds;
    float published;
  };
  const Case cases[] = {
      {2000000, 0.1f},  // a 2 s frame
      {200, 0.001f},    // 0.2 ms: below the bound
      {0, 0.001f},     {40000, 0.04f}, {100000, 0.1f},
  };
  cTimerManager* timers = cTimerManager::Instance();
  EXPECT_EQ(timers->GetFrameTime(), 0.0f);
  timers->Update();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame_microseconds);
    AdvanceMultimediaTimeMicroseconds(c.frame_microseconds);
    timers->Update();
    EXPECT_NEAR(timers->GetFrameTime(), c.published, 1e-6);
  }
}

// A frame of 20 ms measures the same whether the clock has run a minute or days: the
// animations and the level clock step alike in every run of the program.
TEST_F(TimerTest, AFrameMeasuresTheSameHoweverLongTheClockHasRun) {
  cTimerManager* timers = cTimerManager::Instance();
  timers->Update();
  uint64_t now = 0;  // microseconds the clock has run
  for (uint64_t uptime : {uint64_t{1}, uint64_t{100}, uint64_t{1000}, uint64_t{3 * 3600}, uint64_t{20 * 86400}}) {
    SCOPED_TRACE(testing::Message() << uptime << " s");
    AdvanceMultimediaTimeMicroseconds(uptime * 1000000 - now);
    now = uptime * 1000000;
    timers->Update();
    for (int frame = 0; frame < 3; ++frame) {
      AdvanceMultimediaTimeMicroseconds(20000);
      now += 20000;
      timers->Update();
      EXPECT_EQ(timers->GetFrameTime(), 0.02f) << "frame " << frame;
    }
  }
}

TEST_F(TimerTest, FirstUpdateMeasuresFromConstruction) {
  cTimerManager* timers = cTimerManager::Instance();
  AdvanceMultimediaTimeMicroseconds(25000);
  timers->Update();
  EXPECT_FLOAT_EQ(timers->GetFrameTime(), 0.025f);
  EXPECT_FLOAT_EQ(timers->GetMainTimer()->GetElapsed(), 0.025f);
}

TEST_F(TimerTest, RemovedSlotIsReusedLastInFirstOut) {
  cTimerManager* timers = cTimerManager::Instance();
  ASSERT_EQ(timers->GetTimers().size(), 1u);  // the main timer
  cTimer* a = timers->CreateTimer(0, false);
  cTimer* b = timers->CreateTimer(0, false);
  cTimer* c = timers->CreateTimer(0, false);
  timers->RemoveTimer(b);
  EXPECT_EQ(timers->GetTimers()[2], nullptr);
  timers->RemoveTimer(a);
  cTimer* d = timers->CreateTimer(0, false);
  cTimer* e = timers->CreateTimer(0, false);
  cTimer* f = timers->CreateTimer(0, false);
  EXPECT_EQ(timers->GetTimers(), (std::vector<cTimer*>{timers->GetMainTimer(), d, e, c, f}));

  cTimer stranger(0, false);
  timers->RemoveTimer(&stranger);  // not held: nothing happens
  timers->RemoveTimer(nullptr);
  EXPECT_EQ(timers->GetTimers().size(), 5u);
}

TEST_F(TimerTest, MillisecondTimerSurvivesTheClockWrap) {
  platform_testing::OverrideMultimediaTime(0xFFFFFF00u);
  cTimer timer(0.0f, false);
  AdvanceMultimediaTimeMicroseconds(0x200 * 1000);  // the clock is now 0x100
  EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.512f);
  // A start in the past that reaches back over the wrap.
  platform_testing::OverrideMultimediaTime(100);
  timer.Reset(1.5f);
  EXPECT_FLOAT_EQ(timer.GetElapsed(), 1.5f);
}

TEST(TimerWithoutCapabilities, MainTimerUsesThePerformanceCounter) {
  platform_testing::FailTimeGetDevCaps(true);
  // Stopped millisecond clock: only the performance counter can move.
  platform_testing::OverrideMultimediaTime(0);
  cTimerManager* timers = cTimerManager::Instance();
  cTimer counter(2.0f, true);
  EXPECT_GE(counter.GetElapsed(), 2.0f);
  float before = timers->GetMainTimer()->GetElapsed();
  while (timers->GetMainTimer()->GetElapsed() - before < 0.002f) {
  }
  timers->Update();
  EXPECT_GE(timers->GetFrameTime(), 0.002f);
}
}  // namespace
