// Whole frames through the render manager, drawn under Mesa and read back from the
// window, against tiny reference pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine/render/camera.h"
#include "engine/render/light_manager.h"
#include "render_fixture.h"

using namespace render_test;
using platform_testing::Picture;

namespace {

// A reference picture: one character a pixel, rows top to bottom, and the colour of each
// character. Within a tolerance, since blending rounds differently between rasterizers.
struct Reference {
  int width;
  int height;
  // The pixel at column x, row y is character y * width + x, so the string holds width * height
  // characters with no separators. The row literals in the tests join into one such string.
  std::string pixels;
  // Colours are ARGB with alpha in the top byte. A character used in pixels needs an entry here,
  // because Matches() reads the map with at(), which throws on an unknown key.
  std::map<char, uint32_t> colours;
};

::testing::AssertionResult Matches(const Picture& p, const Reference& r, int tolerance = 2) {
  // The sizes are compared first because the loops below run over the reference's size and read
  // the picture with the same coordinates.
  if (p.width != r.width || p.height != r.height)
    return ::testing::AssertionFailure() << "picture is " << p.width << "x" << p.height;
  int wrong = 0;
  std::string report;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      uint32_t want = r.colours.at(r.pixels[y * r.width + x]);
      uint32_t got = p.Argb(x, y);
      // The four bytes are compared one by one, alpha included. Got 0xFF7F8000 against want
      // 0xFF808000 is one step in red and passes, while the whole words differ by 0x10000.
      for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) {
          // The count goes on past five but only the first five pixels are described, which keeps
          // the message short for a wholly wrong picture.
          if (++wrong <= 5) {
            char line[96];
            std::snprintf(line, sizeof line, " (%d,%d) got %08X want %08X;", x, y, got, want);
            report += line;
          }
          // Leaves the channel loop only, so a pixel counts once however many of its channels are
          // off.
          break;
        }
      }
    }
  }
  if (wrong) return ::testing::AssertionFailure() << wrong << " pixels differ:" << report;
  return ::testing::AssertionSuccess();
}

class FrameTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Set before Instance(), since creating the manager creates the device and sizes the window
    // from this mode.
    m_video_mode = {16, 12, 32};
    manager = Singletone<cRenderManager>::Instance();
    ASSERT_NE(manager, nullptr);
    rs = manager->GetRenderSystem();
    // The GUI's camera: its logical space is the window, z from -1000 to 1000.
    camera = manager->GetCameraManager()->CreateCamera(true);
    camera->camera->z_near = 1000;
    camera->camera->z_far = -1000;
    // With the logical size equal to the window's, quad coordinates in the tests are pixels: (4,
    // 3, 12, 9) covers columns 4 to 11 and rows 3 to 8.
    camera->camera->width = 16;
    camera->camera->height = 12;
    platform_testing::CapturePresents(true);
  }
  void TearDown() override {
    // Undoes SetUp() in reverse: the camera goes back to the camera manager that made it before
    // the base fixture tears down.
    manager->GetCameraManager()->DestroyCamera(camera);
    RenderTest::TearDown();
  }

  // The program's render callback, with draw in place of the GUI's render.
  template <class Draw>
  Picture Frame(Draw draw) {
    // First in the frame because this check notices a lost device and brings it back; the calls
    // after it rely on its result.
    manager->TestDevice();
    manager->GetCameraManager()->Update();
    manager->GetLightManager()->Apply();
    rs->BeginFrame();
    manager->GetCameraManager()->SetActive(camera, false);
    draw();
    rs->EndScene();
    rs->Present();
    // A frame whose Present() is skipped makes no new picture, so the test of a lost device
    // compares the present count for those frames.
    return platform_testing::LastPresentedPicture();
  }

  cRenderManager* manager = nullptr;
  RenderSystem* rs = nullptr;
  CameraHandle* camera = nullptr;
};

TEST_F(FrameTest, AClearedFrameHasTheClearColour) {
  // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, which is 0x336699. Nothing is blended, so the
  // comparison below uses a tolerance of 0.
  rs->clear_color = Color(0.2f, 0.4f, 0.6f, 1.0f);
  Picture p = Frame([] {});
  const Reference clear{16, 12, std::string(16 * 12, '.'), {{'.', 0xFF336699}}};
  EXPECT_TRUE(Matches(p, clear, 0));
}

