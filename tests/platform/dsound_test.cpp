/*
 * Checks the DirectSound layer by writing known samples into buffers, playing them and comparing
 * what the mixer gives out. Sound normally goes in through Lock and Unlock, starts with Play and
 * comes out of MixSoundFrames, which in manual mode advances the play cursors by exactly the
 * frames asked for. The fixture turns that mode on, creates a device with a cooperative level and
 * keeps the buffers it creates for release at the end. The later tests manage their own devices,
 * and the last one lets the audio device pull in real time. Manual mode and the injected failures
 * live outside the fixture object, so they outlast a test unless reset.
 */
#include "platform/dsound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/testing/sound.h"
#include "tests/support/pcm_format.h"

namespace {
using platform_testing::MixSoundFrames;

using test_support::PcmFormat;

// DSBCAPS_CTRLVOLUME is what lets SetVolume succeed; a buffer created with no flags refuses it.
constexpr DWORD kPoolFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;

// Stereo frame i of a test pattern: left = i + 1, right = -(i + 1).
int16_t PatternSample(size_t sample) {
  // The argument counts single samples, two to a frame: sample 200 is the left of frame 100 and
  // gives 101, and sample 201 gives -101. The values start at 1, so the pattern's beginning can be
  // told from silence. Beyond frame 32766 the cast wraps to negative numbers.
  const int16_t v = static_cast<int16_t>(sample / 2 + 1);
  return sample % 2 ? static_cast<int16_t>(-v) : v;
}

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Manual mode comes before the device is created, so that nothing but MixSoundFrames consumes
    // sound during a test.
    platform_testing::SetManualSoundMixing(true);
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_ds, nullptr), DS_OK);
    ASSERT_EQ(m_ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    // Buffers go before the device that made them. The null check covers a SetUp that failed
    // before there was a device.
    for (auto* b : m_buffers) b->Release();
    if (m_ds) m_ds->Release();
    platform_testing::SetManualSoundMixing(false);
    // Clears a lock failure that a test left in place, so that the next test starts without it.
    platform_testing::FailSoundBufferLock(S_OK);
    EXPECT_EQ(platform_testing::LiveSoundBufferCount(), 0u);
  }

  // Only a buffer that was really created is remembered for release, so tests must not release it
  // themselves. The size parameter lets a test pass a different dwSize from the usual one.
  HRESULT Create(DWORD flags, DWORD bytes, const WAVEFORMATEX* format, IDirectSoundBuffer** out,
                 DWORD size = sizeof(DSBUFFERDESC)) {
    DSBUFFERDESC desc{};
    desc.dwSize = size;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
    HRESULT hr = m_ds->CreateSoundBuffer(&desc, out, nullptr);
    if (SUCCEEDED(hr)) m_buffers.push_back(*out);
    return hr;
  }

  // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. After a
  // failure the test carries on with whatever Create left in the pointer.
  IDirectSoundBuffer* Secondary(DWORD bytes, DWORD flags = kPoolFlags, WORD channels = 2) {
    WAVEFORMATEX f = PcmFormat(channels);
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(Create(flags, bytes, &f, &b), DS_OK);
    return b;
  }

  // Writes the test pattern over the whole buffer.
  static void FillPattern(IDirectSoundBuffer* b, DWORD bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // A lock that starts at 0 and covers the buffer cannot wrap, so the second region has to be
    // empty.
    ASSERT_EQ(b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1, bytes);
    ASSERT_EQ(n2, 0u);
    auto* s = static_cast<int16_t*>(p1);
    for (size_t i = 0; i < bytes / 2; ++i) s[i] = PatternSample(i);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  }

  static DWORD PlayCursor(IDirectSoundBuffer* b) {
    DWORD play = 0, write = 0;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    return play;
  }

  IDirectSound* m_ds = nullptr;
  std::vector<IDirectSoundBuffer*> m_buffers;
};

