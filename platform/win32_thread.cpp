#include "platform/win32_thread.h"

#include "platform/internal/kernel_objects.h"
#include "platform/win32_exception.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win32_error.h"

namespace {
using Clock = std::chrono::steady_clock;

// Waits on cv until ready() holds or the timeout passes; the lock is held by the caller.
template <class Ready>
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD timeout, Ready ready) {
  if (timeout == INFINITE) {
    cv.wait(lock, ready);
    return true;
  }
  // A poll (the input system asks every frame) needs no trip into the kernel.
  if (timeout == 0) return ready();
  return cv.wait_until(lock, Clock::now() + std::chrono::milliseconds(timeout), ready);
}

// Shared between the handle and the running thread, so closing the handle of a
// running thread leaves the thread valid state to finish with.
struct ThreadState {
  std::mutex mutex;
  std::condition_variable changed;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  DWORD suspend_count = 0;
  DWORD id = 0;
  DWORD exit_code = STILL_ACTIVE;
  bool started = false;
  bool finished = false;
  bool stop_requested = false;
  std::thread thread;
};

void RunThread(const std::shared_ptr<ThreadState>& s) {
  // A stack overflow on this thread must still reach the crash filter.
  platform::EnableFaultReportingOnThisThread();
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    s->id = GetCurrentThreadId();
  }
  s->changed.notify_all();
  DWORD code = s->start(s->parameter);
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    s->exit_code = code;
    s->finished = true;
  }
  s->changed.notify_all();
}

// Starts the system thread; the lock on s->mutex is held. Waits for the thread's id so
// that CreateThread can report it.
void StartLocked(const std::shared_ptr<ThreadState>& s, std::unique_lock<std::mutex>& lock) {
  s->started = true;
  s->thread = std::thread(RunThread, s);
  s->changed.wait(lock, [&] { return s->id != 0; });
}

bool IsCurrentThread(const ThreadState& s) { return s.thread.get_id() == std::this_thread::get_id(); }

struct ThreadObject : platform::WaitableObject {
  std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();

  ~ThreadObject() override {
    // Like closing a thread handle on Windows: the thread itself goes on running.
    if (state->thread.joinable()) state->thread.detach();
  }

  DWORD Wait(DWORD timeout) override {
    std::unique_lock<std::mutex> lock(state->mutex);
    return WaitUntil(state->changed, lock, timeout, [&] { return state->finished; }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

struct EventObject : platform::WaitableObject {
  std::mutex mutex;
  std::condition_variable changed;
  bool manual_reset = false;
  bool signalled = false;

  DWORD Wait(DWORD timeout) override {
    std::unique_lock<std::mutex> lock(mutex);
    if (!WaitUntil(changed, lock, timeout, [&] { return signalled; })) return WAIT_TIMEOUT;
    if (!manual_reset) signalled = false;
    return WAIT_OBJECT_0;
  }
};

template <class T>
T* Lookup(HANDLE h) {
  T* o = platform::HandleAs<T>(h);
  if (!o) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}

constexpr DWORD kBadCount = static_cast<DWORD>(-1);
}  // namespace

HANDLE CreateThread(LPVOID, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags, LPDWORD thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* o = new ThreadObject();
  auto& s = o->state;
  s->start = start;
  s->parameter = parameter;
  std::unique_lock<std::mutex> lock(s->mutex);
  if (flags & CREATE_SUSPENDED) {
    s->suspend_count = 1;
  } else {
    StartLocked(s, lock);
  }
  // A suspended thread has no system thread yet, so no id to give.
  if (thread_id) *thread_id = s->id;
  return platform::HandleFromObject(o);
}

DWORD ResumeThread(HANDLE thread) {
  auto* o = Lookup<ThreadObject>(thread);
  if (!o) return kBadCount;
  auto& s = o->state;
  std::unique_lock<std::mutex> lock(s->mutex);
  DWORD previous = s->suspend_count;
  if (previous > 0) --s->suspend_count;
  // A thread stopped before it ever ran stays unstarted.
  if (s->suspend_count == 0 && !s->started && !s->stop_requested) StartLocked(s, lock);
  return previous;
}

DWORD SuspendThread(HANDLE thread) {
  auto* o = Lookup<ThreadObject>(thread);
  if (!o) return kBadCount;
  auto& s = o->state;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->finished) {
      SetLastError(ERROR_ACCESS_DENIED);
      return kBadCount;
    }
    DWORD previous = s->suspend_count++;
    if (!s->started) return previous;
    // A running thread cannot be paused safely: ask it to stop instead.
    s->stop_requested = true;
    s->changed.notify_all();
    return previous;
  }
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
  auto* o = Lookup<ThreadObject>(thread);
  if (!o || !exit_code) return FALSE;
  std::lock_guard<std::mutex> lock(o->state->mutex);
  *exit_code = o->state->exit_code;
  return TRUE;
}

DWORD GetCurrentThreadId() {
  thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

HANDLE CreateEventA(LPVOID, BOOL manual_reset, BOOL initial_state, LPCSTR) {
  auto* o = new EventObject();
  o->manual_reset = manual_reset != FALSE;
  o->signalled = initial_state != FALSE;
  return platform::HandleFromObject(o);
}

BOOL SetEvent(HANDLE event) {
  auto* o = Lookup<EventObject>(event);
  if (!o) return FALSE;
  {
    std::lock_guard<std::mutex> lock(o->mutex);
    o->signalled = true;
  }
  o->changed.notify_all();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto* o = Lookup<EventObject>(event);
  if (!o) return FALSE;
  std::lock_guard<std::mutex> lock(o->mutex);
  o->signalled = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  auto* o = Lookup<platform::WaitableObject>(object);
  if (!o) return WAIT_FAILED;
  return o->Wait(milliseconds);
}

namespace platform {
BOOL StopThread(HANDLE thread) {
  auto* o = Lookup<ThreadObject>(thread);
  if (!o) return FALSE;
  auto& s = o->state;
  bool join = false;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    s->stop_requested = true;
    if (!s->started && !s->finished) {
      // Never ran: it ends here, as a terminated thread would.
      s->finished = true;
      s->exit_code = 0;
    }
    join = s->thread.joinable() && !IsCurrentThread(*s);
  }
  s->changed.notify_all();
  if (join) s->thread.join();
  return TRUE;
}

bool ThreadStopRequested(HANDLE thread) {
  auto* o = HandleAs<ThreadObject>(thread);
  if (!o) return true;
  std::lock_guard<std::mutex> lock(o->state->mutex);
  return o->state->stop_requested;
}

bool WaitForThreadStop(HANDLE thread, DWORD milliseconds) {
  auto* o = HandleAs<ThreadObject>(thread);
  if (!o) return true;
  auto& s = o->state;
  std::unique_lock<std::mutex> lock(s->mutex);
  return WaitUntil(s->changed, lock, milliseconds, [&] { return s->stop_requested; });
}
}  // namespace platform
