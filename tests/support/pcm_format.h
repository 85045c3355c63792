// A PCM format description for sound tests.
#pragma once

#include "platform/dsound.h"

namespace test_support {
inline WAVEFORMATEX PcmFormat(WORD channels = 2, DWORD rate = 44100, WORD bits = 16) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}
}  // namespace test_support
