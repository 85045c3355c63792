/*
 * Keeps a list of decoder factories and opens a stream with the first one that accepts it. The
 * caller gives the stream away in either case.
 */
#include "engine/core/sound/sound_decoder.h"

#include <algorithm>
#include <vector>

#include "engine/core/stream.h"

namespace {
std::vector<SoundDecoderFactory>& Factories() {
  static std::vector<SoundDecoderFactory> factories;
  return factories;
}
}  // namespace

void AddSoundDecoderFactory(SoundDecoderFactory factory) {
  auto& list = Factories();
  if (factory && std::find(list.begin(), list.end(), factory) == list.end()) list.push_back(factory);
}

cSoundDecoder* OpenSoundDecoder(cStream* stream) {
  if (!stream) return nullptr;
  for (SoundDecoderFactory factory : Factories()) {
    // A factory that declines may have read from the stream, so its position is noted for the next
    // attempt.
    const uint32_t position = stream->Seek(0, 1);
    if (cSoundDecoder* decoder = factory(stream)) return decoder;
    stream->Seek(static_cast<int32_t>(position), 0);
  }
  delete stream;
  return nullptr;
}
