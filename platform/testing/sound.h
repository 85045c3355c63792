// Test hooks of the sound family: mix without an audio device, read back what the mixer
// produced, and force failures of the device and of buffer locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32_types.h"

namespace platform_testing {
// While on, DirectSoundCreate opens no audio device: devices are mixed only by
// MixSoundFrames. Set it before creating the device.
void SetManualSoundMixing(bool on);

// Mixes `frames` stereo frames of every live device (in manual mode) and returns them,
// interleaved left/right. Advances the play cursors of the playing buffers by exactly
// that many frames.
std::vector<int16_t> MixSoundFrames(size_t frames);

// While capturing, everything any device mixes (manual or on the audio thread) is kept.
void StartSoundCapture();
void StopSoundCapture();
// Returns what was captured so far (interleaved stereo) and empties the capture.
std::vector<int16_t> TakeCapturedSound();

// Failure injection; S_OK restores normal behaviour.
void FailDirectSoundCreate(HRESULT result);
void FailSoundBufferLock(HRESULT result);

// Secondary buffers currently alive (created and not yet released), for leak checks.
size_t LiveSoundBufferCount();
// Whether a real audio device is open (false in manual mode).
bool SoundDeviceOpen();
}  // namespace platform_testing
