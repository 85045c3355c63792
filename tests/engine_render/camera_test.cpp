// Cameras: projections, the viewport in wide client areas, the view, ids and the applied
// camera cache.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/d3d7/camera_d3d7.h"
#include "engine/render/light_manager.h"
#include "render_fixture.h"

using namespace render_test;
using platform_testing::RecordedCalls;

namespace {

class CameraTest : public RenderTest {
 protected:
  // Recording starts last, so calls made while the manager is being set up do not show up in the
  // tests' counts.
  void SetUp() override {
    RenderTest::SetUp();
    m_video_mode = {64, 48, 32};
    manager = Singletone<cRenderManager>::Instance();
    cameras = manager->GetCameraManager();
    platform_testing::StartRecording();
  }

  // The depth range runs backwards, from 1000 down to -1000. Update comes after the fields are set
  // because the matrices are worked out from them.
  CameraHandle* GuiCamera(float width = 1024, float height = 768) {
    CameraHandle* h = cameras->CreateCamera(true);
    h->camera->z_near = 1000;
    h->camera->z_far = -1000;
    h->camera->width = width;
    h->camera->height = height;
    h->camera->Update();
    return h;
  }

  cRenderManager* manager = nullptr;
  CameraManager* cameras = nullptr;
};

TEST_F(CameraTest, ViewportIsPillarBoxedInClientAreasWiderThanOneAndAHalf) {
  struct Case {
    int client_w, client_h;
    DWORD x, y, w, h;
  };
  // Above 1.5 the width becomes height x 4 / 3 and the rest is split between both sides. 1920 x
  // 1080 gives 1440, with (1920 - 1440) / 2 = 240 on the left; 1600 x 1024 gives 1365 and 117,
  // both rounded down. 1440 x 960 is exactly 1.5 and stays whole.
  const Case cases[] = {{1024, 768, 0, 0, 1024, 768},
                        {1920, 1080, 240, 0, 1440, 1080},
                        {1600, 1024, 117, 0, 1365, 1024},
                        {1440, 960, 0, 0, 1440, 960}};
  CameraHandle* gui = GuiCamera();
  for (const Case& c : cases) {
    application->SetWindowMode(0, 0, c.client_w, c.client_h, false);
    // Dropped on every pass, so that exactly one viewport call belongs to this Apply.
    platform_testing::ClearRecording();
    gui->Apply(false);
    auto viewports = RecordedCalls("IDirect3DDevice7::SetViewport");
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(viewports[0].args, (std::vector<DWORD>{c.x, c.y, c.w, c.h})) << c.client_w << "x" << c.client_h;
    EXPECT_EQ(viewports[0].values, (std::vector<float>{0.0f, 1.0f}));
  }
}

TEST_F(CameraTest, CustomRectangleShowsItsPartAtTheSameScale) {
  application->SetWindowMode(0, 0, 1024, 768, false);
  CameraHandle* gui = GuiCamera();
  Camera* c = gui->camera.Get();
  // The rectangle is set after Update, and Apply alone has to take it up. Its top equals the
  // camera height of 768, which puts the viewport at y = 0.
  c->custom_rect = true;
  c->left = 512;
  c->right = 1024;
  c->bottom = 0;
  c->top = 768;
  platform_testing::ClearRecording();
  gui->Apply(false);
  EXPECT_EQ(RecordedCalls("IDirect3DDevice7::SetViewport")[0].args, (std::vector<DWORD>{512, 0, 512, 768}));
  auto views = RecordedCalls("IDirect3DDevice7::SetTransform");
  ASSERT_GE(views.size(), 1u);
  ASSERT_EQ(views[0].args[0], DWORD(D3DTRANSFORMSTATE_VIEW));
  // kx is the full width over the rectangle's width, 1024 / (1024 - 512) = 2, and the shift is
  // -512 x 2 = -1024. Values are stored row by row, so [3][0] is number 12 and [2][2] is number
  // 10.
  EXPECT_FLOAT_EQ(views[0].values[0], 2.0f);       // [0][0] x kx
  EXPECT_FLOAT_EQ(views[0].values[12], -1024.0f);  // [3][0] = -left x kx
  EXPECT_FLOAT_EQ(views[0].values[10], -1.0f);     // the Z column mirrored
}

TEST_F(CameraTest, OrthographicProjectionMapsTheGuiDepthRangeToZeroOne) {
  CameraHandle* gui = GuiCamera(16, 12);
  auto* c = static_cast<Camera_D3D7*>(gui->camera.Get());
  // A point at z (after the view's mirror) maps to z * [2][2] + [3][2].
  auto depth = [&](const Matrix4& m, float z) { return z * m.m[2][2] + m.m[3][2]; };
  // The view negates z, so the near plane at 1000 arrives here as -1000 and has to give 0. Both
  // ends together fix [2][2] at 1 / 2000 and [3][2] at 0.5.
  EXPECT_FLOAT_EQ(depth(c->m_proj, -1000.0f), 0.0f);
  EXPECT_FLOAT_EQ(depth(c->m_proj, 1000.0f), 1.0f);
  EXPECT_FLOAT_EQ(c->m_proj.m[0][0], 2.0f / 16.0f);
  // x = 0 lands on -1 and x = 16 on 16 x 0.125 - 1 = 1, so the origin is the left edge, not the
  // centre.
  EXPECT_FLOAT_EQ(c->m_proj.m[3][0], -1.0f);
  EXPECT_NE(c->m_proj_z_biased.m[2][2], c->m_proj.m[2][2]);
}

TEST_F(CameraTest, PerspectiveHalfAngleIsAThirdOfTheFieldOfView) {
  CameraHandle* h = cameras->CreateCamera(false);
  h->camera->Update();
  auto* c = static_cast<Camera_D3D7*>(h->camera.Get());
  // The tangent of 30 degrees is about 0.577, which makes [1][1] about 1.732 and [0][0] three
  // quarters of that, 1.299, for a 4:3 picture.
  float t = std::tan(30.0f * 3.1415927f / 180.0f);
  EXPECT_NEAR(c->m_proj.m[1][1], 1.0f / t, 1e-4);
  EXPECT_NEAR(c->m_proj.m[0][0], 3.0f / (4.0f * t), 1e-4);
  EXPECT_FLOAT_EQ(c->m_proj.m[2][3], 1.0f);
  EXPECT_FLOAT_EQ(c->m_proj.m[3][3], 0.0f);
  // This is far / (far - near) for planes at 1 and 1000. The biased matrix has the value the same
  // formula gives for 1 and 1001.
  EXPECT_FLOAT_EQ(c->m_proj.m[2][2], 1000.0f / 999.0f);
  EXPECT_FLOAT_EQ(c->m_proj_z_biased.m[2][2], 1001.0f / 1000.0f);
}

TEST_F(CameraTest, TheIdGivenBackLastIsUsedFirst) {
  CameraHandle* a = cameras->CreateCamera(true);
  CameraHandle* b = cameras->CreateCamera(true);
  ASSERT_EQ(cameras->handles.size(), 3u);  // the default camera has id 0
  EXPECT_EQ(cameras->handles[1], a);
  EXPECT_EQ(cameras->handles[2], b);
  // Ids 2 and then 1 are given back, so the next camera takes id 1 and slot 1 of handles.
  cameras->DestroyCamera(b);
  cameras->DestroyCamera(a);
  cameras->DestroyCamera(a);  // no longer held: nothing
  CameraHandle* c = cameras->CreateCamera(true);
  EXPECT_EQ(cameras->handles[1], c);
  EXPECT_EQ(cameras->active_ids, (std::vector<unsigned>{0, 1}));
}

TEST_F(CameraTest, SetActiveAppliesOnlyWhatChangedUntilTheNextUpdate) {
  CameraHandle* gui = GuiCamera();
  // Counts only projection changes, since view changes go through the same device call.
  auto projections = [] {
    int n = 0;
    for (auto& c : RecordedCalls("IDirect3DDevice7::SetTransform"))
      if (c.args[0] == D3DTRANSFORMSTATE_PROJECTION) ++n;
    return n;
  };
  cameras->SetActive(gui, false);
  cameras->SetActive(gui, false);
  EXPECT_EQ(projections(), 1);
  EXPECT_EQ(CameraHandle::current, gui);
  // The camera is the same but the bias flag differs, so the projection has to be sent again.
  cameras->SetActive(gui, true);
  EXPECT_EQ(projections(), 2);
  auto biased = RecordedCalls("IDirect3DDevice7::SetTransform").back().values;
  auto* c = static_cast<Camera_D3D7*>(gui->camera.Get());
  EXPECT_FLOAT_EQ(biased[10], c->m_proj_z_biased.m[2][2]);
  cameras->SetActive(gui, true);
  EXPECT_EQ(projections(), 2);
  // Update makes the cached state stale: the same camera with the same flag is sent a third time.
  cameras->Update();
  cameras->SetActive(gui, true);
  EXPECT_EQ(projections(), 3);
}

TEST_F(CameraTest, LightManagerSetsTheAmbientAndTheLighting) {
  manager->GetLightManager()->Apply();
  manager->GetLightManager()->SetLighting(true);
  auto states = RecordedCalls("IDirect3DDevice7::SetRenderState");
  // Exactly two states are expected, so neither call may set anything besides its own.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].args, (std::vector<DWORD>{D3DRENDERSTATE_AMBIENT, 0xFF000000u}));
  EXPECT_EQ(states[1].args, (std::vector<DWORD>{D3DRENDERSTATE_LIGHTING, TRUE}));
}

}  // namespace
