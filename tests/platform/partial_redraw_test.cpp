// A paced frame that differs from the picture on screen only in a few draws is drawn again
// only where those draws fall, old places and new: its picture must be the one a whole
// redraw makes, pixel for pixel. A change the layer cannot place (a clear, the present's
// rectangles, most of the target) or a back buffer of unknown age draws the whole frame.
// A mark put into the window's back buffer behind the layer's back shows which: a whole
// redraw covers it, a partial one leaves it where nothing changed.
// The window system header first: it defines APIENTRY the way SDL's GL header accepts.
#include "platform/win32_types.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "platform/testing/window.h"
#include "platform/win32_window.h"
#include "tests/support/device_fixture.h"

using namespace test_support;
using platform_testing::Picture;

namespace {
constexpr uint32_t kMark = 0xFFFF00FFu;

// The few GL calls the tests make behind the layer's back.
struct DirectGl {
  void(APIENTRY* BindFramebuffer)(GLenum, GLuint);
  void(APIENTRY* Enable)(GLenum);
  void(APIENTRY* Disable)(GLenum);
  GLboolean(APIENTRY* IsEnabled)(GLenum);
  void(APIENTRY* Scissor)(GLint, GLint, GLsizei, GLsizei);
  void(APIENTRY* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
  void(APIENTRY* Clear)(GLbitfield);
};

const DirectGl& Gl() {
  static const DirectGl gl = [] {
    DirectGl f{};
    auto load = [](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(SDL_GL_GetProcAddress(name));
    };
    load(f.BindFramebuffer, "glBindFramebuffer");
    load(f.Enable, "glEnable");
    load(f.Disable, "glDisable");
    load(f.IsEnabled, "glIsEnabled");
    load(f.Scissor, "glScissor");
    load(f.ClearColor, "glClearColor");
    load(f.Clear, "glClear");
    return f;
  }();
  return gl;
}

// A small quad: where it lies (top-down pixels before its world matrix) and what it draws with.
struct Spot {
  LONG left, top;
  DWORD colour = 0xC0FFFFFF;
};

// A frame: full-screen blended layers under and over the spots, which are textured and
// blended too, so that every pixel depends on the order of the draws.
struct Scene {
  DWORD clear = 0xFF000080;
  std::vector<Spot> spots = {};
  D3DMATRIX spot_world = IdentityMatrix();
  LONG spot_size = 8;
  std::vector<Spot> lines = {};  // vertical, spot_size long
  DWORD patch = 0;               // when set, the colour of a clear of a small rectangle
};

class PartialRedrawTest : public PacedDeviceTest {
 protected:
  void SetUp() override {
    PacedDeviceTest::SetUp();
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);  // the vertices' alpha too
    spot_texture = MakeTexture(0xFF40C0FF);
    Present();
  }
  void TearDown() override {
    platform_testing::ForgetBackBufferAge(false);
    if (device) device->SetTexture(0, nullptr);
    if (spot_texture) spot_texture->Release();
    PacedDeviceTest::TearDown();
  }

 public:
  IDirectDrawSurface7* MakeTexture(uint32_t argb) { return TexelTexture(dd, argb); }

