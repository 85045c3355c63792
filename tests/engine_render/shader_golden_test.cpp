// Pictures drawn under Mesa (headless) compared with golden pictures. The goldens are
// tests/engine_render/golden/*.tga; BRINDLEMARCH_UPDATE_GOLDEN=1 writes them anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/model_instance.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "tests/support/frame_clock.h"
#include "tests/support/graphics_scene.h"
#include "tests/support/jpeg_encode.h"
#include "tools/formats/mesh_builder.h"
#include "tools/formats/tga.h"

namespace {
// Channels may differ this much between rasterizer builds.
constexpr int kTolerance = 12;

using formats::Rgba;

// w x h pixels, top row first, in four quadrants: red, green (top), blue, yellow (bottom).
std::vector<Rgba> Quadrants(unsigned w, unsigned h) {
  std::vector<Rgba> px;
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) {
      // The halves come from integer division: with w = 4, columns 0 and 1 are left and 2 and 3
      // are right. An odd size would give its extra column to the right and its extra row to the
      // bottom.
      const bool left = x < w / 2, top = y < h / 2;
      if (top) px.push_back(left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255});
      else px.push_back(left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255});
    }
  }
  return px;
}

// Drops the alpha, because EncodeJpeg is called with three components per pixel; 16 x 16 pixels
// become 768 bytes.
std::vector<unsigned char> RgbBytes(const std::vector<Rgba>& px) {
  std::vector<unsigned char> out;
  for (const Rgba& p : px) out.insert(out.end(), {p.r, p.g, p.b});
  return out;
}

class GoldenTest : public test_support::GraphicsTest {
 protected:
  // A quad over most of the target, drawn with the shader.
  std::unique_ptr<ModelInstance> Quad(ShaderDescriptor* description, float x0 = 4, float y0 = 4, float x1 = 28,
                                      float y1 = 28) {
    auto instance = std::make_unique<ModelInstance>(ResourceRef<Mesh>(formats::BuildQuad("quad", x0, y0, x1, y1)), 0);
    instance->SetShader(ResourceRef<Shader>(new Shader(description)));
    return instance;
  }
  // A name in opacity turns alpha blending on; the empty default leaves the quad opaque.
  static ShaderDescriptor* Plain(const std::string& colour, const std::string& opacity = "") {
    return new ShaderDescriptor(false, colour, opacity, true);
  }
};
}  // namespace

TEST_F(GoldenTest, TexturedQuadFromATga) {
  AddTextureFile("quadrants", formats::EncodeTga(4, 4, Quadrants(4, 4), {24, true, false, false}));
  auto quad = Quad(Plain("quadrants"));
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] { quad->Render(); }), "tga_quad", kTolerance));
}

TEST_F(GoldenTest, TexturedQuadFromAJpeg) {
  // At 16 x 16 a quadrant is 8 x 8 pixels, the size of a JPEG block, so no colour edge runs
  // through a luminance block and the lossy coding stays close to the flat colours.
  AddTextureFile("quadrants", test_support::EncodeJpeg(16, 16, 3, RgbBytes(Quadrants(16, 16))));
  auto quad = Quad(Plain("quadrants"));
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] { quad->Render(); }), "jpeg_quad", kTolerance));
}

TEST_F(GoldenTest, AlphaBlendingWithAnOpacityMap) {
  AddTextureFile("sky", formats::EncodeTga(4, 4, std::vector<Rgba>(16, Rgba{40, 80, 255, 255}), {24}));
  AddTextureFile("ember", formats::EncodeTga(4, 4, std::vector<Rgba>(16, Rgba{255, 140, 0, 255}), {24}));
  // Transparent on the left, opaque on the right.
  std::vector<Rgba> ramp;
  for (int y = 0; y < 4; ++y) {
    // x * 85 gives 0, 85, 170 and 255, reaching full opacity exactly at x = 3; a wider ramp would
    // overflow the byte.
    for (int x = 0; x < 4; ++x) ramp.push_back(Rgba{static_cast<uint8_t>(x * 85), 0, 0, 255});
  }
  AddTextureFile("ember_mask", formats::EncodeTga(4, 4, ramp, {8}));
  auto background = Quad(Plain("sky"), 0, 0, 32, 32);
  auto overlay = Quad(Plain("ember", "ember_mask"));
  // The background has to be drawn first, since the overlay blends with what is already in the
  // target. Where the mask is 85, a third, ember over sky comes to about (112, 100, 170).
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] {
                                            background->Render();
                                            overlay->Render();
                                          }),
                                          "opacity_blend", kTolerance));
}

TEST_F(GoldenTest, TwoStageShaderModulatesTheStages) {
  AddTextureFile("quadrants", formats::EncodeTga(4, 4, Quadrants(4, 4), {32}));
  std::vector<Rgba> fade;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The rows get 255, 191, 127 and 63. The three channels are equal, so multiplying by this
      // stage darkens the quadrants without tinting them.
      const uint8_t v = static_cast<uint8_t>(255 - y * 64);
      fade.push_back(Rgba{v, v, v, 255});
    }
  }
  AddTextureFile("fade", formats::EncodeTga(4, 4, fade, {24, false, true, false}));
  auto* d = new ShaderDescriptor(0);
  d->AddStage(0, SSAT_NONE, 1, 1, 0, 0, "quadrants", "", false);
  d->AddStage(0, SSAT_NONE, 1, 1, 0, 0, "fade", "", false);
  auto quad = Quad(d);
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] { quad->Render(); }), "two_stage", kTolerance));
}

TEST_F(GoldenTest, TextureAnimatedQuadAtTwoTimes) {
  test_support::FrameClock clock;
  AddTextureFile("cells", formats::EncodeTga(4, 4, Quadrants(4, 4), {24}));
  auto* d = new ShaderDescriptor(0);
  // A 2 x 2 grid with 4 frames makes each quadrant of the texture one cell, so a change of cell
  // shows as a change of colour.
  d->AddStage(0, SSAT_NET, 2, 2, 4, 1.0f, "cells", "", true);
  d->stages[0].scale_u = d->stages[0].scale_v = 0.5f;  // the quad shows one cell
  auto quad = Quad(d);
  // No time has been stepped yet, so the first picture shows the cell at time 0.
  quad->Update();
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] { quad->Render(); }), "animated_cell0", kTolerance));
  for (int i = 0; i < 12; ++i) {  // 1.2 s at one cell a second
    // The sum lands well between the changes at 1 s and 2 s, so rounding in twelve additions of
    // 0.1f cannot move it to another cell.
    clock.Step(0.1f);
    quad->Update();
  }
  EXPECT_TRUE(test_support::MatchesGolden(Frame([&] { quad->Render(); }), "animated_cell1", kTolerance));
}
