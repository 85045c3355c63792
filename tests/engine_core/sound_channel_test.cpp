// Channels driven by hand: the test mixes the device (which moves the play cursors by
// exactly what was mixed) and runs the refill passes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/sound/direct_sound.h"
#include "engine/core/sound/pcm_converter.h"
#include "engine/core/sound/sound_channel.h"
#include "engine/core/sound/wav_decoder.h"
#include "platform/testing/sound.h"
#include "tests/engine_core/sound_test_util.h"
#include "tests/support/log_capture.h"

namespace {
using namespace sound_test;
using platform_testing::MixSoundFrames;

constexpr uint32_t kPass = 8820;  // frames in 0.2 s
constexpr uint32_t kSecond = 44100;

class SoundChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_testing::SetManualSoundMixing(true);
    m_device = std::make_unique<cDirectSound>(nullptr);
    ASSERT_TRUE(m_device->IsOpen());
  }
  void TearDown() override {
    m_channel.reset();
    m_decoder.reset();
    m_device.reset();
    platform_testing::FailSoundBufferLock(S_OK);
    platform_testing::SetManualSoundMixing(false);
  }

  cSoundChannel& Make(cSoundDecoder* decoder, bool loop) {
    m_decoder.reset(decoder);
    m_channel = std::make_unique<cSoundChannel>(m_device.get(), nullptr, decoder);
    m_channel->SetLoop(loop);
    return *m_channel;
  }

  // Plays `passes` refill intervals of 0.2 s and returns what was heard.
  std::vector<int16_t> Play(int passes, uint32_t frames = kPass) {
    std::vector<int16_t> heard;
    for (int i = 0; i < passes; ++i) {
      const std::vector<int16_t> out = MixSoundFrames(frames);
      heard.insert(heard.end(), out.begin(), out.end());
      m_channel->StreamTick(frames / float(kSecond));
    }
    return heard;
  }

  // Plays a one-shot until it stops (at most 20 passes) and returns what was heard.
  std::vector<int16_t> PlayOut(cSoundChannel& c) {
    c.Start(false);
    std::vector<int16_t> heard;
    for (int i = 0; i < 20 && c.GetState() != kSoundChannelStopped; ++i) {
      const std::vector<int16_t> more = Play(1);
      heard.insert(heard.end(), more.begin(), more.end());
    }
    EXPECT_EQ(c.GetState(), kSoundChannelStopped);
    return heard;
  }

  LONG BufferVolume() {
    LONG v = 1;
    EXPECT_EQ(m_channel->GetBuffer()->GetVolume(&v), DS_OK);
    return v;
  }

  std::unique_ptr<cDirectSound> m_device;
  std::unique_ptr<cSoundDecoder> m_decoder;
  std::unique_ptr<cSoundChannel> m_channel;
};

TEST_F(SoundChannelTest, OneShotPlaysItsDataThenSilenceAndStopsSoonAfter) {
  const std::vector<int16_t> data = IndexFrames(kSecond);
  cSoundChannel& c = Make(WavDecoderOf(data), false);
  ASSERT_NE(c.GetBuffer(), nullptr);
  EXPECT_EQ(c.GetState(), kSoundChannelNew);
  c.Start(false);
  EXPECT_EQ(c.GetState(), kSoundChannelPlaying);
  EXPECT_TRUE(c.IsPlaying());

  std::vector<int16_t> heard;
  int passes = 0;
  while (c.GetState() != kSoundChannelStopped && passes < 30) {
    const std::vector<int16_t> more = Play(1);
    heard.insert(heard.end(), more.begin(), more.end());
    ++passes;
  }
  EXPECT_EQ(c.GetState(), kSoundChannelStopped);
  EXPECT_FALSE(c.IsBufferPlaying());
  // It stops at the first pass at or after the end: within 0.2 s.
  EXPECT_GE(heard.size(), data.size());
  EXPECT_LE(heard.size(), data.size() + 2 * kPass);
  EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + data.size()), data);
  for (size_t i = data.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i;
  EXPECT_EQ(MixSoundFrames(10), std::vector<int16_t>(20, 0));
}

