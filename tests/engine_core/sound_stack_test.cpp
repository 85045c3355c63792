// The whole stack in real time: resources from a mounted group, decoders, channels, the
// refill thread, the layer's mixer on SDL's dummy audio driver, and the capture of what
// was played.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/archiver.h"
#include "engine/core/resource_group.h"
#include "engine/core/sound/ogg_decoder.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/sound/sound_resource.h"
#include "tests/engine_core/sound_test_util.h"

namespace {
using namespace sound_test;

class SoundStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_testing::SetManualSoundMixing(false);
    m_system = Singletone<cSoundSystem>::Instance();
    ASSERT_TRUE(platform_testing::SoundDeviceOpen());
  }
  void TearDown() override { DestroySingletons(); }

  // Plays the sound through the sound manager and returns what was heard meanwhile.
  std::vector<int16_t> Hear(const SoundHandle& sound, bool loop, int milliseconds) {
    platform_testing::StartSoundCapture();
    EXPECT_TRUE(Singletone<cSoundManager>::Instance()->Play(sound, loop));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      m_system->Update(0.016f);  // the frames of the main loop
      Singletone<cSoundManager>::Instance()->Update();
    }
    platform_testing::StopSoundCapture();
    return platform_testing::TakeCapturedSound();
  }

  // From where `expected` starts in `heard`, every sample matches `expected` repeated.
  static void ExpectHeardFrom(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected,
                              size_t at_least) {
    const size_t start = FindFrames(heard, std::vector<int16_t>(expected.begin(), expected.begin() + 256));
    ASSERT_NE(start, std::string::npos) << "the sound's start was never heard";
    ASSERT_GE(heard.size() - start, at_least);
    for (size_t i = 0; i < at_least; ++i) ASSERT_EQ(heard[start + i], expected[i % expected.size()]) << "sample " << i;
  }

  test_support::TempDir m_dir;
  cSoundSystem* m_system = nullptr;
};

TEST_F(SoundStackTest, LoopingOggFromADirectoryGroupPlaysSampleForSample) {
  const std::string ogg = EncodeOgg(Sine(2 * 44100, 2, 44100, 330), 2, 44100);
  ASSERT_FALSE(ogg.empty());
  const std::vector<int16_t> decoded = DecodeOggReference(ogg);
  WriteFile(m_dir / "data" / "audio" / "music" / "theme.ogg", ogg);
  Singletone<cResourceManager>::Instance()->AddGroup("data");
  SoundHandle theme("audio\\music\\theme");
  ASSERT_TRUE(theme);

  // 2 s of data looping through a 3 s ring: past the ring's end and the data's start again.
  const std::vector<int16_t> heard = Hear(theme, true, 4200);
  ExpectHeardFrom(heard, decoded, 2 * (44100 * 7 / 2));
  EXPECT_TRUE(Singletone<cSoundManager>::Instance()->IsPlaying(theme));
}

// A pack: sounds from 500000 bytes up are stored and streamed from the pack file while the
// main thread may read other entries; smaller ones are compressed and unpacked into memory.
TEST_F(SoundStackTest, SoundsFromAPackStreamOrUnpack) {
  const std::vector<int16_t> long_pcm = IndexFrames(44100 * 31 / 10);  // 3.1 s, 546840 bytes
  const std::string ogg = EncodeOgg(Sine(22050, 2, 44100, 500), 2, 44100);
  WriteFile(m_dir / "src" / "long.wav", Wav(std::string(4, '\0') + Bytes(long_pcm)));
  WriteFile(m_dir / "src" / "short.ogg", ogg);
  cResourceManager* resources = Singletone<cResourceManager>::Instance();
  resources->AddGroup("src");
  ASSERT_TRUE(WritePackFile("src", "packed", kArchiveDefaultMethod));
  resources->AddGroup("packed");  // the later group's entries replace the directory's

  SoundHandle short_sound("\\short");
  ASSERT_TRUE(short_sound);
  EXPECT_TRUE(short_sound->Source().stream && !short_sound->Source().method.empty()) << "compressed in the pack";
  auto* decoder = dynamic_cast<cOggDecoder*>(static_cast<cSoundResource*>(short_sound.Get())->GetDecoder());
  ASSERT_NE(decoder, nullptr);
  SoundReadState state;
  decoder->Rewind(state);
  std::vector<int16_t> got(22050 * 2);
  got.resize(decoder->Read(state, got.data(), static_cast<uint32_t>(got.size() * 2)) / 2);
  EXPECT_EQ(got, DecodeOggReference(ogg));

  SoundHandle long_sound("\\long");
  ASSERT_TRUE(long_sound);
  EXPECT_TRUE(long_sound->Source().method.empty()) << "stored";
  const std::vector<int16_t> heard = Hear(long_sound, false, 4000);
  ExpectHeardFrom(heard, long_pcm, long_pcm.size());
  EXPECT_FALSE(Singletone<cSoundManager>::Instance()->IsPlaying(long_sound)) << "ended and dropped";
}
}  // namespace
