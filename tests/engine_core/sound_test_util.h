// Sound test data made by the tests themselves: sine PCM, RIFF WAVE files, and Ogg Vorbis
// encoded with the library's own encoder, plus a reference decode of Ogg bytes.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/memory_stream.h"
#include "engine/core/resource_manager.h"
#include "engine/core/scoped_lock.h"
#include "engine/core/sound/sound_decoder.h"
#include "engine/core/sound/sound_system.h"
#include "platform/testing/sound.h"
#include "platform/testing/time.h"
#include "tests/support/temp_dir.h"
#include "tools/formats/ogg.h"

namespace sound_test {
inline std::vector<int16_t> Sine(size_t frames, int channels, double rate, double frequency, double amplitude = 8000) {
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] = static_cast<int16_t>(
          std::lrint(amplitude * std::sin(2 * M_PI * frequency * (c + 1) * i / rate)));
  return s;
}

inline std::string Bytes(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

inline std::vector<int16_t> Samples(const std::string& bytes) {
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

inline std::string U32(uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
inline std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }

inline std::string Chunk(const std::string& id, const std::string& data) {
  std::string c = id + U32(static_cast<uint32_t>(data.size())) + data;
  if (data.size() % 2) c += '\0';  // pad byte
  return c;
}

// A "fmt " chunk body of `size` bytes (16, or 18 with a zero extra size).
inline std::string Fmt(int channels, uint32_t rate, int bits, size_t size = 16) {
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  std::string f = U16(1) + U16(static_cast<uint16_t>(channels)) + U32(rate) + U32(rate * block) + U16(block) +
                  U16(static_cast<uint16_t>(bits));
  f.resize(size, '\0');
  return f;
}

// An extensible "fmt " chunk body (tag 0xFFFE, 22 extra bytes) whose sub-format GUID is
// {`sub_format`-0000-0010-8000-00AA00389B71}: 1 is PCM, 3 IEEE float, 6 A-law. `tail`
// replaces the GUID's last byte, giving a GUID outside that family.
inline std::string FmtExtensible(int channels, uint32_t rate, int bits, uint32_t sub_format, char tail = '\x71') {
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  const uint32_t mask = channels == 1 ? 0x4 : 0x3;  // front centre; front left and right
  std::string guid = U32(sub_format) + U16(0x0000) + U16(0x0010) + std::string("\x80\x00\x00\xAA\x00\x38\x9B", 7);
  guid += tail;
  return U16(0xFFFE) + U16(static_cast<uint16_t>(channels)) + U32(rate) + U32(rate * block) + U16(block) +
         U16(static_cast<uint16_t>(bits)) + U16(22) + U16(static_cast<uint16_t>(bits)) + U32(mask) + guid;
}

inline std::string Riff(const std::vector<std::string>& chunks) {
  std::string body = "WAVE";
  for (const auto& c : chunks) body += c;
  return "RIFF" + U32(static_cast<uint32_t>(body.size())) + body;
}

// A plain WAV file: "fmt " then "data". The decoder never plays the data's first 4 bytes.
inline std::string Wav(const std::string& pcm, int channels = 2, uint32_t rate = 44100, int bits = 16) {
  return Riff({Chunk("fmt ", Fmt(channels, rate, bits)), Chunk("data", pcm)});
}

// Stereo frames whose samples give their own index: left = i % 30000, right = i / 30000 + 1.
inline std::vector<int16_t> IndexFrames(uint32_t frames) {
  std::vector<int16_t> s(size_t{frames} * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    s[2 * i] = static_cast<int16_t>(i % 30000);
    s[2 * i + 1] = static_cast<int16_t>(i / 30000 + 1);
  }
  return s;
}

// A new memory stream holding `bytes`, at position 0.
inline cMemoryStream* MemoryStreamOf(const std::string& bytes) {
  auto* s = new cMemoryStream();
  s->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  s->Seek(0, 0);
  return s;
}

// A WAV decoder whose played data are exactly `pcm` (the 4 skipped bytes come first).
inline cSoundDecoder* WavDecoderOf(const std::vector<int16_t>& pcm, int channels = 2, uint32_t rate = 44100) {
  return OpenWavDecoder(MemoryStreamOf(Wav(std::string(4, '\0') + Bytes(pcm), channels, rate)));
}

// Writes a file, making its directories.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// One refill pass as the refill thread makes it, `dt` seconds after the previous one.
inline void RefillPass(cSoundSystem& system, float dt) {
  ScopedLock lock(system.GetDevice().LockSection());
  for (cSoundChannel* c : system.GetMusicChannels()) c->StreamTick(dt);
  for (cSoundChannel* c : system.GetSoundChannels()) c->StreamTick(dt);
}

// Where `part` starts in `whole` (on a stereo frame), or npos.
inline size_t FindFrames(const std::vector<int16_t>& whole, const std::vector<int16_t>& part) {
  for (auto it = whole.begin(); (it = std::search(it, whole.end(), part.begin(), part.end())) != whole.end(); ++it)
    if ((it - whole.begin()) % 2 == 0) return static_cast<size_t>(it - whole.begin());
  return std::string::npos;
}

// Encodes interleaved PCM with the Vorbis encoder. Links of a chained file need serial
// numbers of their own.
inline std::string EncodeOgg(const std::vector<int16_t>& pcm, int channels, long rate, float quality = 0.5f,
                             int serial = 1234) {
  const size_t n = static_cast<size_t>(channels);
  return formats::EncodeOgg(pcm.size() / n, channels, rate, quality, serial,
                            [&](size_t frame, int c) { return pcm[frame * n + c] / 32768.0f; });
}

// One link of a chained Ogg file: half a second of Sine(.., 440) in its own format.
struct OggLink {
  int channels;
  long rate;
};

// The links one after another, each a complete logical stream; empty without the encoder.
inline std::string ChainedOgg(const std::vector<OggLink>& links) {
  std::string file;
  int serial = 100;
  for (const OggLink& l : links) {
    const std::string part = EncodeOgg(Sine(static_cast<size_t>(l.rate / 2), l.channels, double(l.rate), 440),
                                       l.channels, l.rate, 0.5f, ++serial);
    if (part.empty()) return {};
    file += part;
  }
  return file;
}

// The amplitude of the tone `frequency` in one channel of interleaved samples, over the
// frames [from, to).
inline double ToneAmplitude(const std::vector<int16_t>& samples, int channels, int channel, size_t from, size_t to,
                            double frequency, double rate = 44100) {
  double re = 0, im = 0;
  for (size_t i = from; i < to; ++i) {
    const double x = samples[i * channels + channel];
    re += x * std::cos(2 * M_PI * frequency * i / rate);
    im -= x * std::sin(2 * M_PI * frequency * i / rate);
  }
  return 2 * std::sqrt(re * re + im * im) / double(to - from);
}

// Checks the middle of every link's half second in `pcm` (`channels` interleaved at
// `rate`): each link sounds at its own pitch, in the first link's channel layout. A link
// channel c carries 440 * (c + 1) Hz; mono is duplicated into stereo, stereo averaged
// into mono; stereo output of a mono first link repeats it.
inline void ExpectLinkTones(const std::vector<int16_t>& pcm, int channels, double rate,
                            const std::vector<OggLink>& links) {
  const int first = links.front().channels;
  for (size_t i = 0; i < links.size(); ++i) {
    const size_t from = static_cast<size_t>(rate * (0.5 * i + 0.05)), to = static_cast<size_t>(rate * (0.5 * i + 0.45));
    ASSERT_LE(to * channels, pcm.size()) << "link " << i;
    for (int o = 0; o < channels; ++o) {
      const int d = o % first;      // the channel of the first link's layout
      double expected[2] = {0, 0};  // at 440 and 880 Hz
      if (links[i].channels == first) {
        expected[d] = 8000;
      } else if (links[i].channels == 1) {
        expected[0] = 8000;
      } else {
        for (int c = 0; c < links[i].channels; ++c) expected[c] = 8000.0 / links[i].channels;
      }
      for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(ToneAmplitude(pcm, channels, o, from, to, 440.0 * (k + 1), rate), expected[k], 800)
            << "link " << i << ", channel " << o << ", " << 440 * (k + 1) << " Hz";
    }
  }
}

// Decodes Ogg bytes straight through vorbisfile from memory: what a correct decoder yields.
inline std::vector<int16_t> DecodeOggReference(const std::string& bytes) {
  struct Memory {
    const std::string* data;
    size_t pos = 0;
  } mem{&bytes};
  ov_callbacks cb{};
  cb.read_func = [](void* p, size_t size, size_t n, void* src) -> size_t {
    auto* m = static_cast<Memory*>(src);
    const size_t k = std::min(size * n, m->data->size() - m->pos);
    std::memcpy(p, m->data->data() + m->pos, k);
    m->pos += k;
    return k;
  };
  cb.seek_func = [](void* src, ogg_int64_t off, int whence) -> int {
    auto* m = static_cast<Memory*>(src);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->pos) : int64_t(m->data->size());
    m->pos = static_cast<size_t>(std::clamp<int64_t>(base + off, 0, int64_t(m->data->size())));
    return 0;
  };
  cb.tell_func = [](void* src) -> long { return static_cast<long>(static_cast<Memory*>(src)->pos); };
  OggVorbis_File vf;
  std::vector<int16_t> out;
  if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) < 0) return out;
  // Opening a chained file leaves the library at the second link's start.
  if (ov_streams(&vf) > 1) ov_pcm_seek(&vf, 0);
  char buffer[4096];
  int bitstream = 0;
  for (;;) {
    const long got = ov_read(&vf, buffer, sizeof(buffer), 0, 2, 1, &bitstream);
    if (got == OV_HOLE) continue;
    if (got <= 0) break;
    const size_t at = out.size();
    out.resize(at + got / 2);
    std::memcpy(out.data() + at, buffer, got);
  }
  ov_clear(&vf);
  return out;
}

