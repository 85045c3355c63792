#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {
// Each test runs in its own process, so the generator starts from its process-start state.
TEST(RandomTest, NeverSeededSequence) {
  const int expected[] = {15470, 18256, 20940, 11001, 25170};
  for (int v : expected) EXPECT_EQ(Random(), v);
}

TEST(RandomTest, ChanceIsTakenModuloHundredAndZeroDoesNotDraw) {
  EXPECT_FALSE(RandomChance(0));
  EXPECT_FALSE(RandomChance(100));  // a "100 %" chance never happens
  EXPECT_FALSE(RandomChance(200));
  // None of those drew: the next draw is still the first value, 15470 (70 modulo 100).
  EXPECT_FALSE(RandomChance(150));  // acts as 50: 70 < 50 fails
  EXPECT_TRUE(RandomChance(57));    // 18256 -> 56 < 57
  EXPECT_FALSE(RandomChance(40));   // 20940 -> 40 < 40 fails
  EXPECT_EQ(Random(), 11001);
}

TEST(RandomTest, EveryHelperMakesOneDraw) {
  RandomUnit();
  RandomSigned();
  RandomRange(1, 2);
  RandomAround(0, 1);
  EXPECT_EQ(Random(), 25170);
}

TEST(RandomTest, DerivedValuesFromFirstDraw) {
  EXPECT_FLOAT_EQ(RandomUnit(), 15470.0f / 32768.0f);
  EXPECT_FLOAT_EQ(RandomSigned(), 18256.0f / 32768.0f * 2 - 1);
  EXPECT_FLOAT_EQ(RandomRange(10, 20), 10 + 10 * (20940.0f / 32768.0f));
  EXPECT_EQ(RandomInt(0, 9), 1);  // 11001 % 10
  EXPECT_TRUE(RandomBool());      // 25170 is even
}

TEST(RandomTest, Ranges) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    float u = RandomUnit();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    float s = RandomSigned();
    ASSERT_GE(s, -1.0f);
    ASSERT_LT(s, 1.0f);
    float r = RandomAround(5, 2);
    ASSERT_GE(r, 3.0f);
    ASSERT_LT(r, 7.0f);
    int n = RandomInt(-2, 2);
    ASSERT_GE(n, -2);
    ASSERT_LE(n, 2);
    seen.insert(n);
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(RandomTest, RandomIntDegenerateBoundsDoNotCrash) {
  EXPECT_EQ(RandomInt(4, 4), 4);
  EXPECT_EQ(RandomInt(5, 3), 5);           // reversed bounds: the lower argument
  int full = RandomInt(INT_MIN, INT_MAX);  // the span wraps to zero
  (void)full;
  EXPECT_EQ(RandomInt(INT_MAX, INT_MAX), INT_MAX);
}
}  // namespace

TEST(RandomTest, GeneratorsOfTheirOwnRestartAndLeaveTheGlobalStreamAlone) {
  RandomGenerator own;
  EXPECT_EQ(own.Next(), 15470) << "the same stream as the global one";
  EXPECT_EQ(own.Next(), 18256);
  EXPECT_EQ(Random(), 15470) << "the global stream did not move";
  own.Reset();
  EXPECT_EQ(own.Next(), 15470);
  RandomGenerator seeded(12345);
  RandomGenerator same(12345);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seeded.Next(), same.Next());
  // The global stream restarts too.
  GlobalRandom().Reset();
  EXPECT_EQ(Random(), 15470);
  EXPECT_FALSE(own.NextChance(0));
  EXPECT_EQ(own.State(), 1013904223u) << "one draw since the reset: a chance of 0 draws nothing";
}