// A looping sound longer than the ring, heard for four ring lengths: every frame in
// order, no gap, no repeat. Also through a pass whose buffer lock fails.
TEST_F(SoundChannelTest, LoopingStreamLongerThanTheRingIsSeamless) {
  const std::vector<int16_t> data = IndexFrames(5 * kSecond);
  cSoundChannel& c = Make(WavDecoderOf(data), true);
  c.Start(false);
  std::vector<int16_t> heard = Play(20);
  platform_testing::FailSoundBufferLock(DSERR_BUFFERLOST);
  std::vector<int16_t> more = Play(2);  // skipped passes: the next one catches up
  heard.insert(heard.end(), more.begin(), more.end());
  platform_testing::FailSoundBufferLock(S_OK);
  more = Play(38);
  heard.insert(heard.end(), more.begin(), more.end());
  ASSERT_EQ(heard.size(), 60u * kPass * 2);
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], data[i % data.size()]) << "sample " << i;
  EXPECT_EQ(c.GetState(), kSoundChannelPlaying);
}

TEST_F(SoundChannelTest, DataEndingAtTheRingsEndIsFollowedBySilenceFromOffsetZero) {
  // 6 s: the first fill takes 3 s, a pass after 2.9 s takes 2.9 s, and the pass after
  // 3.1 s gets a range that wraps; the data end exactly at the end of its first region.
  const std::vector<int16_t> data = IndexFrames(6 * kSecond);
  cSoundChannel& c = Make(WavDecoderOf(data), false);
  c.Start(false);
  Play(1, 29 * kPass / 2);  // 2.9 s
  Play(1, kPass);           // to 3.1 s
  IDirectSoundBuffer* b = c.GetBuffer();
  void* p1 = nullptr;
  DWORD n1 = 0;
  const DWORD tail = 17640;
  ASSERT_EQ(b->Lock(cDirectSound::kBufferBytes - tail, 2 * tail, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  const std::vector<int16_t> end(data.end() - tail / 2, data.end());
  EXPECT_EQ(std::vector<int16_t>(static_cast<int16_t*>(p1), static_cast<int16_t*>(p1) + tail / 2), end);
  ASSERT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);
  ASSERT_EQ(b->Lock(0, tail, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(std::vector<int16_t>(static_cast<int16_t*>(p1), static_cast<int16_t*>(p1) + tail / 2),
            std::vector<int16_t>(tail / 2, 0));
  ASSERT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);
}

TEST_F(SoundChannelTest, OtherRatesAndChannelCountsPlayAtTheirOwnSpeed) {
  const std::vector<int16_t> mono = Sine(22050, 1, 22050, 200);  // 1 s at 22.05 kHz
  cSoundChannel& c = Make(WavDecoderOf(mono, 1, 22050), false);
  ASSERT_NE(c.GetBuffer(), nullptr);
  c.Start(false);
  std::vector<int16_t> heard;
  while (c.GetState() != kSoundChannelStopped && heard.size() < 20 * kPass * 2) {
    const std::vector<int16_t> more = Play(1);
    heard.insert(heard.end(), more.begin(), more.end());
  }
  // One second of 44.1 kHz stereo, the converter's own result, then silence.
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  cPcmConverter converter(f);
  std::string source = Bytes(mono);
  size_t at = 0;
  std::vector<int16_t> expected(2 * kSecond + 2);
  const uint32_t made = converter.Convert(expected.data(), kSecond + 1, [&](void* d, uint32_t n) {
    const uint32_t k = static_cast<uint32_t>(std::min<size_t>(n, source.size() - at));
    memcpy(d, source.data() + at, k);
    at += k;
    return k;
  });
  ASSERT_EQ(made, kSecond);
  expected.resize(2 * made);
  ASSERT_GE(heard.size(), expected.size());
  EXPECT_LE(heard.size(), expected.size() + 2 * kPass);
  EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + expected.size()), expected);
}

