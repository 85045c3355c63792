// The program window and, on demand, the render system, for the graphics engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/buffers.h"
#include "engine/render/d3d7/d3d7_objects.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_settings.h"
#include "tests/support/engine_fixture.h"

namespace render_test {

// The engine fixture whose render system a test makes by itself, without the render manager.
class RenderTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    g_video_fullscreen = false;
  }
  void TearDown() override {
    system.reset();
    EngineTest::TearDown();
  }

  // A render system for a small window of width x height (windowed).
  RenderSystem_D3D7* Start(int width = 16, int height = 12) {
    m_video_mode = {width, height, 32};
    ReadDesktopMode();
    system = std::make_unique<RenderSystem_D3D7>();
    return system.get();
  }

  std::unique_ptr<RenderSystem_D3D7> system;
};

// Four vertices of a quad from (x0, y0) to (x1, y1) and its strip indices, made current.
struct QuadBuffers {
  QuadBuffers(float x0, float y0, float x1, float y1, uint32_t colour) {
    vertices.Resize(4);
    Vertex* v = vertices.Lock(0, 4);
    const float xs[4] = {x0, x0, x1, x1};
    const float ys[4] = {y0, y1, y0, y1};
    for (int i = 0; i < 4; ++i) {
      v[i].position = Vec3(xs[i], ys[i], 0.0f);
      v[i].normal = Vec3(0, 0, -1);
      v[i].diffuse = colour;
      v[i].u = i < 2 ? 0.0f : 1.0f;
      v[i].v = (i % 2) ? 0.0f : 1.0f;
    }
    indices.Resize(6);
    int first = 0, count = 6;
    uint16_t* idx = indices.Lock(first, count);
    const uint16_t order[6] = {0, 1, 2, 3, 0, 0};
    for (int i = 0; i < 6; ++i) idx[i] = order[i];
    indices.MakeCurrent();
    vertices.MakeCurrent();
  }
  SysMemVertexBuffer vertices{0};
  SysMemIndexBuffer indices{0, kIndex16};
};

}  // namespace render_test
