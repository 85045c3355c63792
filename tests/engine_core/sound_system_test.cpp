/*
 * Runs the sound system against a platform layer that can be mixed by hand, and checks music
 * cross-fades, the shared buffer pool, volumes, activation, running without a device and shutdown.
 * In the fixture tests time is artificial: Pass moves fades and streaming by a chosen number of
 * seconds, while Update on the system is what removes stopped music channels and frees their
 * buffers, so a finished fade needs both, in that order. The last tests use no fixture; they build
 * the singletons themselves, destroy them before their decoders go out of scope, and two of them
 * run in real time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/config.h"
#include "engine/core/sound/sound_resource.h"
#include "engine/core/sound/sound_system.h"
#include "platform/testing/sound.h"
#include "platform/testing/time.h"
#include "tests/engine_core/sound_test_util.h"
#include "tests/support/temp_dir.h"

namespace {
using namespace sound_test;

using SoundSystemTest = SoundSystemFixture;

// A fade is over within 1.5 s of passes, so the times below sit deliberately on either side of
// that: 0.75 s is half-way and 0.75 + 0.8 s is past the end.
TEST_F(SoundSystemTest, NewMusicCrossFadesAndTheOldChannelGoesBackToThePool) {
  cSoundChannel* a = StartMusic(Piece());
  ASSERT_NE(a, nullptr);
  Pass(1.5f);
  EXPECT_EQ(a->GetState(), kSoundChannelPlaying);

  // Starting the second piece is enough to turn the first to fading out; no pass is needed for the
  // state change.
  cSoundChannel* b = StartMusic(Piece());
  EXPECT_EQ(a->GetState(), kSoundChannelFadingOut);
  EXPECT_EQ(b->GetState(), kSoundChannelFadingIn);
  Pass(0.75f);
  EXPECT_EQ(FreeBuffers(), cDirectSound::kPoolSize - 2);

  // A third piece half-way through: the first keeps its fade instead of starting it over.
  cSoundChannel* c = StartMusic(Piece());
  // The first piece has now faded for 1.55 s and stopped. Had the third start begun its fade
  // again, it would have only 0.8 s behind it and still be fading, as the second one is.
  Pass(0.8f);
  EXPECT_EQ(a->GetState(), kSoundChannelStopped);
  EXPECT_EQ(b->GetState(), kSoundChannelFadingOut);
  EXPECT_EQ(c->GetState(), kSoundChannelFadingIn);

  // The pass only marks the channel as stopped. Update takes it off the list and gives its buffer
  // back, which leaves the second and third pieces holding two.
  m_system->Update(0.016f);
  EXPECT_EQ(m_system->GetMusicChannels(), (std::list<cSoundChannel*>{b, c}));
  EXPECT_EQ(FreeBuffers(), cDirectSound::kPoolSize - 2);
  Pass(0.8f);
  m_system->Update(0.016f);
  EXPECT_EQ(m_system->GetMusicChannels(), (std::list<cSoundChannel*>{c}));
  EXPECT_EQ(c->GetState(), kSoundChannelPlaying);
}

// Plays music through resource handles instead of bare decoders, so the lookup of the piece
// already playing and the reference counts come into play.
class SoundMusicTest : public SoundSystemFixture {
 protected:
  void SetUp() override {
    SoundSystemFixture::SetUp();
    // The files have to be mounted before the handles are assigned, since the names are resolved
    // against the mounted group. They are written with forward slashes but looked up with
    // backslashes and without the extension.
    MountData({{"audio/music/menu.wav", Wav(Bytes(IndexFrames(44100)))},
               {"audio/music/level.wav", Wav(Bytes(IndexFrames(22050)))}});
    m_menu = "audio\\music\\menu";
    m_level = "audio\\music\\level";
    ASSERT_TRUE(m_menu && m_level);
  }
  static int References(const char* name) { return cResourceManager::SoundRegistry()[name]->GetRefCount(); }

  SoundHandle m_menu;
  SoundHandle m_level;
};

TEST_F(SoundMusicTest, ThePieceAlreadyPlayingIsLeftAlone) {
  m_system->PlayMusic(m_menu);
  ASSERT_EQ(m_system->GetMusicChannels().size(), 1u);
  cSoundChannel* menu = m_system->GetMusicChannels().front();
  EXPECT_EQ(menu->GetState(), kSoundChannelFadingIn);
  Pass(0.5f);
  m_system->PlayMusic(m_menu);  // still fading in: no second copy
  EXPECT_EQ(m_system->GetMusicChannels(), (std::list<cSoundChannel*>{menu}));
  Pass(1.1f);
  EXPECT_EQ(menu->GetState(), kSoundChannelPlaying);
  m_system->PlayMusic(m_menu);
  EXPECT_EQ(m_system->GetMusicChannels(), (std::list<cSoundChannel*>{menu}));
  EXPECT_EQ(menu->GetState(), kSoundChannelPlaying);
  m_system->PlayMusic(SoundHandle());  // an empty handle does nothing
  EXPECT_EQ(m_system->GetMusicChannels().size(), 1u);
}

// The old channel stays at the front of the list and the new one is added at the back, which is
// how the two are told apart here.
TEST_F(SoundMusicTest, AnotherPieceCrossFadesAndTheOldOneIsDeletedAfterTheFade) {
  m_system->PlayMusic(m_menu);
  Pass(1.6f);
  m_system->PlayMusic(m_level);
  ASSERT_EQ(m_system->GetMusicChannels().size(), 2u);
  cSoundChannel* menu = m_system->GetMusicChannels().front();
  cSoundChannel* level = m_system->GetMusicChannels().back();
  EXPECT_EQ(menu->GetState(), kSoundChannelFadingOut);
  EXPECT_EQ(level->GetState(), kSoundChannelFadingIn);
  Pass(0.75f);
  m_system->Update(0.016f);
  EXPECT_EQ(m_system->GetMusicChannels().size(), 2u) << "both sound during the fade";
  Pass(0.8f);
  m_system->Update(0.016f);
  EXPECT_EQ(m_system->GetMusicChannels(), (std::list<cSoundChannel*>{level}));
  EXPECT_EQ(FreeBuffers(), cDirectSound::kPoolSize - 1);
}

// The game may let go of its handle while the piece plays: the channel keeps the
// resource loaded until the channel itself is gone.
TEST_F(SoundMusicTest, AMusicChannelHoldsItsResource) {
  m_system->PlayMusic(m_menu);
  // One reference belongs to the test's handle and one to the channel, so releasing the handle
  // must leave exactly one.
  EXPECT_EQ(References("audio\\music\\menu"), 2);
  m_menu.Release();
  EXPECT_EQ(References("audio\\music\\menu"), 1);
  platform_testing::MixSoundFrames(8820);
  Pass(0.2f);
  m_system->FadeOutMusic();
  Pass(1.6f);
  m_system->Update(0.016f);
  EXPECT_TRUE(m_system->GetMusicChannels().empty());
  EXPECT_EQ(References("audio\\music\\menu"), 0) << "unloaded with the channel";
}

// Sixty is more than the pool holds, so a buffer lost at each change would make a later start
// fail. Alternating two decoders keeps the outgoing and the incoming channel from reading the same
// one.
TEST_F(SoundSystemTest, SixtyMusicChangesNeverRunOutOfBuffers) {
  cSoundDecoder* pieces[2] = {Piece(), Piece()};
  for (int i = 0; i < 60; ++i) {
    ASSERT_NE(StartMusic(pieces[i % 2]), nullptr) << i;
    Pass(1.6f);
    m_system->Update(0.016f);
    ASSERT_EQ(m_system->GetMusicChannels().size(), 1u);
    ASSERT_EQ(FreeBuffers(), cDirectSound::kPoolSize - 1);
  }
}

TEST_F(SoundSystemTest, FiftyChannelsShareThePoolAndTheFiftyFirstGetsNone) {
  cSoundDecoder* d = Piece();
  EXPECT_EQ(m_system->CreateChannel(nullptr, nullptr, false), nullptr) << "no decoder";
  std::vector<cSoundChannel*> made;
  ASSERT_NE(StartMusic(d), nullptr);
  // Starts at 1 because the music channel above already took a buffer: 1 music + 49 effects use up
  // the pool of 50. The last argument false puts a channel on the sound list, true on the music
  // list.
  for (int i = 1; i < cDirectSound::kPoolSize; ++i) made.push_back(m_system->CreateChannel(nullptr, d, false));
  for (cSoundChannel* c : made) ASSERT_NE(c, nullptr);
  EXPECT_EQ(m_system->CreateChannel(nullptr, d, false), nullptr);
  EXPECT_EQ(m_system->GetSoundChannels().size(), 49u);

  // The freed buffer is available at once, without an Update, and the next channel takes it.
  m_system->DeleteChannel(made.back());
  EXPECT_EQ(FreeBuffers(), 1);
  EXPECT_NE(m_system->CreateChannel(nullptr, d, false), nullptr);
  // Music channels are not the sound manager's to delete.
  m_system->DeleteChannel(m_system->GetMusicChannels().front());
  EXPECT_EQ(m_system->GetMusicChannels().size(), 1u);
}

TEST_F(SoundSystemTest, DeactivationPausesEveryChannelAndActivationResumes) {
  cSoundChannel* music = StartMusic(Piece());
  cSoundChannel* effect = m_system->CreateChannel(nullptr, Piece(), false);
  effect->Start(false);
  m_system->OnActivate(false);
  for (cSoundChannel* c : {music, effect}) {
    EXPECT_TRUE(c->IsPaused());
    EXPECT_FALSE(c->IsBufferPlaying());
  }
  // Four stereo frames are eight samples. The effect started without a fade and its right samples
  // are at least 1, so a channel that went on playing would show up as non-zero output.
  EXPECT_EQ(platform_testing::MixSoundFrames(4), std::vector<int16_t>(8, 0));
  m_system->OnActivate(true);
  for (cSoundChannel* c : {music, effect}) {
    EXPECT_FALSE(c->IsPaused());
    EXPECT_TRUE(c->IsBufferPlaying());
  }
}

TEST_F(SoundSystemTest, VolumesApplyToTheirChannelsAndStayInRange) {
  cSoundChannel* music = StartMusic(Piece());
  cSoundChannel* effect = m_system->CreateChannel(nullptr, Piece(), false);
  // The setters take percent and the getters return fractions: 70 becomes 0.7, 150 is held at 1
  // and -5 at 0. An effect channel created later starts with the stored 0.7.
  m_system->SetSoundVolume(70);
  EXPECT_FLOAT_EQ(m_system->GetSoundVolume(), 0.7f);
  EXPECT_FLOAT_EQ(effect->GetVolume(), 0.7f);
  // The music has only just begun to fade in, so GetVolume reports the volume set for the channel
  // and not the momentary level of the fade.
  EXPECT_FLOAT_EQ(music->GetVolume(), 1.0f);
  m_system->SetMusicVolume(150);
  EXPECT_FLOAT_EQ(m_system->GetMusicVolume(), 1.0f);
  m_system->SetMusicVolume(-5);
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.0f);
  EXPECT_FLOAT_EQ(m_system->CreateChannel(nullptr, Piece(), false)->GetVolume(), 0.7f);
}

TEST_F(SoundSystemTest, FadeOutMusicFadesTheCurrentPieceOnly) {
  m_system->FadeOutMusic();  // no music: nothing
  cSoundChannel* a = StartMusic(Piece());
  Pass(0.5f);
  cSoundChannel* b = StartMusic(Piece());
  Pass(1.6f);
  m_system->Update(0.016f);
  // The first channel has been deleted by this Update; its pointer must not be followed from here
  // on.
  ASSERT_EQ(m_system->GetMusicChannels(), (std::list<cSoundChannel*>{b}));
  (void)a;
  m_system->FadeOutMusic();
  EXPECT_EQ(b->GetState(), kSoundChannelFadingOut);
  Pass(1.6f);
  m_system->Update(0.016f);
  EXPECT_TRUE(m_system->GetMusicChannels().empty());
  EXPECT_EQ(FreeBuffers(), cDirectSound::kPoolSize);
}

// The volumes come from the configuration file as "%f" fractions, held to 0..1; the
// store reads them back from the bound variables when it saves.
TEST(SoundSystemSettings, StoredVolumesAreTakenOverAndKeptInRange) {
  struct Case {
    const char* stored;
    float volume;
    const char* saved;
  } cases[] = {
      {"0.700000", 0.7f, "0.700000"}, {"1.5", 1.0f, "1.000000"},   {"-3", 0.0f, "0.000000"},
      {"nan", 1.0f, "1.000000"},      {nullptr, 1.0f, "1.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(not stored)");
    // Each case runs in a child process, because the sound system takes over the stored values
    // when its singleton is first made. Failures inside the child would not reach the parent as
    // test results, so they are gathered in one flag and passed on as the exit code.
    EXPECT_EXIT(
        {
          test_support::TempDir dir;
          platform_testing::SetManualSoundMixing(true);
          cConfig* config = Singletone<cConfig>::Instance();
          if (c.stored) {
            // Must come before the first use of the sound system, or the stored values would
            // arrive after it has read them.
            config->SetProperty("sound_volume", c.stored);
            config->SetProperty("music_volume", c.stored);
          }
          cSoundSystem* system = Singletone<cSoundSystem>::Instance();
          bool ok = system->GetSoundVolume() == c.volume && system->GetMusicVolume() == c.volume &&
                    config->Get("sound_volume") == c.saved && config->Get("music_volume") == c.saved;
          system->SetMusicVolume(25);
          ok = ok && config->Get("music_volume") == "0.250000";
          const auto& keys = config->persisted;
          ok = ok && std::count(keys.begin(), keys.end(), "music_volume") == 1 &&
               std::count(keys.begin(), keys.end(), "sound_volume") == 1;
          DestroySingletons();
          std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(SoundSystemDevice, WithoutAnAudioDeviceEverythingRunsSilent) {
  // Set before the first Instance call, since the device is opened when the system is made. The
  // setting is global, so it is undone at the end for the tests that follow.
  platform_testing::FailDirectSoundCreate(DSERR_NODRIVER);
  cSoundSystem* system = Singletone<cSoundSystem>::Instance();
  EXPECT_FALSE(system->GetDevice().IsOpen());
  std::unique_ptr<cSoundDecoder> d(WavDecoderOf(IndexFrames(100)));
  EXPECT_EQ(system->CreateChannel(d.get(), d.get(), true), nullptr);
  system->Update(0.016f);
  system->OnActivate(false);
  system->FadeOutMusic();
  DestroySingletons();
  platform_testing::FailDirectSoundCreate(S_OK);
}

// The real thing on SDL's dummy driver: the device pulls audio in real time and the
// refill thread keeps the ring filled. A looping 5 s sound is heard through its 3 s
// buffer for more than the ring's length, every frame in order.
TEST(SoundSystemRefill, LoopingSoundLongerThanItsBufferPlaysWithoutGapsOrRepeats) {
  cSoundSystem* system = Singletone<cSoundSystem>::Instance();
  ASSERT_TRUE(platform_testing::SoundDeviceOpen());
  const std::vector<int16_t> data = IndexFrames(5 * 44100);
  std::unique_ptr<cSoundDecoder> d(WavDecoderOf(data));
  // Capturing starts before the channel exists so that the first frame cannot be missed; the price
  // is some leading silence, skipped below.
  platform_testing::StartSoundCapture();
  cSoundChannel* c = system->CreateChannel(nullptr, d.get(), false);
  ASSERT_NE(c, nullptr);
  c->SetLoop(true);
  c->Start(false);
  // 3.8 s is longer than the 3 s ring, so the refill thread must have replaced data already
  // played, yet shorter than the 5 s sound.
  std::this_thread::sleep_for(std::chrono::milliseconds(3800));
  platform_testing::StopSoundCapture();
  const std::vector<int16_t> heard = platform_testing::TakeCapturedSound();

  // The first frame is (0, 1): its left sample looks like silence, so only the right one can mark
  // where the sound begins.
  size_t first = 0;
  while (first + 1 < heard.size() && heard[first + 1] == 0) first += 2;  // right channel is never 0 in the data
  const size_t frames = (heard.size() - first) / 2;
  // 3 * 44100 + 4410 frames are 3.1 s, which leaves about 0.7 s of the sleep for the device to get
  // going.
  ASSERT_GT(frames, 3u * 44100 + 4410) << "more than the ring's 3 s was heard";
  // Every frame carries its own index, for example frame 31000 is (1000, 2), so a gap, a repeat or
  // a swapped block fails at the exact sample.
  for (size_t i = 0; i < frames * 2; ++i) ASSERT_EQ(heard[first + i], data[i % data.size()]) << "sample " << i;
  DestroySingletons();
}

// Shutting down while music and effects play and the refill thread sleeps or refills:
// no hang, and (under the sanitizers) no use of anything already freed.
TEST(SoundSystemShutdown, DestructionWithChannelsPlayingJoinsTheRefillThread) {
  cSoundSystem* system = Singletone<cSoundSystem>::Instance();
  std::vector<std::unique_ptr<cSoundDecoder>> decoders;
  for (int i = 0; i < 6; ++i) {
    decoders.emplace_back(WavDecoderOf(IndexFrames(3 * 44100)));
    // The first two channels are music and start with a fade, the other four are effects, so both
    // lists are filled at shutdown.
    cSoundChannel* c = system->CreateChannel(decoders.back().get(), decoders.back().get(), i < 2);
    ASSERT_NE(c, nullptr);
    c->SetLoop(true);
    c->Start(i < 2);
  }
  // Gives the device and the refill thread real time to run before everything is torn down.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  DestroySingletons();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A join that hangs or waits too long for the sleeping thread exceeds this limit.
  EXPECT_LT(took, 1.0);
  EXPECT_EQ(platform_testing::LiveSoundBufferCount(), 0u);
}
}  // namespace