// A chained Ogg file whose links change rate and channel count: the channel delivers every
// link for its half second at its own pitch, and stops soon after the last.
TEST_F(SoundChannelTest, ChainedOggWithLinksInOtherFormatsPlaysAtItsOwnSpeed) {
  const std::vector<std::vector<OggLink>> chains = {
      {{2, 44100}, {2, 22050}, {1, 22050}},
      {{1, 22050}, {2, 44100}},
  };
  for (const auto& chain : chains) {
    SCOPED_TRACE(std::to_string(chain.size()) + " links from " + std::to_string(chain[0].rate));
    const std::string file = ChainedOgg(chain);
    ASSERT_FALSE(file.empty()) << "the Vorbis encoder is missing";
    cSoundChannel& c = Make(OpenOggDecoder(MemoryStreamOf(file)), false);
    ASSERT_NE(c.GetBuffer(), nullptr);
    const std::vector<int16_t> heard = PlayOut(c);
    const size_t frames = chain.size() * kSecond / 2;
    size_t sounding = 0;  // frames up to the last one that is not (nearly) silent
    for (size_t i = 0; i < heard.size() / 2; ++i)
      if (std::abs(heard[2 * i]) > 100 || std::abs(heard[2 * i + 1]) > 100) sounding = i + 1;
    EXPECT_NEAR(double(sounding), double(frames), 0.005 * kSecond);
    EXPECT_LE(heard.size() / 2, frames + 2 * kPass) << "stops within a pass of the end";
    ExpectLinkTones(heard, 2, kSecond, chain);
  }
}

TEST_F(SoundChannelTest, UnplayableFormatGetsNoBuffer) {
  cSoundChannel& c = Make(OpenWavDecoder(MemoryStreamOf(Wav(std::string(400, '\x11'), 2, 44100, 24))), false);
  EXPECT_EQ(c.GetBuffer(), nullptr);
  EXPECT_EQ(m_device->FreeBufferCount(), cDirectSound::kPoolSize);
}

