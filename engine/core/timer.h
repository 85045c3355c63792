// The animation clock: cTimerManager measures each frame on its own timer and
// publishes the clamped frame time that forms, the board, particles and models read.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/singleton.h"

class cTimer {
 public:
  // use_performance_counter false: the multimedia millisecond clock.
  cTimer(float start_seconds, bool use_performance_counter);
  virtual ~cTimer() = default;

  // Elapsed time restarts at `seconds` (the start is placed that far in the past).
  void Reset(float seconds);
  float GetElapsed() const;
  // The same reading at full precision: a float of seconds since the start loses the
  // fraction of a millisecond within hours, and a frame's difference of two such readings
  // would then depend on how long the clock has run.
  double GetElapsedSeconds() const;

 private:
  bool m_use_performance_counter;
  int64_t m_frequency = 0;
  int64_t m_start_count = 0;
  uint32_t m_start_milliseconds = 0;
};

class cTimerManager : public Singletone<cTimerManager> {
 public:
  cTimerManager();
  ~cTimerManager() override;

  // Once per frame, first thing in the update callback.
  void Update();

  // The manager owns the timers it creates.
  cTimer* CreateTimer(float start_seconds, bool use_performance_counter);
  void RemoveTimer(cTimer* timer);

  cTimer* GetMainTimer() const { return m_main_timer; }
  // Seconds, 0.001..0.1 after the first Update, 0 before it.
  float GetFrameTime() const { return m_frame_time; }
  // The slots; an emptied slot holds null.
  const std::vector<cTimer*>& GetTimers() const { return m_timers; }

 private:
  uint32_t m_timer_period = 0;    // requested resolution in ms, 0 when none was
  std::deque<int> m_free_slots;   // reused last-in first-out
  std::vector<int> m_used_slots;  // in order of creation
  std::vector<cTimer*> m_timers;
  cTimer* m_main_timer = nullptr;
  double m_previous_reading = 0.0;
  float m_frame_time = 0.0f;
};
