// Scenes: the XML description, the stored form and its damage, and the instances a
// loaded scene creates and publishes under "<scene>\<model>".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/archiver.h"
#include "engine/core/memory_stream.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "engine/core/xml.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/scene_models.h"
#include "engine/render/scene_resource.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/formats/model.h"
#include "tools/formats/scene.h"
#include "tools/formats/shader.h"

namespace {
using namespace test_support;
using formats::SceneModelXml;
using formats::SceneShaderXml;
using formats::SceneXml;

// Tests read this by index: the orders 2, none and 1 come out as frame, chip_blue, chip_red.
// Changing a name, order or clip here shifts the values expected below.
SceneXml Sample() {
  SceneXml s;
  s.name = "ui\\scene";
  s.models = {
      {"chip_red", "2", "0.5", {{"idle", "0 9", "true", std::nullopt}, {"blink", "10 19", "yes", "2"}}},
      {"frame", std::nullopt, std::nullopt, {{"show", std::nullopt, "1", std::nullopt}}},
      {"chip_blue", "1", std::nullopt, {}},
      {"chip_red", "5", "9", {}},  // a second definition of a name is skipped
  };
  SceneShaderXml red;
  red.name = "chip_red";
  red.diffuse = "chips\\red";
  red.opacity = "chips\\red_a";
  red.mipmap = "1";
  red.sanim = "SSAT_NET";
  red.swidth = "4";
  red.sheight = "2";
  red.sfcount = "8";
  red.sspeed = "8";
  SceneShaderXml frame;
  frame.name = "frame";
  frame.diffuse = "ui\\frame";
  frame.clamp = "true";
  // No model is called nobody, yet the entry still counts in Shaders(), which holds three of the
  // four given here.
  SceneShaderXml orphan;
  orphan.name = "nobody";
  orphan.diffuse = "x";
  SceneShaderXml again = frame;
  again.diffuse = "ui\\other";  // skipped: the first "frame" stays
  s.shaders = {red, frame, orphan, again};
  return s;
}

// A scene without a source, described by XML.
std::unique_ptr<cSceneResource> FromXml(const SceneXml& scene) {
  // ReadXml fills Models() and Shaders() at once, so callers can check or save the scene without
  // AddRef. Stream and document end with this function, so the scene must not point into them.
  BytesStream in(formats::XmlText(formats::SceneElement(scene)));
  XmlDocument doc(in);
  auto r = std::make_unique<cSceneResource>(scene.name, ResourceSource());
  r->ReadXml(&doc.root);
  return r;
}

// A scene whose source holds bytes, as a pack entry does.
std::unique_ptr<cSceneResource> FromBytes(const std::string& name, const std::string& bytes) {
  // Nothing is looked at yet: callers take a reference with AddRef first, and that loads the
  // scene. The source takes over the new stream.
  ResourceSource source;
  source.stream.Reset(new BytesStream(bytes));
  return std::make_unique<cSceneResource>(name, source);
}

// A pack entry's source: the bytes as they are, or packed with the default method.
ResourceSource EntrySource(const std::string& bytes, bool packed) {
  ResourceSource source;
  if (!packed) {
    source.stream.Reset(new BytesStream(bytes));
    return source;
  }
  // The source takes over the heap stream with the packed bytes; source.method goes into the same
  // call, so method and bytes belong together.
  BytesStream plain(bytes);
  auto* out = new cMemoryStream();
  Singletone<cArchiver>::Instance()->Compress(plain, *out, kArchiveDefaultMethod, source.method);
  source.stream.Reset(out);
  return source;
}

std::string Stored(cSceneResource& scene) {
  cMemoryStream out;
  scene.Save(out);
  return BytesOf(out);
}

// An absent material gives an empty string and a saved one has at least its header, so two absent
// ones compare equal and an absent one never equals a present one.
std::string DescriptorBytes(const ShaderDescriptor* d) {
  if (!d) return "";
  cMemoryStream out;
  d->Save(out);
  return BytesOf(out);
}

// Models, clips and materials equal, field by field.
void ExpectSameScene(const cSceneResource& a, const cSceneResource& b) {
  // The fatal size checks, here and for the clips, keep the loops from indexing past the end of b.
  // They leave only this function; the calling test goes on.
  ASSERT_EQ(a.Models().size(), b.Models().size());
  for (size_t i = 0; i < a.Models().size(); ++i) {
    const SceneModel& x = a.Models()[i];
    const SceneModel& y = b.Models()[i];
    SCOPED_TRACE(x.name);
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.after, y.after);
    EXPECT_EQ(x.before, y.before);
    EXPECT_EQ(x.order, y.order);
    EXPECT_FLOAT_EQ(x.speed, y.speed);
    ASSERT_EQ(x.states.size(), y.states.size());
    for (size_t k = 0; k < x.states.size(); ++k) {
      EXPECT_EQ(x.states[k].name, y.states[k].name);
      EXPECT_EQ(x.states[k].start, y.states[k].start);
      EXPECT_EQ(x.states[k].end, y.states[k].end);
      EXPECT_EQ(x.states[k].loop, y.states[k].loop);
      EXPECT_FLOAT_EQ(x.states[k].speed, y.states[k].speed);
    }
    EXPECT_EQ(DescriptorBytes(x.shader.Get()), DescriptorBytes(y.shader.Get()));
  }
}

