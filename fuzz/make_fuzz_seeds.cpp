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
#include "tools/formats/level.h"
#include "tools/formats/pack.h"

namespace {
using Seeds = std::map<std::string, std::string>;  // file name -> bytes
using test_support::ByteWriter;

Seeds ZlibSeeds() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "<item id=\"key" + std::to_string(i) + "\" value=\"1\"/>\n";
  std::string binary;
  for (int i = 0; i < 300; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  return {{"empty", formats::ZlibBlob("")}, {"text", formats::ZlibBlob(text)},
          {"binary", formats::ZlibBlob(binary)}};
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

Seeds XmlSeeds() {
  return {
      {"config", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config>\n\t\t<item id=\"music_volume\" "
                 "value=\"0.700000\"/>\n\t</config>\n</config>"},
      {"bom_comment", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a comment -->\n<root a=\"1\" b=\"two words\">text"
                      "<child x=\"1.5 -2e3\"/><child><deeper>inner</deeper></child></root>"},
      {"resources", "<resources>\n\t<resource name=\"gui\\main\" type=\"form\"><window id=\"w\"/></resource>\n"
                    "\t<resource name=\"levels\\l1\" type=\"blf\"/>\n</resources>"},
      {"merged", "<a x=\"&amp;\"/><b y=\"2\"><c/></b>"},
      {"unclosed", "<a><b><c d=\"e\">"},
  };
}

const char kConfigFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config>\n"
    "\t\t<item id=\"music_volume\" value=\"0.700000\"/>\n\t\t<item id=\"sound_volume\" value=\"1.000000\"/>\n"
    "\t\t<item id=\"video_fullscreen\" value=\"false\"/>\n\t\t<item id=\"x_size\" value=\"800\"/>\n"
    "\t</config>\n</config>";

Seeds ConfigSeeds() {
  return {
      {"settings", kConfigFile},
      {"derived_keys", "<config><config><item id=\"engine_directory\" value=\"/tmp\"/><item id=\"log\" "
                       "value=\"false\"/><item id=\"company name\" value=\"x\"/></config></config>"},
      {"incomplete_items", "<config><config><item id=\"a\"/><item value=\"b\"/><x id=\"c\" value=\"d\"/></config>"},
      {"flat", "<config><item id=\"music_volume\" value=\"0.1\"/></config>"},
      {"empty_inner", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config/>\n</config>"},
  };
}

Seeds ResourceListSeeds() {
  return {
      {"kinds", "<resources>\n\t<resource name=\"gui\\main_menu\" type=\"xml\"/>\n"
                "\t<resource name=\"levels\\l1\" type=\"blf\"/>\n\t<resource name=\"audio\\click\" type=\"sound\"/>\n"
                "\t<resource name=\"shaders\\glow\" type=\"shader\"><stage texture=\"t\"/></resource>\n</resources>"},
      {"mixed", "<list><other/><resource name=\"x\" type=\"xml\"/><resource type=\"data\"/><resource name=\"y\"/></list>"},
      {"none", "<resources><comment text=\"nothing listed\"/></resources>"},
      {"described", "<resources>\n\t<resource name=\"gui\\menu\" type=\"form\"><models><model name=\"frame\" "
                    "order=\"1\"><state name=\"on\"/></model></models><form><window name=\"w\" model=\"frame\">"
                    "<button name=\"ok\" alpha=\"0,0\"/></window></form></resource>\n"
                    "\t<resource name=\"texts\\en\" type=\"text\"><section name=\"Menu\"><text id=\"Play\" "
                    "text=\"Play\"/></section></resource>\n\t<resource name=\"fonts\\main\" type=\"font\" "
                    "fnt=\"fonts\\main\" size=\"1.5\" upper_case=\"true\"/>\n\t<resource name=\"s\" type=\"shader\" "
                    "diffuse=\"t\" animation=\"loop\" fcount=\"4\" border=\"1\" texture_scale=\"2 2\"/>\n</resources>"},
      {"deep_form", "<resources><resource name=\"gui\\deep\" type=\"form\"><form>" + [] {
         std::string nested;
         for (int i = 0; i < 70; ++i) nested += "<w>";
         return nested;
       }()},
      {"empty", ""},
  };
}

formats::LevelFile SampleLevel(int32_t version) {
  formats::LevelFile level;
  level.version = version;
  level.cells = {{10, 20, 0, 1, 0, 0, 0, 0}, {30, 20, 0, 2, 1, 1, 0, 1}, {50, 20, 1, 0, 2, 3, 1, 0}};
  level.connections = {{0, 1, {1, 2}, {3, 4}, 0}, {1, 2, {0, 0}, {0, 0}, 1}};
  level.move_lines = {{0, 1, 2}};
  level.links = {{2, 1, 0}, {0, 2}};
  level.tail = {1, 2, 3, 4, 5, 6, 7, 8};
  level.value_a = 7;
  level.value_b = 9;
  if (version <= 10) {
    level.cell_strings = {"a", "bc"};
    level.old_strings = {"path", ""};
  } else {
    level.path_form = "gui\\levels\\path_01";
  }
  return level;
}

Seeds LevelSeeds() {
  formats::LevelFile empty;
  return {{"version10", formats::EncodeLevel(SampleLevel(10))},
          {"version12", formats::EncodeLevel(SampleLevel(12))},
          {"empty12", formats::EncodeLevel(empty)}};
}

// Packs built from the format table: the four core kinds, packed and stored blobs, and a
// stored directory.
Seeds PackSeeds() {
  using formats::PackSpec;
  using formats::ZlibBlob;
  const std::string xml = "<root><child a=\"1\"/></root>";
  const std::string wav = WavSeeds().at("mono8_11k");
  const std::string level = formats::EncodeLevel(SampleLevel(12));
  PackSpec kinds;
  kinds.types = {"xml", "sound", "blf", "data"};
  kinds.names = {"gui\\main", "audio\\click", "levels\\l1", "\\readme"};
  kinds.table = {{0, 0, 0, 0, 1}, {0, 0, 1, 1, 0}, {0, 0, 2, 2, 1}, {0, 0, 3, 3, 0}};
  kinds.blobs = {ZlibBlob(xml), wav, ZlibBlob(level), "read me"};
  PackSpec stored = kinds;
  stored.directory_method = "";
  stored.table = {{0, 0, 0, 0, 0}, {0, 0, 1, 1, 1}};
  stored.blobs = {xml, ZlibBlob(wav)};
  PackSpec empty;
  return {{"kinds", formats::EncodePack(kinds)},
          {"stored_directory", formats::EncodePack(stored)},
          {"empty", formats::EncodePack(empty)}};
}

const std::map<std::string, std::function<Seeds()>>& Generators() {
  static const std::map<std::string, std::function<Seeds()>> generators = {
      {"zlib", ZlibSeeds},
      {"wav", WavSeeds},
      {"ogg", OggSeeds},
      {"xml", XmlSeeds},
      {"config", ConfigSeeds},
      {"resource_list", ResourceListSeeds},
      {"level", LevelSeeds},
      {"pack", PackSeeds},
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
