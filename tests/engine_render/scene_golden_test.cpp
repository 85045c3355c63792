// Content read through the resource kinds and drawn under Mesa, against golden pictures
// (tests/engine_render/golden/*.tga; BRINDLEMARCH_UPDATE_GOLDEN=1 writes them anew): a
// scene's model with its shader, a skinned model at two times, a particle effect.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "engine/render/d3d7/texture2d_d3d7.h"
#include "engine/render/device_object.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/model_file_loader.h"
#include "engine/render/model_instance.h"
#include "engine/render/particle_system.h"
#include "engine/render/scene_models.h"
#include "engine/render/scene_resource.h"
#include "engine/render/texture.h"
#include "engine/render/texture2d.h"
#include "tests/support/byte_writer.h"
#include "tests/support/frame_clock.h"
#include "tests/support/graphics_scene.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/model.h"
#include "tools/formats/particle.h"
#include "tools/formats/scene.h"
#include "tools/formats/tga.h"

namespace {
constexpr int kTolerance = 12;
using formats::Rgba;

// A 4 x 4 picture: a white frame around red, green, blue and yellow quarters.
std::string FramedQuarters() {
  std::vector<Rgba> px;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool edge = x == 0 || y == 0 || x == 3 || y == 3;
      const bool left = x < 2, top = y < 2;
      px.push_back(edge  ? Rgba{255, 255, 255, 255}
                   : top ? (left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                         : (left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255}));
    }
  }
  return formats::EncodeTga(4, 4, px, {24, false, true, false});
}

// The graphics fixture with the real resource kinds over a "data" tree in the test's
// working folder.
class ContentGolden : public test_support::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFatalFailure()) return;
    // The fixture reads images from its stand-in textures; these tests use the real kind.
    cTextureResource::RegisterType();
    cSceneResource::RegisterType();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    test_support::WriteWholeFile(std::filesystem::current_path() / "data" / path, bytes);
  }
  static void OpenData() { Singletone<cResourceManager>::Instance()->AddGroup("data"); }
};

TEST_F(ContentGolden, TheRenderManagerRegisteredTheKinds) {
  for (const char* type : {"texture", "shader", "model", "particle", "particles"}) {
    std::unique_ptr<cResource> r(Singletone<cResourceManager>::Instance()->CreateResource(type, "n", ResourceSource()));
    EXPECT_STREQ(r->GetTypeName(), type);
  }
}

// The device texture of the texture kind named `name`, or null.
const Texture2D_D3D7* DeviceTextureNamed(const std::string& name) {
  for (DeviceObject* o : DeviceObjects()) {
    const auto* t = dynamic_cast<const Texture2D_D3D7*>(o);
    if (t && t->name == name) return t;
  }
  return nullptr;
}

// With a device, loading a texture resource makes its device texture at once; it goes
// with the last handle. An image that does not decode makes none.
TEST_F(ContentGolden, TextureKindMakesItsDeviceTextureWhenItLoads) {
  Write("tex/quarters.tga", FramedQuarters());
  Write("tex/damaged.tga", "not an image");
  OpenData();
  ASSERT_EQ(DeviceTextureNamed("tex\\quarters"), nullptr);
  TextureHandle handle("tex\\quarters");
  auto* texture = static_cast<cTextureResource*>(handle.Get());
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->GetImage(), nullptr);
  const Texture2D_D3D7* made = DeviceTextureNamed("tex\\quarters");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->m_pSurface, nullptr);
  EXPECT_EQ(made->width, 4);
  // Asking for it gives the texture made by the load, not a second one.
  ASSERT_NE(texture->GetTexture(), nullptr);
  EXPECT_EQ(texture->GetTexture()->texture.Get(), made);
  handle.Release();
  EXPECT_EQ(texture->GetImage(), nullptr);
  EXPECT_EQ(DeviceTextureNamed("tex\\quarters"), nullptr);
  EXPECT_EQ(texture->GetTexture(), nullptr);

  // Bytes that decode to no image make no device texture (and no Direct3D error).
  test_support::LogCapture log;
  TextureHandle damaged("tex\\damaged");
  ASSERT_NE(damaged.Get(), nullptr);
  EXPECT_EQ(DeviceTextureNamed("tex\\damaged"), nullptr);
  EXPECT_FALSE(log.Contains("Direct3D")) << log.Text();
}