TEST(SceneXml, ModelsInOrderWithSplitNamesClipsAndMaterials) {
  auto scene = FromXml(Sample());
  const auto& m = scene->Models();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].name, "frame");
  EXPECT_EQ(m[1].name, "chip_blue");
  EXPECT_EQ(m[2].name, "chip_red");
  // A name is divided at its underscore: chip_red gives before "chip" and after "red". Without
  // one, as in frame, the whole name goes into after.
  EXPECT_EQ(m[0].after, "frame");
  EXPECT_EQ(m[0].before, "");
  EXPECT_EQ(m[2].after, "red");
  EXPECT_EQ(m[2].before, "chip");
  EXPECT_FLOAT_EQ(m[0].speed, 1.0f);
  EXPECT_FLOAT_EQ(m[2].speed, 0.5f);

  ASSERT_EQ(m[2].states.size(), 2u);
  // The text "0 9" becomes start 0 and end 9. A clip's own speed wins, as blink's 2 shows; without
  // one it takes the model's.
  const SceneState& idle = m[2].states[0];
  EXPECT_EQ(idle.name, "idle");
  EXPECT_EQ(idle.start, 0);
  EXPECT_EQ(idle.end, 9);
  EXPECT_TRUE(idle.loop);
  EXPECT_FLOAT_EQ(idle.speed, 0.5f);  // the model's speed
  const SceneState& blink = m[2].states[1];
  EXPECT_FALSE(blink.loop);  // "yes" is not true
  EXPECT_FLOAT_EQ(blink.speed, 2.0f);
  // The clip show has no frame range, which gives 0 to 0, and neither it nor its model has a
  // speed, which gives 1. Its loop text "1" counts as true.
  ASSERT_EQ(m[0].states.size(), 1u);
  EXPECT_TRUE(m[0].states[0].loop);
  EXPECT_EQ(m[0].states[0].start, 0);
  EXPECT_EQ(m[0].states[0].end, 0);
  EXPECT_FLOAT_EQ(m[0].states[0].speed, 1.0f);

  ASSERT_TRUE(m[2].shader);
  const ShaderDescriptor& red = *m[2].shader;
  EXPECT_EQ(red.stages[0].animation, SSAT_NET);
  EXPECT_EQ(red.stages[0].net_width, 4);
  EXPECT_EQ(red.stages[0].frame_count, 8);
  EXPECT_EQ(red.stages[0].colour_map, "chips\\red");
  EXPECT_EQ(red.source_blend, 4);
  ASSERT_TRUE(m[0].shader);
  EXPECT_EQ(m[0].shader->stages[0].colour_map, "ui\\frame");
  EXPECT_EQ(m[0].shader->stages[0].wrap_u, 0);
  EXPECT_FALSE(m[1].shader);
  EXPECT_EQ(scene->Shaders().size(), 3u);
}

TEST(SceneStored, SaveThenLoadGivesTheSameScene) {
  auto xml = FromXml(Sample());
  const std::string bytes = Stored(*xml);
  auto packed = FromBytes("ui\\scene", bytes);
  LogCapture log;
  // The first reference reads the source and giving up the last one empties the scene, so the
  // comparisons have to stand between AddRef and Release.
  packed->AddRef();
  ExpectSameScene(*xml, *packed);
  EXPECT_EQ(packed->Shaders().size(), xml->Shaders().size());
  // The stored scene writes the same bytes again.
  EXPECT_EQ(Stored(*packed), bytes);
  // Seeking by 0 from the current place only reports the position. The load used up exactly the
  // scene's bytes, and the Save above went to another stream.
  EXPECT_EQ(packed->Stream().Seek(0, kSeekCurrent), bytes.size());
  packed->Release();
  EXPECT_TRUE(packed->Models().empty());
}