  // A rectangle in top-down pixels (the projection counts y up from the bottom edge).
  void Rect(LONG left, LONG top, LONG right, LONG bottom, DWORD colour) {
    const float y0 = float(height - bottom), y1 = float(height - top);
    GuiVertex v[4] = {{float(left), y0, 0.5f, colour, 0, 1},
                      {float(left), y1, 0.5f, colour, 0, 0},
                      {float(right), y0, 0.5f, colour, 1, 1},
                      {float(right), y1, 0.5f, colour, 1, 0}};
    WORD strip[4] = {0, 1, 2, 3};
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, kGuiFvf, v, 4, strip, 4, 0), D3D_OK);
  }
  void Draw(const Scene& s) {
    DWORD planes = D3DCLEAR_TARGET | (with_z_buffer ? D3DCLEAR_ZBUFFER : 0);
    ASSERT_EQ(device->Clear(0, nullptr, planes, s.clear, 1.0f, 0), D3D_OK);
    device->SetTexture(0, nullptr);
    Rect(0, 0, width, height, 0x80FF0000);
    Rect(0, 0, width / 2, height, 0x6000FF00);
    device->SetTexture(0, spot_texture);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, const_cast<D3DMATRIX*>(&s.spot_world));
    for (const Spot& spot : s.spots)
      Rect(spot.left, spot.top, spot.left + s.spot_size, spot.top + s.spot_size, spot.colour);
    D3DMATRIX id = IdentityMatrix();
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &id);
    for (const Spot& line : s.lines) {
      GuiVertex v[2] = {{float(line.left), float(height - line.top), 0.5f, line.colour, 0, 0},
                        {float(line.left), float(height - line.top - s.spot_size), 0.5f, line.colour, 0, 0}};
      WORD list[2] = {0, 1};
      ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_LINELIST, kGuiFvf, v, 2, list, 2, 0), D3D_OK);
    }
    if (s.patch) {
      D3DRECT patch{40, 30, 48, 38};
      ASSERT_EQ(device->Clear(1, &patch, D3DCLEAR_TARGET, s.patch, 1.0f, 0), D3D_OK);
    }
    device->SetTexture(0, nullptr);
    Rect(0, 0, width, height, 0x400000FF);
  }
  // A frame as the engine makes it: drawn, then presented after the wait for the blank.
  void Present(bool vsync = true, const RECT* source = nullptr) {
    if (vsync) {
      ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    }
    RECT screen{};
    ASSERT_TRUE(GetWindowRect(window, &screen));
    ASSERT_EQ(primary->Blt(&screen, back, const_cast<RECT*>(source), 0, nullptr), DD_OK);
  }
  // The scene on screen, still: presented, then left out as it repeats.
  void Show(const Scene& s) {
    for (int i = 0; i < 3; ++i) {
      Draw(s);
      Present();
    }
  }
  // The picture of the scene drawn whole, as a present without the wait draws it.
  Picture Whole(const Scene& s) {
    Draw(s);
    Present(false);
    return platform_testing::LastPresentedPicture();
  }
  uint32_t Shown(int x, int y) { return platform_testing::LastPresentedPicture().Argb(x, y); }

  // Marks a pixel of the window's back buffer (top-down) behind the layer's back.
  void Mark(int x, int y) {
    const DirectGl& gl = Gl();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(x, height - 1 - y, 1, 1);
    gl.ClearColor(1, 0, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
  }

  IDirectDrawSurface7* spot_texture = nullptr;
};

// The back buffer with a Z buffer the window's framebuffer does not have: drawn in a store
// of its own, which always holds the last picture drawn in it.
class PartialRedrawOwnStoreTest : public PartialRedrawTest {
 protected:
  void SetUp() override {
    with_z_buffer = true;
    PartialRedrawTest::SetUp();
  }
};