TEST_F(DirectSoundTest, EngineBuffersAreCreatedWithTheirCapabilities) {
  IDirectSoundBuffer* primary = nullptr;
  // The primary buffer takes neither a byte count nor a format. This call also shows that
  // DSBUFFERDESC_SIZE_32BIT is accepted as the structure size, besides sizeof(DSBUFFERDESC).
  ASSERT_EQ(Create(DSBCAPS_PRIMARYBUFFER, 0, nullptr, &primary, DSBUFFERDESC_SIZE_32BIT), DS_OK);
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  EXPECT_EQ(primary->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

  // At 44100 frames of 4 bytes a second, 529200 bytes are three seconds of stereo.
  IDirectSoundBuffer* b = Secondary(529200);
  DSBCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(b->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwBufferBytes, 529200u);
  EXPECT_EQ(caps.dwFlags, kPoolFlags);
  // The primary buffer is alive here as well, so the count covers secondary buffers only.
  EXPECT_EQ(platform_testing::LiveSoundBufferCount(), 1u);

  caps.dwSize = 0;
  EXPECT_EQ(b->GetCaps(&caps), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, InvalidDescriptionsAreRefused) {
  const WAVEFORMATEX good = PcmFormat();
  const WAVEFORMATEX rate = PcmFormat(2, 22050);
  const WAVEFORMATEX eight_bit = PcmFormat(2, 44100, 8);
  WAVEFORMATEX block = PcmFormat();
  // Two 16-bit channels need a block of 4 bytes, so 2 contradicts the rest of the format.
  block.nBlockAlign = 2;
  WAVEFORMATEX tag = PcmFormat();
  tag.wFormatTag = 3;
  struct Case {
    const char* what;
    DWORD size, flags, bytes;
    const WAVEFORMATEX* format;
    HRESULT expected;
  } cases[] = {
      {"no size", 0, kPoolFlags, 1024, &good, DSERR_INVALIDPARAM},
      {"primary with bytes", sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 1024, nullptr, DSERR_INVALIDPARAM},
      {"primary with format", sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, &good, DSERR_INVALIDPARAM},
      {"secondary without format", sizeof(DSBUFFERDESC), kPoolFlags, 1024, nullptr, DSERR_INVALIDPARAM},
      {"secondary too small", sizeof(DSBUFFERDESC), kPoolFlags, 2, &good, DSERR_INVALIDPARAM},
      {"other rate", sizeof(DSBUFFERDESC), kPoolFlags, 1024, &rate, DSERR_BADFORMAT},
      {"8 bit", sizeof(DSBUFFERDESC), kPoolFlags, 1024, &eight_bit, DSERR_BADFORMAT},
      {"inconsistent block", sizeof(DSBUFFERDESC), kPoolFlags, 1024, &block, DSERR_BADFORMAT},
      {"not PCM", sizeof(DSBUFFERDESC), kPoolFlags, 1024, &tag, DSERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    // The pointer starts as a non-null value that is never followed, so finding null afterwards
    // proves that the failing call cleared it.
    IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(this);
    EXPECT_EQ(Create(c.flags, c.bytes, c.format, &b, c.size), c.expected) << c.what;
    EXPECT_EQ(b, nullptr) << c.what;
  }
  EXPECT_EQ(platform_testing::LiveSoundBufferCount(), 0u);
}

TEST_F(DirectSoundTest, PlayingBufferIsMixedExactlyAndItsCursorAdvances) {
  IDirectSoundBuffer* b = Secondary(4000);
  FillPattern(b, 4000);
  EXPECT_EQ(MixSoundFrames(10), std::vector<int16_t>(20, 0)) << "not playing yet";
  EXPECT_EQ(PlayCursor(b), 0u);

  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 100 frames of 4 bytes move the cursor to byte 400, well inside the 1000 frames of the buffer.
  std::vector<int16_t> out = MixSoundFrames(100);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], PatternSample(i)) << i;
  DWORD play = 0, write = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 400u);
  EXPECT_NE(write, play) << "the write cursor runs ahead while playing";

  // Stop keeps the cursor; Play carries on from it.
  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(MixSoundFrames(5), std::vector<int16_t>(10, 0));
  EXPECT_EQ(PlayCursor(b), 400u);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  out = MixSoundFrames(1);
  // Byte 400 is sample 200, so the first sample after resuming is 101, the one that follows the
  // last frame mixed before Stop.
  EXPECT_EQ(out[0], PatternSample(200));
}

