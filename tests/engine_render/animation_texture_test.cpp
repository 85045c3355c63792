#include <gtest/gtest.h>

#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "engine/render/texture_animator.h"
#include "tests/support/frame_clock.h"
#include "tests/support/graphics_scene.h"

namespace {
Image Sheet(unsigned w, unsigned h) {
  Image img;
  img.Allocate(w, h, 24);
  return img;
}

class TextureAnimatorTest : public test_support::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    AddTexture("sheet", Sheet(256, 256));
  }
  // An animator over a one-stage shader of the given animation on "sheet".
  void Bind(int animation, int net_width, int net_height, int frames, float speed, int stage_flags = 0) {
    auto* d = new ShaderDescriptor(0);
    d->AddStage(stage_flags, animation, net_width, net_height, frames, speed, "sheet", "", true);
    shader = ResourceRef<Shader>(new Shader(d));
    animator.SetShader(shader);
  }
  // Frames of 0.1 s until `seconds` have passed.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) {
      clock.Step(0.1f);
      animator.Update();
    }
  }
  const ShaderStage& Stage() const { return animator.descriptor->stages[0]; }

  test_support::FrameClock clock;
  ResourceRef<Shader> shader;
  TextureAnimator animator;
};
}  // namespace

TEST_F(TextureAnimatorTest, NetShowsTheCellOfTheTime) {
  Bind(SSAT_NET, 2, 2, 4, 1.0f);
  Run(1.5f);
  EXPECT_NEAR(animator.phases[0], 1.5f, 1e-3);
  EXPECT_FLOAT_EQ(Stage().offset_u, 0.5f);
  EXPECT_FLOAT_EQ(Stage().offset_v, 0.0f);
  Run(1.0f);
  EXPECT_FLOAT_EQ(Stage().offset_u, 0.0f);
  EXPECT_FLOAT_EQ(Stage().offset_v, -0.5f);
  Run(2.0f);  // 4.5 cells: past the grid, folded back to 0.5
  EXPECT_NEAR(animator.phases[0], 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(Stage().offset_u, 0.0f);
  EXPECT_EQ(shader->description->stages[0].offset_u, 0.0f) << "the shader's own description is not touched";
}

TEST_F(TextureAnimatorTest, NetPhaseOfExactlyTheGridIsNotWrapped) {
  Bind(SSAT_NET, 4, 2, 8, 0.0f);
  animator.phases[0] = 8.0f;
  Run(0.1f);
  EXPECT_EQ(animator.phases[0], 8.0f);
  EXPECT_FLOAT_EQ(Stage().offset_u, 0.0f);
  EXPECT_FLOAT_EQ(Stage().offset_v, -1.0f);
}

TEST_F(TextureAnimatorTest, SequenceCountsCellsInTexels) {
  Bind(SSAT_SEQUENCE, 64, 64, 16, 2.0f);
  Run(0.6f);  // f = 16 x 0.6 / 2 = 4: the first cell of the second row
  EXPECT_NEAR(animator.phases[0], 0.6f, 1e-3);
  EXPECT_FLOAT_EQ(Stage().offset_u, 0.0f);
  EXPECT_FLOAT_EQ(Stage().offset_v, -0.25f);
  Run(0.2f);  // f = 6
  EXPECT_FLOAT_EQ(Stage().offset_u, 0.5f);
  Run(1.4f);  // one whole cycle: back to f = 0
  EXPECT_NEAR(animator.phases[0], 0.2f, 1e-3);
}

TEST_F(TextureAnimatorTest, RotatoryCyclesTheTextureList) {
  Bind(SSAT_ROTATORY_DIFFUSE_MAP, 1, 1, 4, 2.0f);
  ASSERT_EQ(shader->stage_textures[0].size(), 4u);
  Run(1.1f);
  EXPECT_EQ(Stage().current_frame, 2);
  Run(1.2f);  // 4.6 frames: folded to 0.6
  EXPECT_EQ(Stage().current_frame, 0);
}

TEST_F(TextureAnimatorTest, EmptyGridsAndFrameCountsStandStill) {
  struct Case {
    int animation, net_width, net_height, frames;
  };
  for (const Case& c :
       {Case{SSAT_NET, 0, 0, 4}, Case{SSAT_NET, 3, 0, 4}, Case{SSAT_NET, -2, 2, 4}, Case{SSAT_SEQUENCE, 0, 64, 16},
        Case{SSAT_SEQUENCE, 64, 64, 0}, Case{SSAT_SEQUENCE, 512, 64, 16},  // wider than the texture
        Case{SSAT_ROTATORY_DIFFUSE_MAP, 1, 1, 0}, Case{SSAT_ROTATORY_OPACITY_MAP, 1, 1, -3}}) {
    SCOPED_TRACE(c.animation);
    Bind(c.animation, c.net_width, c.net_height, c.frames, 5.0f);
    Run(0.5f);
    EXPECT_EQ(Stage().current_frame, 0);
    EXPECT_EQ(Stage().offset_u, 0.0f);
    EXPECT_EQ(Stage().offset_v, 0.0f);
  }
}

TEST_F(TextureAnimatorTest, GridsBeyondTheIntRangeStepWithoutOverflow) {
  // Sizes a stored description may hold: the cells of the grid, or a cell height times
  // the row of a far frame, leave the int range.
  struct Case {
    const char* what;
    int animation, net_width, net_height, frames;
    float speed, seconds, offset_u, offset_v;
  };
  for (const Case& c : {
           // 2^32 cells; after 1.5 s the second cell of the first row.
           Case{"net", SSAT_NET, 1 << 16, 1 << 16, 4, 1.0f, 1.5f, 1.0f / 65536.0f, 0.0f},
           // One column of cells 2^17 texels high; a cycle of -1 s puts the phase 0.5 s at
           // frame -32768, whose row starts 2^32 texels from the top.
           Case{"sequence", SSAT_SEQUENCE, 256, 1 << 17, (1 << 16) + 1, -1.0f, 0.5f, 0.0f, 16777216.0f},
       }) {
    SCOPED_TRACE(c.what);
    Bind(c.animation, c.net_width, c.net_height, c.frames, c.speed);
    Run(c.seconds);
    EXPECT_FLOAT_EQ(Stage().offset_u, c.offset_u);
    EXPECT_FLOAT_EQ(Stage().offset_v, c.offset_v);
  }
}

TEST_F(TextureAnimatorTest, SequenceWithoutATextureIsSkipped) {
  auto* d = new ShaderDescriptor(0);
  d->AddStage(kStageNoTexture, SSAT_SEQUENCE, 64, 64, 16, 2.0f, "sheet", "", true);
  shader = ResourceRef<Shader>(new Shader(d));
  animator.SetShader(shader);
  Run(0.5f);
  EXPECT_EQ(Stage().offset_v, 0.0f);
}

TEST_F(TextureAnimatorTest, RandomStartStaysWithinTheFrames) {
  Bind(SSAT_ROTATORY_DIFFUSE_MAP, 1, 1, 4, 0.0f, kStageRandomStart);
  EXPECT_GE(animator.phases[0], 0.0f);
  EXPECT_LT(animator.phases[0], 4.0f);
  Bind(SSAT_ROTATORY_DIFFUSE_MAP, 1, 1, 4, 0.0f);
  EXPECT_EQ(animator.phases[0], 0.0f);
}

TEST_F(TextureAnimatorTest, NetAnimationCanBeImposed) {
  Bind(SSAT_NONE, 1, 1, 0, 0.0f);
  animator.SetNetAnimation(4, 2);
  EXPECT_EQ(animator.GetNetSize().net_width, 4);
  EXPECT_EQ(animator.GetNetSize().net_height, 2);
  animator.phases[0] = 5.0f;  // GUI code picks cell 5
  Run(0.1f);
  EXPECT_FLOAT_EQ(Stage().offset_u, 0.25f);
  EXPECT_FLOAT_EQ(Stage().offset_v, -0.5f);
}

TEST_F(TextureAnimatorTest, InstancesOfOneShaderAnimateApart) {
  Bind(SSAT_NET, 2, 2, 4, 1.0f);
  TextureAnimator other;
  other.SetShader(shader);
  Run(1.0f);
  EXPECT_NEAR(animator.phases[0], 1.0f, 1e-3);
  EXPECT_EQ(other.phases[0], 0.0f);
  EXPECT_NE(other.descriptor, animator.descriptor);
}