bool Covers(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// A change between two scenes, and the places (top-down pixels) it must redraw.
struct ChangeCase {
  const char* name;
  std::function<Scene()> before;
  std::function<Scene()> after;
  std::vector<RECT> changed;
  std::function<void(PartialRedrawTest&)> between;  // made after the first scene is shown
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

D3DMATRIX Moved(float scale, float dx, float dy) {
  D3DMATRIX m = IdentityMatrix();
  m._11 = m._22 = scale;
  m._41 = dx;
  m._42 = dy;
  return m;
}

class PartialRedrawChangeTest : public PartialRedrawTest, public ::testing::WithParamInterface<ChangeCase> {
 public:
  void Check() {
    const ChangeCase& c = GetParam();
    Show(c.before());
    const Picture before = platform_testing::LastPresentedPicture();
    if (c.between) c.between(*this);
    const Scene after = c.after();
    Draw(after);
    Present();
    const platform_testing::Redrawn redrawn = platform_testing::LastRedrawn();
    ASSERT_TRUE(redrawn.from_record);
    EXPECT_FALSE(redrawn.whole);
    for (const RECT& r : c.changed)
      EXPECT_TRUE(Covers(redrawn.part, r))
          << redrawn.part.left << "," << redrawn.part.top << " " << redrawn.part.right << "," << redrawn.part.bottom;
    const Picture partial = platform_testing::LastPresentedPicture();
    EXPECT_NE(partial.rgba, before.rgba);
    const Picture whole = Whole(after);
    ASSERT_EQ(partial.width, whole.width);
    int differing = 0;
    for (int y = 0; y < whole.height; ++y)
      for (int x = 0; x < whole.width; ++x)
        if (partial.Argb(x, y) != whole.Argb(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
  }
};

class PartialRedrawOwnStoreChangeTest : public PartialRedrawChangeTest {
 protected:
  void SetUp() override {
    with_z_buffer = true;
    PartialRedrawTest::SetUp();
  }
};

TEST_P(PartialRedrawChangeTest, APartialRedrawMakesTheWholeRedrawsPicture) { Check(); }
TEST_P(PartialRedrawOwnStoreChangeTest, APartialRedrawMakesTheWholeRedrawsPicture) { Check(); }

const auto kChanges = ::testing::Values(
    ChangeCase{"Appears",
               [] { return Scene{}; },
               [] {
                 return Scene{0xFF000080, {{8, 8}}};
               },
               {{8, 8, 16, 16}},
               nullptr},
    ChangeCase{"Goes",
               [] {
                 return Scene{0xFF000080, {{8, 8}}};
               },
               [] { return Scene{}; },
               {{8, 8, 16, 16}},
               nullptr},
    ChangeCase{"Moves",
               [] {
                 return Scene{0xFF000080, {{8, 8}}};
               },
               [] {
                 return Scene{0xFF000080, {{30, 26}}};
               },
               {{8, 8, 16, 16}, {30, 26, 38, 34}},
               nullptr},
    ChangeCase{"ChangesColour",
               [] {
                 return Scene{0xFF000080, {{8, 8}, {40, 30}}};
               },
               [] {
                 return Scene{0xFF000080, {{8, 8}, {40, 30, 0x80FFFF00}}};
               },
               {{40, 30, 48, 38}},
               nullptr},
    // A line covers the pixels on one side of its vertices: the bounds' margin takes them in.
    ChangeCase{"ALineAppears",
               [] { return Scene{}; },
               [] {
                 return Scene{0xFF000080, {}, IdentityMatrix(), 8, {{40, 10, 0xFFFFFFFF}}};
               },
               {{39, 10, 41, 18}},
               nullptr},
    ChangeCase{"TextureContentsUnderIt",
               [] {
                 return Scene{0xFF000080, {{8, 8}}};
               },
               [] {
                 return Scene{0xFF000080, {{8, 8}}};
               },
               {{8, 8, 16, 16}},
               [](PartialRedrawTest& t) { FillTexel(t.spot_texture, 0xFFFFFF00); }},
    // The same vertices, placed by the world matrix: a quad 16 wide at half size, moved.
    // The projection counts y up, so a move by dy goes dy pixels up the screen.
    ChangeCase{"MovesThroughItsWorldMatrix",
               [] {
                 return Scene{0xFF000080, {{0, 32}}, Moved(0.5f, 4, 2), 16};
               },
               [] {
                 return Scene{0xFF000080, {{0, 32}}, Moved(0.5f, 40, 20), 16};
               },
               {{4, 38, 12, 46}, {40, 20, 48, 28}},
               nullptr});

auto CaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Changes, PartialRedrawChangeTest, kChanges, CaseName);
INSTANTIATE_TEST_SUITE_P(Changes, PartialRedrawOwnStoreChangeTest, kChanges, CaseName);

// Where nothing changed, nothing is drawn: a mark behind the layer's back stays there.
TEST_F(PartialRedrawTest, NothingIsDrawnOutsideTheChange) {
  Show(Scene{});
  Mark(60, 44);
  Draw(Scene{0xFF000080, {{8, 8}}});
  Present();
  EXPECT_FALSE(platform_testing::LastRedrawn().whole);
  EXPECT_EQ(Shown(60, 44), kMark);
  EXPECT_NE(Shown(12, 12), kMark);
}

// The scissor is off again after a partial redraw, as the draws keep it: a frame drawn
// whole afterwards reaches every pixel.
TEST_F(PartialRedrawTest, TheScissorIsOffAfterAPartialRedraw) {
  Show(Scene{});
  Draw(Scene{0xFF000080, {{8, 8}}});
  Present();
  ASSERT_TRUE(platform_testing::LastRedrawn().from_record);
  ASSERT_FALSE(platform_testing::LastRedrawn().whole);
  EXPECT_EQ(Gl().IsEnabled(GL_SCISSOR_TEST), GL_FALSE);
  Draw(Scene{0xFF008000, {{8, 8}}});
  Present(false);
  const Picture shown = platform_testing::LastPresentedPicture();
  Draw(Scene{0xFF000080, {{8, 8}}});
  Present(false);
  EXPECT_NE(shown.Argb(60, 44), Shown(60, 44));
}

// A picture that blinks, as a caret does, and spots that move in turn: each change is
// drawn in part, from records that take turns and share the bytes of their unchanged
// draws, and each shows its whole picture.
TEST_F(PartialRedrawTest, ChangesInTurnShowEachPictureWhole) {
  const std::vector<Scene> scenes = {Scene{0xFF000080, {{8, 8}, {40, 30}}},
                                     Scene{0xFF000080, {{20, 8}, {40, 30}}},
                                     Scene{0xFF000080, {{20, 8}, {40, 10}}},
                                     Scene{0xFF000080, {{8, 8}, {40, 10}}},
                                     Scene{0xFF000080, {{8, 8}}},
                                     Scene{0xFF000080, {{8, 8}, {40, 10}}},
                                     Scene{0xFF000080, {{8, 8}}}};
  std::vector<Picture> pictures;
  for (const Scene& s : scenes) pictures.push_back(Whole(s));
  Show(scenes.back());
  for (size_t i = 0; i < scenes.size() * 2; ++i) {
    const size_t at = i % scenes.size();
    for (int frame = 0; frame < 3; ++frame) {
      Draw(scenes[at]);
      Present();
      if (frame == 0) {
        EXPECT_TRUE(platform_testing::LastRedrawn().from_record);
        EXPECT_FALSE(platform_testing::LastRedrawn().whole);
      }
      EXPECT_EQ(platform_testing::LastPresentedPicture().rgba, pictures[at].rgba) << "scene " << at;
    }
  }
}

// Changes that are not draws in a still frame, or that cover much of it, or a back buffer
// of unknown age, draw the whole frame again.
struct WholeCase {
  const char* name;
  Scene after;
  const RECT* source = nullptr;  // the present's source rectangle
  bool age_unknown = false;
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

class PartialRedrawWholeTest : public PartialRedrawTest, public ::testing::WithParamInterface<WholeCase> {};

const RECT kWholeSource{0, 0, 64, 48};

TEST_P(PartialRedrawWholeTest, TheWholeFrameIsDrawn) {
  const WholeCase& c = GetParam();
  Show(Scene{});
  platform_testing::ForgetBackBufferAge(c.age_unknown);
  Mark(60, 44);
  Draw(c.after);
  Present(true, c.source);
  ASSERT_TRUE(platform_testing::LastRedrawn().from_record);
  EXPECT_TRUE(platform_testing::LastRedrawn().whole);
  EXPECT_NE(Shown(60, 44), kMark);
  const Picture shown = platform_testing::LastPresentedPicture();
  EXPECT_EQ(shown.rgba, Whole(c.after).rgba);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartialRedrawWholeTest,
    ::testing::Values(WholeCase{"AnotherClear", Scene{0xFF000070, {{8, 8}}}},
                      WholeCase{"AClearOfAFewPixels", Scene{0xFF000080, {{8, 8}}, IdentityMatrix(), 8, {}, 0xFFFFFF00}},
                      WholeCase{"PresentRectangles", Scene{0xFF000080, {{8, 8}}}, &kWholeSource},
                      WholeCase{"MostOfTheTarget", Scene{0xFF000080, {{4, 4}}, IdentityMatrix(), 40}},
                      WholeCase{"BackBufferAgeUnknown", Scene{0xFF000080, {{8, 8}}}, nullptr, true}),
    CaseName);

}  // namespace
