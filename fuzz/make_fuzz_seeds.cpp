// Writes the seed corpora of the fuzz targets: small valid files of every kind a target
// reads, into <dir>/<target>/. Generated rather than committed, so that they follow the
// formats as the engine's own writers and the test fixtures build them.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/engine_core/sound_test_util.h"
#include "tests/support/byte_writer.h"
#include "tests/support/pack_format.h"

namespace {
using Seeds = std::map<std::string, std::string>;  // file name -> bytes
using test_support::ByteWriter;

Seeds ZlibSeeds() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "<item id=\"key" + std::to_string(i) + "\" value=\"1\"/>\n";
  std::string binary;
  for (int i = 0; i < 300; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  return {{"empty", test_support::ZlibBlob("")}, {"text", test_support::ZlibBlob(text)},
          {"binary", test_support::ZlibBlob(binary)}};
}

Seeds WavSeeds() {
  using namespace sound_test;
  const std::string pcm16 = Bytes(Sine(64, 2, 44100, 440));
  const std::string mono16 = Bytes(Sine(100, 1, 22050, 300));
  std::string pcm8(80, '\0');
  for (size_t i = 0; i < pcm8.size(); ++i) pcm8[i] = static_cast<char>(128 + (i % 16) * 4);
  // A non-PCM tag carries an extra size and extra bytes.
  const std::string extensible = U16(0xFFFE) + U16(2) + U32(44100) + U32(44100 * 4) + U16(4) + U16(16) + U16(6) +
                                 std::string("\x10\x00\x03\x00\x00\x00", 6);
  return {
      {"stereo16", Wav(std::string(4, '\0') + pcm16)},
      {"mono16_22k", Wav(std::string(4, '\0') + mono16, 1, 22050)},
      {"mono8_11k", Wav(pcm8, 1, 11025, 8)},
      {"fmt18", Riff({Chunk("fmt ", Fmt(2, 44100, 16, 18)), Chunk("data", pcm16)})},
      {"list_before_data",
       Riff({Chunk("fmt ", Fmt(1, 8000, 16)), Chunk("LIST", "INFOISFT\x05\0\0\0test\0"), Chunk("data", mono16)})},
      {"chunk_after_data", Riff({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("data", pcm8), Chunk("cue ", U32(0))})},
      {"extensible", Riff({Chunk("fmt ", extensible), Chunk("data", pcm16)})},
      {"no_data", Riff({Chunk("fmt ", Fmt(2, 44100, 16))})},
  };
}

Seeds OggSeeds() {
  using namespace sound_test;
  Seeds seeds;
  const auto add = [&](const std::string& name, const std::string& bytes) {
    if (!bytes.empty()) seeds[name] = bytes;
  };
  add("mono_8k", EncodeOgg(Sine(800, 1, 8000, 500), 1, 8000, 0.0f));
  add("stereo_44k", EncodeOgg(Sine(1500, 2, 44100, 440), 2, 44100, 0.0f));
  if (seeds.empty()) std::fprintf(stderr, "make_fuzz_seeds: no Vorbis encoder (libvorbisenc.so.2): no Ogg seeds\n");
  return seeds;
}

const std::map<std::string, std::function<Seeds()>>& Generators() {
  static const std::map<std::string, std::function<Seeds()>> generators = {
      {"zlib", ZlibSeeds},
      {"wav", WavSeeds},
      {"ogg", OggSeeds},
  };
  return generators;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  size_t files = 0, bytes = 0;
  for (const auto& [target, generate] : Generators()) {
    for (const auto& [name, data] : generate()) {
      test_support::WriteWholeFile(dir / target / name, data);
      ++files;
      bytes += data.size();
    }
  }
  std::printf("make_fuzz_seeds: %zu seeds, %zu bytes in %s\n", files, bytes, dir.c_str());
  return 0;
}
