/*
 * Checks the start, stop and destruction of cThread through a small subclass whose body counts
 * passes until it is asked to stop. A thread stays idle until Resume; Suspend or destruction then
 * ends the body's loop. The tests watch it through shared atomic counters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/thread.h"

namespace {
// Declared before the thread in each test, so it outlives the body that writes to it.
struct Counts {
  std::atomic<int> passes{0};
  std::atomic<bool> finished{false};
};

// A body that loops until asked to stop, as the sound refill thread does.
class LoopingThread : public cThread {
 public:
  explicit LoopingThread(Counts* counts) : m_counts(counts) {}
  // Stop must run here: by the time the base destructor runs, the member that Run uses is gone.
  ~LoopingThread() override { Stop(); }
  void Run() override {
    while (!WaitForStop(5)) ++m_counts->passes;
    m_counts->finished = true;
  }

 private:
  Counts* m_counts;
};

// Gives up after 10 s without failing, which leaves the verdict to the caller's checks.
void WaitForPasses(const Counts& c, int n) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (c.passes < n && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

TEST(Thread, DoesNotRunUntilResumed) {
  Counts counts;
  LoopingThread thread(&counts);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(counts.passes, 0);
  thread.Resume();
  WaitForPasses(counts, 2);
  EXPECT_GE(counts.passes, 2);
}

TEST(Thread, DestructionStopsAndJoinsTheBody) {
  Counts counts;
  auto* thread = new LoopingThread(&counts);
  thread->Resume();
  WaitForPasses(counts, 1);
  delete thread;
  EXPECT_TRUE(counts.finished);
  int passes = counts.passes;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(counts.passes, passes);
}

TEST(Thread, SuspendOfARunningThreadEndsItsLoop) {
  Counts counts;
  LoopingThread thread(&counts);
  thread.Resume();
  WaitForPasses(counts, 1);
  thread.Suspend();
  EXPECT_TRUE(thread.StopRequested());
  // The test does not rely on Suspend waiting for the body, so it polls for the end of the loop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!counts.finished && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(counts.finished);
}

TEST(Thread, NeverResumedThreadNeverRuns) {
  Counts counts;
  { LoopingThread thread(&counts); }
  EXPECT_EQ(counts.passes, 0);
  EXPECT_FALSE(counts.finished);
}
}  // namespace