// The shader entries decide the materials: a record's own blob without an entry of its
// name gives no material.
// Each load reads the bytes afresh into an empty stream, and unloading lets them go.
TEST(SceneStored, ReloadsHoldOneCopyOfTheBytesAndUnloadsNone) {
  auto xml = FromXml(Sample());
  const std::string bytes = Stored(*xml);
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed" : "stored");
    // One object goes through all three loads. If a load appended to bytes left by the one before,
    // the second would find twice the size.
    cSceneResource scene("ui\\scene", EntrySource(bytes, packed));
    LogCapture log;  // the model files are not there
    for (int load = 1; load <= 3; ++load) {
      SCOPED_TRACE(load);
      scene.AddRef();
      ASSERT_EQ(scene.Stream().GetSize(), bytes.size());
      EXPECT_TRUE(BytesOf(scene.Stream()) == bytes);
      ExpectSameScene(*xml, scene);
      scene.Release();
      EXPECT_EQ(scene.Stream().GetSize(), 0u);
    }
  }
}

TEST(SceneStored, ARecordsOwnShaderGivesWayToTheEntries) {
  const std::string blob = formats::EncodeShader(ShaderDescriptor(false, "a", "", false));
  ByteWriter b;
  b.U32(2);
  for (const char* name : {"kept", "lost"}) {
    // A record in stored order: name, clip count, speed, order, the after and before parts of the
    // name, then the size of its own shader blob and the blob.
    b.Str(name).U32(0).F32(1.0f).I32(0).Str(name).Str("").U32(static_cast<uint32_t>(blob.size())).Raw(blob);
  }
  const std::string other = formats::EncodeShader(ShaderDescriptor(false, "b", "", false));
  // The entry list follows the models: a count, then two strings, the blob size and the blob. This
  // blob names map "b" where the records have "a", so the map found after loading tells which was
  // used.
  b.U32(1).Str("kept").Str("kept").U32(static_cast<uint32_t>(other.size())).Raw(other);
  auto packed = FromBytes("s", b.bytes());
  packed->AddRef();
  ASSERT_EQ(packed->Models().size(), 2u);
  ASSERT_TRUE(packed->Models()[0].shader);
  EXPECT_EQ(packed->Models()[0].shader->stages[0].colour_map, "b");
  EXPECT_FALSE(packed->Models()[1].shader);
  packed->Release();
}

TEST(SceneStored, DerivedDataFollowsTheSceneInTheStream) {
  auto xml = FromXml(Sample());
  const std::string scene = Stored(*xml);
  // The load must leave these four extra bytes unread and stop in front of them, so that whatever
  // reads the stream next starts at TAIL.
  auto packed = FromBytes("s", scene + "TAIL");
  packed->AddRef();
  EXPECT_EQ(packed->Stream().Seek(0, kSeekCurrent), scene.size());
  packed->Release();

  // A scene described in XML reads nothing: its stream stays empty.
  xml->AddRef();
  EXPECT_EQ(xml->Stream().GetSize(), 0u);
  xml->Release();
}

TEST(SceneStored, ASecondRecordOfANameIsSkipped) {
  ByteWriter b;
  b.U32(2);
  for (int i = 0; i < 2; ++i) {
    // The records differ only in their order, 0 and 1, which shows below that the first was kept.
    // The closing zero means no shader blob.
    b.Str("twin").U32(0).F32(1.0f).I32(i).Str("twin").Str("").U32(0);
  }
  b.U32(0);
  auto packed = FromBytes("s", b.bytes());
  packed->AddRef();
  ASSERT_EQ(packed->Models().size(), 1u);
  EXPECT_EQ(packed->Models()[0].order, 0);
  EXPECT_EQ(packed->Instances().size(), 1u);
  packed->Release();
}

class SceneDamage : public testing::TestWithParam<size_t> {};

// Cut anywhere, or with a count beyond the data, a stored scene makes no models.
TEST_P(SceneDamage, MakesNoModelsAndSaysSo) {
  const std::string whole = Stored(*FromXml(Sample()));
  // The parameter is the number of bytes kept. A value at or beyond the full size becomes size
  // minus 1, so 100000 cuts off just the last byte.
  const size_t keep = GetParam() < whole.size() ? GetParam() : whole.size() - 1;
  LogCapture log;
  auto packed = FromBytes("ui\\scene", whole.substr(0, keep));
  packed->AddRef();
  EXPECT_TRUE(packed->Models().empty());
  EXPECT_TRUE(packed->Instances().empty());
  EXPECT_TRUE(log.Contains("Scene \"ui\\scene\"")) << log.Text();
  packed->Release();
}

// 3 ends inside the four-byte model count, and 4 right after it, where the count promises records
// that do not come.
INSTANTIATE_TEST_SUITE_P(Cuts, SceneDamage, testing::Values(0, 3, 4, 9, 40, 100, 200, 400, 100000));

