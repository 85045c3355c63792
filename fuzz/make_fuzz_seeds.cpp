// Writes the seed corpora of the fuzz targets: small valid files of every kind a target
// reads, and a few damaged ones, into <dir>/<target>/. Generated rather than committed, so
// that they follow the formats as the format writers of tools/formats, the engine's own
// writers and the test fixtures build them.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/xml_parser.h"
#include "engine/gui/gui_form.h"
#include "engine/render/scene_resource.h"
#include "engine/render/shader_descriptor.h"
#include "tests/engine_core/sound_test_util.h"
#include "tests/support/byte_writer.h"
#include "tests/support/jpeg_encode.h"
#include "tools/content/layout.h"
#include "tools/content/levels.h"
#include "tools/content/source_xml.h"
#include "tools/formats/font.h"
#include "tools/formats/form.h"
#include "tools/formats/level.h"
#include "tools/formats/model.h"
#include "tools/formats/pack.h"
#include "tools/formats/particle.h"
#include "tools/formats/scene.h"
#include "tools/formats/shader.h"
#include "tools/formats/texts.h"
#include "tools/formats/tga.h"

namespace {
using Seeds = std::map<std::string, std::string>;  // file name -> bytes
using test_support::ByteWriter;

// The multiplier is odd, so the low bytes run through all 256 values before repeating: 0, 239, 222
// and so on. The 300 bytes thus hold each value at least once with little for the compressor to
// find, unlike the forty near-identical lines of the text seed.
Seeds ZlibSeeds() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "<item id=\"key" + std::to_string(i) + "\" value=\"1\"/>\n";
  std::string binary;
  for (int i = 0; i < 300; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  return {{"empty", formats::ZlibBlob("")}, {"text", formats::ZlibBlob(text)}, {"binary", formats::ZlibBlob(binary)}};
}

Seeds WavSeeds() {
  using namespace sound_test;
  const std::string pcm16 = Bytes(Sine(64, 2, 44100, 440));
  const std::string mono16 = Bytes(Sine(100, 1, 22050, 300));
  // Eight-bit samples are centred on 128. This ramp climbs from 128 to 188 in steps of 4 and
  // starts again every 16 samples, five times over.
  std::string pcm8(80, '\0');
  for (size_t i = 0; i < pcm8.size(); ++i) pcm8[i] = static_cast<char>(128 + (i % 16) * 4);
  // A non-PCM tag carries an extra size and extra bytes.
  const std::string extensible = U16(0xFFFE) + U16(2) + U32(44100) + U32(44100 * 4) + U16(4) + U16(16) + U16(6) +
                                 std::string("\x10\x00\x03\x00\x00\x00", 6);
  // The plain files use the whole-file helper, and the rest are put together chunk by chunk so
  // that the layout itself varies: a chunk before the data, one after it, a longer format chunk,
  // and a file that ends without data. A reader has to step over chunks by their sizes to get
  // through them.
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
    // The encoder gives back an empty string when it cannot encode. Such a result is dropped so
    // that no empty file passes for an Ogg seed.
    if (!bytes.empty()) seeds[name] = bytes;
  };
  add("mono_8k", EncodeOgg(Sine(800, 1, 8000, 500), 1, 8000, 0.0f));
  add("stereo_44k", EncodeOgg(Sine(1500, 2, 44100, 440), 2, 44100, 0.0f));
  // A missing encoder is reported but is no error: the map stays empty, main writes nothing for
  // this target, and the other targets still get their seeds.
  if (seeds.empty()) std::fprintf(stderr, "make_fuzz_seeds: no Vorbis encoder (libvorbisenc.so.2): no Ogg seeds\n");
  return seeds;
}

Seeds XmlSeeds() {
  // Besides well-formed documents there are a byte order mark followed by a comment, two top-level
  // elements in one text, and elements that are never closed, so both the usual path and the odd
  // endings of the parser have a starting point.
  return {
      {"config",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config>\n\t\t<item id=\"music_volume\" "
       "value=\"0.700000\"/>\n\t</config>\n</config>"},
      {"bom_comment",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a comment -->\n<root a=\"1\" b=\"two words\">text"
       "<child x=\"1.5 -2e3\"/><child><deeper>inner</deeper></child></root>"},
      {"resources",
       "<resources>\n\t<resource name=\"gui\\main\" type=\"form\"><window id=\"w\"/></resource>\n"
       "\t<resource name=\"levels\\l1\" type=\"blf\"/>\n</resources>"},
      {"merged", "<a x=\"&amp;\"/><b y=\"2\"><c/></b>"},
      {"unclosed", "<a><b><c d=\"e\">"},
  };
}

// The items sit in a config element inside another config element. The seeds "flat" and
// "empty_inner" below differ from this text in just that nesting.
const char kConfigFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config>\n"
    "\t\t<item id=\"music_volume\" value=\"0.700000\"/>\n\t\t<item id=\"sound_volume\" value=\"1.000000\"/>\n"
    "\t\t<item id=\"video_fullscreen\" value=\"false\"/>\n\t\t<item id=\"x_size\" value=\"800\"/>\n"
    "\t</config>\n</config>";

