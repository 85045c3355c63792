// Sound decoding as the game's channels pull it, against the plainest peer: WAV through
// the sound resource and its decoder against copying the same PCM bytes; Ogg Vorbis through
// the engine's decoder over its stream callbacks against vorbisfile reading the same bytes
// straight from memory. Both sides open the data and pull it in 64 KiB pieces. Ten seconds
// of music show the decoding; a quarter of a second, like a click or a chime, shows what
// opening the sound costs.
#include <cstring>
#include <vector>

#include "bench/bench_pairs.h"
#include "engine/core/sound/sound_resource.h"
#include "tests/engine_core/sound_test_util.h"

namespace {
constexpr uint32_t kChunk = 64 * 1024;
constexpr long kRate = 44100;

const std::vector<int16_t>& Music() {
  static const std::vector<int16_t> pcm = sound_test::Sine(10 * kRate, 2, kRate, 440, 12000);
  return pcm;
}

const std::vector<int16_t>& Chime() {
  static const std::vector<int16_t> pcm = sound_test::Sine(kRate / 4, 2, kRate, 880, 12000);
  return pcm;
}

// The WAV decoder never plays the data chunk's first 4 bytes: they are zeros here.
const std::string& WavFile() {
  static const std::string file = sound_test::Wav(std::string(4, '\0') + sound_test::Bytes(Music()));
  return file;
}

const std::string& OggFile() {
  static const std::string file = sound_test::EncodeOgg(Music(), 2, kRate, 0.4f);
  return file;
}

const std::string& ShortOggFile() {
  static const std::string file = sound_test::EncodeOgg(Chime(), 2, kRate, 0.4f);
  return file;
}

// Loads a "sound" resource over the bytes (a stored pack entry held in memory), pulls all
// of its PCM and unloads it.
void EngineDecode(benchmark::State& state, const std::string& file) {
  static const bool registered = (RegisterSoundDecoders(), true);
  (void)registered;
  if (file.empty()) return state.SkipWithError("no Vorbis encoder to make the file");
  std::vector<uint8_t> out(kChunk);
  ResourceSource source;
  source.stream.Reset(sound_test::MemoryStreamOf(file));
  for (auto _ : state) {
    cSoundResource sound("bench\\music", source);
    sound.AddRef();
    cSoundDecoder* decoder = sound.GetDecoder();
    SoundReadState read;
    decoder->Rewind(read);
    uint64_t total = 0;
    while (uint32_t got = decoder->Read(read, out.data(), kChunk)) {
      total += got;
      if (read.at_end) break;
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(out.data());
    sound.Release();
  }
}

void PeerWavCopy(benchmark::State& state) {
  const std::string& file = WavFile();
  const size_t start = 44 + 4;  // RIFF, "fmt ", "data" headers and the 4 unplayed bytes
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    for (size_t at = start; at < file.size(); at += kChunk) {
      const size_t n = std::min<size_t>(kChunk, file.size() - at);
      std::memcpy(out.data(), file.data() + at, n);
      benchmark::DoNotOptimize(out.data());
    }
  }
}

struct MemoryFile {
  const std::string* data;
  size_t pos = 0;
};

void PeerVorbisfile(benchmark::State& state, const std::string& file) {
  if (file.empty()) return state.SkipWithError("no Vorbis encoder to make the file");
  ov_callbacks callbacks{};
  callbacks.read_func = [](void* p, size_t size, size_t n, void* src) -> size_t {
    auto* m = static_cast<MemoryFile*>(src);
    const size_t k = std::min(size * n, m->data->size() - m->pos);
    std::memcpy(p, m->data->data() + m->pos, k);
    m->pos += k;
    return k;
  };
  callbacks.seek_func = [](void* src, ogg_int64_t off, int whence) -> int {
    auto* m = static_cast<MemoryFile*>(src);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->pos) : int64_t(m->data->size());
    m->pos = static_cast<size_t>(std::clamp<int64_t>(base + off, 0, int64_t(m->data->size())));
    return 0;
  };
  callbacks.tell_func = [](void* src) -> long { return static_cast<long>(static_cast<MemoryFile*>(src)->pos); };
  std::vector<char> out(kChunk);
  for (auto _ : state) {
    MemoryFile memory{&file};
    OggVorbis_File vf;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) < 0) return state.SkipWithError("ov_open failed");
    int bitstream = 0;
    uint64_t total = 0;
    for (;;) {
      const long got = ov_read(&vf, out.data(), kChunk, 0, 2, 1, &bitstream);
      if (got == OV_HOLE) continue;
      if (got <= 0) break;
      total += got;
    }
    benchmark::DoNotOptimize(total);
    ov_clear(&vf);
  }
}

const bench::PairRegistration registration([] {
  const int64_t pcm_bytes = static_cast<int64_t>(Music().size() * 2);
  bench::RegisterPair(
      "ogg_decode_short", "decoding a 0.25 s Ogg vs vorbisfile", bench::Goal::AtMost(1.05),
      static_cast<int64_t>(Chime().size() * 2), [](benchmark::State& s) { EngineDecode(s, ShortOggFile()); },
      [](benchmark::State& s) { PeerVorbisfile(s, ShortOggFile()); });
  bench::RegisterPair(
      "ogg_decode", "decoding a 10 s Ogg vs vorbisfile", bench::Goal::None(), pcm_bytes,
      [](benchmark::State& s) { EngineDecode(s, OggFile()); },
      [](benchmark::State& s) { PeerVorbisfile(s, OggFile()); });
  bench::RegisterPair(
      "wav_decode", "decoding a 10 s WAV vs copying its PCM", bench::Goal::None(), pcm_bytes,
      [](benchmark::State& s) { EngineDecode(s, WavFile()); }, PeerWavCopy);
});
}  // namespace