// WAV files in the extensible layout: PCM of 8 or 16 bits plays exactly as the same data
// under the plain PCM tag; any other sub-format, or a PCM width the channel cannot take,
// stays refused with its warning.
TEST_F(SoundChannelTest, ExtensibleWavePlaysWhenItsSubFormatIsPcm) {
  struct Case {
    const char* what;
    int channels;
    uint32_t rate;
    int bits;
    std::string fmt;
    bool plays;
  } cases[] = {
      {"16-bit stereo PCM", 2, 44100, 16, FmtExtensible(2, 44100, 16, 1), true},
      {"8-bit mono PCM at 22.05 kHz", 1, 22050, 8, FmtExtensible(1, 22050, 8, 1), true},
      {"16-bit mono PCM at 48 kHz", 1, 48000, 16, FmtExtensible(1, 48000, 16, 1), true},
      {"32-bit float", 2, 44100, 32, FmtExtensible(2, 44100, 32, 3), false},
      {"float sub-format claiming 16 bits", 2, 44100, 16, FmtExtensible(2, 44100, 16, 3), false},
      {"A-law", 1, 8000, 8, FmtExtensible(1, 8000, 8, 6), false},
      {"PCM number in a foreign GUID", 2, 44100, 16, FmtExtensible(2, 44100, 16, 1, '\x72'), false},
      {"24-bit PCM", 2, 44100, 24, FmtExtensible(2, 44100, 24, 1), false},
      {"extensible tag without its extra bytes", 2, 44100, 16, FmtExtensible(2, 44100, 16, 1).substr(0, 16) + U16(0),
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const size_t bytes = size_t{k.rate} / 10 * (k.channels * k.bits / 8) + 4;  // 0.1 s after the 4 skipped bytes
    const std::string pcm = Bytes(Sine(bytes / 2 + 1, 1, 44100, 300)).substr(0, bytes);
    test_support::LogCapture log;
    const int free_before = m_device->FreeBufferCount();
    cSoundChannel& c = Make(OpenWavDecoder(MemoryStreamOf(Riff({Chunk("fmt ", k.fmt), Chunk("data", pcm)}))), false);
    ASSERT_NE(m_decoder, nullptr) << "the decoder reads the header";
    EXPECT_EQ(m_decoder->GetLength(), pcm.size() - 4);
    if (!k.plays) {
      EXPECT_EQ(c.GetBuffer(), nullptr);
      EXPECT_EQ(m_device->FreeBufferCount(), free_before);
      EXPECT_TRUE(log.Contains("Sound format not playable")) << log.Text();
      continue;
    }
    ASSERT_NE(c.GetBuffer(), nullptr);
    EXPECT_FALSE(log.Contains("not playable")) << log.Text();
    const std::vector<int16_t> heard = PlayOut(c);
    const std::string plain = Riff({Chunk("fmt ", Fmt(k.channels, k.rate, k.bits)), Chunk("data", pcm)});
    const std::vector<int16_t> expected = PlayOut(Make(OpenWavDecoder(MemoryStreamOf(plain)), false));
    ASSERT_GE(expected.size(), 2u * 4410);
    EXPECT_EQ(heard, expected);
  }
}

TEST_F(SoundChannelTest, GainIsLinearInDecibelsDownToSilence) {
  cSoundChannel& c = Make(WavDecoderOf(IndexFrames(100)), false);
  struct Case {
    float gain;
    LONG volume;
  } cases[] = {{1.0f, 0},        {0.75f, -1250},    {0.5f, -2500},   {0.25f, -3750},
               {0.0625f, -4687}, {0.03125f, -4843}, {0.02f, -10000}, {0.0f, -10000}};
  for (const Case& k : cases) {
    c.SetVolume(k.gain);
    EXPECT_EQ(BufferVolume(), k.volume) << k.gain;
  }
}

// Fading in with passes 0.5 s apart. The truncating rule gives -1666 on the second pass
// (g = 2/3 makes x * -5000 = -1666.67).
TEST_F(SoundChannelTest, MusicFadesInOverOneAndAHalfSeconds) {
  cSoundChannel& c = Make(WavDecoderOf(IndexFrames(kSecond)), true);
  c.Start(true);
  EXPECT_EQ(c.GetState(), kSoundChannelFadingIn);
  EXPECT_EQ(BufferVolume(), -10000);
  const LONG steps[] = {-3333, -1666, 0};
  for (LONG expected : steps) {
    c.StreamTick(0.5f);
    EXPECT_EQ(BufferVolume(), expected);
  }
  EXPECT_EQ(c.GetState(), kSoundChannelPlaying);

  // A one-shot never fades in.
  cSoundChannel once(m_device.get(), nullptr, m_decoder.get());
  once.Start(true);
  EXPECT_EQ(once.GetState(), kSoundChannelPlaying);
}

TEST_F(SoundChannelTest, FadeOutEndsInStopped) {
  cSoundChannel& c = Make(WavDecoderOf(IndexFrames(kSecond)), true);
  c.Start(false);
  c.FadeOut();
  EXPECT_EQ(c.GetState(), kSoundChannelFadingOut);
  c.StreamTick(0.75f);
  EXPECT_EQ(BufferVolume(), static_cast<LONG>((1.0f - 0.5f) * -5000.0f));
  c.StreamTick(0.75f);
  EXPECT_EQ(c.GetState(), kSoundChannelStopped);
  EXPECT_FALSE(c.IsBufferPlaying());
}

TEST_F(SoundChannelTest, PauseHoldsThePlaceAndResumeGoesOn) {
  const std::vector<int16_t> data = IndexFrames(kSecond);
  cSoundChannel& c = Make(WavDecoderOf(data), true);
  c.Start(false);
  std::vector<int16_t> heard = Play(2);
  c.Pause();
  EXPECT_TRUE(c.IsPaused());
  EXPECT_FALSE(c.IsBufferPlaying());
  EXPECT_EQ(Play(3), std::vector<int16_t>(3 * kPass * 2, 0));
  c.Resume();
  EXPECT_FALSE(c.IsPaused());
  const std::vector<int16_t> more = Play(3);
  heard.insert(heard.end(), more.begin(), more.end());
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], data[i % data.size()]) << i;
}

