/*
 * Wraps a Win32 thread whose life follows the object: the constructor creates it and lists the
 * object, Resume sets it going, and the destructor unlists it, stops it and closes the handle.
 */
#include "engine/core/thread.h"

#include <algorithm>

#include "platform/win32_handle.h"
#include "platform/win32_thread.h"

namespace {
// The live thread objects. Never destroyed: thread objects owned by singletons go
// after the function statics at exit.
std::vector<cThread*>& Threads() {
  static auto* threads = new std::vector<cThread*>();
  return *threads;
}
}  // namespace

cThread::cThread() {
  DWORD id = 0;
  // Created suspended, so StartRoutine cannot call Run while the object is still under
  // construction.
  m_thread = CreateThread(nullptr, 0, &cThread::StartRoutine, this, CREATE_SUSPENDED, &id);
  auto& threads = Threads();
  if (std::find(threads.begin(), threads.end(), this) == threads.end()) threads.push_back(this);
}

cThread::~cThread() {
  auto& threads = Threads();
  threads.erase(std::remove(threads.begin(), threads.end(), this), threads.end());
  // Stop needs the handle, so it comes before CloseHandle.
  Stop();
  if (m_thread) CloseHandle(m_thread);
}

DWORD WINAPI cThread::StartRoutine(LPVOID self) {
  static_cast<cThread*>(self)->Run();
  return 0;
}

void cThread::Resume() {
  if (m_thread) ResumeThread(m_thread);
}

void cThread::Suspend() {
  // Windows counts suspensions: two calls here need two Resume calls before the thread runs again.
  if (m_thread) SuspendThread(m_thread);
}

void cThread::Stop() {
  if (m_thread) platform::StopThread(m_thread);
}

bool cThread::StopRequested() const { return platform::ThreadStopRequested(m_thread); }

bool cThread::WaitForStop(DWORD milliseconds) const { return platform::WaitForThreadStop(m_thread, milliseconds); }