TEST_F(FrameTest, VertexColouredQuadWithAHalfRedQuadBlendedOverIt) {
  QuadBuffers green(4, 3, 12, 9, 0xFF00FF00);
  Picture first = Frame([&] {
    green.indices.MakeCurrent();
    green.vertices.MakeCurrent();
    rs->DrawIndexed(true, 0, 0, 4, 0, 2);
  });
  const Reference green_only{16,
                             12,
                             "................"
                             "................"
                             "................"
                             "....GGGGGGGG...."
                             "....GGGGGGGG...."
                             "....GGGGGGGG...."
                             "....GGGGGGGG...."
                             "....GGGGGGGG...."
                             "....GGGGGGGG...."
                             "................"
                             "................"
                             "................",
                             {{'.', 0xFF000000}, {'G', 0xFF00FF00}}};
  EXPECT_TRUE(Matches(first, green_only));

  QuadBuffers red(8, 0, 16, 6, 0xFFFFFFFF);  // the vertex colour is not used when coloured
  Color half_red(1, 0, 0, 0.5f);
  // BeginFrame() clears the picture again, so the green quad is drawn once more before the red one
  // goes over it.
  Picture second = Frame([&] {
    green.indices.MakeCurrent();
    green.vertices.MakeCurrent();
    rs->DrawIndexed(true, 0, 0, 4, 0, 2);
    // Drawing uses whichever buffers are current. Without this switch the coloured draw would
    // cover the green quad's area again.
    red.indices.MakeCurrent();
    red.vertices.MakeCurrent();
    // Half of 255 is about 0x80. Over black that leaves 0x800000; over green it leaves half of
    // each, 0x808000, which are R and Y in the picture below.
    rs->DrawIndexedColored(true, 0, 0, 4, 0, 2, &half_red);
  });
  const Reference blended{16,
                          12,
                          "................"
                          "................"
                          "................"
                          "....GGGGGGGG...."
                          "....GGGGGGGG...."
                          "....GGGGGGGG...."
                          "....GGGGYYYYRRRR"
                          "....GGGGYYYYRRRR"
                          "....GGGGYYYYRRRR"
                          "........RRRRRRRR"
                          "........RRRRRRRR"
                          "........RRRRRRRR",
                          {{'.', 0xFF000000}, {'G', 0xFF00FF00}, {'Y', 0xFF808000}, {'R', 0xFF800000}}};
  EXPECT_TRUE(Matches(second, blended));
}

TEST_F(FrameTest, TexturedQuadModulatesTheTextureWithTheVertexColour) {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof d);
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  d.dwWidth = d.dwHeight = 2;
  d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
  // Without DDPF_ALPHAPIXELS the format has no alpha, so the top byte of the texels below carries
  // none.
  d.ddpfPixelFormat.dwFlags = DDPF_RGB;
  d.ddpfPixelFormat.dwRGBBitCount = 32;
  d.ddpfPixelFormat.dwRBitMask = 0xFF0000;
  d.ddpfPixelFormat.dwGBitMask = 0xFF00;
  d.ddpfPixelFormat.dwBBitMask = 0xFF;
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(m_directdraw->CreateSurface(&d, &texture, nullptr), DD_OK);
  DDSURFACEDESC2 lock;
  std::memset(&lock, 0, sizeof lock);
  lock.dwSize = sizeof lock;
  ASSERT_EQ(texture->Lock(nullptr, &lock, 0, nullptr), DD_OK);
  // Row by row: red and green on top, blue and white below.
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  // Rows are copied one at a time because lPitch may be larger than the 8 bytes of two texels. Row
  // 1 starts at lPitch and takes texels 2 and 3.
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch, &texels[y * 2], 8);
  texture->Unlock(nullptr);

  QuadBuffers quad(0, 0, 16, 12, 0xFF808080);
  Picture p = Frame([&] {
    m_device->SetTexture(0, texture);
    // Mode 0 is point filtering, so each texel becomes a flat block of 8 x 6 pixels. Linear
    // filtering would blend colours across the block edges.
    rs->SetFilter(0, 0);
    rs->DrawIndexed(true, 0, 0, 4, 0, 2);
    // The device holds a reference to a texture that is set on a stage. It is dropped here so that
    // the Release() at the end can reach 0.
    rs->UnsetTexture(0);
  });
  const Reference reference{16,
                            12,
                            "rrrrrrrrgggggggg"
                            "rrrrrrrrgggggggg"
                            "rrrrrrrrgggggggg"
                            "rrrrrrrrgggggggg"
                            "rrrrrrrrgggggggg"
                            "rrrrrrrrgggggggg"
                            "bbbbbbbbwwwwwwww"
                            "bbbbbbbbwwwwwwww"
                            "bbbbbbbbwwwwwwww"
                            "bbbbbbbbwwwwwwww"
                            "bbbbbbbbwwwwwwww"
                            "bbbbbbbbwwwwwwww",
                            {{'r', 0xFF800000}, {'g', 0xFF008000}, {'b', 0xFF000080}, {'w', 0xFF808080}}};
  // Modulating multiplies the channels: 0xFF in the texture times 0x80 in the vertex colour gives
  // 0x80, and 0 stays 0.
  EXPECT_TRUE(Matches(p, reference));
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(FrameTest, ALostDeviceSkipsPresentsUntilItIsBack) {
  Frame([] {});
  int presents = platform_testing::PresentCount();
  // Two frames find the device lost and present nothing; the third finds it back.
  platform_testing::LoseDevice(2);
  Frame([] {});
  Frame([] {});
  EXPECT_EQ(platform_testing::PresentCount(), presents);
  // White differs from the colour of the first frame, so the pixel checked below can only come
  // from the frame drawn after the recovery.
  rs->clear_color = Color(1, 1, 1, 1);
  Picture p = Frame([] {});
  EXPECT_EQ(platform_testing::PresentCount(), presents + 1);
  EXPECT_EQ(p.Argb(5, 5), 0xFFFFFFFFu);
}

}  // namespace
