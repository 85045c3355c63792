/*
 * Opens in-memory WAV and Ogg Vorbis files through the decoder factories and checks what their
 * reads deliver. Open registers the factories and gets a decoder, Fresh rewinds a SoundReadState,
 * and ReadAll pulls bytes through it. Position, loop flag and end flag belong to that state, so
 * several states can share one decoder. Ogg output is compared with a reference decoding rather
 * than the source, because the encoding is lossy. Damaged input must lead to a refusal or to reads
 * that end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/sound/ogg_decoder.h"
#include "engine/core/sound/sound_decoder.h"
#include "engine/core/sound/wav_decoder.h"
#include "tests/engine_core/sound_test_util.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"

namespace {
using namespace sound_test;

// Factories are tried in the order they are added, so the Ogg one sees the stream first and has to
// leave it usable for the WAV one.
std::unique_ptr<cSoundDecoder> Open(const std::string& bytes) {
  AddSoundDecoderFactory(OpenOggDecoder);
  AddSoundDecoderFactory(OpenWavDecoder);
  return std::unique_ptr<cSoundDecoder>(OpenSoundDecoder(MemoryStreamOf(bytes)));
}

// Reads `bytes` from a fresh state (rewound, with the given loop flag).
std::string ReadAll(cSoundDecoder& d, SoundReadState& state, uint32_t bytes) {
  // Makes a single Read call and trims the buffer to the count returned, so the string's size
  // tells how much was delivered. A later call with the same state continues from there.
  std::string out(bytes, '\0');
  out.resize(d.Read(state, out.data(), bytes));
  return out;
}

SoundReadState Fresh(cSoundDecoder& d, bool loop) {
  SoundReadState s;
  // The flag is set before the rewind, so Rewind has to move the position without clearing it.
  s.loop = loop;
  d.Rewind(s);
  return s;
}

// 2000 stereo frames of 16 bits make 8000 bytes. Without the first 4, one whole frame, 7996 bytes
// or 1999 frames remain, hence the 1999 / 44100 s in the duration checks. kPlayed is built from
// this string and must stay below it, since initialization follows the order of definition.
const std::string kPcm = Bytes(Sine(2000, 2, 44100, 441));
const std::string kPlayed = kPcm.substr(4);  // the first 4 data bytes are never played

// RIFF pads a chunk of odd size with one byte, so the 5-byte LIST chunk throws off a parser that
// skips only the stated size. With the data ahead of the format, the parser cannot stop at the
// data chunk either.
TEST(SoundWavDecoder, DecodesItsDataChunkWhateverTheChunkLayout) {
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"plain", Wav(kPcm)},
      {"18-byte fmt", Riff({Chunk("fmt ", Fmt(2, 44100, 16, 18)), Chunk("data", kPcm)})},
      {"odd LIST chunk before the data",
       Riff({Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("LIST", "abcde"), Chunk("data", kPcm)})},
      {"chunk after the data", Riff({Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("data", kPcm), Chunk("junk", "XYZW")})},
      {"data before fmt", Riff({Chunk("data", kPcm), Chunk("fmt ", Fmt(2, 44100, 16))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = Open(c.file);
    ASSERT_TRUE(d);
    ASSERT_NE(dynamic_cast<cWavDecoder*>(d.get()), nullptr);
    EXPECT_EQ(d->GetLength(), kPlayed.size());
    const WAVEFORMATEX f = *d->GetFormat();
    EXPECT_EQ(int{f.nChannels}, 2);
    EXPECT_EQ(uint32_t{f.nSamplesPerSec}, 44100u);
    EXPECT_NEAR(d->GetDuration(), 1999 / 44100.0, 1e-6);
    SoundReadState s = Fresh(*d, false);
    // The request of 1 MiB is far more than the 7996 bytes there are, so the read has to stop at
    // the data end and not run into a following chunk.
    EXPECT_EQ(ReadAll(*d, s, 1 << 20), kPlayed);
    EXPECT_TRUE(s.at_end);
    EXPECT_EQ(d->Read(s, nullptr, 0), 0u);
  }
}

TEST(SoundWavDecoder, ReadsInPiecesAndEndsExactlyAtTheDataEnd) {
  auto d = Open(Wav(kPcm));
  ASSERT_TRUE(d);
  SoundReadState s = Fresh(*d, false);
  std::string got = ReadAll(*d, s, 1000);
  EXPECT_FALSE(s.at_end);
  // 1000 + 6996 bytes reach the end exactly. The end flag has to come with these last bytes, not
  // with a further read that returns nothing.
  got += ReadAll(*d, s, static_cast<uint32_t>(kPlayed.size() - 1000));
  EXPECT_TRUE(s.at_end) << "the read that reaches the data end ends the state";
  EXPECT_EQ(got, kPlayed);
  EXPECT_NEAR(d->GetPosition(), 1999 / 44100.0, 1e-6);
}

TEST(SoundWavDecoder, LoopingReadPassesThroughTheDataAgain) {
  // 0.5 s asked for 3 s: one read, six passes, without gaps.
  const std::string half = Bytes(Sine(22051, 2, 44100, 300));
  auto d = Open(Wav(half));
  ASSERT_TRUE(d);
  // 22051 frames less the unplayed one leave 22050, which is 88200 bytes or exactly 0.5 s; six
  // passes are 529200 bytes.
  const std::string once = half.substr(4);
  SoundReadState s = Fresh(*d, true);
  const std::string got = ReadAll(*d, s, static_cast<uint32_t>(once.size() * 6));
  ASSERT_EQ(got.size(), once.size() * 6);
  for (int pass = 0; pass < 6; ++pass) EXPECT_EQ(got.substr(pass * once.size(), once.size()), once) << pass;
  // The read stopped right on the data end, but a looping state does not count that as its end.
  EXPECT_FALSE(s.at_end);
  // The next read goes on where that one stopped: at the data start again.
  EXPECT_EQ(ReadAll(*d, s, 8), once.substr(0, 8));
}

TEST(SoundWavDecoder, EmptyAndDamagedFilesEndCleanly) {
  const std::string fmt = Chunk("fmt ", Fmt(2, 44100, 16));
  std::string truncated = Wav(kPcm);
  // The chunk header still promises all 8000 bytes, so the length has to come from what the file
  // really holds: 7996 - 1000 = 6996.
  truncated.resize(truncated.size() - 1000);
  struct Case {
    const char* what;
    std::string file;
    uint32_t length;
  } cases[] = {
      {"no data chunk", Riff({fmt}), 0},
      {"empty data chunk", Riff({fmt, Chunk("data", "")}), 0},
      {"data chunk below 4 bytes", Riff({fmt, Chunk("data", "ab")}), 0},
      {"data exactly 4 bytes", Riff({fmt, Chunk("data", "abcd")}), 0},
      {"data cut short by the file's end", truncated, static_cast<uint32_t>(kPlayed.size() - 1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = Open(c.file);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetLength(), c.length);
    EXPECT_EQ(d->GetPosition(), 0.0f) << "before the first read";
    for (bool loop : {false, true}) {
      SoundReadState s = Fresh(*d, loop);
      const std::string got = ReadAll(*d, s, 529200);
      // With nothing to play, a looping read can make no progress. It must set the end flag, or a
      // caller waiting for data would go round forever.
      if (c.length == 0) {
        EXPECT_EQ(got.size(), 0u) << loop;
        EXPECT_TRUE(s.at_end) << "a looping pass that yields nothing ends; loop " << loop;
      } else {
        EXPECT_EQ(got.substr(0, c.length), kPlayed.substr(0, c.length));
        // A looping read fills the whole request even from short data: 529200 bytes take about 75
        // passes over the 6996 bytes of the truncated file.
        EXPECT_EQ(got.size(), loop ? 529200u : c.length);
      }
    }
  }
}

// In the last case the LIST header ends at offset 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits. A
// skip computed that way would land back inside the file and could parse the same bytes again.
TEST(SoundWavDecoder, RefusesWhatIsNotAPlayableWave) {
  std::string extra_beyond = Fmt(2, 44100, 16, 18);
  extra_beyond[0] = 2;           // not PCM: an extra size follows
  extra_beyond[16] = char(200);  // 200 extra bytes that the chunk does not hold
  std::string small_fmt = Fmt(2, 44100, 16, 14);
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not RIFF", "RIFX" + Wav(kPcm).substr(4)},
      {"not WAVE", Wav(kPcm).replace(8, 4, "AVI ")},
      {"no fmt chunk", Riff({Chunk("data", kPcm)})},
      {"fmt below 16 bytes", Riff({Chunk("fmt ", small_fmt), Chunk("data", kPcm)})},
      {"extra bytes beyond the chunk", Riff({Chunk("fmt ", extra_beyond), Chunk("data", kPcm)})},
      {"huge chunk size", "RIFF" + U32(100) + "WAVE" + "LIST" + U32(0xFFFFFFF0u) + "fmt "},
  };
  for (const Case& c : cases) {
    // The factory is called directly, not through Open, so no other decoder can take the file. A
    // refusal leaves the stream with the caller, which is why it is deleted here.
    cStream* s = MemoryStreamOf(c.file);
    EXPECT_EQ(OpenWavDecoder(s), nullptr) << c.what;
    delete s;
  }
}

// Encodes half a second of stereo sine for each test and keeps three forms of it: the source
// samples, the Ogg file and the reference decoding that reads are compared with.
class SoundOggDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pcm = Sine(22050, 2, 44100, 440);
    m_ogg = EncodeOgg(m_pcm, 2, 44100);
    ASSERT_FALSE(m_ogg.empty()) << "the Vorbis encoder is missing";
    m_reference = DecodeOggReference(m_ogg);
    // Later code walks m_pcm and m_reference with one index, so their sizes must match. A failed
    // assertion here also keeps the test body from running.
    ASSERT_EQ(m_reference.size(), m_pcm.size());
  }
  std::vector<int16_t> m_pcm;
  std::string m_ogg;
  std::vector<int16_t> m_reference;
};

TEST_F(SoundOggDecoder, DecodesToTheLibrarySamplesCloseToTheSource) {
  auto d = Open(m_ogg);
  ASSERT_TRUE(d);
  ASSERT_NE(dynamic_cast<cOggDecoder*>(d.get()), nullptr);
  const WAVEFORMATEX f = *d->GetFormat();  // a packed structure: compare copies
  EXPECT_EQ(int{f.nChannels}, 2);
  EXPECT_EQ(uint32_t{f.nSamplesPerSec}, 44100u);
  EXPECT_EQ(int{f.nBlockAlign}, 4);
  EXPECT_EQ(d->GetLength(), m_pcm.size() * 2);
  EXPECT_NEAR(d->GetDuration(), 0.5, 1e-3);

  SoundReadState s = Fresh(*d, false);
  std::string got;
  // 7000 bytes per read do not divide the 88200 bytes evenly, so the thirteenth read comes up
  // short and has to set the end flag.
  while (!s.at_end) {
    const std::string part = ReadAll(*d, s, 7000);
    if (part.empty() && s.at_end) break;
    got += part;
  }
  EXPECT_EQ(Samples(got), m_reference);
  double error = 0, signal = 0;
  for (size_t i = 0; i < m_pcm.size(); ++i) {
    // One factor is converted to double before multiplying, because the square of a large 16-bit
    // difference would not fit an int. A power ratio of 100 is 10 * log10(100) = 20 dB.
    error += (m_reference[i] - m_pcm[i]) * double(m_reference[i] - m_pcm[i]);
    signal += double(m_pcm[i]) * m_pcm[i];
  }
  EXPECT_GT(signal / error, 100.0) << "more than 20 dB from the source";
}

// Making the decoder reads the file as much as one open by the library does (the open
// reads the headers and walks a seekable file to its end), not once to look at it and
// again to keep it. What is no Ogg Vorbis is refused without a word, and its stream stays
// the caller's for the next factory.
struct ReadCountingStream : cMemoryStream {
  explicit ReadCountingStream(const std::string& bytes) {
    Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the position at the end, so without this seek the first read would find
    // nothing.
    Seek(0, 0);
  }
  uint32_t Read(void* buffer, uint32_t count) override {
    const uint32_t got = cMemoryStream::Read(buffer, count);
    bytes_read += got;
    return got;
  }
  uint64_t bytes_read = 0;
};

TEST_F(SoundOggDecoder, OpeningReadsTheFileAsOneLibraryOpenDoesAndRefusesOtherDataQuietly) {
  ReadCountingStream reference(m_ogg);
  // close_func stays null, so ov_clear does not try to close the reference stream, which lives on
  // the stack.
  ov_callbacks callbacks{};
  // The callback follows fread, which counts items. The byte count returned here is the same
  // number as long as the items are one byte long.
  callbacks.read_func = [](void* p, size_t size, size_t n, void* s) -> size_t {
    return static_cast<cStream*>(s)->Read(p, static_cast<uint32_t>(size * n));
  };
  callbacks.seek_func = [](void* s, ogg_int64_t offset, int whence) -> int {
    static_cast<cStream*>(s)->Seek(static_cast<int32_t>(offset), whence);
    // Zero reports a successful seek. With -1 the library would treat the stream as unseekable and
    // skip the walk to the end, and the byte counts could not be compared.
    return 0;
  };
  callbacks.tell_func = [](void* s) -> long { return static_cast<long>(static_cast<cStream*>(s)->Seek(0, 1)); };
  OggVorbis_File vf;
  ASSERT_EQ(ov_open_callbacks(&reference, &vf, nullptr, 0, callbacks), 0);
  ov_clear(&vf);
  ASSERT_GT(reference.bytes_read, 0u);

  // On success the decoder takes over the stream, so it is allocated with new and not deleted
  // here. The raw pointer serves only to read the counter while the decoder lives.
  auto* ogg = new ReadCountingStream(m_ogg);
  std::unique_ptr<cSoundDecoder> d(OpenOggDecoder(ogg));
  ASSERT_NE(dynamic_cast<cOggDecoder*>(d.get()), nullptr);
  // This comparison has to come before Fresh and ReadAll, whose reads would add to the counter.
  EXPECT_EQ(ogg->bytes_read, reference.bytes_read);
  SoundReadState s = Fresh(*d, false);
  EXPECT_EQ(Samples(ReadAll(*d, s, static_cast<uint32_t>(m_reference.size() * 2))), m_reference);

  // A refused stream is not taken over, so this one can live on the stack and be read again
  // afterwards.
  ReadCountingStream other(Wav(kPcm));
  test_support::LogCapture log;
  EXPECT_EQ(OpenOggDecoder(&other), nullptr);
  EXPECT_EQ(log.Text(), "");
  other.Seek(0, 0);
  std::string riff(4, '\0');
  EXPECT_EQ(other.Read(riff.data(), 4), 4u);
  EXPECT_EQ(riff, "RIFF");
}

TEST_F(SoundOggDecoder, LoopingRestartsAtTheFirstFrame) {
  auto d = Open(m_ogg);
  ASSERT_TRUE(d);
  SoundReadState s = Fresh(*d, true);
  const uint32_t once = static_cast<uint32_t>(m_reference.size() * 2);
  // Two and a half passes, 220500 bytes, cross the file's end twice and stop in the middle of the
  // third pass.
  const std::vector<int16_t> got = Samples(ReadAll(*d, s, once * 5 / 2));
  ASSERT_EQ(got.size(), m_reference.size() * 5 / 2);
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], m_reference[i % m_reference.size()]) << i;
  EXPECT_FALSE(s.at_end);
}

// The reads alternate, so each one finds the shared decoder at the place where the other state
// left it and has to go back to its own position. The totals, 32000 and 40000 bytes, stay below
// the file's 88200, so neither state ends.
TEST_F(SoundOggDecoder, TwoStatesKeepTheirOwnPositions) {
  auto d = Open(m_ogg);
  ASSERT_TRUE(d);
  SoundReadState a = Fresh(*d, false);
  SoundReadState b = Fresh(*d, false);
  std::vector<int16_t> got_a = Samples(ReadAll(*d, a, 20000));
  std::vector<int16_t> got_b = Samples(ReadAll(*d, b, 4000));
  for (int i = 0; i < 3; ++i) {
    const auto more_a = Samples(ReadAll(*d, a, 4000));
    const auto more_b = Samples(ReadAll(*d, b, 12000));
    got_a.insert(got_a.end(), more_a.begin(), more_a.end());
    got_b.insert(got_b.end(), more_b.begin(), more_b.end());
  }
  EXPECT_EQ(got_a, std::vector<int16_t>(m_reference.begin(), m_reference.begin() + got_a.size()));
  EXPECT_EQ(got_b, std::vector<int16_t>(m_reference.begin(), m_reference.begin() + got_b.size()));
}

TEST_F(SoundOggDecoder, DamagedStreamsEndWithoutHanging) {
  const size_t audio = m_ogg.find("OggS", 200);  // the first page after the header pages
  ASSERT_NE(audio, std::string::npos);
  std::string truncated = m_ogg.substr(0, audio + (m_ogg.size() - audio) / 2);
  // Every audio page broken: the headers stay intact, the rest is noise.
  std::string broken = m_ogg;
  // The noise is computed from the index, so every run sees the same bytes. It covers the page
  // headers as well as the packets.
  for (size_t i = audio; i < broken.size(); ++i) broken[i] = static_cast<char>(i * 7);
  for (const std::string* file : {&truncated, &broken}) {
    auto d = Open(*file);
    ASSERT_TRUE(d) << "the headers are intact";
    for (bool loop : {false, true}) {
      SoundReadState s = Fresh(*d, loop);
      uint32_t total = 0;
      // The limit of four reads turns a decoder that never ends into a failed check instead of a
      // hang. One request of 529200 bytes is already more than the whole 88200 bytes of sound.
      for (int i = 0; i < 4 && !s.at_end; ++i) total += static_cast<uint32_t>(ReadAll(*d, s, 529200).size());
      if (!loop) {
        EXPECT_TRUE(s.at_end);
      }
      EXPECT_LE(total, 4u * 529200u);
    }
  }
}

// A stereo file whose setup header has one bit flipped (a fuzzing find): the library
// reports a bad link on the first read or seek, and any read after a seek in that state
// used to die of a division by zero inside the library. Every read now just ends.
TEST(SoundOggDecoderDamaged, ASetupHeaderThatBreaksSeekingEndsEveryRead) {
  const std::string file = test_support::ReadWholeFile(BRINDLEMARCH_SOURCE_DIR "/fuzz/corpus/ogg/bad_link_after_seek");
  // The exact size confirms that the file on disk is the one these expectations were written for.
  ASSERT_EQ(file.size(), 4169u);
  auto d = Open(file);
  ASSERT_TRUE(d);
  ASSERT_NE(dynamic_cast<cOggDecoder*>(d.get()), nullptr);
  for (bool loop : {false, true}) {
    SoundReadState s = Fresh(*d, loop);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadAll(*d, s, 4096), "") << loop;
    EXPECT_TRUE(s.at_end) << loop;
  }
  SoundReadState a = Fresh(*d, false), b = Fresh(*d, true);
  b.position = 700;  // a channel somewhere in the data: its seek fails
  // The state with the failing seek reads first, so the next read, from the start, meets the
  // library in the condition that the failure left.
  EXPECT_EQ(ReadAll(*d, b, 4096), "");
  EXPECT_EQ(ReadAll(*d, a, 4096), "");
  EXPECT_TRUE(a.at_end && b.at_end);
}

// A chained file whose later links change rate or channel count comes out whole in the
// first link's format: each link lasts its half second at its own pitch, and the length
// says so.
TEST(SoundOggChained, LinksInAnotherFormatComeOutInTheFirstLinksFormat) {
  // The chains cover a change of rate, a change of channel count with a third link, a mono first
  // link that sets the format for stereo data, and a case that needs no conversion.
  const std::vector<std::vector<OggLink>> chains = {
      {{2, 44100}, {2, 22050}},
      {{2, 44100}, {1, 44100}, {2, 48000}},
      {{1, 22050}, {2, 44100}},
      {{2, 44100}, {2, 44100}},  // one format throughout
  };
  for (const auto& chain : chains) {
    SCOPED_TRACE(std::to_string(chain[0].channels) + "/" + std::to_string(chain[0].rate) + " then " +
                 std::to_string(chain[1].channels) + "/" + std::to_string(chain[1].rate));
    const std::string file = ChainedOgg(chain);
    ASSERT_FALSE(file.empty()) << "the Vorbis encoder is missing";
    auto d = Open(file);
    ASSERT_TRUE(d);
    const WAVEFORMATEX f = *d->GetFormat();
    ASSERT_EQ(int{f.nChannels}, chain[0].channels);
    ASSERT_EQ(long{f.nSamplesPerSec}, chain[0].rate);
    // Each link lasts half a second at the first link's rate, whatever its own: three links at
    // 44100 give 66150 frames, or 264600 bytes in stereo.
    const uint32_t frames = static_cast<uint32_t>(chain.size() * chain[0].rate / 2);
    EXPECT_EQ(d->GetLength(), frames * f.nBlockAlign);
    EXPECT_NEAR(d->GetDuration(), 0.5 * chain.size(), 1e-3);

    SoundReadState s = Fresh(*d, false);
    const std::vector<int16_t> whole = Samples(ReadAll(*d, s, d->GetLength() + 4096));
    EXPECT_TRUE(s.at_end);
    ASSERT_EQ(whole.size() * 2, d->GetLength());
    ExpectLinkTones(whole, chain[0].channels, chain[0].rate, chain);
    // Only with one format throughout can the reference decoding be compared sample by sample,
    // since conversion changes the samples.
    if (chain[0].channels == chain[1].channels && chain[0].rate == chain[1].rate) {
      const std::vector<int16_t> reference = DecodeOggReference(file);
      ASSERT_EQ(whole.size(), reference.size());
      for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(whole[i], reference[i]) << i;
    }

    // Two states reading in pieces of other sizes, in turn, get the same data.
    SoundReadState a = Fresh(*d, false), b = Fresh(*d, false);
    std::string got_a, got_b;
    // At 2996 bytes a read, the longest chain needs 89 rounds. The limit of 1000 only stops a
    // state that never ends.
    for (int i = 0; i < 1000 && !(a.at_end && b.at_end); ++i) {
      got_a += ReadAll(*d, a, 7000);
      got_b += ReadAll(*d, b, 2996);
    }
    EXPECT_TRUE(Samples(got_a) == whole);
    EXPECT_TRUE(Samples(got_b) == whole);

    // Looping goes from the last link's end to the first link's start.
    SoundReadState l = Fresh(*d, true);
    // The extra 400 bytes are 200 samples, enough to show that a third pass begins at the first
    // link again.
    const std::vector<int16_t> looped = Samples(ReadAll(*d, l, d->GetLength() * 2 + 400));
    ASSERT_EQ(looped.size(), whole.size() * 2 + 200);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), looped.begin()));
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), looped.begin() + whole.size()));
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 200, looped.begin() + 2 * whole.size()));

    // The last link's audio cut short or turned to noise: reads end, within the stated
    // length. (Its headers come first and stay intact.)
    std::string noisy = file;
    for (size_t i = noisy.size() - 1000; i < noisy.size(); ++i) noisy[i] = static_cast<char>(i * 7);
    for (const std::string& damaged : {file.substr(0, file.size() - 300), noisy}) {
      auto dd = Open(damaged);
      ASSERT_TRUE(dd);
      for (bool loop : {false, true}) {
        SoundReadState ds = Fresh(*dd, loop);
        uint32_t total = 0;
        for (int i = 0; i < 4 && !ds.at_end; ++i) total += static_cast<uint32_t>(ReadAll(*dd, ds, 529200).size());
        if (!loop) {
          EXPECT_TRUE(ds.at_end);
          // Only the read without looping is held to the length, since a looping one may rightly
          // go past it.
          EXPECT_LE(total, dd->GetLength());
        }
      }
    }
  }
}

TEST(SoundDecoderFactories, OggIsTriedFirstAndWaveDataPlaysWhateverTheName) {
  auto d = Open(Wav(kPcm));
  ASSERT_TRUE(d);
  EXPECT_NE(dynamic_cast<cWavDecoder*>(d.get()), nullptr) << "the Ogg probe rewound the stream";
  // Unknown data, an empty file and a null stream all give no decoder. This differs from a WAV
  // file without data, which opens and has length 0.
  EXPECT_EQ(Open("not a sound at all"), nullptr);
  EXPECT_EQ(Open(""), nullptr);
  EXPECT_EQ(OpenSoundDecoder(nullptr), nullptr);
}
}  // namespace
