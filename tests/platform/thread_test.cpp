/*
 * Exercises the platform layer's Win32 threads and events: suspend counts, exit codes, stop
 * requests, reset modes and refused handles. The thread tests pass a Body to one of two thread
 * procedures and read back through it what the thread did. A body that waits for its own stop
 * needs its handle before it runs, so such a thread is created suspended, given the handle and
 * then resumed. Body lives on the test's stack, so the thread must have ended before the test
 * returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32_error.h"
#include "platform/win32_handle.h"
#include "platform/win32_thread.h"

namespace {
struct Body {
  std::atomic<int> runs{0};
  std::atomic<DWORD> id{0};
  // Not atomic, so it must be written before the thread is resumed.
  HANDLE self = nullptr;  // for bodies that wait for their stop request
  std::atomic<bool> stopped{false};
};

DWORD WINAPI CountOnce(LPVOID p) {
  auto* b = static_cast<Body*>(p);
  b->id = GetCurrentThreadId();
  ++b->runs;
  return 42;
}

DWORD WINAPI LoopUntilStopped(LPVOID p) {
  auto* b = static_cast<Body*>(p);
  ++b->runs;
  // A false result sends the loop back to wait up to another 1000 ms, so the body ends only once a
  // stop is reported.
  while (!platform::WaitForThreadStop(b->self, 1000)) {
  }
  b->stopped = true;
  return 0;
}

TEST(Thread, SuspendedThreadRunsOnlyWhenItsCountReachesZero) {
  Body body;
  DWORD id = 123;
  HANDLE t = CreateThread(nullptr, 0, CountOnce, &body, CREATE_SUSPENDED, &id);
  ASSERT_NE(t, nullptr);
  // Both calls return the count from before they act: creation leaves 1, SuspendThread returns 1
  // and makes it 2, ResumeThread returns 2 and leaves 1, so the thread still may not run.
  EXPECT_EQ(SuspendThread(t), 1u);
  EXPECT_EQ(ResumeThread(t), 2u);
  EXPECT_EQ(WaitForSingleObject(t, 50), WAIT_TIMEOUT);
  EXPECT_EQ(body.runs, 0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(body.runs, 1);
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_NE(body.id.load(), GetCurrentThreadId());
  EXPECT_TRUE(CloseHandle(t));
}

TEST(Thread, RunningThreadReportsItsOwnId) {
  Body body;
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, CountOnce, &body, 0, &id);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(id, body.id.load());
  CloseHandle(t);
}

TEST(Thread, StopThreadWakesAWaitingBodyAndJoinsIt) {
  Body body;
  HANDLE t = CreateThread(nullptr, 0, LoopUntilStopped, &body, CREATE_SUSPENDED, nullptr);
  // Stored while the thread is suspended; resumed first, the body could read a null self.
  body.self = t;
  ResumeThread(t);
  while (body.runs == 0) std::this_thread::yield();
  EXPECT_FALSE(platform::ThreadStopRequested(t));
  auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(platform::StopThread(t));
  // Joined: the body has finished by the time StopThread returns, long before its wait ran out.
  EXPECT_TRUE(body.stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(platform::StopThread(t));  // a second stop does nothing
  CloseHandle(t);
}

TEST(Thread, SuspendingARunningThreadRequestsItsStop) {
  Body body;
  HANDLE t = CreateThread(nullptr, 0, LoopUntilStopped, &body, CREATE_SUSPENDED, nullptr);
  body.self = t;
  ResumeThread(t);
  while (body.runs == 0) std::this_thread::yield();
  // The previous count is 0, as the thread was running. The body is asked to stop rather than
  // frozen, which is why the infinite wait below ends without a resume.
  EXPECT_EQ(SuspendThread(t), 0u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(body.stopped);
  platform::StopThread(t);
  CloseHandle(t);
}

TEST(Thread, ThreadStoppedBeforeItRanNeverRuns) {
  Body body;
  HANDLE t = CreateThread(nullptr, 0, CountOnce, &body, CREATE_SUSPENDED, nullptr);
  EXPECT_TRUE(platform::StopThread(t));
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
  // A late resume must not start the body; the sleep gives a wrongly started one time to raise
  // runs.
  ResumeThread(t);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(body.runs, 0);
  // Starts at 1 so that the 0 must come from GetExitCodeThread; CountOnce would have given 42.
  DWORD code = 1;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(t);
}

TEST(Event, ResetModesAndInitialStates) {
  struct Case {
    BOOL manual;
    BOOL initial;
    DWORD first_wait;
    DWORD second_wait;
  };
  const Case cases[] = {
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},  // a wait resets an auto-reset event
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},  // a manual one stays signalled
      {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initial " << c.initial);
    HANDLE e = CreateEventA(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.first_wait);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.second_wait);
    EXPECT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    // Manual events are still signalled here and need this; auto-reset ones were cleared by the
    // waits above, and resetting them again must still succeed.
    EXPECT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
  }
}

TEST(Event, TimedWaitTimesOutAndInfiniteWaitIsReleasedBySetEvent) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));

  std::thread setter([e] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetEvent(e);
  });
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  // Joined before the close, since the setter may still be inside SetEvent when the wait returns.
  setter.join();
  CloseHandle(e);
}

TEST(Event, BadHandlesFail) {
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(INVALID_HANDLE_VALUE));

  Body body;
  HANDLE t = CreateThread(nullptr, 0, CountOnce, &body, CREATE_SUSPENDED, nullptr);
  EXPECT_FALSE(SetEvent(t));  // a thread is not an event
  // Failure is -1 because 0 is a valid previous count.
  EXPECT_EQ(ResumeThread(nullptr), static_cast<DWORD>(-1));
  platform::StopThread(t);
  CloseHandle(t);
}
}  // namespace
