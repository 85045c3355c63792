/*
 * Lets tests run the sound mixer by hand, capture its output and force failures. Hooks installed
 * at static initialisation hand the layer the settings and receive its devices and mixed samples.
 * In manual mode MixSoundFrames calls each attached device's mix function and passes the result to
 * the same capture hook the layer uses. The settings are atomics; the device list and the capture
 * each have their own mutex.
 */
#include "platform/testing/sound.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/internal/dsound_counts.h"
#include "platform/internal/hooks.h"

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

// The devices opened in manual mode; a device leaves the list before it goes.
struct ManualDevices {
  std::mutex mutex;
  std::vector<std::pair<void*, platform::hooks::SoundMixFunction>> devices;
};
// Never destroyed: devices may be released after the statics have gone.
ManualDevices& Manual() {
  static auto* devices = new ManualDevices;
  return *devices;
}

bool ManualMixing() { return g_manual; }

void AttachDevice(void* device, platform::hooks::SoundMixFunction mix) {
  ManualDevices& m = Manual();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.devices.emplace_back(device, mix);
}

// Waits for a mix under way, since MixSoundFrames holds the same mutex, so a device is not removed
// in the middle of being mixed.
void DetachDevice(void* device) {
  ManualDevices& m = Manual();
  std::lock_guard<std::mutex> lock(m.mutex);
  std::erase_if(m.devices, [device](const auto& d) { return d.first == device; });
}

HRESULT CreateFailure() { return g_create_failure; }
HRESULT LockFailure() { return g_lock_failure; }

void Mixed(const int16_t* samples, size_t count) {
  CaptureState& c = TheCapture();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.on) c.samples.insert(c.samples.end(), samples, samples + count);
}

// Positional: the order must match the members of hooks::Sound.
constexpr platform::hooks::Sound kHooks{&ManualMixing,  &AttachDevice, &DetachDevice,
                                        &CreateFailure, &LockFailure,  &Mixed};
[[maybe_unused]] const bool g_installed = (platform::hooks::g_sound = &kHooks, true);
}  // namespace

namespace platform_testing {
void SetManualSoundMixing(bool on) { g_manual = on; }
void FailDirectSoundCreate(HRESULT result) { g_create_failure = result; }
void FailSoundBufferLock(HRESULT result) { g_lock_failure = result; }

std::vector<int16_t> MixSoundFrames(size_t frames) {
  // Two 32-bit sums per frame, left and right, starting at silence. All devices share them, so a
  // mix function has to add to what is there.
  std::vector<int32_t> acc(frames * 2, 0);
  {
    ManualDevices& m = Manual();
    std::lock_guard<std::mutex> lock(m.mutex);
    // The mutex is held during the callbacks and is not recursive, so a mix function must not
    // attach or detach a device.
    for (auto& [device, mix] : m.devices) mix(device, acc.data(), frames);
  }
  std::vector<int16_t> out(acc.size());
  // Clamp only after all devices are summed: 30000 + 10000 gives 40000 and becomes 32767, where a
  // plain narrowing would wrap to a negative sample.
  for (size_t i = 0; i < acc.size(); ++i) out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], -32768, 32767));
  Mixed(out.data(), out.size());
  return out;
}

// Earlier samples not yet taken are kept, and new ones are appended to them.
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
  // The swap empties the capture under the lock without copying the samples; capturing stays on if
  // it was on.
  out.swap(c.samples);
  return out;
}

size_t LiveSoundBufferCount() { return platform::sound::LiveBufferCount(); }
bool SoundDeviceOpen() { return platform::sound::OpenDeviceCount() > 0; }
}  // namespace platform_testing
