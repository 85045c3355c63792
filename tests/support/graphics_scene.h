// A render manager over the program window, an orthographic camera over a small target,
// stand-in "texture" resources holding images, and golden-picture comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resource.h"
#include "engine/render/camera.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/d3d7/texture2d_d3d7.h"
#include "engine/render/image.h"
#include "engine/render/image_codecs.h"
#include "engine/render/render_manager.h"
#include "platform/testing/render.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/tga.h"

namespace test_support {

// A "texture" resource whose payload is an image given by the test.
class StandInTexture : public cResourceOfKind<kTextureKind> {
 public:
  StandInTexture(const std::string& name, const Image& picture) : cResourceOfKind(name, ResourceSource()) {
    image.Assign(picture);
  }
  bool Load() override {
    // The counter shows a test how often the resource was loaded; there is nothing to read,
    // because the constructor already filled the image.
    ++loads;
    return true;
  }
  // The image stays in place, so a later Load finds the same pixels.
  bool Unload() override { return true; }

  Image image;
  int loads = 0;
};

// A test adds its textures and then calls Frame, which draws through the one camera and returns
// the pixels. SetUp reads width and height for both the device and the camera, so a derived
// fixture that wants another size has to change them before SetUp runs.
class GraphicsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // rendering would start on an engine that is not ready.
    if (HasFatalFailure()) return;
    manager = StartRender(width, height);
    render_system = static_cast<RenderSystem_D3D7*>(manager->GetRenderSystem());
    camera = manager->GetCameraManager()->CreateCamera(true);
    Camera& c = *camera->camera;
    // The camera spans as many units as the target has pixels, 32 x 32 by default.
    c.width = static_cast<float>(width);
    c.height = static_cast<float>(height);
    c.z_near = 1000.0f;
    c.z_far = -1000.0f;
    camera->Update();
    // The cast is unchecked, so each resource this reader is given has to be a StandInTexture.
    SetTextureImageReader([](cResource* r) -> const Image* { return &static_cast<StandInTexture*>(r)->image; });
  }
  void TearDown() override {
    // Unregistering needs live objects, so it comes before clear() destroys them and before the
    // base class takes the engine down.
    for (auto& t : textures) t->Unregister();
    textures.clear();
    EngineTest::TearDown();
  }

  StandInTexture* AddTexture(const std::string& name, const Image& image) {
    // The vector owns the texture through a pointer, so the returned address stays valid when
    // later additions make the vector grow, until TearDown.
    textures.push_back(std::make_unique<StandInTexture>(name, image));
    textures.back()->Register();
    return textures.back().get();
  }
  // A texture resource decoded from file bytes, as the texture kind does it.
  StandInTexture* AddTextureFile(const std::string& name, const std::string& bytes) {
    BytesStream m(bytes);
    return AddTexture(name, Image(m));
  }

  // Clears, runs draw between BeginFrame and EndScene with the camera applied, and reads
  // the back buffer.
  template <class Draw>
  platform_testing::Picture Frame(Draw draw) {
    manager->GetCameraManager()->Update();
    manager->GetCameraManager()->SetActive(camera, false);
    render_system->BeginFrame();
    draw();
    render_system->EndScene();
    return ReadBack();
  }

  int width = 32;
  int height = 32;
  cRenderManager* manager = nullptr;
  RenderSystem_D3D7* render_system = nullptr;
  CameraHandle* camera = nullptr;
  std::vector<std::unique_ptr<StandInTexture>> textures;
};

// Compares a picture with the golden file tests/engine_render/golden/<name>.tga (32-bit,
// rows as seen). BRINDLEMARCH_UPDATE_GOLDEN=1 writes the file instead.
inline ::testing::AssertionResult MatchesGolden(const platform_testing::Picture& p, const std::string& name,
                                                int tolerance) {
  namespace fs = std::filesystem;
  // The name may climb out of this folder: "../../game/golden/menu" leads to
  // tests/game/golden/menu.tga.
  const fs::path path = fs::path(BRINDLEMARCH_SOURCE_DIR) / "tests" / "engine_render" / "golden" / (name + ".tga");
  // Only the exact value "1" writes; with any other value the comparison runs.
  if (const char* update = std::getenv("BRINDLEMARCH_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::vector<formats::Rgba> pixels;
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4)
      pixels.push_back({p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]});
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << formats::EncodeTga(static_cast<unsigned>(p.width), static_cast<unsigned>(p.height), pixels,
                              {32, true, true, false});
    return ::testing::AssertionSuccess() << "written";
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no golden picture " << path;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  BytesStream m(bytes);
  Image golden(m);
  // The loop below indexes the golden pixels by the picture's size at four bytes a pixel, so a
  // mismatch has to stop here.
  if (golden.width != static_cast<unsigned>(p.width) || golden.height != static_cast<unsigned>(p.height) ||
      golden.bits != 32) {
    return ::testing::AssertionFailure() << "golden picture " << name << " has another size or depth";
  }
  int worst = 0, worst_x = 0, worst_y = 0;
  for (int y = 0; y < p.height; ++y) {
    // Image rows run bottom-up; picture rows top-down.
    const uint8_t* g = golden.pixels.data() + static_cast<size_t>(p.height - 1 - y) * p.width * 4;
    const uint8_t* a = p.rgba.data() + static_cast<size_t>(y) * p.width * 4;
    for (int i = 0; i < p.width * 4; ++i) {
      const int d = std::abs(int(g[i]) - int(a[i]));
      // The strict comparison keeps the first of equal differences, counted from the top row and
      // from the left.
      if (d > worst) {
        worst = d;
        // The index counts channel bytes, four to a pixel: byte 13 belongs to x = 3.
        worst_x = i / 4;
        worst_y = y;
      }
    }
  }
  // The limit itself passes: with tolerance 12 a difference of 12 is accepted and 13 fails.
  if (worst > tolerance) {
    return ::testing::AssertionFailure() << name << ": a channel differs by " << worst << " at (" << worst_x << ", "
                                         << worst_y << "), tolerance " << tolerance;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
