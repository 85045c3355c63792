// The sound path shared by the WAV and Ogg Vorbis targets, as the game plays a sound: a
// "sound" resource over a stored pack entry is loaded (the decoder factories are tried in
// the game's order over a window onto the entry), then its data are pulled the way
// channels pull them: from the rewound start, looping, two channels at once, and through
// the rate and channel converter when the format is not the pool's.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/sound/pcm_converter.h"
#include "engine/core/sound/sound_resource.h"
#include "engine/core/sound/wav_decoder.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

// Decoded output per pass is capped: a few bytes of Vorbis may stand for seconds of sound.
constexpr uint32_t kMaxPcmPerPass = 4u << 20;
constexpr uint32_t kChunk = 4096;

// Reads until the data end (or the cap); returns the bytes delivered.
inline uint64_t PullPcm(cSoundDecoder& decoder, SoundReadState& state, std::vector<uint8_t>& buffer) {
  uint64_t total = 0;
  while (total < kMaxPcmPerPass) {
    const uint32_t got = decoder.Read(state, buffer.data(), kChunk);
    if (got > kChunk) std::abort();
    Touch(buffer.data(), got);
    total += got;
    if (got < kChunk || state.at_end) break;
  }
  return total;
}

inline void CheckSeconds(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) std::abort();
}

inline void FuzzSound(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterSoundDecoders(), true);
  (void)registered;

  ResourceSource source;
  source.stream.Reset(NewMemoryStream(data, size));
  cSoundResource resource("fuzz\\sound", source);
  resource.AddRef();
  cSoundDecoder* decoder = resource.GetDecoder();
  if (!decoder) {
    resource.Release();
    return;
  }

  const WAVEFORMATEX* format = decoder->GetFormat();
  Touch(format, sizeof(WAVEFORMATEX) + format->cbSize);
  const uint32_t length = decoder->GetLength();
  // A WAV decoder plays its data straight from the bytes: exactly its length, no more
  // than the file holds.
  const bool exact_length = dynamic_cast<cWavDecoder*>(decoder) != nullptr;
  if (exact_length && length > size) std::abort();
  CheckSeconds(decoder->GetDuration());
  CheckSeconds(decoder->GetPosition());

  std::vector<uint8_t> buffer(kChunk);
  SoundReadState once;
  decoder->Rewind(once);
  const uint64_t played = PullPcm(*decoder, once, buffer);
  if (exact_length && played != length) std::abort();
  if (played < kMaxPcmPerPass && !once.at_end) std::abort();
  CheckSeconds(decoder->GetPosition());

  // A looping channel asks for more than the data hold; the read must come back.
  SoundReadState looping;
  looping.loop = true;
  decoder->Rewind(looping);
  for (int i = 0; i < 3; ++i) Touch(buffer.data(), decoder->Read(looping, buffer.data(), kChunk));

  // Two channels on one decoder, each at its own place.
  SoundReadState a, b;
  decoder->Rewind(a);
  decoder->Rewind(b);
  Touch(buffer.data(), decoder->Read(a, buffer.data(), kChunk / 2));
  Touch(buffer.data(), decoder->Read(b, buffer.data(), kChunk / 4));
  Touch(buffer.data(), decoder->Read(a, buffer.data(), kChunk));

  if (cPcmConverter::Supports(*format)) {
    (void)cPcmConverter::ConvertedLength(*format, length);
    if (!cPcmConverter::IsPoolFormat(*format)) {
      cPcmConverter converter(*format);
      SoundReadState channel;
      decoder->Rewind(channel);
      auto pull = [&](void* d, uint32_t n) { return decoder->Read(channel, d, n); };
      std::vector<int16_t> frames(kChunk / cPcmConverter::kBlock * 2);
      uint64_t made_total = 0;
      const uint32_t want = kChunk / cPcmConverter::kBlock;
      while (made_total < kMaxPcmPerPass / cPcmConverter::kBlock) {
        const uint32_t made = converter.Convert(frames.data(), want, pull);
        if (made > want) std::abort();
        Touch(frames.data(), made * cPcmConverter::kBlock);
        made_total += made;
        if (made < want) break;
      }
    }
  }
  resource.Release();
  if (resource.GetDecoder()) std::abort();  // the last reference unloads
}

}  // namespace fuzz
