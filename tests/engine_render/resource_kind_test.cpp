// The graphics resource kinds: shader descriptions from resource-list attributes and
// through a pack, textures loaded by their handles, model files as meshes, particle
// templates by name and their binding to a shader.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/memory_stream.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "engine/core/xml.h"
#include "engine/render/device_object.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/particle_system.h"
#include "engine/render/scene_resource.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "engine/render/texture.h"
#include "engine/render/texture2d.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/formats/model.h"
#include "tools/formats/particle.h"
#include "tools/formats/scene.h"
#include "tools/formats/shader.h"
#include "tools/formats/tga.h"

namespace {
using namespace test_support;

// The tests that go through groups share this one manager, and the registries they look in are
// reached through static functions of the same class.
cResourceManager* Manager() { return Singletone<cResourceManager>::Instance(); }

// A shader resource described by one element's attributes.
std::unique_ptr<cShaderResource> ShaderFromXml(const std::vector<std::pair<std::string, std::string>>& attributes) {
  // The attributes are written out as XML text and parsed again, so the cases exercise the same
  // text forms a resource list holds, such as "2 0.5" or "true".
  const std::string text = formats::XmlText(formats::ResourceElement("s", "shader", attributes));
  BytesStream in(text);
  XmlDocument doc(in);
  // The source is empty, so the description can come only from ReadXml. The parsed document is
  // local and gone when the caller looks at the shader, so the description must not depend on it.
  auto shader = std::make_unique<cShaderResource>("s", ResourceSource());
  shader->ReadXml(&doc.root);
  return shader;
}

// One row of the table: the attributes to read and the expectations on the resulting description.
// The first field also ends up in the test's name, so it must be unique in the table and made of
// letters, digits and underscores, as gtest demands.
struct ShaderCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> attributes;
  // An ASSERT inside this function leaves only the function, not the test that called it.
  std::function<void(const ShaderDescriptor&)> check;
};

class ShaderXml : public testing::TestWithParam<ShaderCase> {};

// Checks what holds for any attributes, even none: a description exists straight after ReadXml,
// with no reference taken, and the resource reports that it came from XML. The row's own
// expectations follow.
TEST_P(ShaderXml, GivesItsDescription) {
  auto shader = ShaderFromXml(GetParam().attributes);
  ASSERT_NE(shader->GetDescription(), nullptr);
  EXPECT_TRUE(shader->FromXml());
  GetParam().check(*shader->GetDescription());
}

