// Drives cTimerManager's frame time from a fake multimedia clock.
#pragma once

#include <cstdint>

#include "engine/core/timer.h"
#include "platform/testing/mmsystem.h"

namespace test_support {
class FrameClock {
 public:
  FrameClock() {
    platform_testing::OverrideMultimediaTime(1000000);
    cTimerManager::Instance()->Update();
  }
  ~FrameClock() { platform_testing::RestoreMultimediaTime(); }
  FrameClock(const FrameClock&) = delete;
  FrameClock& operator=(const FrameClock&) = delete;

  // One frame of the given length (the manager holds it to 0.001..0.1 s).
  void Step(float seconds) {
    platform_testing::AdvanceMultimediaTimeMicroseconds(static_cast<uint64_t>(seconds * 1e6f + 0.5f));
    cTimerManager::Instance()->Update();
  }
};
}  // namespace test_support
