/*
 * Checks the results and error codes of the multimedia timer calls, then steps a substitute clock
 * to test rounding and wrap-around.
 */
#include <gtest/gtest.h>

#include "platform/mmsystem.h"
#include "platform/testing/mmsystem.h"

namespace {
TEST(MultimediaTimer, CapabilitiesOfferOneMillisecond) {
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof(caps)), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  // One byte too few for the structure is refused.
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps) - 1), TIMERR_NOCANDO);
  platform_testing::FailTimeGetDevCaps(true);
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps)), TIMERR_NOCANDO);
}

TEST(MultimediaTimer, FakeClockCountsWholeMillisecondsAndWraps) {
  platform_testing::OverrideMultimediaTime(0xFFFFFFFEu);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFEu);
  platform_testing::AdvanceMultimediaTimeMicroseconds(999);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFEu);
  // 999 + 2001 microseconds make 3 whole milliseconds, and 0xFFFFFFFE + 3 wraps to 1.
  platform_testing::AdvanceMultimediaTimeMicroseconds(2001);
  EXPECT_EQ(timeGetTime(), 1u);
  platform_testing::RestoreMultimediaTime();
  DWORD a = timeGetTime();
  DWORD b = timeGetTime();
  // Unsigned subtraction stays correct across a wrap.
  EXPECT_LE(b - a, 1000u);  // the real clock moves forward only
}
}  // namespace