Seeds ConfigSeeds() {
  // The incomplete items lack either the value or the id, or have another element name, and their
  // outer element is left open as well. In "flat" the item stands directly under the root, one
  // level higher than in the settings file.
  return {
      {"settings", kConfigFile},
      {"derived_keys",
       "<config><config><item id=\"engine_directory\" value=\"/tmp\"/><item id=\"log\" "
       "value=\"false\"/><item id=\"company name\" value=\"x\"/></config></config>"},
      {"incomplete_items", "<config><config><item id=\"a\"/><item value=\"b\"/><x id=\"c\" value=\"d\"/></config>"},
      {"flat", "<config><item id=\"music_volume\" value=\"0.1\"/></config>"},
      {"empty_inner", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config/>\n</config>"},
  };
}

Seeds ResourceListSeeds() {
  // Entries appear both as bare names with a type and with their description inside the element.
  // "mixed" adds a foreign element, a resource without a name and one without a type, which a
  // reader must get past to reach the rest.
  return {
      {"kinds",
       "<resources>\n\t<resource name=\"gui\\main_menu\" type=\"xml\"/>\n"
       "\t<resource name=\"levels\\l1\" type=\"blf\"/>\n\t<resource name=\"audio\\click\" type=\"sound\"/>\n"
       "\t<resource name=\"shaders\\glow\" type=\"shader\"><stage texture=\"t\"/></resource>\n</resources>"},
      {"mixed",
       "<list><other/><resource name=\"x\" type=\"xml\"/><resource type=\"data\"/><resource name=\"y\"/></list>"},
      {"none", "<resources><comment text=\"nothing listed\"/></resources>"},
      {"described",
       "<resources>\n\t<resource name=\"gui\\menu\" type=\"form\"><models><model name=\"frame\" "
       "order=\"1\"><state name=\"on\"/></model></models><form><window name=\"w\" model=\"frame\">"
       "<button name=\"ok\" alpha=\"0,0\"/></window></form></resource>\n"
       "\t<resource name=\"texts\\en\" type=\"text\"><section name=\"Menu\"><text id=\"Play\" "
       "text=\"Play\"/></section></resource>\n\t<resource name=\"fonts\\main\" type=\"font\" "
       "fnt=\"fonts\\main\" size=\"1.5\" upper_case=\"true\"/>\n\t<resource name=\"s\" type=\"shader\" "
       "diffuse=\"t\" animation=\"loop\" fcount=\"4\" border=\"1\" texture_scale=\"2 2\"/>\n</resources>"},
      {"deep_form", "<resources><resource name=\"gui\\deep\" type=\"form\"><form>" +
                        [] {
                          // The 70 opening tags have no closing ones, so the form is both deep and
                          // unfinished when the text ends.
                          std::string nested;
                          for (int i = 0; i < 70; ++i) nested += "<w>";
                          return nested;
                        }()},
      {"empty", ""},
  };
}

// Builds the same small level for either layout of the format, so the version seeds differ only in
// what the version changes. PackSeeds and GameLevelSeeds reuse it, and a change here alters their
// files too.
formats::LevelFile SampleLevel(int32_t version) {
  formats::LevelFile level;
  level.version = version;
  level.cells = {{10, 20, 0, 1, 0, 0, 0, 0}, {30, 20, 0, 2, 1, 1, 0, 1}, {50, 20, 1, 0, 2, 3, 1, 0}};
  // The first two numbers of each connection, and all numbers of the move line and links, stay
  // within 0 to 2, the index range of the three cells above. Removing a cell means going through
  // these lists again.
  level.connections = {{0, 1, {1, 2}, {3, 4}, 0}, {1, 2, {0, 0}, {0, 0}, 1}};
  level.move_lines = {{0, 1, 2}};
  level.links = {{2, 1, 0}, {0, 2}};
  level.tail = {1, 2, 3, 4, 5, 6, 7, 8};
  level.value_a = 7;
  level.value_b = 9;
  // Up to version 10 the level carries lists of strings, and later ones carry the name of a path
  // form instead. Version 10 takes the first branch and version 12 the second; the fields of the
  // other branch stay at their defaults.
  if (version <= 10) {
    level.cell_strings = {"a", "bc"};
    level.old_strings = {"path", ""};
  } else {
    level.path_form = "gui\\levels\\path_01";
  }
  return level;
}

// The sample levels, as the content builder writes them from their sources.
void AddSampleLevels(Seeds& seeds) {
  const std::filesystem::path dir = std::filesystem::path(BRINDLEMARCH_SOURCE_DIR) / "content" / "data" / "levels";
  std::error_code error;
  // With the error code given, a directory that cannot be opened yields no entries instead of an
  // exception, so the generator still works without the sample content and merely lacks these
  // seeds.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().extension() != ".level") continue;
    std::string text;
    // A file that cannot be opened leaves the text empty, and the empty text goes on to the level
    // reader like any other.
    if (FILE* f = std::fopen(entry.path().c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
      std::fclose(f);
    }
    // The file name without its extension serves twice: a file named first.level is read as the
    // resource levels\first and stored under the key sample_first. The prefix keeps these keys
    // apart from the hand-made seeds in the same map.
    const std::string stem = entry.path().stem().string();
    content::Diagnostics diagnostics;
    content::LevelSource source;
    // Only a source that reads without failure becomes a seed. The diagnostics are not printed, so
    // a sample level with an error is left out silently.
    if (content::ReadLevelSource(text, entry.path().string(), "levels\\" + stem, source, diagnostics))
      seeds["sample_" + stem] = content::EncodeLevelSource(source);
  }
}

Seeds LevelSeeds() {
  // This level keeps every default and has no records, which gives the encoder and the target the
  // smallest file of the format.
  formats::LevelFile empty;
  Seeds seeds = {{"version10", formats::EncodeLevel(SampleLevel(10))},
                 {"version12", formats::EncodeLevel(SampleLevel(12))},
                 {"empty12", formats::EncodeLevel(empty)}};
  AddSampleLevels(seeds);
  return seeds;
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
  // In each row the third and fourth numbers are positions in the type and name lists, and the
  // last is the method: 1 where the blob is compressed, 0 where it is stored as it is. Row and
  // blob at the same position belong together, so the row {0, 0, 2, 2, 1} goes with the compressed
  // level.
  kinds.table = {{0, 0, 0, 0, 1}, {0, 0, 1, 1, 0}, {0, 0, 2, 2, 1}, {0, 0, 3, 3, 0}};
  kinds.blobs = {ZlibBlob(xml), wav, ZlibBlob(level), "read me"};
  // The copy keeps all four types and names although only two entries remain, so its directory
  // lists names that no entry uses. The methods are swapped too: here the xml is stored and the
  // sound compressed.
  PackSpec stored = kinds;
  stored.directory_method = "";
  stored.table = {{0, 0, 0, 0, 0}, {0, 0, 1, 1, 1}};
  stored.blobs = {xml, ZlibBlob(wav)};
  PackSpec empty;
  return {{"kinds", formats::EncodePack(kinds)},
          {"stored_directory", formats::EncodePack(stored)},
          {"empty", formats::EncodePack(empty)}};
}

// ---- graphics and GUI kinds

Seeds ModelSeeds() {
  using namespace formats;
  ModelFile dynamic = QuadModel();
  dynamic.flags = 0;  // read as dynamic, laid out as static
  ModelFile strip = QuadModel(0, 0, 32, 16);
  strip.flags = kModelStatic;
  // Without the list flag the indices form a strip, in which each index after the second adds a
  // triangle: the four here give 0 1 2 and 1 2 3.
  strip.indices = {0, 1, 2, 3};
  ModelFile coloured = QuadModel();
  coloured.flags = kModelStatic | kModelList | kModelColour;
  coloured.frame_count = 3;
  ModelFile morph = QuadModel();
  morph.flags = kModelMorph | kModelList;
  morph.frame_count = 2;
  // A morph model holds a full set of vertices for each frame, one set after the other, and one
  // box of bounds per frame. The second quad is therefore appended to both lists to match the
  // frame count of 2.
  for (ModelVertex v : QuadModel(-1, -1, 1, 1).vertices) morph.vertices.push_back(v);
  morph.bounds.push_back({{-1, -1, 0}, {1, 1, 0}});
  ModelFile keys;
  keys.flags = kModelTransform;
  keys.frame_count = 3;
  // One key is made per frame, in step with the frame count set above. The x translation runs 0,
  // 1, 2 and the last rotation component 0, 0.5, 1.
  for (int f = 0; f < 3; ++f) {
    ModelTransformKey k;
    k.translation = {static_cast<float>(f), 0, 0};
    k.rotation[3] = 0.5f * static_cast<float>(f);
    keys.transform_keys.push_back(k);
  }
  ModelFile bad_index = QuadModel();
  // The index 9 lies beyond the vertices of a quad, so the file is well formed as a stream of
  // bytes and wrong only in what it refers to.
  bad_index.indices.back() = 9;
  return {{"quad", EncodeModel(QuadModel())},    {"two_bones", EncodeModel(TwoBoneQuad(0, 0, 40, 10, 15))},
          {"dynamic", EncodeModel(dynamic)},     {"strip", EncodeModel(strip)},
          {"coloured", EncodeModel(coloured)},   {"morph", EncodeModel(morph)},
          {"transform_keys", EncodeModel(keys)}, {"index_out_of_range", EncodeModel(bad_index)}};
}

std::string StoredDescription(const ShaderDescriptor& d) { return formats::EncodeShader(d); }

Seeds ShaderSeeds() {
  ShaderDescriptor two(false, SSAT_NET, 4, 2, 8, 6.0f, "fx\\sheet", "fx\\sheet_a", false);
  two.AddStage(kStageMipmap | kStageRandomStart, SSAT_ROTATORY_DIFFUSE_MAP, 1, 1, 3, 2.0f, "fx\\ring.tga", "", true);
  // The constructor made stage 0 and the call above appended stage 1, so these lines must come
  // after it; before it there is no second stage to change.
  two.stages[1].scale_u = 2.0f;
  two.stages[1].offset_v = -0.5f;
  ShaderDescriptor sequence(true, SSAT_SEQUENCE, 16, 16, 12, 1.5f, "gui\\buttons", "", true);
  ShaderDescriptor blended(false, "gui\\panel", "gui\\panel_alpha", false);
  blended.colours[2] = Color(0.5f, 0.25f, 1, 0.75f);
  blended.values[1] = 3.0f;
  ShaderDescriptor none(0);
  ShaderDescriptor untextured(false, "", "", false);
  untextured.AddStage(kStageNoTexture, SSAT_ROTATORY_OPACITY_MAP, 1, 1, 0, 0.0f, "", "", true);
  std::string cut = StoredDescription(two);
  cut.resize(cut.size() - 10);
  // The first byte is set to the shortened length, so the size the description states agrees with
  // the bytes present. A reader therefore gets past a check of that size and meets the end inside
  // the last stage. A description cut to 60 bytes would begin with 60.
  cut[0] = static_cast<char>(cut.size());
  return {{"two_stages", StoredDescription(two)},
          {"sequence", StoredDescription(sequence)},
          {"blended", StoredDescription(blended)},
          {"no_stage", StoredDescription(none)},
          {"no_texture_cycle", StoredDescription(untextured)},
          {"cut_stage", cut}};
}

Seeds ParticleSeeds() {
  using namespace formats;
  ParticleFile spark = SparkParticles();
  // Starts again from the plain system and switches on gravity, floor, bounce and the other
  // optional behaviour together, so that one seed leads into all of these branches at once.
  ParticleFile burst = SparkParticles();
  burst.version = 204;
  burst.interpolate = false;
  burst.capacity = 300;
  burst.gravity_on = true;
  burst.gravity = 9.8f;
  burst.floor_on = true;
  burst.floor = -1.0f;
  burst.bounce = 0.5f;
  burst.die_when_stopped = true;
  burst.minimum_speed = 0.2f;
  burst.shape = 1;
  burst.box_min = {-5, -5, 0};
  burst.box_max = {5, 5, 1};
  // Rate and lifetime are curves with six keys each, and all keys get the same value. Many
  // particles with very short lives mean that births and deaths both happen within a few updates.
  for (int k = 0; k < 6; ++k) {
    burst.rate[k] = 40;
    burst.lifetime[k] = 0.01f;
  }
  ParticleFile path = SparkParticles();
  path.version = 203;
  path.shape = 2;
  path.duration = 0.02f;
  ParticleFile capped = SparkParticles();
  // Apart from its capacity this is the plain system. The number is far above the 300 of the
  // burst, so the seed is about how a reader deals with a large request and not about new fields.
  capped.capacity = 20000;
  return {{"spark_205", EncodeParticleSystem(spark)},
          {"burst_204", EncodeParticleSystem(burst)},
          {"path_203", EncodeParticleSystem(path)},
          {"capped", EncodeParticleSystem(capped)}};
}

// Scene and form parts made by the engine's own writer from their XML elements, as the
// "-pack" command stores them.
std::unique_ptr<XmlNode> Parse(const std::string& text) {
  // The parser hands over a bare pointer. Wrapping it here makes the caller the owner of the tree,
  // so the callers only lend it to ReadXml and the tree is freed when they return.
  return std::unique_ptr<XmlNode>(ParseXml(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The scene's models and shaders are matched by name: "frame" and "arm" have both, "wave" and
// "back_shadow" have no shader, and the shader "nobody" has no model. SampleWindows refers to
// "frame", "arm", "wave" and the state "run", so renaming one of them means changing both
// functions.
formats::SceneXml SampleScene(const std::string& name) {
  using namespace formats;
  SceneXml scene;
  scene.name = name;
  scene.models = {
      {"frame",
       std::string("1"),
       std::nullopt,
       {formats::SceneState("appear", 0, 10, false), formats::SceneState("idle", 0, 0, true)}},
      {"arm", std::string("0"), std::string("0.5"), {formats::SceneState("wave", 0, 1, true)}},
      {"wave", std::string("2"), std::nullopt, {formats::SceneState("run", 0, 1, false)}},
      {"back_shadow", std::nullopt, std::nullopt, {}},
  };
  SceneShaderXml frame;
  frame.name = "frame";
  frame.diffuse = "gui\\frame";
  frame.opacity = "gui\\frame_a";
  SceneShaderXml arm;
  arm.name = "arm";
  arm.diffuse = "gui\\arm";
  // The numbers are strings because these are attributes as a layout writes them. Two by two cells
  // make the four frames asked for.
  arm.sanim = "SSAT_NET";
  arm.swidth = "2";
  arm.sheight = "2";
  arm.sfcount = "4";
  arm.sspeed = "10";
  SceneShaderXml orphan;
  orphan.name = "nobody";
  orphan.diffuse = "x";
  scene.shaders = {frame, arm, orphan};
  return scene;
}

// Turns an element into stored bytes by the engine's own route: written as text, parsed, read by
// the resource and saved again. The resource has no stream behind it, as ReadXml fills it
// directly. A kind needs a constructor from name and source, ReadXml and Save to be used here.
template <class Kind>
std::string StoredFromXml(const formats::XmlElement& element, const std::string& name) {
  auto parsed = Parse(formats::XmlText(element));
  Kind resource(name, ResourceSource());
  resource.ReadXml(parsed.get());
  cMemoryStream out;
  resource.Save(out);
  // The bytes are copied out before the stream goes out of scope, since the buffer belongs to it.
  return std::string(reinterpret_cast<const char*>(out.buffer), out.size);
}

Seeds SceneSeeds() {
  formats::SceneXml empty;
  empty.name = "fuzz\\scene";
  // The name is given twice, in the scene and for the resource, and the two have to agree. The cut
  // version starts as the same bytes as the "sample" seed and keeps the first half.
  std::string cut = StoredFromXml<cSceneResource>(formats::SceneElement(SampleScene("fuzz\\scene")), "fuzz\\scene");
  cut.resize(cut.size() / 2);
  return {{"sample", StoredFromXml<cSceneResource>(formats::SceneElement(SampleScene("fuzz\\scene")), "fuzz\\scene")},
          {"empty", StoredFromXml<cSceneResource>(formats::SceneElement(empty), "fuzz\\scene")},
          {"cut", cut}};
}

// A window tree using every standard widget type, with the properties a layout gives them
// (model names as a layout writes them; reading the form qualifies them with its name).
formats::FormNodeData SampleWindows() {
  using formats::FormNodeData;
  FormNodeData root;
  // The braces hold the children, the properties, the name and the type, in that order. The
  // property "alpha" is given twice, as the points of a fade, so the properties must stay an
  // ordered list; a map would lose one of them.
  FormNodeData panel{{},
                     {{"model", "frame"},
                      {"size", "300 200 1"},
                      {"alignment", "cc"},
                      {"alpha", "0,0"},
                      {"alpha", "10,100"},
                      {"color", "1 1 1 0.5"}},
                     "panel",
                     "window"};
  // Some values are odd on purpose. The slider's 150 lies within 10 to 200, but the scroll's 5
  // lies above its range of -20 to -10, and the static "story" links by name to "more", its next
  // sibling. One text id has capitals and another does not, although both name entries of the menu
  // section.
  panel.children = {
      {{},
       {{"model", "frame"},
        {"text", "Play"},
        {"font_id", "0"},
        {"click_sound", "audio\\click"},
        {"matrix", "1 0 0 0 0 1 0 0 0 0 1 0 20 -30 0 1"}},
       "play",
       "button"},
      {{},
       {{"cur", "150"},
        {"max", "200"},
        {"min", "10"},
        {"page", "5"},
        {"orientation", "horizontal"},
        {"toddler_model", "frame"},
        {"inc_model", "frame"},
        {"dec_model", "frame"}},
       "volume",
       "slider"},
      {{}, {{"cur", "5"}, {"min", "-20"}, {"max", "-10"}}, "list", "scroll"},
      {{}, {{"checked", "1"}, {"text_id", "Menu\\Sound"}, {"font_id", "1"}}, "sound", "checkbox"},
      {{}, {{"radio", "1"}, {"checked", "true"}}, "easy", "radiobutton"},
      {{}, {{"text", "name"}, {"text_length", "12"}, {"cursor_char", "_"}, {"font_id", "0"}}, "name", "editbox"},
      {{},
       {{"text", "A longer text that flows\\nover lines"},
        {"link", "more"},
        {"text_width", "120"},
        {"font_color", "1 0.5 0 1"},
        {"font_id", "0"},
        {"model", "wave"},
        {"animation", "run"},
        {"scaling", "true"}},
       "story",
       "static"},
      {{}, {{"text", "and on"}, {"font_id", "0"}, {"text_offset", "2 3"}}, "more", "static"},
      {{},
       {{"text_id", "menu\\play"}, {"model", "arm"}, {"select_font_id", "1"}, {"never_select", "false"}},
       "entry",
       "menuitem"},
      {{},
       {{"text", "plain"},
        {"font_id", "1"},
        {"text_width", "80"},
        {"alignment", "lt"},
        {"angle_z", "0.3"},
        {"border_fix", "1"}},
       "caption",
       "text"},
  };
  // Next to the panel stands a window of a type that is none of the standard widgets, without
  // properties or children, so that a form with an unfamiliar node is also among the seeds.
  root.children = {panel, {{}, {}, "ghost", "unknown_kind"}};
  return root;
}

Seeds FormSeeds() {
  const std::string name = "gui\\forms\\fuzz";
  formats::SceneXml scene = SampleScene(name);
  const formats::FormNodeData windows = SampleWindows();
  // The nesting is 70 windows deep and never closed. It is written as plain text, because
  // StoredFromXml takes a built element, which would always come out closed; the steps below
  // therefore repeat that function by hand.
  std::string deep_xml = "<resource name=\"" + name + "\" type=\"form\"><form>";
  for (int i = 0; i < 70; ++i) deep_xml += "<window name=\"w" + std::to_string(i) + "\">";
  auto deep_element = Parse(deep_xml);
  cGUIFormResource deep(name, ResourceSource());
  deep.ReadXml(deep_element.get());
  cMemoryStream deep_out;
  deep.Save(deep_out);
  // This tree goes straight to the format writer without passing through ReadXml, so it holds no
  // scene and nothing adds the form's name to its model for it.
  formats::FormNodeData fade;
  // Stored trees hold the qualified model names.
  fade.children.push_back({{{{}, {{"model", name + "\\frame"}, {"text", "x"}}, "label", "static"}},
                           {{"alpha", "0,0"}, {"alpha", "10,100"}},
                           "fade",
                           "window"});
  return {{"sample", StoredFromXml<cGUIFormResource>(formats::FormElement(scene, windows), name)},
          {"no_scene", formats::EncodeForm(fade)},
          {"deepest", std::string(reinterpret_cast<const char*>(deep_out.buffer), deep_out.size)}};
}

// Fixes the name and type of the font, so the two listed seeds differ only in their attributes.
formats::XmlElement FontElement(const std::vector<std::pair<std::string, std::string>>& attributes) {
  return formats::ResourceElement("fonts\\fuzz", "font", attributes);
}

Seeds FontSeeds() {
  formats::FontResourceData main;
  main.fnt = "fonts\\fuzz_glyphs";
  main.diffuse = "fonts\\fuzz_sheet";
  main.opacity = "32bit";
  main.size = 20;
  main.space = 0.5f;
  main.shift = 1.1f;
  main.upper_case = true;
  // Names a glyph table other than the one the remaining font seeds share, and leaves all else at
  // the defaults.
  formats::FontResourceData missing;
  missing.fnt = "fonts\\none";
  std::string cut = formats::EncodeFontResource(main);
  // The last six bytes go, so the stored font ends before its final fields are complete.
  cut.resize(cut.size() - 6);
  return {{"stored", formats::EncodeFontResource(main)},
          {"stored_missing_table", formats::EncodeFontResource(missing)},
          {"stored_cut", cut},
          {"listed", formats::XmlText(FontElement({{"fnt", "fonts\\fuzz_glyphs"},
                                                   {"diffuse", "fonts\\fuzz_sheet"},
                                                   {"size", "18.5"},
                                                   {"space", "0.3"},
                                                   {"shift", "1"},
                                                   {"upper_case", "true"}}))},
          {"listed_defaults", formats::XmlText(FontElement({{"fnt", "fonts\\fuzz_glyphs"}}))}};
}

Seeds GlyphTableSeeds() {
  std::u16string ascii;
  // The printable ASCII characters, 32 to 126, make 95 glyphs.
  for (char16_t c = 32; c < 127; ++c) ascii += c;
  // Upper and lower case letters come in pairs from three ranges of Unicode, next to a character
  // without case and a space, which matters where lower-case aliases are added to a table.
  const std::u16string mixed = u"AaBb\u00c9\u00e9\u0416\u0436\u4e2d ";
  std::vector<formats::FontGlyph> repeated = formats::FixedWidthFont(u"XY", 4, 4).glyphs;
  // The code X now stands in the table twice with different positions, so three records describe
  // two codes and the position shows which record a reader kept.
  repeated.push_back(repeated[0]);
  repeated.back().u = 0.75f;
  formats::FontFileOptions overcount;
  // The file states 1000 glyphs but holds the three records above, so a reader that trusts the
  // count runs past the end of the data.
  overcount.count_override = 1000;
  return {{"ascii", formats::FixedWidthFont(ascii, 8, 16).FontFile()},
          {"mixed", formats::FixedWidthFont(mixed, 6, 6).FontFile()},
          {"repeated_code", formats::EncodeFontFile(repeated)},
          {"count_past_end", formats::EncodeFontFile(repeated, overcount)},
          {"empty", formats::EncodeFontFile({})}};
}

Seeds TextTableSeeds() {
  using formats::TextSectionXml;
  using formats::TextXml;
  const formats::TextMap menu = {{"play", u"Play"}, {"quit", u"Quit the game"}};
  const formats::TextMap dialogue = {{"hello", u"Hello,\nfriend \u00e9\u4e2d"}, {"play", u"Go"}};
  formats::TextMap all = menu;
  // Only the greeting is added, so "play" in the common map stays the menu's "Play" although the
  // dialogue section has "Go" under the same id. A lookup by section and one without it give
  // different answers, which makes a mix-up visible.
  all["hello"] = dialogue.at("hello");
  std::string cut = formats::EncodeTextTable(all, {{"menu", menu}, {"dialogue", dialogue}});
  cut.resize(cut.size() - 7);
  // An absent value leaves out the attribute, which is not the same as an empty one: there is a
  // text without an id, an id without a text and a section without a name. "Play" and "PLAY"
  // differ only in case and meet if ids are compared in lower case.
  const std::vector<TextSectionXml> sections = {
      {std::string("Menu"), {{std::string("Play"), std::string("Play")}, {std::string("quit"), std::string("Quit")}}},
      {std::string("dialogue"),
       {{std::string("hello"), std::string("Hello,\\nfriend \xc3\xa9")},
        {std::nullopt, std::string("no id")},
        {std::string("empty"), std::nullopt}}},
      {std::nullopt, {{std::string("PLAY"), std::string("last one wins")}}},
  };
  return {{"stored", formats::EncodeTextTable(all, {{"menu", menu}, {"dialogue", dialogue}})},
          {"stored_cut", cut},
          {"stored_empty", formats::EncodeTextTable({}, {})},
          {"listed", formats::XmlText(formats::TextTableElement("en", sections))}};
}

// Builds the pixels row by row from the top. The conversion to a byte wraps: in column 7 the first
// channel is 280 - 256 = 24, so the 8 by 8 picture has a jump in its gradient and the 6 by 4 one
// has none. The diagonal stands out in the third channel and alpha alternates between 96 and 255.
std::vector<formats::Rgba> Picture(unsigned w, unsigned h) {
  std::vector<formats::Rgba> pixels;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      pixels.push_back({static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60),
                        static_cast<uint8_t>(x == y ? 255 : 0), static_cast<uint8_t>((x + y) % 2 ? 255 : 96)});
  return pixels;
}

Seeds TgaSeeds() {
  Seeds seeds;
  const auto pixels = Picture(6, 4);
  // Four depths, each with and without run-length coding, give eight files from the same pixels,
  // with keys such as "d16" and "d16_rle". Only the 24-bit pair is stored from the top row down,
  // so both row orders occur.
  for (unsigned depth : {8u, 16u, 24u, 32u}) {
    for (bool rle : {false, true}) {
      formats::TgaOptions o;
      o.depth = depth;
      o.rle = rle;
      o.top_down = depth == 24;
      seeds["d" + std::to_string(depth) + (rle ? "_rle" : "")] = formats::EncodeTga(6, 4, pixels, o);
    }
  }
  formats::TgaOptions mapped;
  mapped.depth = 8;
  // With a colour map the 8 bits of a pixel choose an entry in a table, where in "d8" they are the
  // pixel's own value.
  mapped.colour_map = true;
  seeds["d8_mapped"] = formats::EncodeTga(6, 4, pixels, mapped);
  // The other pictures are 6 by 4, with neither side usable as a texture size that must be a power
  // of two; here both sides are.
  seeds["power_of_two"] = formats::EncodeTga(8, 8, Picture(8, 8));
  return seeds;
}

Seeds JpegSeeds() {
  std::vector<unsigned char> rgb, grey;
  for (unsigned y = 0; y < 16; ++y) {
    for (unsigned x = 0; x < 24; ++x) {
      // The factors keep every value within a byte. The largest are 23 * 10 = 230, 15 * 15 = 225
      // and (16 ^ 15) * 8 = 248, and for grey (23 + 15) * 6 = 228, so a larger picture needs
      // smaller factors.
      rgb.insert(rgb.end(), {static_cast<unsigned char>(x * 10), static_cast<unsigned char>(y * 15),
                             static_cast<unsigned char>((x ^ y) * 8)});
      grey.push_back(static_cast<unsigned char>((x + y) * 6));
    }
  }
  test_support::JpegEncodeOptions exif;
  exif.exif = true;
  exif.quality = 50;
  std::string cut = test_support::EncodeJpeg(24, 16, 3, rgb);
  // Two thirds of the file remain. The cut makes the decoder run out of input part way through the
  // picture, which its stream source has to handle.
  cut.resize(cut.size() * 2 / 3);
  return {{"rgb", test_support::EncodeJpeg(24, 16, 3, rgb)},
          {"grey", test_support::EncodeJpeg(24, 16, 1, grey)},
          {"exif", test_support::EncodeJpeg(24, 16, 3, rgb, exif)},
          {"ends_early", cut}};
}

// A pack holding one screen: a form with its models, a font with its glyph table and
// sheet, the language's texts, and a shader, a particle system and a scene beside them.
// Stored entries under a stored directory (what mutations can change meaningfully), and
// the same pack packed as the "-pack" command writes it.
Seeds GuiPackSeeds() {
  using formats::PackFileEntry;
  using formats::PackSpec;
  // Reading a form puts its name in front of its models' names. The two model entries below are
  // therefore named after this string, and would not be found by the form under any other name.
  const std::string form = "gui\\forms\\main";
  // Small cells keep the sheet, and so the pack, small.
  const formats::GlyphSheet sheet = formats::FixedWidthFont(
      u" !,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 4, 6);
  formats::FontResourceData font;
  font.fnt = "fonts\\main_glyphs";
  font.diffuse = "fonts\\main_sheet";
  font.size = 20;
  font.space = 0.5f;
  // The second font copies the first, so both share one glyph table and one sheet and differ in
  // size and in their use of capitals.
  formats::FontResourceData small = font;
  small.size = 12;
  small.upper_case = true;
  const formats::TextMap texts = {{"menu\\play", u"Play"}, {"menu\\sound", u"Sound \u00e9"}};
  const ShaderDescriptor spark(false, SSAT_NET, 2, 2, 4, 8.0f, "fx\\spark_sheet", "", true);
  const std::string effects = StoredFromXml<cSceneResource>(formats::SceneElement(SampleScene("fx\\scene")),
                                                            "fx\\scene");
  // Each entry is a type with its name and bytes. The shader and the particle system share the
  // name fx\spark, so a name alone does not identify a resource here; the type belongs to it.
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> entries = {
      {"form", {form, StoredFromXml<cGUIFormResource>(formats::FormElement(SampleScene(form), SampleWindows()), form)}},
      {"model", {form + "\\frame", formats::EncodeModel(formats::QuadModel(-50, -20, 50, 20))}},
      {"model", {form + "\\arm", formats::EncodeModel(formats::TwoBoneQuad(0, 0, 40, 10, 15))}},
      {"texture", {"gui\\frame", formats::EncodeTga(8, 8, Picture(8, 8))}},
      {"font", {"fonts\\main", formats::EncodeFontResource(font)}},
      {"font", {"fonts\\small", formats::EncodeFontResource(small)}},
      {"font_file", {"fonts\\main_glyphs", sheet.FontFile()}},
      {"texture", {"fonts\\main_sheet", sheet.Tga()}},
      {"text", {"texts\\en", formats::EncodeTextTable(texts, {{"menu", texts}})}},
      {"shader", {"fx\\spark", StoredDescription(spark)}},
      {"particle", {"fx\\spark", formats::EncodeParticleSystem(formats::SparkParticles())}},
      {"scene", {"fx\\scene", effects}},
  };
  PackSpec stored;
  stored.directory_method = "";
  for (const auto& [type, entry] : entries) {
    const auto [name, bytes] = entry;
    // Gives the position of a string in a list and appends it only if it is new. The second
    // "model" gets 1 again, and the two entries named fx\spark share one name, so twelve entries
    // need nine types and eleven names.
    auto index = [](std::vector<std::string>& list, const std::string& s) {
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == s) return static_cast<uint32_t>(i);
      list.push_back(s);
      return static_cast<uint32_t>(list.size() - 1);
    };
    // A row and its blob are added together, and the loop below relies on both having the same
    // position.
    stored.table.push_back(PackFileEntry{0, 0, index(stored.types, type), index(stored.names, name), 0});
    stored.blobs.push_back(bytes);
  }
  PackSpec packed = stored;
  packed.directory_method = "Zlib";
  // The method of a row and the form of its blob change together. A row marked as packed over a
  // plain blob, or the reverse, would give a pack whose entries cannot be read.
  for (size_t i = 0; i < packed.table.size(); ++i) {
    packed.table[i].method = 1;
    packed.blobs[i] = formats::ZlibBlob(packed.blobs[i]);
  }
  return {{"screen", formats::EncodePack(stored)}, {"screen_packed", formats::EncodePack(packed)}};
}

// The player files, behind the fuzz target's selector byte (even: list, odd: score tables).
Seeds ProfileSeeds() {
  // Writes the lowest byte first whatever the machine's own order, so 116 becomes the bytes 116,
  // 0, 0, 0.
  auto u32 = [](std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  // The length counts UTF-16 units and not bytes, and each unit follows low byte first. "Ann"
  // takes 4 + 6 = 10 bytes.
  auto wide = [&](std::string& b, const std::u16string& text) {
    u32(b, static_cast<uint32_t>(text.size()));
    for (char16_t c : text) {
      b.push_back(static_cast<char>(c & 0xFF));
      b.push_back(static_cast<char>(c >> 8));
    }
  };
  // The selector goes in front of the file's own bytes and is no part of the player file, which
  // begins with the five letters.
  auto header = [&](char selector) {
    std::string b(1, selector);
    b += "KTPMF";
    u32(b, 116);
    return b;
  };
  // The first zero is the number of players and the second the length of an empty name, so this
  // list has the same layout as the next one.
  std::string empty = header(0);
  u32(empty, 0);
  u32(empty, 0);
  std::string players = header(0);
  u32(players, 3);
  for (const char16_t* name : {u"AAA", u"Ann", u"\u0290\u0235"}) wide(players, name);
  // This fourth name is not in the count of 3. It follows the list and repeats one of its names,
  // so changing the names above may leave it pointing at no player.
  wide(players, u"Ann");
  std::string tables = header(1);
  u32(tables, 2);
  // Each table is eight zero bytes, a name and a number. Cutting five bytes below therefore
  // removes the whole number of the last table and the final byte of its name, while the count
  // still says two.
  for (const char16_t* name : {u"", u"best"}) {
    tables.append(8, '\0');
    wide(tables, name);
    u32(tables, 0x40200000u);  // 2.5f
  }
  return {{"list_empty", empty},
          {"list_players", players},
          {"list_truncated", players.substr(0, players.size() - 3)},
          {"tables", tables},
          {"tables_truncated", tables.substr(0, tables.size() - 5)}};
}

// The game's player files behind the target's selector byte (modulo 3: 0 list, 1 profile
// body, 2 score tables).
Seeds GameProfileSeeds() {
  // The three helpers here write the building blocks of the player files: a number with its low
  // byte first, a counted UTF-16 text, and a counted list of number pairs in which all pairs are
  // the same.
  auto u32 = [](std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto wide = [&](std::string& b, const std::u16string& text) {
    u32(b, static_cast<uint32_t>(text.size()));
    for (char16_t c : text) {
      b.push_back(static_cast<char>(c & 0xFF));
      b.push_back(static_cast<char>(c >> 8));
    }
  };
  auto pairs = [&](std::string& b, uint32_t count, int32_t owned) {
    u32(b, count);
    for (uint32_t i = 0; i < count; ++i) {
      u32(b, 4);
      u32(b, static_cast<uint32_t>(owned));
    }
  };
  // A profile body: the field order of the game's profile, with a few lists and values to
  // vary.
  auto body = [&](uint32_t trophies, uint32_t boosts, uint32_t hints, int32_t medal, int32_t reached) {
    // The order of the writes below is the file format itself, since nothing in the bytes names a
    // field. A line added, moved or removed shifts all that follows, and the seeds then no longer
    // reach the later fields with sensible values.
    std::string b(1, '\1');
    b.append(8, '\0');    // reserved pair
    u32(b, 500);          // coins
    u32(b, 12345);        // total score
    pairs(b, boosts, 2);  // boosts
    pairs(b, 5, 3);       // bonuses
    pairs(b, 5, 1);       // totems
    u32(b, 2);            // chosen totems
    u32(b, 1);
    u32(b, 4);
    u32(b, 1);  // chosen bonuses
    u32(b, 2);
    // The signed value keeps its bits in the conversion, so a negative location could be written
    // as well. Location 2 has nine stages in the campaign the target sets up, which makes the
    // stage 3 on the next line valid there.
    u32(b, static_cast<uint32_t>(reached));  // reached location
    u32(b, 3);                               // reached stage
    u32(b, 1);                               // current location
    u32(b, trophies);
    // The grades repeat 0, 1, 2, 3, so the first ten trophies are 0, 1, 2, 3, 0, 1, 2, 3, 0, 1.
    for (uint32_t i = 0; i < trophies; ++i) u32(b, i % 4);
    u32(b, 0);          // reserved int
    b.push_back('\1');  // intro shown
    u32(b, 2);          // spell-free streak
    u32(b, 0);          // spells this level
    u32(b, 2);          // won levels
    u32(b, 0);
    u32(b, 1001);
    u32(b, 40);  // coins collected
    // The count is of pairs, each a level and its medal, so four numbers follow. Only the first
    // medal comes from the parameter.
    u32(b, 2);   // best medals
    u32(b, 0);
    u32(b, static_cast<uint32_t>(medal));
    u32(b, 1001);
    u32(b, 2);
    u32(b, 1);  // reserved strings
    // Texts in the profile body are counted in bytes, unlike the wide player names. The lengths
    // are written by hand, here and for the 11 of "dialog_shop" and the 10 of "minigame_0", and
    // must be changed along with the text.
    u32(b, 3);
    b += "abc";
    u32(b, hints);
    // Every third hint is set, beginning with the first; of 28 hints that is ten.
    for (uint32_t i = 0; i < hints; ++i) b.push_back(static_cast<char>(i % 3 == 0));
    u32(b, 1);  // dialogs seen
    u32(b, 11);
    b += "dialog_shop";
    b.push_back('\1');
    u32(b, 1);  // minigames done
    u32(b, 10);
    b += "minigame_0";
    b.push_back('\1');
    return b;
  };
  std::string list(1, '\0');
  list += "KTPMF";
  u32(list, 116);
  u32(list, 2);
  wide(list, u"Ann");
  wide(list, u"Bob");
  wide(list, u"Ann");
  // A score file: one table with two records and two stage bests.
  std::string tables(1, '\2');
  tables += "KTPMF";
  u32(tables, 116);
  u32(tables, 1);
  tables.append(8, '\0');
  wide(tables, u"");
  u32(tables, 0);
  // Two records follow, each a score and the name of its holder, and then the two stage bests with
  // their own count. The records stand in ascending order of score.
  u32(tables, 2);
  u32(tables, 10);
  wide(tables, u"Pellomar games");
  u32(tables, 5000);
  wide(tables, u"Ann");
  u32(tables, 2);
  for (uint32_t level : {0u, 1003u}) {
    u32(tables, level);
    u32(tables, 900);
    u32(tables, 0x42700000u);  // 60.0f
    wide(tables, u"Ann");
    wide(tables, u"expert");
  }
  std::string wrapping(1, '\2');
  wrapping += "KTPMF";
  u32(wrapping, 116);
  // The count promises nearly a hundred million tables with 40 bytes behind it. Times 44 it gives
  // 4294967336, which is 40 more than 2 to the 32nd, so in 32 bits that product wraps to exactly
  // 40 and seems to fit.
  u32(wrapping, 97612894u);
  wrapping.append(40, '\0');
  const std::string profile = body(10, 5, 28, 2, 2);
  // The short lists have 3 trophies, 6 boosts and 30 hints where the first profile has 10, 5 and
  // 28, together with the medal 7 and the location 9, beyond the six locations of the target. The
  // truncated profile ends within "minigame_0", after "mini", although its length still says 10.
  return {{"list", list},
          {"profile", profile},
          {"profile_short_lists", body(3, 6, 30, 7, 9)},
          {"profile_truncated", profile.substr(0, profile.size() - 7)},
          {"tables", tables},
          {"tables_truncated", tables.substr(0, tables.size() - 9)},
          {"tables_wrapping_count", wrapping}};
}

// The sample configuration's own files, each behind its selector byte, and a few damaged
// ones: values that would divide by 0, short lists, a first location naming a minigame.
Seeds GameConfigSeeds() {
  const std::filesystem::path dir = std::filesystem::path(BRINDLEMARCH_SOURCE_DIR) / "content" / "data";
  // A file that cannot be opened gives an empty text. The sample seeds below are then written all
  // the same and consist of their selector byte alone.
  auto read = [](const std::filesystem::path& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  };
  // The selector is made as a string of one character because a literal that begins with a zero
  // byte would end there when turned into a string. The sample and the damaged file for the same
  // reader carry the same selector.
  return {
      {"sample_factors", std::string(1, '\0') + read(dir / "game_config" / "game_factors.xml")},
      {"sample_stages", std::string(1, '\1') + read(dir / "game_config" / "stages.xml")},
      {"sample_colors", std::string(1, '\2') + read(dir / "game_data" / "colors.xml")},
      {"sample_dialogs", std::string(1, '\3') + read(dir / "game_config" / "dialogs.xml")},
      {"zero_factors", std::string(1, '\0') +
                           "<f><chip_factors chip_speed=\"0\" chip_swap_time=\"-1\"/><sand_factors column_count=\"1\" "
                           "max_diff=\"0\"/><upgrade><time v=\"1 2\"/><x/></upgrade></f>"},
      {"zero_stages",
       std::string(1, '\1') +
           "<s><location minigame=\"minigame_1\" start=\"a\" start=\"b\"><stage time=\"0\" mana=\"-3\" "
           "enable_goods=\"coins\" enable_goods=\"clock_2\"/></location><location><stage/></location></s>"},
      {"short_colors", std::string(1, '\2') + "<c><key_colors><k color=\"1 2\"/><k color=\"3 4 5\"/></key_colors></c>"},
      {"dialog_repeats", std::string(1, '\3') +
                             "<d><dialog name=\"x\"><line hero=\"a\"/><line/></dialog><dialog name=\"x\">"
                             "<line hero=\"a\" text=\"t\"/></dialog></d>"},
  };
}

// ---- the game's readers as the game uses them

std::string ReadSource(const std::filesystem::path& path) {
  // Reads in pieces of 4096 bytes until nothing more comes. A file that cannot be opened and an
  // empty one look the same to the caller, since both give an empty text.
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

Seeds ShopConfigSeeds() {
  const std::string sample = ReadSource(std::filesystem::path(BRINDLEMARCH_SOURCE_DIR) / "content" / "data" /
                                        "game_config" / "shop.xml");
  // Wraps the given levels in a single item, so the price and id seeds differ only in the
  // attributes they are about.
  auto goods = [](const std::string& levels) { return "<shop><goods name=\"clock\">" + levels + "</goods></shop>"; };
  std::string deep = "<shop><goods name=\"mana\">";
  // Each level element opens inside the one before and none is closed, forty deep. The ids go
  // round 0 to 4 while the price rises, so each id comes up eight times with different prices.
  for (int i = 0; i < 40; ++i)
    deep += "<level id=\"" + std::to_string(i % 5) + "\" price=\"" + std::to_string(i) + "\">";
  // The numbers sit at the limits of integers: -2147483648 is the smallest 32-bit value and
  // 2147483648 one above the largest, the twenty nines exceed 64 bits, and the id 4294967297 turns
  // into 1 if it is cut to 32 bits.
  return {
      {"sample", sample},
      {"cut", sample.substr(0, sample.size() / 2)},
      {"negative_prices", goods("<level id=\"1\" price=\"-5\"/><level id=\"2\" price=\"-2147483648\"/>")},
      {"huge_prices", goods("<level id=\"1\" price=\"2147483648\"/><level id=\"2\" price=\"99999999999999999999\"/>")},
      {"odd_ids", goods("<level id=\"4\" price=\"10\"/><level id=\"-1\"/><level id=\"4294967297\" price=\"7\"/><level/>"
                        "<level id=\"x\" price=\"y\"/><level id=\"3\"/>")},
      {"repeated_goods",
       "<shop><goods name=\"scroll\"/><goods name=\"scroll\"><level id=\"1\" price=\"1\"/></goods>"
       "<goods><level id=\"1\"/></goods><goods name=\"\"/></shop>"},
      {"deep", deep},
  };
}

// A level's first byte shapes its stage: key count, ice, tough and stone.
Seeds GameLevelSeeds() {
  Seeds levels;
  // The levels go into a map of their own first, because each still needs its shape byte in front
  // before it is a seed for this target.
  AddSampleLevels(levels);
  Seeds seeds;
  unsigned shape = 0;
  for (const auto& [name, bytes] : levels) {
    seeds[name] = std::string(1, static_cast<char>(shape)) + bytes;
    // The step spreads the shapes over the bits of the byte: 0, 0x55, 0xAA, 0xFF, then 0x54 after
    // wrapping. The levels come in the order of their names, so a new sample level also changes
    // the shape byte of those after it.
    shape = (shape + 0x55) & 0xff;
  }
  formats::LevelFile path = SampleLevel(12);
  seeds["path_form"] = std::string(1, '\1') + formats::EncodeLevel(path);
  // Changed only after the first file is encoded, so the two seeds differ in the name of the path
  // form and in the selector byte.
  path.path_form = "gui\\levels\\none";
  seeds["missing_path_form"] = std::string(1, '\2') + formats::EncodeLevel(path);
  // A spawn cell above a column of two played cells; the level file's lines and links
  // join them.
  formats::LevelFile column;
  column.version = 12;
  column.cells = {{0, 56, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 1, 0}, {0, -56, 0, 3, 2, 2, 0, 1}};
  column.connections = {{0, 1, {0, 0}, {0, 0}, 1}, {1, 2, {0, 10}, {0, -10}, 0}};
  column.move_lines = {{0, 1, 2}};
  column.links = {{1, 2}};
  seeds["column"] = std::string(1, '\0') + formats::EncodeLevel(column);
  formats::LevelFile played_start = column;
  // The move line now begins at cell 1, a played cell, and leaves out the spawn cell 0. Everything
  // else is as in the column.
  played_start.move_lines = {{1, 2}};
  seeds["line_from_played_cell"] = std::string(1, '\3') + formats::EncodeLevel(played_start);
  const std::string whole = formats::EncodeLevel(column);
  // Taking nine bytes off the encoded level leaves the records at its start in place and breaks
  // its end.
  seeds["column_cut"] = std::string(1, '\0') + whole.substr(0, whole.size() - 9);
  return seeds;
}

// The screens' sample layouts as the content builder writes their forms, stored as the
// "-pack" command stores them; the first byte names the screen.
Seeds GameFormSeeds() {
  // The position in this array is the selector byte of the seeds, so the order has to match the
  // target's own list of screens. New screens belong at the end; one put in between would renumber
  // those after it.
  const std::pair<const char*, const char*> screens[] = {
      {"minigames/minigame_0/minigame_0.layout", "minigames\\minigame_0\\minigame_0"},
      {"minigames/minigame_1/minigame_1.layout", "minigames\\minigame_1\\minigame_1"},
      {"minigames/minigame_2/minigame_2.layout", "minigames\\minigame_2\\minigame_2"},
      {"minigames/minigame_3/minigame_3.layout", "minigames\\minigame_3\\minigame_3"},
      {"minigames/minigame_4/minigame_4.layout", "minigames\\minigame_4\\minigame_4"},
      {"gui/shop_screen/shop_screen.layout", "gui\\shop_screen\\shop_screen"},
      {"gui/stage_screen/stage_screen.layout", "gui\\stage_screen\\stage_screen"},
      {"gui/trophy_room/trophy_room.layout", "gui\\trophy_room\\trophy_room"},
  };
  const std::filesystem::path dir = std::filesystem::path(BRINDLEMARCH_SOURCE_DIR) / "content" / "data";
  Seeds seeds;
  for (size_t i = 0; i < std::size(screens); ++i) {
    const auto& [file, name] = screens[i];
    content::Diagnostics diagnostics;
    content::SourceElement source;
    content::Layout layout;
    // The layout is read only if the XML parsed, since it is made from the parsed element. Either
    // failure skips this screen alone, and the others keep their numbers because these come from
    // the array.
    if (!content::ParseSourceXml(ReadSource(dir / file), file, source, diagnostics) ||
        !content::ReadLayout(source, file, name, layout, diagnostics)) {
      std::fprintf(stderr, "make_fuzz_seeds: the layout %s does not read\n", file);
      continue;
    }
    // The builder writes the form inside a resource list; the engine reads the resource.
    const std::string list = content::FormResourceXml(layout, {});
    // The blank after the word matters: without it the search would stop at the enclosing
    // "<resources>" tag. The end is searched from the back, so the part between is the complete
    // resource element.
    const size_t begin = list.find("<resource ");
    const size_t end = list.rfind("</resources>");
    if (begin == std::string::npos || end == std::string::npos) continue;
    auto parsed = Parse(list.substr(begin, end - begin));
    cGUIFormResource form(name, ResourceSource());
    form.ReadXml(parsed.get());
    cMemoryStream out;
    form.Save(out);
    const std::string bytes(reinterpret_cast<const char*>(out.buffer), out.size);
    const std::string stem = std::filesystem::path(file).stem().string();
    // Each screen that reads gives three seeds, all with the same stored form behind the selector.
    seeds["sample_" + stem] = std::string(1, static_cast<char>(i)) + bytes;
    // Damaged: cut in the window tree, and the tree given to another screen.
    seeds["cut_" + stem] = std::string(1, static_cast<char>(i)) + bytes.substr(0, bytes.size() * 3 / 4);
    // The shift of 3 goes round the eight screens, so screen 0's form is given to screen 3 and
    // screen 5's to screen 0. The bytes are sound and only the windows the screen looks for are
    // missing or different.
    seeds["moved_" + stem] = std::string(1, static_cast<char>((i + 3) % std::size(screens))) + bytes;
  }
  return seeds;
}

// Maps each target's name to the function that makes its seeds. The name is also the directory
// main writes to, so it has to be the name under which the target's corpus is looked up. The table
// is built at the first call, but no generator runs until main calls it.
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
      {"model", ModelSeeds},
      {"shader", ShaderSeeds},
      {"particle", ParticleSeeds},
      {"scene", SceneSeeds},
      {"form", FormSeeds},
      {"font", FontSeeds},
      {"glyph_table", GlyphTableSeeds},
      {"text_table", TextTableSeeds},
      {"tga", TgaSeeds},
      {"jpeg", JpegSeeds},
      {"gui_pack", GuiPackSeeds},
      {"profile", ProfileSeeds},
      {"game_profile", GameProfileSeeds},
      {"game_config", GameConfigSeeds},
      {"shop_config", ShopConfigSeeds},
      {"game_level", GameLevelSeeds},
      {"game_form", GameFormSeeds},
  };
  return generators;
}
}  // namespace

int main(int argc, char** argv) {
  // A wrong number of arguments ends the program with code 2 before anything is written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  size_t files = 0, bytes = 0;
  for (const auto& [target, generate] : Generators()) {
    // Each generator's files are held in memory and written before the next one runs. The loop
    // removes nothing, so a seed that has been renamed leaves its old file in a directory that is
    // used again.
    for (const auto& [name, data] : generate()) {
      test_support::WriteWholeFile(dir / target / name, data);
      ++files;
      bytes += data.size();
    }
  }
  std::printf("make_fuzz_seeds: %zu seeds, %zu bytes in %s\n", files, bytes, dir.c_str());
  return 0;
}
