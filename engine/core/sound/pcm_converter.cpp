/*
 * Resamples 8- or 16-bit mono or stereo PCM to 44.1 kHz 16-bit stereo by linear interpolation
 * between two neighbouring source frames. Convert pulls bytes through the caller's callback,
 * NextFrame cuts them into frames, and a phase counter decides when the pair moves on. Input
 * buffer, frame pair and phase survive between calls, so a stream can be converted in pieces; a
 * source that is rewound needs a Reset as well.
 */
#include "engine/core/sound/pcm_converter.h"

#include <cstring>

namespace {
constexpr uint32_t kInputBytes = 4096;
constexpr uint32_t kMaxRate = 384000;

constexpr WORD kFormatExtensible = 0xFFFE;
// The extensible extra bytes: valid bits (2), channel mask (4), then the sub-format GUID.
constexpr WORD kExtensibleExtraBytes = 22;
constexpr size_t kSubFormatOffset = sizeof(WAVEFORMATEX) + 6;
// {00000001-0000-0010-8000-00AA00389B71} as stored: the first three fields little-endian.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
}  // namespace

bool cPcmConverter::IsPcm(const WAVEFORMATEX& format) {
  if (format.wFormatTag == WAVE_FORMAT_PCM) return true;
  // The sub-format lies beyond the end of WAVEFORMATEX, so cbSize has to promise those bytes
  // before they are read.
  if (format.wFormatTag != kFormatExtensible || format.cbSize < kExtensibleExtraBytes) return false;
  const auto* sub_format = reinterpret_cast<const uint8_t*>(&format) + kSubFormatOffset;
  return std::memcmp(sub_format, kPcmSubFormat, sizeof(kPcmSubFormat)) == 0;
}

bool cPcmConverter::Supports(const WAVEFORMATEX& format) {
  return IsPcm(format) && (format.nChannels == 1 || format.nChannels == 2) &&
         (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) && format.nSamplesPerSec >= 1 &&
         format.nSamplesPerSec <= kMaxRate;
}

bool cPcmConverter::IsPoolFormat(const WAVEFORMATEX& format) {
  return IsPcm(format) && format.nChannels == 2 && format.wBitsPerSample == 16 && format.nSamplesPerSec == kRate;
}

uint32_t cPcmConverter::ConvertedLength(const WAVEFORMATEX& format, uint32_t source_bytes) {
  if (IsPoolFormat(format)) return source_bytes;
  if (!Supports(format)) return 0;
  const uint64_t block = uint64_t{format.nChannels} * (format.wBitsPerSample / 8);
  // A trailing partial frame is dropped. Example: 1000 bytes of 16-bit mono at 22050 Hz are 500
  // frames, which give 1000 output frames or 4000 bytes.
  const uint64_t frames = source_bytes / block;
  // Output frame k sits at source position k * rate / kRate; it exists while that is < frames.
  const uint64_t out_frames = (frames * kRate + format.nSamplesPerSec - 1) / format.nSamplesPerSec;
  const uint64_t bytes = out_frames * kBlock;
  // The cap is the largest 32-bit count that is still a whole number of output frames.
  return bytes > 0xFFFFFFFCu ? 0xFFFFFFFCu : static_cast<uint32_t>(bytes);
}

// A zero rate would leave the phase standing still and repeat the first frame, so kRate replaces
// it. m_block is computed from two other members, which must stay declared before it.
cPcmConverter::cPcmConverter(const WAVEFORMATEX& format)
    : m_rate(format.nSamplesPerSec ? format.nSamplesPerSec : kRate),
      m_channels(format.nChannels == 1 ? 1 : 2),
      m_bytes_per_sample(format.wBitsPerSample == 8 ? 1 : 2),
      m_block(m_channels * m_bytes_per_sample),
      m_input(kInputBytes) {}

void cPcmConverter::Reset() {
  m_input_pos = m_input_len = 0;
  m_have_a = m_have_b = m_source_done = false;
  m_phase = 0;
}

bool cPcmConverter::NextFrame(int32_t frame[2], const Source& source) {
  if (m_input_len - m_input_pos < m_block) {
    // Keep a partial frame and top the buffer up.
    const uint32_t left = m_input_len - m_input_pos;
    std::memmove(m_input.data(), m_input.data() + m_input_pos, left);
    m_input_pos = 0;
    m_input_len = left;
    // The source may deliver less than one frame at a time, so this asks again until a frame is
    // complete. Bytes of an incomplete last frame are never output.
    while (m_input_len < m_block) {
      const uint32_t got = source(m_input.data() + m_input_len, kInputBytes - m_input_len);
      if (got == 0) return false;
      m_input_len += got;
    }
  }
  const uint8_t* p = m_input.data() + m_input_pos;
  for (uint32_t c = 0; c < m_channels; ++c) {
    // 8-bit samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes 32512.
    if (m_bytes_per_sample == 1) frame[c] = (static_cast<int32_t>(p[c]) - 128) * 256;
    else frame[c] = static_cast<int16_t>(p[2 * c] | (p[2 * c + 1] << 8));
  }
  if (m_channels == 1) frame[1] = frame[0];
  m_input_pos += m_block;
  return true;
}

uint32_t cPcmConverter::Convert(int16_t* destination, uint32_t frames, const Source& source) {
  uint32_t made = 0;
  while (made < frames) {
    if (!m_have_a) {
      // Once the source has ended it is not asked again until Reset.
      if (m_source_done || !NextFrame(m_a, source)) {
        m_source_done = true;
        break;
      }
      m_have_a = true;
    }
    if (!m_have_b && !m_source_done) {
      m_have_b = NextFrame(m_b, source);
      m_source_done = !m_have_b;
    }
    const int32_t* b = m_have_b ? m_b : m_a;  // the last frame is held, not faded to zero
    for (int c = 0; c < 2; ++c) {
      // The difference can reach 65535, and its product with a phase of up to 44099 overflows 32
      // bits.
      const int64_t delta = static_cast<int64_t>(b[c]) - m_a[c];
      destination[made * 2 + c] = static_cast<int16_t>(m_a[c] + delta * static_cast<int64_t>(m_phase) / kRate);
    }
    ++made;
    m_phase += m_rate;
    // At 22050 Hz the pair moves on after every second output frame; at 88200 Hz it moves two
    // source frames per output frame.
    while (m_phase >= kRate) {
      m_phase -= kRate;
      if (!m_have_b) {
        m_have_a = false;  // past the last frame
        break;
      }
      std::memcpy(m_a, m_b, sizeof(m_a));
      m_have_b = !m_source_done && NextFrame(m_b, source);
      if (!m_have_b) m_source_done = true;
    }
  }
  return made;
}
