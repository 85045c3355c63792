// Sounds and music synthesized from recipes and encoded as Ogg Vorbis. A sound is a few
// layers (swept tones, filtered noise, quick note runs) with envelopes; a music piece is a
// loop of sequenced parts played by small instruments, whose tails wrap round to the start
// so the loop is seamless.
#pragma once

#include <string>
#include <vector>

#include "tools/content/diagnostics.h"
#include "tools/content/source_xml.h"

namespace content {

struct Pcm {
  int rate = 44100;
  int channels = 1;
  std::vector<float> samples;  // interleaved, -1..1
};

// Checks a "sound" or "music" element; false with diagnostics for a bad one.
bool CheckSoundRecipe(const SourceElement& e, const std::string& file, Diagnostics& d);
// Renders a checked recipe; seed makes its noise its own.
Pcm RenderSound(const SourceElement& e, uint32_t seed);
// Vorbis in Ogg at the given quality (-0.1 .. 1); the stream serial is fixed, so the bytes
// depend only on the samples.
std::string EncodeOgg(const Pcm& pcm, float quality, int serial);

}  // namespace content
