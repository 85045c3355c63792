// The engine's thread object. The system thread is created suspended and starts at the
// first Resume. Linux cannot pause or kill a running thread safely, so Suspend on a
// running thread asks the body to stop, and destruction asks it to stop and joins it:
// a body that loops must test StopRequested (or wait with WaitForStop instead of
// sleeping). A derived class whose body touches its own members calls Stop in its
// destructor, so the thread has ended before those members go.
#pragma once

#include <vector>

#include "platform/win32_types.h"

class cThread {
 public:
  cThread();
  virtual ~cThread();
  cThread(const cThread&) = delete;
  cThread& operator=(const cThread&) = delete;

  // The body, run on the new thread.
  virtual void Run() = 0;

  void Resume();
  void Suspend();

  // Requests a stop and waits until the body has returned; later calls do nothing.
  void Stop();
  bool StopRequested() const;
  // Waits up to `milliseconds` for a stop request; true when one was made.
  bool WaitForStop(DWORD milliseconds) const;

 private:
  static DWORD WINAPI StartRoutine(LPVOID self);

  HANDLE m_thread = nullptr;
};