TEST_F(DirectSoundTest, LoopingWrapsAndOneShotStopsAtTheEnd) {
  IDirectSoundBuffer* b = Secondary(40);  // 10 frames
  FillPattern(b, 40);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 25 frames go round the 10-frame buffer twice and stop after 5 more, at byte 20. The expected
  // index wraps at 20 because it counts samples, not frames.
  std::vector<int16_t> out = MixSoundFrames(25);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], PatternSample(i % 20)) << i;
  EXPECT_EQ(PlayCursor(b), 20u);

  // Calling Play on a buffer that is already playing drops the looping flag but leaves the cursor
  // at byte 20. Five frames, or ten samples, remain before the silence, and reaching the end
  // clears the playing status.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  DWORD status = 0;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING);
  out = MixSoundFrames(10);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(out[i], PatternSample(i + 10));
  for (size_t i = 10; i < 20; ++i) EXPECT_EQ(out[i], 0) << "silence after the end";
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
}

TEST_F(DirectSoundTest, LockAcrossTheEndGivesTwoRegions) {
  IDirectSoundBuffer* b = Secondary(40);
  FillPattern(b, 40);
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // 16 bytes from offset 32 of a 40-byte buffer split into 8 up to the end and 8 from the start.
  ASSERT_EQ(b->Lock(32, 16, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 8u);
  EXPECT_EQ(n2, 8u);
  ASSERT_NE(p2, nullptr);
  // The locked memory shows the buffer's contents.
  EXPECT_EQ(static_cast<int16_t*>(p1)[0], PatternSample(16));
  EXPECT_EQ(static_cast<int16_t*>(p2)[0], PatternSample(0));
  const int16_t a[4] = {100, 101, 102, 103};
  const int16_t c[4] = {200, 201, 202, 203};
  std::memcpy(p1, a, 8);
  std::memcpy(p2, c, 8);
  // Only the bytes reported written go back: half of region 2.
  ASSERT_EQ(b->Unlock(p1, 8, p2, 4), DS_OK);

  // Starting at byte 32 makes the mixer cross the seam just as the lock did.
  ASSERT_EQ(b->SetCurrentPosition(32), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<int16_t> out = MixSoundFrames(4);
  // The first four samples come from region 1. Then 200 and 201 fill bytes 0 to 3, while 202 and
  // 203 were never reported written, so bytes 4 to 7 still hold the old pattern.
  EXPECT_EQ(out, (std::vector<int16_t>{100, 101, 102, 103, 200, 201, PatternSample(2), PatternSample(3)}));

  // A range that fits gives one region; a null second pointer truncates at the end.
  ASSERT_EQ(b->Lock(0, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n2, 0u);
  EXPECT_EQ(p2, nullptr);
  // Unlocking with 0 bytes written ends the lock and changes nothing in the buffer.
  ASSERT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);
  ASSERT_EQ(b->Lock(36, 16, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(n1, 4u);
  ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
}

// A refill locks about the same span many times a second: its copy is made once and
// reused, showing the buffer's current bytes each time, and a stale pointer stays refused.
TEST_F(DirectSoundTest, RefillsReuseTheirLockedCopy) {
  IDirectSoundBuffer* b = Secondary(40);
  FillPattern(b, 40);
  void* first = nullptr;
  DWORD n = 0;
  ASSERT_EQ(b->Lock(0, 16, &first, &n, nullptr, nullptr, 0), DS_OK);
  ASSERT_EQ(b->Unlock(first, n, nullptr, 0), DS_OK);
  void* again = nullptr;
  // The offset differs from the first lock but the length is the same, so the same memory comes
  // back. It must show the bytes at offset 8, whose first sample is number 4, not those of the
  // earlier lock.
  ASSERT_EQ(b->Lock(8, 16, &again, &n, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(again, first);
  EXPECT_EQ(static_cast<int16_t*>(again)[0], PatternSample(4));
  // While the copy is out, a second lock has a copy of its own.
  void* other = nullptr;
  ASSERT_EQ(b->Lock(0, 8, &other, &n, nullptr, nullptr, 0), DS_OK);
  EXPECT_NE(other, again);
  ASSERT_EQ(b->Unlock(other, n, nullptr, 0), DS_OK);
  // The length is written out because n now holds the 8 bytes of the other lock.
  ASSERT_EQ(b->Unlock(again, 16, nullptr, 0), DS_OK);
  EXPECT_EQ(b->Unlock(again, 16, nullptr, 0), DSERR_INVALIDPARAM) << "already unlocked";
}

TEST_F(DirectSoundTest, BadLockAndUnlockCallsFail) {
  IDirectSoundBuffer* b = Secondary(40);
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // Offset 40 is one past the last byte, a length of 0 locks nothing, and 44 is more than the
  // buffer holds.
  EXPECT_EQ(b->Lock(40, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 44, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  int16_t stray[4] = {};
  EXPECT_EQ(b->Unlock(stray, 8, nullptr, 0), DSERR_INVALIDPARAM);

  // With this flag the length of 0, refused above, is ignored and all 40 bytes are locked.
  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 40u);
  // A refused Unlock leaves the lock standing, so the correct call after it still succeeds.
  EXPECT_EQ(b->Unlock(p1, 44, nullptr, 0), DSERR_INVALIDPARAM) << "more than was locked";
  EXPECT_EQ(b->Unlock(p1, 40, nullptr, 0), DS_OK);

  // p1 still holds the pointer from the lock above, so the null check shows that a failing Lock
  // clears it. TearDown removes the injected failure.
  platform_testing::FailSoundBufferLock(DSERR_BUFFERLOST);
  EXPECT_EQ(b->Lock(0, 8, &p1, &n1, &p2, &n2, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(p1, nullptr);
}

TEST_F(DirectSoundTest, VolumeScalesInHundredthsOfADecibel) {
  IDirectSoundBuffer* b = Secondary(40);
  void* p1 = nullptr;
  DWORD n1 = 0;
  ASSERT_EQ(b->Lock(0, 40, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  // With the same value in each sample, the result depends on the volume alone and not on where
  // the cursor stands.
  for (size_t i = 0; i < 20; ++i) static_cast<int16_t*>(p1)[i] = 10000;
  ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  // The gain is 10 to the power of volume / 2000: -600 gives about 0.5012, so 10000 becomes 5012,
  // and -2000 gives a tenth. At -10000 the result would be 0.1, which ends as 0.
  struct Case {
    LONG volume;
    int16_t expected;
  } cases[] = {{0, 10000}, {-600, 5012}, {-2000, 1000}, {-4000, 100}, {-10000, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    // Starts at 1, which is not a valid volume, so a GetVolume that wrote nothing would be
    // noticed.
    LONG read = 1;
    ASSERT_EQ(b->GetVolume(&read), DS_OK);
    EXPECT_EQ(read, c.volume);
    EXPECT_EQ(MixSoundFrames(1)[0], c.expected) << c.volume;
  }
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);

  IDirectSoundBuffer* plain = Secondary(40, 0);
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
}

TEST_F(DirectSoundTest, BuffersAreSummedAndClipped) {
  IDirectSoundBuffer* a = Secondary(8);
  IDirectSoundBuffer* mono = Secondary(4, kPoolFlags, 1);
  void* p = nullptr;
  DWORD n = 0;
  ASSERT_EQ(a->Lock(0, 8, &p, &n, nullptr, nullptr, 0), DS_OK);
  const int16_t av[4] = {30000, -30000, 5, 7};
  std::memcpy(p, av, 8);
  ASSERT_EQ(a->Unlock(p, n, nullptr, 0), DS_OK);
  ASSERT_EQ(mono->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DS_OK);
  const int16_t mv[2] = {10000, 1};
  std::memcpy(p, mv, 4);
  ASSERT_EQ(mono->Unlock(p, n, nullptr, 0), DS_OK);
  ASSERT_EQ(a->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(mono->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // The mono sample goes to both sides: 30000 + 10000 is clipped to 32767, and -30000 + 10000
  // gives -20000 without clipping. The second frame adds 1 to 5 and to 7.
  EXPECT_EQ(MixSoundFrames(2), (std::vector<int16_t>{32767, -20000, 6, 8}));
}

TEST_F(DirectSoundTest, SecondaryBuffersKeepTheirFormat) {
  IDirectSoundBuffer* b = Secondary(40);
  FillPattern(b, 40);
  const WAVEFORMATEX mono = PcmFormat(1);
  EXPECT_EQ(b->SetFormat(&mono), DSERR_INVALIDCALL);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<int16_t> out = MixSoundFrames(3);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], PatternSample(i)) << "still stereo";

  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(Create(DSBCAPS_PRIMARYBUFFER, 0, nullptr, &primary), DS_OK);
  // Unlike a secondary buffer, the primary accepts a new format.
  EXPECT_EQ(primary->SetFormat(&mono), DS_OK);
  EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM) << "the primary only plays looped";
}

TEST_F(DirectSoundTest, CursorCallsCheckTheirArguments) {
  IDirectSoundBuffer* b = Secondary(40);
  EXPECT_EQ(b->SetCurrentPosition(40), DSERR_INVALIDPARAM);
  // Byte 7 lies inside the second frame, so the position is rounded down to that frame's start at
  // 4.
  ASSERT_EQ(b->SetCurrentPosition(7), DS_OK);
  EXPECT_EQ(PlayCursor(b), 4u) << "aligned to the frame";
  EXPECT_EQ(b->Play(1, 0, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Play(0, 1, 0), DSERR_INVALIDPARAM);
}

// Does without the fixture, whose SetUp already sets a cooperative level. The same Play call is
// refused before the level is set and accepted after it.
TEST(DirectSoundDevice, PlayNeedsACooperativeLevel) {
  platform_testing::SetManualSoundMixing(true);
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  WAVEFORMATEX f = PcmFormat();
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kPoolFlags, 400, 0, &f, {}};
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DSERR_PRIOLEVELNEEDED);
  EXPECT_EQ(ds->SetCooperativeLevel(nullptr, 9), DSERR_INVALIDPARAM);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  // Releasing the device first leaves the buffer usable but silent.
  ds->Release();
  EXPECT_EQ(MixSoundFrames(4), std::vector<int16_t>(8, 0));
  DWORD status = 0;
  EXPECT_EQ(b->GetStatus(&status), DS_OK);
  // A result of 0 shows that the test held the last reference, even though the device went first.
  EXPECT_EQ(b->Release(), 0u);
  EXPECT_EQ(platform_testing::LiveSoundBufferCount(), 0u);
}

TEST(DirectSoundDevice, CreationFailuresAreReported) {
  // Starts non-null, so the null checks below prove that a failed creation clears the pointer.
  IDirectSound* ds = reinterpret_cast<IDirectSound*>(&ds);
  const GUID other{1, 2, 3, {4}};
  EXPECT_EQ(DirectSoundCreate(&other, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  platform_testing::FailDirectSoundCreate(DSERR_NODRIVER);
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  // The injected failure is lifted before the last call, so the error there can only come from the
  // null output pointer.
  platform_testing::FailDirectSoundCreate(S_OK);
  EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
}

// With SDL's dummy driver the device still pulls audio at the real rate, so the play
// cursor moves by itself and the capture holds what was played.
TEST(DirectSoundDevice, AudioDeviceConsumesInRealTime) {
  // An earlier test may have left manual mixing on, and then the device would not pull by itself.
  platform_testing::SetManualSoundMixing(false);
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  EXPECT_TRUE(platform_testing::SoundDeviceOpen());
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  WAVEFORMATEX f = PcmFormat();
  const DWORD bytes = 176400;  // one second
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kPoolFlags, bytes, 0, &f, {}};
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  void* p = nullptr;
  DWORD n = 0;
  ASSERT_EQ(b->Lock(0, bytes, &p, &n, nullptr, nullptr, 0), DS_OK);
  for (size_t i = 0; i < bytes / 2; ++i) static_cast<int16_t*>(p)[i] = PatternSample(i);
  ASSERT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);

  // The capture starts before Play so that the first frame played is in it.
  platform_testing::StartSoundCapture();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  DWORD play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  ASSERT_EQ(b->Stop(), DS_OK);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Give the device's last callback time to land before reading the capture.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  platform_testing::StopSoundCapture();
  std::vector<int16_t> captured = platform_testing::TakeCapturedSound();

  // The buffer lasts one second and plays for about 0.4, so the cursor has not wrapped and its
  // byte offset converts straight to seconds. The lower bound leaves room for a slow start, the
  // upper one for a device that pulls blocks ahead of the clock.
  const double played = play / 176400.0;
  EXPECT_GT(played, 0.2);
  EXPECT_LT(played, elapsed + 0.1);

  // The capture holds the pattern from its first frame on, without gaps.
  size_t first = 0;
  while (first < captured.size() && captured[first] == 0) ++first;
  ASSERT_LT(first + 2 * 4410, captured.size());
  // Leading zeros are the silence before Play took effect, and the first non-zero sample must be
  // the pattern's opening 1. From there 4410 frames, a tenth of a second, have to match without a
  // break.
  for (size_t i = 0; i < 2 * 4410; ++i) ASSERT_EQ(captured[first + i], PatternSample(i)) << i;

  b->Release();
  ds->Release();
  EXPECT_FALSE(platform_testing::SoundDeviceOpen());
}
}  // namespace