const ShaderCase kShaderCases[] = {
    {"diffuse_only",
     {{"diffuse", "tex\\white"}},
     [](const ShaderDescriptor& d) {
       // Asserted rather than expected, because the lines below index stages[0].
       ASSERT_EQ(d.stage_count, 1u);
       EXPECT_EQ(d.stages[0].colour_map, "tex\\white");
       EXPECT_EQ(d.stages[0].animation, SSAT_NONE);
       // Wrapping is on (1) unless a clamp attribute turns it off.
       EXPECT_EQ(d.stages[0].wrap_u, 1);
       EXPECT_EQ(d.stages[0].wrap_v, 1);
       EXPECT_EQ(d.stages[0].flags, 0);
       EXPECT_EQ(d.flags & kShaderAlphaBlend, 0);
       EXPECT_EQ(d.source_blend, 0);
     }},
    {"opacity_blends",
     {{"diffuse", "tex\\glow"}, {"opacity", "tex\\glow_a"}},
     [](const ShaderDescriptor& d) {
       // An opacity map alone switches blending on and fills in both blend factors; the row above,
       // without one, leaves the flag clear and the source factor at 0.
       EXPECT_EQ(d.flags & kShaderAlphaBlend, kShaderAlphaBlend);
       EXPECT_EQ(d.source_blend, 4);
       EXPECT_EQ(d.destination_blend, 5);
       EXPECT_EQ(d.stages[0].opacity_map, "tex\\glow_a");
     }},
    {"nothing",
     {},
     [](const ShaderDescriptor& d) {
       // With no attributes no stage is made at all, so stages must not be indexed here.
       EXPECT_EQ(d.stage_count, 0u);
       EXPECT_EQ(d.flags, 0);
     }},
    {"mipmap_and_clamp",
     {{"diffuse", "a"}, {"mipmap", "true"}, {"clamp", "1"}},
     [](const ShaderDescriptor& d) {
       // Both accepted spellings of a true value are used, "true" for mipmap and "1" for clamp.
       // Clamp without border acts on both axes.
       EXPECT_EQ(d.stages[0].flags & kStageMipmap, kStageMipmap);
       EXPECT_EQ(d.stages[0].wrap_u, 0);
       EXPECT_EQ(d.stages[0].wrap_v, 0);
     }},
    {"bool_texts_other_than_1_and_true_are_false",
     {{"diffuse", "a"}, {"mipmap", "yes"}, {"clamp", "TRUE"}},
     [](const ShaderDescriptor& d) {
       // The match is exact and case-sensitive: "yes" and "TRUE" both read as false, so the mipmap
       // bit stays clear and u keeps wrapping.
       EXPECT_EQ(d.stages[0].flags & kStageMipmap, 0);
       EXPECT_EQ(d.stages[0].wrap_u, 1);
     }},
    {"net_animation",
     {{"diffuse", "a"},
      {"animation", "SSAT_NET"},
      {"net_width", "4"},
      {"net_height", "2"},
      {"fcount", "8"},
      {"speed", "8.5"}},
     [](const ShaderDescriptor& d) {
       // The grid is 4 by 2 and fcount is 8, so the numbers agree, but each field is checked
       // against its own attribute.
       EXPECT_EQ(d.stages[0].animation, SSAT_NET);
       EXPECT_EQ(d.stages[0].net_width, 4);
       EXPECT_EQ(d.stages[0].net_height, 2);
       EXPECT_EQ(d.stages[0].frame_count, 8);
       EXPECT_FLOAT_EQ(d.stages[0].speed, 8.5f);
     }},
    {"animation_defaults_are_zero",
     {{"diffuse", "a"}, {"animation", "SSAT_SEQUENCE"}},
     [](const ShaderDescriptor& d) {
       // The animation is accepted without its numbers; the missing ones read as zero rather than
       // rejecting the stage.
       EXPECT_EQ(d.stages[0].animation, SSAT_SEQUENCE);
       EXPECT_EQ(d.stages[0].net_width, 0);
       EXPECT_EQ(d.stages[0].net_height, 0);
       EXPECT_EQ(d.stages[0].frame_count, 0);
       EXPECT_FLOAT_EQ(d.stages[0].speed, 0.0f);
     }},
    {"animation_name_is_case_sensitive",
     {{"diffuse", "a"}, {"animation", "ssat_net"}, {"net_width", "4"}},
     [](const ShaderDescriptor& d) { EXPECT_EQ(d.stages[0].animation, SSAT_NONE); }},
    {"random_sets_flag_bit_1",
     {{"diffuse", "a"}, {"random", "1"}},
     [](const ShaderDescriptor& d) { EXPECT_EQ(d.flags & kShaderRandom, kShaderRandom); }},
    {"clamp_u_without_border_is_ignored",
     {{"diffuse", "a"}, {"clamp_u", "true"}, {"texture_scale", "2 2"}},
     [](const ShaderDescriptor& d) {
       // clamp_u and texture_scale count only together with border. Without it the true clamp_u
       // and the scale of 2 leave no trace: u wraps and the scale stays 1.
       EXPECT_EQ(d.stages[0].wrap_u, 1);
       EXPECT_FLOAT_EQ(d.stages[0].scale_u, 1.0f);
     }},
    {"border_wraps_u_and_clamps_v",
     {{"diffuse", "a"}, {"clamp", "true"}, {"border", ""}, {"clamp_u", "false"}},
     [](const ShaderDescriptor& d) {
       // Clamp alone would put both axes at 0. With border present and clamp_u false, u is back at
       // 1 while v still follows clamp. The scale and offset, not given here, stay at 1 and 0.
       EXPECT_EQ(d.stages[0].wrap_u, 1);
       EXPECT_EQ(d.stages[0].wrap_v, 0);
       EXPECT_FLOAT_EQ(d.stages[0].scale_u, 1.0f);
       EXPECT_FLOAT_EQ(d.stages[0].offset_v, 0.0f);
     }},
    {"border_scale_and_offset",
     {{"diffuse", "a"}, {"border", "1"}, {"texture_scale", "2 0.5"}, {"texture_offset", "0.25 -1"}},
     [](const ShaderDescriptor& d) {
       // The first number of each pair goes to u and the second to v, and a negative offset is
       // kept as it is.
       EXPECT_FLOAT_EQ(d.stages[0].scale_u, 2.0f);
       EXPECT_FLOAT_EQ(d.stages[0].scale_v, 0.5f);
       EXPECT_FLOAT_EQ(d.stages[0].offset_u, 0.25f);
       EXPECT_FLOAT_EQ(d.stages[0].offset_v, -1.0f);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, ShaderXml, testing::ValuesIn(kShaderCases),
                         [](const testing::TestParamInfo<ShaderCase>& info) { return std::string(info.param.what); });

// Compares two descriptions by their saved bytes, so a field that Save does not write would not be
// noticed as a difference.
bool SameDescription(const ShaderDescriptor& a, const ShaderDescriptor& b) {
  cMemoryStream x, y;
  a.Save(x);
  b.Save(y);
  return BytesOf(x) == BytesOf(y);
}

// Takes a description from XML, saves it, and loads the bytes as a packed resource would. The two
// must save to the same bytes again.
TEST(ShaderKind, StoredFormLoadsTheSameDescription) {
  auto xml = ShaderFromXml({{"diffuse", "tex\\glow"},
                            {"opacity", "tex\\glow"},
                            {"animation", "SSAT_NET"},
                            {"net_width", "2"},
                            {"net_height", "2"},
                            {"fcount", "4"},
                            {"speed", "3"}});
  cMemoryStream stored;
  xml->Save(stored);
  ResourceSource source;
  source.stream.Reset(new BytesStream(BytesOf(stored)));
  cShaderResource packed("s", source);
  // The reference comes before anything is read from the resource, since a stored description
  // lives only while the resource is loaded.
  packed.AddRef();
  EXPECT_FALSE(packed.FromXml());
  ASSERT_NE(packed.GetDescription(), nullptr);
  EXPECT_TRUE(SameDescription(*packed.GetDescription(), *xml->GetDescription()));
  EXPECT_NE(packed.GetShader(), nullptr);
  packed.Release();
  // Dropping the only reference discards the description as well as the shader, because both can
  // be made again from the stream. A description read from XML is kept instead, as the next test
  // shows.
  EXPECT_EQ(packed.GetShader(), nullptr);
  EXPECT_EQ(packed.GetDescription(), nullptr);
}

// A description read from XML has no stream to come back from, so unloading may drop only the
// shader built from it.
TEST(ShaderKind, XmlDescriptionOutlivesUnloads) {
  auto xml = ShaderFromXml({{"diffuse", "a"}});
  const ShaderDescriptor* description = xml->GetDescription();
  xml->AddRef();
  EXPECT_NE(xml->GetShader(), nullptr);
  xml->Release();
  EXPECT_EQ(xml->GetShader(), nullptr);
  // The pointer itself is compared, so a description that was freed and rebuilt with equal
  // contents would not be accepted.
  EXPECT_EQ(xml->GetDescription(), description);
  // A second load has to build the shader again from the description that was kept.
  xml->AddRef();
  EXPECT_NE(xml->GetShader(), nullptr);
  xml->Release();
}

// A cycling stage's frame count sizes its shader's texture list, wherever it is read: a
// pack's stored description, a resource list's attributes, a scene's material.
enum class FramesFrom { kStored, kResourceList, kScene };

// frames is the count written into the input and kept the count expected in the description; they
// differ only in the rows where the count is to be cut.
struct FrameCountCase {
  const char* what;
  FramesFrom from;
  const char* animation;
  int frames;
  int kept;
};
// gtest finds this by argument lookup and prints the row's name in its messages; without it the
// struct would be shown as raw bytes.
void PrintTo(const FrameCountCase& c, std::ostream* os) { *os << c.what; }

class ShaderFrameCount : public testing::TestWithParam<FrameCountCase> {};

// Feeds a frame count in through one of three routes, then makes the same checks on whatever
// description came out, so the routes are held to one limit and one message.
TEST_P(ShaderFrameCount, IsBoundedBeforeTheTextureListIsMade) {
  const FrameCountCase& c = GetParam();
  const std::string frames = std::to_string(c.frames);
  // Made before the reading starts, so that a message logged during it is captured.
  LogCapture log;
  // Declared outside the switch because read points to a description that one of these two keeps
  // alive.
  std::unique_ptr<cShaderResource> resource;
  std::unique_ptr<cSceneResource> scene;
  const ShaderDescriptor* read = nullptr;
  std::string named;
  switch (c.from) {
    case FramesFrom::kStored: {
      // The count goes into the encoded bytes uncut, so the limit has to be applied when the
      // resource loads them.
      ShaderDescriptor d(false, ParseShaderAnimation(c.animation), 1, 1, c.frames, 2.0f, "fx\\glow", "", false);
      ResourceSource source;
      source.stream.Reset(new BytesStream(formats::EncodeShader(d)));
      resource = std::make_unique<cShaderResource>("fx\\glow", source);
      // Loads the stored description; the matching Release is at the end of the test, after the
      // last use of read.
      resource->AddRef();
      read = resource->GetDescription();
      named = "Shader \"fx\\glow\"";
      break;
    }
    case FramesFrom::kResourceList:
      // No reference is needed on this route, as ReadXml makes the description directly. The
      // resource made by the helper is named "s", which is why the message is expected under that
      // name.
      resource = ShaderFromXml({{"diffuse", "fx\\glow"}, {"animation", c.animation}, {"fcount", frames}});
      read = resource->GetDescription();
      named = "Shader \"s\"";
      break;
    case FramesFrom::kScene: {
      formats::SceneXml xml;
      xml.name = "ui\\scene";
      // The scene has one model and one shader, both given the name "glow", and the description is
      // reached through the model.
      xml.models = {{"glow", std::nullopt, std::nullopt, {}}};
      formats::SceneShaderXml glow;
      glow.name = "glow";
      glow.diffuse = "fx\\glow";
      glow.sanim = c.animation;
      glow.sfcount = frames;
      xml.shaders = {glow};
      BytesStream in(formats::XmlText(formats::SceneElement(xml)));
      XmlDocument doc(in);
      scene = std::make_unique<cSceneResource>(xml.name, ResourceSource());
      scene->ReadXml(&doc.root);
      ASSERT_EQ(scene->Models().size(), 1u);
      read = scene->Models()[0].shader.Get();
      // A scene's shader is named in messages by the scene's name, a backslash and its own name.
      named = "Shader \"ui\\scene\\glow\"";
      break;
    }
  }
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->stage_count, 1u);
  EXPECT_EQ(read->stages[0].frame_count, c.kept);
  // The shader is given its own copy, so the description that read points to stays with its
  // resource or scene.
  Shader shader(new ShaderDescriptor(*read));
  ASSERT_EQ(shader.stage_textures.size(), 1u);
  // A rotatory animation gets one texture slot per kept frame, so a count of 100000 gives 4096
  // slots. Other animations get a single slot whatever the count, which is why theirs need no
  // limit.
  EXPECT_EQ(shader.stage_textures[0].size(), IsRotatoryAnimation(read->stages[0].animation) ? size_t(c.kept) : 1u);
  // Compares two truths, so the message must appear when the count was cut and must be absent when
  // it was not. It quotes the count asked for, as in "a stage of 100000 frames is cut to 4096".
  EXPECT_EQ(log.Contains(named + ": a stage of " + frames + " frames is cut to 4096"), c.kept != c.frames)
      << log.Text();
  if (c.from == FramesFrom::kStored) resource->Release();
}

// The limit is inclusive: 4096 passes untouched and without a message. The sequence and net rows
// keep 100000, showing that the cut depends on the animation and not on the count alone.
const FrameCountCase kFrameCountCases[] = {
    {"stored_cycle", FramesFrom::kStored, "SSAT_ROTATORY_DIFFUSE_MAP", 100000, 4096},
    {"stored_cycle_of_a_thousand_million", FramesFrom::kStored, "SSAT_ROTATORY_DIFFUSE_AND_OPACITY_MAPS", 1000000000,
     4096},
    {"stored_cycle_at_the_limit", FramesFrom::kStored, "SSAT_ROTATORY_OPACITY_MAP", 4096, 4096},
    {"stored_sequence_keeps_its_cells", FramesFrom::kStored, "SSAT_SEQUENCE", 100000, 100000},
    {"resource_list_cycle", FramesFrom::kResourceList, "SSAT_ROTATORY_DIFFUSE_MAP", 100000, 4096},
    {"resource_list_cycle_at_the_limit", FramesFrom::kResourceList, "SSAT_ROTATORY_DIFFUSE_MAP", 4096, 4096},
    {"scene_cycle", FramesFrom::kScene, "SSAT_ROTATORY_OPACITY_MAP", 100000, 4096},
    {"scene_net_keeps_its_frames", FramesFrom::kScene, "SSAT_NET", 100000, 100000},
};

INSTANTIATE_TEST_SUITE_P(Table, ShaderFrameCount, testing::ValuesIn(kFrameCountCases),
                         [](const testing::TestParamInfo<FrameCountCase>& info) {
                           return std::string(info.param.what);
                         });

// A data tree with the graphics kinds registered, for tests through groups.
class GraphicsGroup : public testing::Test {
 protected:
  // Runs before each test of the fixture, so registering the same kinds repeatedly has to be
  // harmless.
  void SetUp() override { RegisterGraphicsResourceKinds(); }
  // Kept apart from SetUp because the tests first write their files under the data directory; the
  // names are looked up right after this call.
  void Open() { Manager()->AddGroup("data"); }
  TempDir dir;
  LogCapture log;
};

TEST_F(GraphicsGroup, KindsAndExtensionsAreRegistered) {
  const char* types[] = {"texture", "shader", "model", "particle", "particles"};
  for (const char* t : types) {
    // The created resource belongs to the caller, hence the unique_ptr; it is not loaded, only
    // asked for its type.
    std::unique_ptr<cResource> r(Manager()->CreateResource(t, "n", ResourceSource()));
    EXPECT_STREQ(r->GetTypeName(), t);
  }
  // Two image extensions lead to the same kind. Shaders and particles have no row here; the last
  // test declares them in a resource list.
  const std::pair<const char*, const char*> extensions[] = {
      {"tga", "texture"}, {"jpg", "texture"}, {"mlf", "model"}, {"psf", "particle"}};
  for (const auto& [ext, type] : extensions) {
    std::unique_ptr<cResource> r(Manager()->CreateResourceByExtension(ext, "n", ResourceSource()));
    EXPECT_STREQ(r->GetTypeName(), type) << ext;
  }
}

TEST_F(GraphicsGroup, TextureLoadsOnItsFirstHandleAndFreesOnItsLast) {
  // The resource name is the path inside the group without its extension and with backslashes, so
  // data/tex/white.tga becomes tex\white. Two by two pixels need the four colours given.
  WriteWholeFile(dir / "data/tex/white.tga", formats::EncodeTga(2, 2, std::vector<formats::Rgba>(4, {255, 255, 255})));
  Open();
  // Taken from the registry without a handle, so that looking at the resource does not load it and
  // the image is still null below.
  auto* texture = static_cast<cTextureResource*>(cResourceManager::TextureRegistry().at("tex\\white"));
  EXPECT_EQ(texture->GetImage(), nullptr);
  {
    TextureHandle a("tex\\white");
    ASSERT_NE(texture->GetImage(), nullptr);
    EXPECT_EQ(texture->GetImage()->width, 2);
    TextureHandle b("tex\\white");
    // With two handles open, giving up the first must not unload the image; the second goes at the
    // end of the block and takes the image with it.
    a.Release();
    EXPECT_NE(texture->GetImage(), nullptr);
  }
  EXPECT_EQ(texture->GetImage(), nullptr);
}

// Before any device exists a texture loads without a device texture (none could be made
// yet); one is made when it is first asked for.
TEST_F(GraphicsGroup, WithoutADeviceTheDeviceTextureWaitsUntilAskedFor) {
  WriteWholeFile(dir / "data/tex/white.tga", formats::EncodeTga(2, 2, std::vector<formats::Rgba>(4, {255, 255, 255})));
  Open();
  // Counts the 2D textures among the live device objects. The checks use the change from a
  // starting count, so textures left from elsewhere do not matter.
  const auto device_textures = [] {
    int n = 0;
    for (DeviceObject* o : DeviceObjects()) n += dynamic_cast<Texture2D*>(o) != nullptr;
    return n;
  };
  const int before = device_textures();
  TextureHandle handle("tex\\white");
  auto* texture = static_cast<cTextureResource*>(handle.Get());
  ASSERT_NE(texture->GetImage(), nullptr);
  // The image is loaded by now, yet no device texture was made along with it.
  EXPECT_EQ(device_textures(), before);
  Texture* made = texture->GetTexture();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(device_textures(), before + 1);
  // Asking again returns the texture already made instead of a second one.
  EXPECT_EQ(texture->GetTexture(), made);
  handle.Release();
  // The last handle frees the device texture too, even though it was made later than the image.
  EXPECT_EQ(device_textures(), before);
}

TEST_F(GraphicsGroup, ModelFileBecomesAMesh) {
  WriteWholeFile(dir / "data/ui/scene/quad.mlf", formats::EncodeModel(formats::QuadModel()));
  Open();
  ResourceHandle handle;
  // FindModel hands the model back with a reference already counted, so the mesh is loaded here
  // and the test must give that reference up itself.
  auto* model = static_cast<cModelResource*>(cResourceManager::FindModel("ui\\scene\\quad"));
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->GetMesh(), nullptr);
  // A quad is four corners and two triangles, so 4 vertices and 2 * 3 = 6 indices.
  EXPECT_EQ(model->GetMesh()->vertex_count, 4);
  EXPECT_EQ(model->GetMesh()->index_count, 6);
  model->Release();
  // Only the mesh goes with the last reference; the resource object stays and can still be asked.
  EXPECT_EQ(model->GetMesh(), nullptr);
}

