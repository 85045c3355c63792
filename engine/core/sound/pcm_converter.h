// Conversion of decoded PCM to the format of the sound pool (44.1 kHz, stereo, 16-bit),
// so that a sound in another rate or channel count plays at its own speed. One converter
// belongs to one channel: it keeps the channel's place between two source frames.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dsound.h"

class cPcmConverter {
 public:
  static constexpr uint32_t kRate = 44100;
  static constexpr uint32_t kBlock = 4;  // bytes of one output frame

  // Pulls up to `bytes` bytes of source PCM into `destination`; returns the bytes delivered,
  // 0 when the source has ended.
  using Source = std::function<uint32_t(void* destination, uint32_t bytes)>;

  // Plain PCM, or the extensible layout with the PCM sub-format. An extensible format must
  // be followed by its cbSize extra bytes, as the decoders hand it out.
  static bool IsPcm(const WAVEFORMATEX& format);
  // PCM with 8 or 16 bits, one or two channels and a rate of 1 Hz to 384 kHz.
  static bool Supports(const WAVEFORMATEX& format);
  // Exactly the pool format: the channel streams it without conversion.
  static bool IsPoolFormat(const WAVEFORMATEX& format);
  // Bytes of pool-format PCM that `source_bytes` bytes in `format` become.
  static uint32_t ConvertedLength(const WAVEFORMATEX& format, uint32_t source_bytes);

  explicit cPcmConverter(const WAVEFORMATEX& format);

  // Forgets the place: the next output frame is the first source frame pulled after this.
  void Reset();
  // Writes up to `frames` output frames; fewer only when the source has ended.
  uint32_t Convert(int16_t* destination, uint32_t frames, const Source& source);

 private:
  bool NextFrame(int32_t frame[2], const Source& source);

  uint32_t m_rate;
  uint32_t m_channels;
  uint32_t m_bytes_per_sample;
  uint32_t m_block;

  std::vector<uint8_t> m_input;  // pulled source bytes not yet taken as frames
  uint32_t m_input_pos = 0;
  uint32_t m_input_len = 0;

  int32_t m_a[2] = {0, 0};  // the source frame at or before the output position
  int32_t m_b[2] = {0, 0};  // the frame after it
  bool m_have_a = false;
  bool m_have_b = false;
  bool m_source_done = false;
  uint64_t m_phase = 0;  // output position past frame a, in 1/kRate source frames
};
