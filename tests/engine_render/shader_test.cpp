/*
 * Checks what a Shader makes of its ShaderDescriptor: the frame grid, the texture list of each
 * stage, and the Direct3D 7 calls that Apply sends. The ShaderGrid and ShaderLists tests look at
 * the built objects alone, while the ShaderApplyTest tests need the graphics scene and the
 * textures registered in SetUp. There Record captures the calls of a single Apply, and States,
 * StageStates and Textures filter that recording. Their results therefore describe the latest
 * Record and have to be read before the next one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/d3d7/d3d7_objects.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "engine/render/texture.h"
#include "platform/testing/render.h"
#include "tests/support/graphics_scene.h"
#include "tests/support/stream_bytes.h"
#include "tests/support/test_images.h"
#include "tools/formats/shader.h"

namespace {
using Calls = std::vector<platform_testing::RecordedCall>;

class ShaderApplyTest : public test_support::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    AddTexture("wood", test_support::SolidImage(4, 4, 24, {100, 60, 20}));
    AddTexture("glass", test_support::SolidImage(4, 4, 24, {200, 200, 255}));
  }
  // Clearing first keeps the calls of an earlier Apply, or of building the shader, out of the
  // results. The description is passed apart from the shader, so a test can apply one that differs
  // from the shader's own.
  void Record(const Shader& shader, const ShaderDescriptor& d) {
    platform_testing::ClearRecording();
    platform_testing::StartRecording();
    shader.Apply(&d);
    platform_testing::StopRecording();
  }
  // Value of each SetRenderState of the state, in order.
  std::vector<DWORD> States(DWORD state) {
    std::vector<DWORD> out;
    for (const auto& c : platform_testing::RecordedCalls("IDirect3DDevice7::SetRenderState")) {
      // The arguments are recorded in the order of SetRenderState, state and then value. A state
      // that was not set gives an empty vector, which differs from {0}, a state set to 0.
      if (c.args[0] == state) out.push_back(c.args[1]);
    }
    return out;
  }
  std::vector<DWORD> StageStates(DWORD stage, DWORD state) {
    std::vector<DWORD> out;
    for (const auto& c : platform_testing::RecordedCalls("IDirect3DDevice7::SetTextureStageState")) {
      // SetTextureStageState takes the stage first, so the value is the third argument here, not
      // the second.
      if (c.args[0] == stage && c.args[1] == state) out.push_back(c.args[2]);
    }
    return out;
  }
  // "stage:bound" of every SetTexture.
  std::vector<std::string> Textures() {
    std::vector<std::string> out;
    for (const auto& c : platform_testing::RecordedCalls("IDirect3DDevice7::SetTexture")) {
      out.push_back(std::to_string(c.args[0]) + ":" + std::to_string(c.args[1]));
    }
    return out;
  }
  int Stages() const { return static_cast<int>(g_device_caps.wMaxSimultaneousTextures); }
};
}  // namespace

TEST(ShaderGrid, FollowsTheFrameCount) {
  struct Case {
    int frames, w, h, animation, frame_count;
  };
  // The grid doubles its width first and then its height until the frames fit: 2 frames give 2 x
  // 1, 3 and 4 give 2 x 2, 5 gives 4 x 2. frame_count keeps the number asked for, so 3 frames
  // leave one cell of the 2 x 2 grid out of the cycle. A count of -1 gives the 4 x 2 grid with no
  // animation.
  for (const Case& c : {Case{0, 1, 1, SSAT_NONE, 0}, Case{1, 1, 1, SSAT_NONE, 0}, Case{2, 2, 1, SSAT_NET, 2},
                        Case{3, 2, 2, SSAT_NET, 3}, Case{4, 2, 2, SSAT_NET, 4}, Case{5, 4, 2, SSAT_NET, 5},
                        Case{-1, 4, 2, SSAT_NONE, 0}}) {
    Shader shader(c.frames, "font", "", false);
    const ShaderStage& s = shader.description->stages[0];
    EXPECT_EQ(s.net_width, c.w) << c.frames;
    EXPECT_EQ(s.net_height, c.h) << c.frames;
    EXPECT_EQ(s.animation, c.animation) << c.frames;
    EXPECT_EQ(s.frame_count, c.frame_count) << c.frames;
    EXPECT_EQ(s.speed, 0.0f);
  }
}

TEST(ShaderGrid, GuiFormsOfTheMaterial) {
  Shader sheet(3, "icons", "", false);
  EXPECT_EQ(sheet.description->flags, 0);
  EXPECT_EQ(sheet.description->stages[0].wrap_u, 1);
  Shader picture(1, "logo", "logo_a", true);
  EXPECT_EQ(picture.description->flags, kShaderAlphaBlend);
  EXPECT_EQ(picture.description->source_blend, 4);
  EXPECT_EQ(picture.description->destination_blend, 5);
  EXPECT_EQ(picture.description->stages[0].wrap_u, 0);
  EXPECT_EQ(picture.description->stages[0].animation, SSAT_NONE);
  // With both names empty no stage is added, so stage_textures has no entry and must not be
  // indexed.
  Shader nothing(1, "", "", false);
  EXPECT_EQ(nothing.description->stage_count, 0u);
  EXPECT_TRUE(nothing.stage_textures.empty());
}

TEST(ShaderLists, OneEntryPerFrameOfACycle) {
  auto* d = new ShaderDescriptor(0);
  // Empty names give null textures, so the lists can be built without a device or registered
  // textures; the lengths alone matter here.
  d->AddStage(0, SSAT_ROTATORY_DIFFUSE_AND_OPACITY_MAPS, 1, 1, 4, 1.0f, "", "", true);
  d->AddStage(0, SSAT_ROTATORY_DIFFUSE_MAP, 1, 1, 0, 1.0f, "", "", true);
  Shader shader(d);
  ASSERT_EQ(shader.stage_textures.size(), 2u);
  EXPECT_EQ(shader.stage_textures[0].size(), 4u);
  // Because of this entry, index 0 of a stage's list is valid even when its frame count is 0.
  EXPECT_EQ(shader.stage_textures[1].size(), 1u) << "a cycle of no frames still has its one entry";
  EXPECT_EQ(shader.build_cursor, 2);
}

TEST_F(ShaderApplyTest, EveryEntryOfACycleIsTheStageTexture) {
  auto* d = new ShaderDescriptor(0);
  d->AddStage(0, SSAT_ROTATORY_DIFFUSE_MAP, 1, 1, 4, 1.0f, "wood", "", true);
  Shader shader(d);
  ASSERT_EQ(shader.stage_textures[0].size(), 4u);
  ASSERT_NE(shader.stage_textures[0][0], nullptr);
  // The four frames share one texture name, so the list holds the same pointer four times.
  for (Texture* t : shader.stage_textures[0]) EXPECT_EQ(t, shader.stage_textures[0][0]);
  EXPECT_EQ(shader.description->stages[0].texture.Get(), shader.stage_textures[0][0]);
  // The mip flag is part of the cache key, so it has to be false here to match a stage without
  // kStageMipmap.
  EXPECT_EQ(TextureCache::Get("wood", "", false).Get(), shader.stage_textures[0][0]) << "taken from the cache";
}

TEST_F(ShaderApplyTest, BlendingFromTheDescription) {
  Shader shader(new ShaderDescriptor(false, "wood", "glass", false));
  Record(shader, *shader.description);
  EXPECT_EQ(States(D3DRENDERSTATE_ALPHABLENDENABLE), std::vector<DWORD>{1});
  EXPECT_EQ(States(D3DRENDERSTATE_SRCBLEND), std::vector<DWORD>{D3DBLEND_SRCALPHA});
  EXPECT_EQ(States(D3DRENDERSTATE_DESTBLEND), std::vector<DWORD>{D3DBLEND_INVSRCALPHA});
  Shader opaque(new ShaderDescriptor(false, "wood", "", false));
  // Record drops the calls of the first shader, so the empty list below means that this Apply sent
  // no blend factors.
  Record(opaque, *opaque.description);
  EXPECT_EQ(States(D3DRENDERSTATE_ALPHABLENDENABLE), std::vector<DWORD>{0});
  EXPECT_TRUE(States(D3DRENDERSTATE_SRCBLEND).empty()) << "the factors are left as they were";
}

TEST_F(ShaderApplyTest, StageStatesAndTheTextureTransform) {
  auto* d = new ShaderDescriptor(0);
  d->AddStage(kStageMipmap, SSAT_NONE, 1, 1, 0, 0, "wood", "", false);
  d->AddStage(0, SSAT_NONE, 1, 1, 0, 0, "glass", "", true);
  Shader shader(d);
  // Scale and offset are changed in a copy alone, which shows that Apply takes the transform from
  // the description it is given and not from the one the shader holds.
  ShaderDescriptor copy(*d);
  copy.stages[1].scale_u = 2.0f;
  copy.stages[1].scale_v = 3.0f;
  copy.stages[1].offset_u = 0.25f;
  copy.stages[1].offset_v = -0.5f;
  Record(shader, copy);
  // The stages differ in kStageMipmap: stage 0 has it and filters between levels, stage 1 lacks it
  // and uses none.
  EXPECT_EQ(StageStates(0, D3DTSS_MIPFILTER), std::vector<DWORD>{D3DTFP_LINEAR});
  EXPECT_EQ(StageStates(1, D3DTSS_MIPFILTER), std::vector<DWORD>{D3DTFP_NONE});
  EXPECT_EQ(StageStates(1, D3DTSS_MAGFILTER), std::vector<DWORD>{D3DTFG_LINEAR});
  // The last argument of AddStage is the wrap: false on stage 0 clamps both axes, true on stage 1
  // repeats the texture.
  EXPECT_EQ(StageStates(0, D3DTSS_ADDRESSU), std::vector<DWORD>{D3DTADDRESS_CLAMP});
  EXPECT_EQ(StageStates(0, D3DTSS_ADDRESSV), std::vector<DWORD>{D3DTADDRESS_CLAMP});
  EXPECT_EQ(StageStates(1, D3DTSS_ADDRESSU), std::vector<DWORD>{D3DTADDRESS_WRAP});
  Calls transforms;
  for (const auto& c : platform_testing::RecordedCalls("IDirect3DDevice7::SetTransform")) {
    // The texture transform states are numbered in sequence, one per stage, so TEXTURE0 + 1 picks
    // stage 1.
    if (c.args[0] == DWORD(D3DTRANSFORMSTATE_TEXTURE0) + 1) transforms.push_back(c);
  }
  ASSERT_EQ(transforms.size(), 1u);
  const std::vector<float>& m = transforms[0].values;
  ASSERT_EQ(m.size(), 16u);
  // The matrix is stored row by row and multiplies a row vector (u, v, 1), so u becomes 2u + 0.25
  // and v becomes 3v - 0.5: (0.5, 0.5) maps to (1.25, 1.0). Offsets in the fourth row would not
  // reach two-dimensional coordinates.
  EXPECT_EQ(m[0], 2.0f);
  EXPECT_EQ(m[5], 3.0f);
  EXPECT_EQ(m[8], 0.25f) << "the offsets are the third row";
  EXPECT_EQ(m[9], -0.5f);
  EXPECT_EQ(m[10], 1.0f);
  EXPECT_EQ(m[15], 1.0f);
}

TEST_F(ShaderApplyTest, OneStageBindsItsTextureAndUnsetsTheRest) {
  Shader shader(new ShaderDescriptor(false, "wood", "", false));
  Record(shader, *shader.description);
  std::vector<std::string> expected = {"0:1"};
  // Direct3D 7 has at most eight texture stages, and the device may offer fewer. With four, the
  // full list is 0:1, 1:0, 2:0, 3:0.
  for (int i = 1; i < std::min(8, Stages()); ++i) expected.push_back(std::to_string(i) + ":0");
  EXPECT_EQ(Textures(), expected);
}

TEST_F(ShaderApplyTest, NoStageUnsetsEveryStage) {
  Shader shader(new ShaderDescriptor(false, "", "", false));
  Record(shader, *shader.description);
  std::vector<std::string> expected;
  for (int i = 0; i < std::min(8, Stages()); ++i) expected.push_back(std::to_string(i) + ":0");
  EXPECT_EQ(Textures(), expected);
}

TEST_F(ShaderApplyTest, StageWithoutTextureUnbindsItsStage) {
  auto* d = new ShaderDescriptor(0);
  d->AddStage(kStageNoTexture, SSAT_NONE, 1, 1, 0, 0, "wood", "", true);
  // The second stage must keep its own index: wood belongs on stage 1 even though stage 0 has
  // nothing to bind.
  d->AddStage(0, SSAT_NONE, 1, 1, 0, 0, "wood", "", true);
  Shader shader(d);
  EXPECT_EQ(shader.stage_textures[0][0], nullptr) << "the no-texture flag fetches nothing";
  Shader wood(new ShaderDescriptor(false, "wood", "", false));
  Record(wood, *wood.description);  // stage 0 now shows wood
  Record(shader, *shader.description);
  std::vector<std::string> t = Textures();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], "0:0") << "the previous draw's texture must not stay on stage 0";
  EXPECT_EQ(t[1], "1:1");
}

TEST_F(ShaderApplyTest, StagesOfAFileWithThreeAreTheFirstTwo) {
  ShaderDescriptor two(0);
  two.AddStage(0, SSAT_NONE, 1, 1, 0, 0, "wood", "", true);
  two.AddStage(0, SSAT_NONE, 1, 1, 0, 0, "glass", "", true);
  std::string f = formats::EncodeShader(two);
  ShaderDescriptor one(0);
  one.AddStage(0, SSAT_NONE, 1, 1, 0, 0, "wood", "", true);
  // Dropping 101 bytes removes the header, which ends with the four-byte stage count at offset 97,
  // so that the third stage's data follows directly on the second's.
  f += formats::EncodeShader(one).substr(101);
  const uint32_t three = 3, size = static_cast<uint32_t>(f.size());
  std::memcpy(f.data() + 97, &three, 4);
  // The file starts with its total size, which must cover the appended stage too; that leaves the
  // stage count as the one thing the loader objects to.
  std::memcpy(f.data(), &size, 4);
  test_support::BytesStream m(f);
  Shader shader(new ShaderDescriptor("fx\\three", m));
  // The loader logs the excess stage but still keeps the first two, so the shader stays usable.
  EXPECT_TRUE(log.Contains("Incorrect \"fx\\three\" file format"));
  EXPECT_EQ(shader.stage_textures.size(), 2u);
  Record(shader, *shader.description);
  EXPECT_EQ(Textures()[1], "1:1");
}
