// The built sounds through the engine's own decoder: short effects and music loops of some
// seconds, all audible and none clipped hard, and the loops without a jump where they join.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/sound/sound_decoder.h"
#include "tests/content/content_test_util.h"

namespace {
using namespace content_test;

struct Decoded {
  int channels = 0, rate = 0;
  std::vector<int16_t> samples;
};

Decoded Decode(const fs::path& file) {
  Decoded out;
  const std::string bytes = ReadAll(file);
  auto* stream = new cMemoryStream();
  stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Seek(0, kSeekBegin);
  cSoundDecoder* decoder = OpenOggDecoder(stream);
  if (!decoder) {
    delete stream;
    return out;
  }
  // The format record is packed: copied out before its fields are read.
  WAVEFORMATEX format;
  std::memcpy(&format, decoder->GetFormat(), sizeof format);
  out.channels = format.nChannels;
  out.rate = static_cast<int>(format.nSamplesPerSec);
  const int bits = format.wBitsPerSample;
  EXPECT_EQ(bits, 16);
  SoundReadState state;
  decoder->Rewind(state);
  std::vector<int16_t> chunk(8192);
  for (;;) {
    const uint32_t got = decoder->Read(state, chunk.data(), static_cast<uint32_t>(chunk.size() * 2));
    if (got == 0) break;
    out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + got / 2);
  }
  delete decoder;
  return out;
}

TEST(BuiltSoundsTest, EffectsAreShortMusicLoopsAndAllAreAudible) {
  int effects = 0, music = 0;
  for (const char* folder : {"game", "music"}) {
    for (const auto& e : fs::directory_iterator(BuiltContent() / "data/audio" / folder)) {
      SCOPED_TRACE(e.path().filename().string());
      const bool is_music = std::string(folder) == "music";
      const Decoded d = Decode(e.path());
      ASSERT_GT(d.channels, 0) << "not Ogg Vorbis";
      EXPECT_EQ(d.channels, is_music ? 2 : 1);
      const double seconds = static_cast<double>(d.samples.size()) / d.channels / d.rate;
      if (is_music) {
        EXPECT_GE(seconds, 5.0);
        EXPECT_LE(seconds, 30.0);
        ++music;
      } else {
        EXPECT_GE(seconds, 0.02);
        EXPECT_LE(seconds, 2.0);
        ++effects;
      }
      int peak = 0;
      for (int16_t s : d.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
      EXPECT_GT(peak, 8000) << "too quiet";
      EXPECT_LT(peak, 32767) << "clipped";
      EXPECT_LT(e.file_size(), is_music ? 120000u : 20000u) << "keep it small";
      if (is_music) {
        // The loop joins where its tails were wrapped round: no step between its end and
        // its start beyond what one sample of the tune moves.
        for (int c = 0; c < d.channels; ++c) {
          const int first = d.samples[static_cast<size_t>(c)];
          const int last = d.samples[d.samples.size() - static_cast<size_t>(d.channels) + static_cast<size_t>(c)];
          EXPECT_LT(std::abs(first - last), 3000) << "channel " << c;
        }
      }
    }
  }
  EXPECT_EQ(music, 6);
  // The game's 37, the click, typing, the lightning, the bombs' three appear sounds, the
  // three combo popups, the sand bonus, the level screen's three, the results' four, the
  // trophy room's, the map's two, the spells' three strikes, the swap totem's chime and the
  // shop's three and the minigames' fourteen.
  EXPECT_EQ(effects, 78);
}
}  // namespace