TEST_F(GraphicsGroup, ParticleTemplateByNameWithItsMessagesNamingIt) {
  WriteWholeFile(dir / "data/fx/spark.psf", formats::EncodeParticleSystem(formats::SparkParticles()));
  // The file exists under a proper name but its contents are no particle system, so the failure
  // comes from reading it and not from finding it.
  WriteWholeFile(dir / "data/fx/broken.psf", "QVPSF but not really");
  Open();
  ParticleHandle spark("fx\\spark");
  auto* resource = static_cast<cParticleResource*>(spark.Get());
  ASSERT_NE(resource, nullptr);
  ASSERT_NE(resource->GetTemplate(), nullptr);
  EXPECT_EQ(resource->GetTemplate()->parameters.capacity, 64);
  // Drops what was logged so far, so the checks below see only the messages of the broken file.
  log.Clear();
  ParticleHandle broken("fx\\broken");
  EXPECT_TRUE(log.Contains("Incorrect \"fx\\broken\" file format")) << log.Text();
  // The message must name the resource, not its kind in quotes.
  EXPECT_FALSE(log.Contains("\"particle\"")) << log.Text();
}

TEST_F(GraphicsGroup, ParticlesBindTheShaderOfTheirName) {
  WriteWholeFile(dir / "data/fx/spark.psf", formats::EncodeParticleSystem(formats::SparkParticles()));
  WriteWholeFile(dir / "data/fx/dust.psf", formats::EncodeParticleSystem(formats::SparkParticles()));
  // The shader and the particles entry share the name fx\spark, which works because names are kept
  // per kind. Both particles entries have a .psf file of their name, but only spark has a shader.
  WriteWholeFile(dir / "data/effects.resource",
                 formats::ResourceListXml({formats::ResourceElement("fx\\spark", "shader", {{"diffuse", "tex\\glow"}}),
                                           formats::ResourceElement("fx\\spark", "particles"),
                                           formats::ResourceElement("fx\\dust", "particles")}));
  Open();
  ParticlesHandle spark("fx\\spark");
  auto* bound = static_cast<cParticlesResource*>(spark.Get());
  ASSERT_NE(bound, nullptr);
  ParticleSystem* system = bound->GetTemplate();
  ASSERT_NE(system, nullptr);
  ModelInstance* instance = system->GetModelInstance();
  ASSERT_NE(instance, nullptr);
  ASSERT_NE(instance->texture_animation.shader.object, nullptr);
  // Compares with the registered resource itself, so the shader has to be bound through the
  // registry and not be a separate one with equal contents.
  EXPECT_EQ(instance->texture_animation.shader.resource.Get(), cResourceManager::ShaderRegistry().at("fx\\spark"));

  // No "shader" resource of that name: the template is left without one.
  ParticlesHandle dust("fx\\dust");
  ParticleSystem* plain = static_cast<cParticlesResource*>(dust.Get())->GetTemplate();
  ASSERT_NE(plain, nullptr);
  // The model instance is there as before; only its shader stays empty.
  EXPECT_EQ(plain->GetModelInstance()->texture_animation.shader.object, nullptr);
}

}  // namespace
