/*
 * Feeds short PCM inputs through cPcmConverter and checks the 16-bit stereo frames at 44100 Hz
 * that come out. ConvertAll is the path the conversion tests share: the converter pulls bytes from
 * a ByteSource, and ConvertAll collects frames until a short result marks the end. ConvertedLength
 * has to predict the same byte count that the conversion yields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/sound/pcm_converter.h"
#include "tests/support/pcm_format.h"

namespace {
WAVEFORMATEX Format(WORD channels, DWORD rate, WORD bits) { return test_support::PcmFormat(channels, rate, bits); }

// A source over a byte vector that hands out at most `step` bytes per pull.
struct ByteSource {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  uint32_t step = 1 << 20;
  uint32_t operator()(void* dst, uint32_t n) {
    // Near the end the remaining bytes are the smallest of the three. Once pos reaches the size,
    // the source returns 0, which is how the converter learns of the end.
    const uint32_t k = static_cast<uint32_t>(std::min<size_t>({n, step, bytes.size() - pos}));
    std::memcpy(dst, bytes.data() + pos, k);
    pos += k;
    return k;
  }
};

std::vector<uint8_t> Samples16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> b(s.size() * 2);
  std::memcpy(b.data(), s.data(), b.size());
  return b;
}

std::vector<int16_t> ConvertAll(const WAVEFORMATEX& f, ByteSource source, uint32_t chunk) {
  cPcmConverter converter(f);
  std::vector<int16_t> out;
  std::vector<int16_t> part(chunk * 2);
  // The lambda refers to the by-value parameter, so the position advances in this call's copy and
  // the caller's source stays unread.
  cPcmConverter::Source pull = [&](void* d, uint32_t n) { return source(d, n); };
  for (;;) {
    const uint32_t got = converter.Convert(part.data(), chunk, pull);
    out.insert(out.end(), part.begin(), part.begin() + got * 2);
    if (got < chunk) break;
  }
  return out;
}

TEST(SoundConverter, FormatsAreClassified) {
  EXPECT_TRUE(cPcmConverter::IsPoolFormat(Format(2, 44100, 16)));
  EXPECT_FALSE(cPcmConverter::IsPoolFormat(Format(1, 44100, 16)));
  struct Case {
    WAVEFORMATEX format;
    bool supported;
  } cases[] = {
      {Format(2, 44100, 16), true},   {Format(1, 22050, 8), true},   {Format(2, 48000, 16), true},
      {Format(3, 44100, 16), false},  {Format(2, 44100, 24), false}, {Format(2, 0, 16), false},
      {Format(2, 400000, 16), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cPcmConverter::Supports(c.format), c.supported)
        << c.format.nChannels << " " << c.format.nSamplesPerSec << " " << c.format.wBitsPerSample;
  WAVEFORMATEX float_tag = Format(2, 44100, 16);
  float_tag.wFormatTag = 3;
  EXPECT_FALSE(cPcmConverter::Supports(float_tag));
}

TEST(SoundConverter, MonoIsDuplicatedAndEightBitWidened) {
  ByteSource mono{Samples16({100, -200, 300})};
  EXPECT_EQ(ConvertAll(Format(1, 44100, 16), mono, 2), (std::vector<int16_t>{100, 100, -200, -200, 300, 300}));
  EXPECT_EQ(cPcmConverter::ConvertedLength(Format(1, 44100, 16), 6), 12u);

  ByteSource eight{{0, 128, 255}};
  // Unsigned 8-bit samples are centred on 128 and scaled by 256: 0 gives -128 * 256 = -32768, and
  // 255 gives 127 * 256 = 32512.
  EXPECT_EQ(ConvertAll(Format(1, 44100, 8), eight, 8), (std::vector<int16_t>{-32768, -32768, 0, 0, 32512, 32512}));
}

TEST(SoundConverter, HalfRateIsInterpolatedToTwiceTheFrames) {
  ByteSource source{Samples16({0, 1000, 100, -1000, 200, 0})};  // three stereo frames at 22050
  // Between (0, 1000) and (100, -1000) lies (50, 0). The last frame has no successor, so (200, 0)
  // is repeated rather than blended towards silence.
  const std::vector<int16_t> expected{0, 1000, 50, 0, 100, -1000, 150, -500, 200, 0, 200, 0};
  EXPECT_EQ(ConvertAll(Format(2, 22050, 16), source, 64), expected);
  EXPECT_EQ(cPcmConverter::ConvertedLength(Format(2, 22050, 16), 12), expected.size() * 2);
}

// Whatever the chunking of output and input, the result and its length are the same.
TEST(SoundConverter, ChunkingDoesNotChangeTheOutput) {
  for (DWORD rate : {8000u, 22050u, 32000u, 48000u, 96000u}) {
    // At 48000 Hz, 1001 frames become 919.67 at 44100, so Convert and ConvertedLength must round
    // the same way.
    std::vector<int16_t> s(2 * 1001);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    const WAVEFORMATEX f = Format(2, rate, 16);
    ByteSource whole{Samples16(s)};
    // The chunk exceeds the longest result, about 5518 frames at 8000 Hz, so the reference comes
    // from a single Convert call.
    const std::vector<int16_t> reference = ConvertAll(f, whole, 100000);
    EXPECT_EQ(reference.size() * 2, cPcmConverter::ConvertedLength(f, static_cast<uint32_t>(s.size() * 2))) << rate;
    ByteSource dribble{Samples16(s), 0, 3};  // partial frames on every pull
    EXPECT_EQ(ConvertAll(f, dribble, 7), reference) << rate;
  }
}
}  // namespace