TEST_F(SoundChannelTest, ChannelThatStoppedWhilePausedStaysSilent) {
  cSoundChannel& c = Make(WavDecoderOf(IndexFrames(kSecond)), true);
  c.Start(false);
  c.FadeOut();
  c.Pause();
  Play(10);  // the fade goes on while the application is inactive
  EXPECT_EQ(c.GetState(), kSoundChannelStopped);
  c.Resume();
  EXPECT_FALSE(c.IsBufferPlaying());
  EXPECT_EQ(MixSoundFrames(100), std::vector<int16_t>(200, 0));
}

TEST_F(SoundChannelTest, AdvanceNoticesABufferThatStopped) {
  cSoundChannel& c = Make(WavDecoderOf(IndexFrames(kSecond)), true);
  c.Start(false);
  c.Advance(0.016f);
  EXPECT_EQ(c.GetState(), kSoundChannelPlaying);
  c.GetBuffer()->Stop();  // as the platform might
  c.Advance(0.016f);
  EXPECT_EQ(c.GetState(), kSoundChannelStopped);
}

TEST_F(SoundChannelTest, EmptyDataStopsAtOnceEvenWhenLooping) {
  cSoundChannel& c = Make(WavDecoderOf({}), true);
  c.Start(false);
  EXPECT_EQ(c.GetState(), kSoundChannelStopped);
  EXPECT_FALSE(c.IsBufferPlaying());
}
// Pages of memory the process holds, from the kernel's own count.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long total = 0, resident = 0;
  statm >> total >> resident;
  return resident * 4096;
}

// The pool's fifty 3-second buffers hold no memory until they are written: making the
// device (at start-up) does not fill 26 MB with zeros. Whatever was never written plays
// as silence: a buffer never locked, and the part of one beyond what was written.
TEST(SoundPool, BuffersTakeMemoryWhenWrittenAndPlaySilenceWhereNothingWas) {
  platform_testing::SetManualSoundMixing(true);
  const long before = ResidentBytes();
  auto device = std::make_unique<cDirectSound>(nullptr);
  const long grown = ResidentBytes() - before;
  ASSERT_TRUE(device->IsOpen());
  ASSERT_EQ(device->FreeBufferCount(), cDirectSound::kPoolSize);
  EXPECT_LT(grown, 4l << 20) << "the pool's " << cDirectSound::kPoolSize * cDirectSound::kBufferBytes << " bytes";

  IDirectSoundBuffer* untouched = device->AcquireBuffer(nullptr, 0);
  ASSERT_NE(untouched, nullptr);
  ASSERT_EQ(untouched->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(MixSoundFrames(1000), std::vector<int16_t>(2000, 0));
  DWORD play = 0;
  ASSERT_EQ(untouched->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 4000u);  // it plays, silently
  device->ReleaseBuffer(untouched);

  IDirectSoundBuffer* written = device->AcquireBuffer(nullptr, 0);
  ASSERT_NE(written, nullptr);
  void* p = nullptr;
  DWORD n = 0;
  ASSERT_EQ(written->Lock(0, 8, &p, &n, nullptr, nullptr, 0), DS_OK);
  ASSERT_EQ(n, 8u);
  EXPECT_EQ(std::string(static_cast<char*>(p), 8), std::string(8, '\0'));
  const int16_t frames[4] = {100, -100, 200, -200};
  std::memcpy(p, frames, 8);
  ASSERT_EQ(written->Unlock(p, 8, nullptr, 0), DS_OK);
  ASSERT_EQ(written->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(MixSoundFrames(4), (std::vector<int16_t>{100, -100, 200, -200, 0, 0, 0, 0}));
  device->ReleaseBuffer(written);

  device.reset();
  platform_testing::SetManualSoundMixing(false);
}
}  // namespace