TEST(SceneStored, HugeCountsAreRefusedBeforeAllocating) {
  // Each input puts a huge number in another place: the model count, a model's clip count, the
  // shader entry count after zero models, and the size of a record's shader blob.
  for (const std::string& bytes :
       {ByteWriter().U32(0xFFFFFFFF).bytes(), ByteWriter().U32(1).Str("m").U32(0x7FFFFFFF).bytes(),
        ByteWriter().U32(0).U32(0x10000000).bytes(),
        ByteWriter().U32(1).Str("m").U32(0).F32(1).I32(0).Str("m").Str("").U32(0x7FFFFFF0).bytes()}) {
    LogCapture log;
    auto packed = FromBytes("s", bytes);
    packed->AddRef();
    EXPECT_TRUE(packed->Models().empty());
    EXPECT_TRUE(log.Contains("damaged"));
    packed->Release();
  }
}

// A data tree with a scene, its model files and the kinds registered.
class SceneGroup : public testing::Test {
 protected:
  // The kinds are registered before the tests add the group that uses them. chip_blue gets no
  // model file, and the instance test counts on the not-found message this brings.
  void SetUp() override {
    RegisterGraphicsResourceKinds();
    cSceneResource::RegisterType();
    WriteWholeFile(dir / "data/ui/scene/frame.mlf", formats::EncodeModel(formats::QuadModel()));
    WriteWholeFile(dir / "data/ui/scene/chip_red.mlf", formats::EncodeModel(formats::QuadModel(0.25f)));
    WriteWholeFile(dir / "data/scenes.resource", formats::ResourceListXml({formats::SceneElement(Sample())}));
  }
  TempDir dir;
  LogCapture log;
};

TEST_F(SceneGroup, InstancesArePublishedUnderSceneBackslashModel) {
  Singletone<cResourceManager>::Instance()->AddGroup("data");
  SceneHandle scene("ui\\scene");
  auto* s = static_cast<cSceneResource*>(scene.Get());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->Instances().size(), 3u);
  const char* names[] = {"ui\\scene\\frame", "ui\\scene\\chip_blue", "ui\\scene\\chip_red"};
  // Instances() runs in the order of Models(), so index 1 is chip_blue and 2 is chip_red for the
  // pointers taken below.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(FindPublishedModel(names[i]), s->Instances()[i]) << names[i];

  ModelInstance* red = s->Instances()[2];
  ASSERT_NE(red->mesh.Get(), nullptr);
  EXPECT_EQ(red->mesh.Get()->vertex_count, 4);
  ASSERT_EQ(red->animation.clips.count("idle"), 1u);
  EXPECT_TRUE(red->animation.clips.at("idle").loop);
  EXPECT_EQ(red->animation.clips.at("blink").start, 10);
  // The XML speed arrives in duration as it is: blink's "2" gives 2.0, whatever its ten frames.
  EXPECT_FLOAT_EQ(red->animation.clips.at("blink").duration, 2.0f);
  ASSERT_NE(red->texture_animation.shader.Get(), nullptr);
  EXPECT_EQ(red->texture_animation.descriptor->stages[0].animation, SSAT_NET);
  // Each instance has a shader of its own.
  EXPECT_NE(red->texture_animation.shader.Get(), s->Instances()[0]->texture_animation.shader.Get());

  // A model without a file still gets an instance, without a mesh.
  ModelInstance* blue = s->Instances()[1];
  EXPECT_EQ(blue->mesh.Get(), nullptr);
  EXPECT_TRUE(log.Contains("Resource:ui\\scene\\chip_blue not found")) << log.Text();

  // This is the test's only handle, so the scene unloads here. The pointers s, red and blue must
  // not be used past this line.
  scene.Release();
  for (const char* name : names) EXPECT_EQ(FindPublishedModel(name), nullptr) << name;
}

TEST_F(SceneGroup, AStoredSceneLoadsAgainWithFreshInstances) {
  // The scene's stored form in a pack entry of its own, beside the model files.
  auto xml = FromXml(Sample());
  ResourceSource source;
  source.stream.Reset(new BytesStream(Stored(*xml)));
  Singletone<cResourceManager>::Instance()->AddGroup("data");
  // The group lists a scene of the same name, but no handle is taken on it here, so the published
  // models come from this local object.
  cSceneResource packed("ui\\scene", source);
  packed.AddRef();
  ExpectSameScene(*xml, packed);
  ASSERT_EQ(packed.Instances().size(), 3u);
  ModelInstance* first = FindPublishedModel("ui\\scene\\chip_red");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->mesh.Get(), nullptr);
  packed.Release();
  EXPECT_EQ(FindPublishedModel("ui\\scene\\chip_red"), nullptr);
  packed.AddRef();
  ExpectSameScene(*xml, packed);
  ModelInstance* second = FindPublishedModel("ui\\scene\\chip_red");
  ASSERT_NE(second, nullptr);
  // Checked against the second load's list and not against first: that pointer belongs to the
  // earlier load, and a new instance could happen to get the same address.
  EXPECT_EQ(second, packed.Instances()[2]);
  packed.Release();
}

}  // namespace