TEST_F(ContentGolden, SceneModelDrawnWithItsShader) {
  Write("tex/quarters.tga", FramedQuarters());
  Write("ui/scene/panel.mlf", formats::EncodeModel(formats::QuadModel(4, 6, 28, 26)));
  formats::SceneXml scene;
  scene.name = "ui\\scene";
  scene.models = {{"panel", std::nullopt, std::nullopt, {}}};
  formats::SceneShaderXml material;
  material.name = "panel";
  material.diffuse = "tex\\quarters";
  scene.shaders = {material};
  Write("scenes.resource", formats::ResourceListXml({formats::SceneElement(scene)}));
  OpenData();

  SceneHandle handle("ui\\scene");
  ModelInstance* panel = FindPublishedModel("ui\\scene\\panel");
  ASSERT_NE(panel, nullptr);
  panel->Update();
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] { panel->Render(); }), "scene_panel", kTolerance));
}

TEST_F(ContentGolden, SkinnedModelAtTwoTimes) {
  Write("ui/arm.mlf", formats::EncodeModel(formats::TwoBoneQuad(8, 8, 24, 16, 8)));
  OpenData();
  test_support::FrameClock clock;
  ModelInstance arm(MeshRefOf(TypedResourceHandle<kModelKind>("ui\\arm")), 0);
  ASSERT_NE(arm.mesh.Get(), nullptr);
  arm.colour = Color(0.2f, 0.6f, 1.0f, 1.0f);
  arm.animation.AddAnimation("raise", AnimationDef{1.0f, false, 0, 1});
  arm.animation.SetAnimation("raise");
  arm.animation.Play();
  for (int i = 0; i < 5; ++i) {
    clock.Step(0.1f);
    arm.Update();
  }
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] { arm.Render(); }), "scene_skinned_half", kTolerance));
  for (int i = 0; i < 8; ++i) {
    clock.Step(0.1f);
    arm.Update();
  }
  EXPECT_FALSE(arm.animation.playing);
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] { arm.Render(); }), "scene_skinned_raised", kTolerance));
}

TEST_F(ContentGolden, ParticleEffectAtAFixedTime) {
  Write("tex/quarters.tga", FramedQuarters());
  formats::ParticleFile p;
  p.capacity = 8;
  p.duration = 1.0f;
  const float bursts[6] = {1, 0, 1, 0, 1, 0};
  for (int k = 0; k < 6; ++k) {
    p.rate[k] = bursts[k];
    p.lifetime[k] = 100.0f;
    p.size[k] = 3.0f;
    p.colour[k] = {1.0f, 1.0f, 0.5f, 1.0f};
  }
  Write("fx/spark.psf", formats::EncodeParticleSystem(p));
  Write("effects.resource",
        formats::ResourceListXml({formats::ResourceElement("fx\\spark", "shader", {{"diffuse", "tex\\quarters"}}),
                                  formats::ResourceElement("fx\\spark", "particles")}));
  OpenData();
  ParticlesHandle effect("fx\\spark");
  ParticleSystem* base = static_cast<cParticlesResource*>(effect.Get())->GetTemplate();
  ASSERT_NE(base, nullptr);
  ParticleSystem spark(*base);

  // Still sprites, one burst at each emitter place; key steps begin every 0.2 s, so each
  // place is held over two updates.
  test_support::FrameClock clock;
  manager->GetCameraManager()->SetActive(camera, false);
  spark.emitting = true;
  const Vec3 places[3] = {Vec3(8, 8, 0), Vec3(16, 22, 0), Vec3(25, 11, 0)};
  const int from_update[3] = {1, 4, 7};
  for (int u = 1; u <= 11; ++u) {
    for (int i = 0; i < 3; ++i) {
      if (u == from_update[i]) spark.emitter_position = places[i];
    }
    clock.Step(0.1f);
    spark.Update();
  }
  EXPECT_EQ(spark.live_count, 3);
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] { spark.Render(); }), "particle_sparks", kTolerance));
}

}  // namespace