// The system with its refill thread, mixed by hand. The tick count stands still, so the
// thread's own passes move no fade; the tests run passes with a chosen time themselves.
class SoundSystemFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_testing::SetManualSoundMixing(true);
    platform_testing::OverrideTickCount(100000);
    m_system = Singletone<cSoundSystem>::Instance();
    ASSERT_TRUE(m_system->GetDevice().IsOpen());
  }
  void TearDown() override {
    DestroySingletons();
    platform_testing::RestoreTickCount();
    platform_testing::SetManualSoundMixing(false);
    platform_testing::FailDirectSoundCreate(S_OK);
  }

  cSoundDecoder* Piece() {
    m_decoders.emplace_back(WavDecoderOf(IndexFrames(44100)));
    return m_decoders.back().get();
  }

  void Pass(float dt) { RefillPass(*m_system, dt); }

  cSoundChannel* StartMusic(cSoundDecoder* d) {
    cSoundChannel* c = m_system->CreateChannel(d, d, true);
    if (c) c->Start(true);
    return c;
  }

  int FreeBuffers() { return m_system->GetDevice().FreeBufferCount(); }

  // Mounts the directory "data" of the test's folder, holding `files` (path, bytes).
  void MountData(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [path, bytes] : files) WriteFile(m_dir / "data" / path, bytes);
    Singletone<cResourceManager>::Instance()->AddGroup("data");
  }

  test_support::TempDir m_dir;  // the working directory while the test runs
  cSoundSystem* m_system = nullptr;
  std::vector<std::unique_ptr<cSoundDecoder>> m_decoders;  // outlive the channels
};

}  // namespace sound_test
