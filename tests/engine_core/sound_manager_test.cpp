/*
 * Plays mounted sounds through cSoundManager and checks its entries, the channels behind them and
 * the resource references they hold. Time advances only when PlayFor mixes frames and runs a
 * refill pass, so the moments at which sounds end are exact. Ended or stopped sounds lose their
 * entries in Update, so the tests call it before they expect an entry to be gone.
 */
#include <gtest/gtest.h>

#include "engine/core/sound/sound_manager.h"
#include "tests/engine_core/sound_test_util.h"

namespace {
using namespace sound_test;

class SoundManagerTest : public SoundSystemFixture {
 protected:
  void SetUp() override {
    SoundSystemFixture::SetUp();
    // The data is mounted before the handles are assigned, since a handle finds its resource by
    // name.
    MountData({{"click.wav", Wav(Bytes(IndexFrames(13230)))},  // 0.3 s
               {"loop.wav", Wav(Bytes(IndexFrames(44100)))},
               {"broken.wav", "not a sound"},
               {"damaged.wav", "RIFF...."}});
    m_manager = Singletone<cSoundManager>::Instance();
    m_click = "\\click";
    m_loop = "\\loop";
    ASSERT_TRUE(m_click && m_loop);
  }

  // Lets `seconds` of audio play, with a refill pass every 0.2 s.
  void PlayFor(float seconds) {
    for (float t = 0; t < seconds; t += 0.2f) {
      // 8820 frames are 0.2 s at 44100 Hz. Mixing comes first so that the pass sees the audio as
      // already played.
      platform_testing::MixSoundFrames(8820);
      Pass(0.2f);
    }
  }

  cSoundManager* m_manager = nullptr;
  SoundHandle m_click;
  SoundHandle m_loop;
};

TEST_F(SoundManagerTest, QuickPlaysOverlapOnChannelsOfTheirOwn) {
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(m_manager->Play(m_click, false));
  EXPECT_EQ(m_manager->GetEntryCount(), 3u);
  EXPECT_EQ(m_system->GetSoundChannels().size(), 3u);
  for (cSoundChannel* c : m_system->GetSoundChannels()) EXPECT_TRUE(c->IsBufferPlaying());
  EXPECT_TRUE(m_manager->IsPlaying(m_click));
  EXPECT_FALSE(m_manager->IsPlaying(m_loop));
}

TEST_F(SoundManagerTest, AOneShotIsDroppedAtTheFirstUpdateAfterItEnds) {
  ASSERT_TRUE(m_manager->Play(m_click, false));
  PlayFor(0.2f);
  m_manager->Update();
  EXPECT_TRUE(m_manager->IsPlaying(m_click)) << "still sounding at 0.2 s";
  PlayFor(0.2f);  // the pass at 0.4 s finds all 0.3 s played
  m_manager->Update();
  EXPECT_FALSE(m_manager->IsPlaying(m_click));
  EXPECT_EQ(m_manager->GetEntryCount(), 0u);
  EXPECT_TRUE(m_system->GetSoundChannels().empty());
  // A dropped entry has to give its pool buffer back too, or repeated one-shots would use up the
  // pool.
  EXPECT_EQ(FreeBuffers(), cDirectSound::kPoolSize);
}

TEST_F(SoundManagerTest, StopSilencesEveryInstanceAndTheEntriesGoAtTheNextUpdate) {
  ASSERT_TRUE(m_manager->Play(m_loop, true));
  ASSERT_TRUE(m_manager->Play(m_loop, true));
  ASSERT_TRUE(m_manager->Play(m_click, false));
  PlayFor(2.0f);
  m_manager->Update();
  EXPECT_TRUE(m_manager->IsPlaying(m_loop)) << "looped sounds play until stopped";
  // The 0.3 s click ended during the 2 s and was dropped by the update, which leaves the two
  // looped instances.
  EXPECT_EQ(m_manager->GetEntryCount(), 2u);

  m_manager->Stop(m_loop);
  // Stop removes the channels at once, so the mixer is silent already: 100 stereo frames are 200
  // zero samples. Only the entries wait for the update.
  EXPECT_TRUE(m_system->GetSoundChannels().empty());
  EXPECT_EQ(platform_testing::MixSoundFrames(100), std::vector<int16_t>(200, 0));
  EXPECT_TRUE(m_manager->IsPlaying(m_loop)) << "until the next update";
  m_manager->Update();
  EXPECT_FALSE(m_manager->IsPlaying(m_loop));
  EXPECT_EQ(m_manager->GetEntryCount(), 0u);
}

TEST_F(SoundManagerTest, EmptyHandlesAndSoundsWithoutDecoder) {
  EXPECT_FALSE(m_manager->Play(SoundHandle(), false));
  EXPECT_EQ(m_manager->GetEntryCount(), 0u);
  EXPECT_FALSE(m_manager->IsPlaying(SoundHandle()));
  m_manager->Stop(SoundHandle());

  SoundHandle broken("\\broken");
  SoundHandle damaged("\\damaged");
  ASSERT_TRUE(broken && damaged);
  EXPECT_TRUE(m_manager->Play(broken, false)) << "true even without a channel";
  EXPECT_TRUE(m_system->GetSoundChannels().empty());
  EXPECT_TRUE(m_manager->IsPlaying(broken));
  // Both sounds have a null decoder, so IsPlaying has to tell entries apart by something other
  // than the decoder.
  EXPECT_FALSE(m_manager->IsPlaying(damaged)) << "another decoderless sound is not this one";
  m_manager->Update();
  EXPECT_FALSE(m_manager->IsPlaying(broken));
}

TEST_F(SoundManagerTest, EntriesHoldTheirResourceUntilTheyGo) {
  ASSERT_TRUE(m_manager->Play(m_loop, true));
  // With the test's own reference gone, only the entry keeps the looping sound loaded.
  m_loop.Release();
  SoundHandle again("\\loop");
  EXPECT_EQ(again->GetRefCount(), 2) << "the entry's reference and this one";
  m_manager->Stop(again);
  m_manager->Update();
  // The entry's reference goes with the entry in Update, not in Stop.
  EXPECT_EQ(again->GetRefCount(), 1);
}
}  // namespace
