// Presenting at the display's rate where the swap itself does not wait for the refresh (the
// offscreen driver, a virtual display, a driver without vsync): a present that asked for the
// vertical blank then sleeps until one refresh period after the previous one, so that an idle
// program wakes once a refresh instead of spinning. Where the swap blocks, the swap has done
// the waiting and the pacer finds nothing left to wait for.
#pragma once

#include <cstdint>

namespace platform::ddraw {

class PresentPacer {
 public:
  // After a present. vsync: it asked for the vertical blank; refresh_hz: the display's
  // refresh rate (0: unknown, taken as 60). Sleeps when the present came early.
  void AfterPresent(bool vsync, unsigned refresh_hz);

 private:
  int64_t m_last_ns = 0;  // when the previous paced present was due; 0: none
};

// Whether presents may be paced now: not while a test holds the clock and steps frames
// itself, and in the tests only where a test asks for it.
bool PacingAllowed();

// The process's monotonic clock, in nanoseconds.
int64_t MonotonicNanoseconds();

}  // namespace platform::ddraw
