#include "platform/testing/sound.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> g_manual{false};
std::atomic<HRESULT> g_create_failure{S_OK};
std::atomic<HRESULT> g_lock_failure{S_OK};

struct CaptureState {
  std::mutex mutex;
  bool on = false;
  std::vector<int16_t> samples;
};
CaptureState& TheCapture() {
  static CaptureState capture;
  return capture;
}
}  // namespace

namespace platform_testing {
void SetManualSoundMixing(bool on) { g_manual = on; }
void FailDirectSoundCreate(HRESULT result) { g_create_failure = result; }
void FailSoundBufferLock(HRESULT result) { g_lock_failure = result; }

void StartSoundCapture() {
  CaptureState& c = TheCapture();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.on = true;
}

void StopSoundCapture() {
  CaptureState& c = TheCapture();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.on = false;
}

std::vector<int16_t> TakeCapturedSound() {
  CaptureState& c = TheCapture();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::vector<int16_t> out;
  out.swap(c.samples);
  return out;
}
}  // namespace platform_testing

namespace platform::sound_hooks {
bool ManualMixing() { return g_manual; }
HRESULT CreateFailure() { return g_create_failure; }
HRESULT LockFailure() { return g_lock_failure; }

void Capture(const int16_t* samples, size_t count) {
  CaptureState& c = TheCapture();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.on) c.samples.insert(c.samples.end(), samples, samples + count);
}
}  // namespace platform::sound_hooks
