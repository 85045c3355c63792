// The program window and, on demand, the render system, for the graphics engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/log.h"
#include "engine/render/buffers.h"
#include "engine/render/d3d7/d3d7_objects.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_settings.h"
#include "platform/testing/render.h"
#include "platform/win32_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace render_test {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A runtime folder of the test's own; the single-instance lock lives in the data folder,
    // which the TempDir makes per test, so parallel tests never meet.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime) m_old_runtime = runtime;
    setenv("XDG_RUNTIME_DIR", m_temp.path().c_str(), 1);
    // The store and the log come first, as in the program: singletons made later die
    // before them and may still use them on their way out.
    config = Singletone<cConfig>::Instance();
    Singletone<cLog>::Instance();
    application = Singletone<cApplication>::Instance();
    StartupParameters p;
    p.instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(application->Create(p, "Brindlemarch", "Brindlemarch"));
    g_video_fullscreen = false;
  }
  void TearDown() override {
    system.reset();
    platform_testing::ResetRenderTesting();
    if (m_old_runtime.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", m_old_runtime.c_str(), 1);
  }

  // A render system for a small window of width x height (windowed).
  RenderSystem_D3D7* Start(int width = 16, int height = 12) {
    m_video_mode = {width, height, 32};
    ReadDesktopMode();
    system = std::make_unique<RenderSystem_D3D7>();
    return system.get();
  }

  cConfig* config = nullptr;
  cApplication* application = nullptr;
  std::unique_ptr<RenderSystem_D3D7> system;
  test_support::LogCapture log;

 private:
  test_support::TempDir m_temp;
  std::string m_old_runtime;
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
