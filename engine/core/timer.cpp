/*
 * Measures elapsed time on one of two clocks and derives a clamped frame time from it. A timer
 * stores only its start reading, and a query subtracts that from the current clock. The manager
 * requests the multimedia clock's finest resolution before creating its main timer, whose
 * successive readings Update turns into the frame time. Timers sit in slots: a removed one leaves
 * null, and its index is reused.
 */
#include "engine/core/timer.h"

#include <algorithm>

#include "platform/mmsystem.h"
#include "platform/win32_time.h"

namespace {
int64_t PerformanceCount() {
  LARGE_INTEGER v;
  QueryPerformanceCounter(&v);
  return v.QuadPart;
}
}  // namespace

cTimer::cTimer(float start_seconds, bool use_performance_counter) : m_use_performance_counter(use_performance_counter) {
  if (m_use_performance_counter) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    m_frequency = f.QuadPart;
  }
  // Reset scales by m_frequency, so the frequency must be read first.
  Reset(start_seconds);
}

void cTimer::Reset(float seconds) {
  if (m_use_performance_counter) {
    m_start_count = PerformanceCount() - static_cast<int64_t>(seconds * static_cast<double>(m_frequency));
  } else {
    // With the clock at 500, seconds = 2 gives -1500, stored as 4294965796; at clock 600 the
    // unsigned difference is 2100 ms.
    m_start_milliseconds = static_cast<uint32_t>(static_cast<int64_t>(timeGetTime()) -
                                                 static_cast<int64_t>(seconds * 1000.0));
  }
}

float cTimer::GetElapsed() const { return static_cast<float>(GetElapsedSeconds()); }

double cTimer::GetElapsedSeconds() const {
  if (m_use_performance_counter) {
    if (m_frequency <= 0) return 0.0;
    return static_cast<double>(PerformanceCount() - m_start_count) / static_cast<double>(m_frequency);
  }
  // Unsigned difference: correct across the 32-bit wrap of the clock.
  uint32_t elapsed = timeGetTime() - m_start_milliseconds;
  return elapsed * 0.001;
}

cTimerManager::cTimerManager() {
  TIMECAPS caps;
  if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR) {
    m_timer_period = caps.wPeriodMin;
    timeBeginPeriod(m_timer_period);
  }
  // The performance counter is the fallback when no timer period was obtained.
  m_main_timer = CreateTimer(0.0f, m_timer_period == 0);
}

cTimerManager::~cTimerManager() {
  RemoveTimer(m_main_timer);
  m_main_timer = nullptr;
  m_free_slots.clear();
  for (int slot : m_used_slots) delete m_timers[static_cast<size_t>(slot)];
  // Must pass the same period as the matching timeBeginPeriod.
  if (m_timer_period != 0) timeEndPeriod(m_timer_period);
}

void cTimerManager::Update() {
  const double t1 = m_main_timer->GetElapsedSeconds();
  m_frame_time = static_cast<float>(t1 - m_previous_reading);
  // The moment between the two readings is counted in neither frame.
  m_previous_reading = m_main_timer->GetElapsedSeconds();
  // A 0.25 s stall counts as 0.1 s, and two equal readings as 0.001 s, never zero.
  m_frame_time = std::clamp(m_frame_time, 0.001f, 0.1f);
}

cTimer* cTimerManager::CreateTimer(float start_seconds, bool use_performance_counter) {
  auto* timer = new cTimer(start_seconds, use_performance_counter);
  int slot;
  if (!m_free_slots.empty()) {
    slot = m_free_slots.back();
    m_free_slots.pop_back();
  } else {
    slot = static_cast<int>(m_timers.size());
  }
  m_used_slots.push_back(slot);
  if (slot == static_cast<int>(m_timers.size())) m_timers.push_back(timer);
  else m_timers[static_cast<size_t>(slot)] = timer;
  return timer;
}

void cTimerManager::RemoveTimer(cTimer* timer) {
  if (!timer) return;
  auto used = std::find_if(m_used_slots.begin(), m_used_slots.end(),
                           [&](int slot) { return m_timers[static_cast<size_t>(slot)] == timer; });
  // Pointers are only compared, so a timer found in no used slot is not deleted.
  if (used == m_used_slots.end()) return;
  int slot = *used;
  delete timer;
  m_timers[static_cast<size_t>(slot)] = nullptr;
  m_free_slots.push_back(slot);
  m_used_slots.erase(used);
}
