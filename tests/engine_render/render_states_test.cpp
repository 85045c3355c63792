// Render states, drawing and the frame, against the layer's record of device calls.
#include <gtest/gtest.h>

#include "engine/render/d3d7/check_result.h"
#include "platform/win32_cursor.h"
#include "render_fixture.h"

using namespace render_test;
using platform_testing::RecordedCall;
using platform_testing::RecordedCalls;

namespace {

class StatesTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Start();
    // Recording starts after Start(), so the calls that create and set up the device are not in
    // the record the tests compare.
    platform_testing::StartRecording();
  }

  // (state, value) of every SetRenderState since the recording began.
  std::vector<std::pair<DWORD, DWORD>> RenderStates() {
    std::vector<std::pair<DWORD, DWORD>> out;
    // The order of the calls is kept, so tests can compare the list exactly or look at which state
    // was set first.
    for (const RecordedCall& c : RecordedCalls("IDirect3DDevice7::SetRenderState"))
      out.emplace_back(c.args[0], c.args[1]);
    return out;
  }
  // (stage, state, value) of every SetTextureStageState.
  std::vector<std::vector<DWORD>> StageStates() {
    std::vector<std::vector<DWORD>> out;
    for (const RecordedCall& c : RecordedCalls("IDirect3DDevice7::SetTextureStageState")) out.push_back(c.args);
    return out;
  }
  // Asks the device for the value in force now. RenderStates() shows what was set on the way,
  // which differs when a draw changes a state and puts it back.
  DWORD DeviceState(D3DRENDERSTATETYPE state) {
    DWORD v = 0;
    m_device->GetRenderState(state, &v);
    return v;
  }
};

TEST_F(StatesTest, BlendNumbersMapToDirect3DFactors) {
  // Numbers 0 and 1 both give ONE. 11 and -1 lie outside the named factors and give ZERO.
  const std::pair<int, DWORD> table[] = {
      {0, D3DBLEND_ONE},         {1, D3DBLEND_ONE},         {2, D3DBLEND_DESTCOLOR},    {3, D3DBLEND_INVDESTCOLOR},
      {4, D3DBLEND_SRCALPHA},    {5, D3DBLEND_INVSRCALPHA}, {6, D3DBLEND_DESTALPHA},    {7, D3DBLEND_INVDESTALPHA},
      {8, D3DBLEND_SRCALPHASAT}, {9, D3DBLEND_SRCCOLOR},    {10, D3DBLEND_INVSRCCOLOR}, {11, D3DBLEND_ZERO},
      {-1, D3DBLEND_ZERO}};
  for (auto [engine, d3d] : table) {
    // Cleared in each round, so the exact comparison below sees the calls of one SetBlend() alone.
    platform_testing::ClearRecording();
    // The same number goes to both factors, so one call checks the mapping for source and
    // destination, in that order.
    system->SetBlend(engine, engine);
    EXPECT_EQ(RenderStates(),
              (std::vector<std::pair<DWORD, DWORD>>{{D3DRENDERSTATE_SRCBLEND, d3d}, {D3DRENDERSTATE_DESTBLEND, d3d}}))
        << "blend " << engine;
  }
}

TEST_F(StatesTest, CullAndAddressModesMap) {
  // Mode 3 is past the known modes and is expected to switch culling off, like mode 0.
  for (auto [mode, d3d] :
       {std::pair{0, D3DCULL_NONE}, std::pair{1, D3DCULL_CW}, std::pair{2, D3DCULL_CCW}, std::pair{3, D3DCULL_NONE}}) {
    platform_testing::ClearRecording();
    system->SetCullMode(mode);
    EXPECT_EQ(RenderStates(), (std::vector<std::pair<DWORD, DWORD>>{{D3DRENDERSTATE_CULLMODE, DWORD(d3d)}}));
  }
  platform_testing::ClearRecording();
  // Stage 1 is used instead of 0 so that the record shows the stage number being passed on.
  system->SetAddressU(1, true);
  system->SetAddressV(1, false);
  EXPECT_EQ(StageStates(), (std::vector<std::vector<DWORD>>{{1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
                                                            {1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP}}));
}

TEST_F(StatesTest, FilterModesFollowTheAnisotropySetting) {
  struct Case {
    int mode;
    int anisotropy;
    std::vector<std::vector<DWORD>> expected;
  };
  // Modes 0 and 1 run with anisotropy 4 to show that they ignore it. Mode 2 is listed twice: at 1
  // it filters linearly, at 4 it is anisotropic for both magnifying and minifying, with linear mip
  // maps either way. Mode 3 is unknown and sets nothing.
  const Case cases[] = {
      {0,
       4,
       {{0, D3DTSS_MAGFILTER, D3DTFG_POINT}, {0, D3DTSS_MINFILTER, D3DTFN_POINT}, {0, D3DTSS_MIPFILTER, D3DTFP_NONE}}},
      {1,
       4,
       {{0, D3DTSS_MAGFILTER, D3DTFG_LINEAR},
        {0, D3DTSS_MINFILTER, D3DTFN_LINEAR},
        {0, D3DTSS_MIPFILTER, D3DTFP_NONE}}},
      {2,
       1,
       {{0, D3DTSS_MAGFILTER, D3DTFG_LINEAR},
        {0, D3DTSS_MINFILTER, D3DTFN_LINEAR},
        {0, D3DTSS_MIPFILTER, D3DTFP_LINEAR}}},
      {2,
       4,
       {{0, D3DTSS_MAGFILTER, D3DTFG_ANISOTROPIC},
        {0, D3DTSS_MINFILTER, D3DTFN_ANISOTROPIC},
        {0, D3DTSS_MIPFILTER, D3DTFP_LINEAR}}},
      {3, 1, {}},
  };
  for (const Case& c : cases) {
    // SetFilter() reads this global when it is called, so it is set before each call.
    g_render_texture_anisotropy = c.anisotropy;
    platform_testing::ClearRecording();
    system->SetFilter(0, c.mode);
    EXPECT_EQ(StageStates(), c.expected) << "mode " << c.mode << ", anisotropy " << c.anisotropy;
  }
}

TEST_F(StatesTest, UnsetTextureOnlyTouchesManagedStages) {
  // Valid stages run from 0 to this number minus 1. The tests below try -1 and the number itself,
  // the nearest values on either side, and then the last valid stage.
  int stages = g_device_caps.wMaxSimultaneousTextures;
  system->UnsetTexture(-1);
  system->UnsetTexture(stages);
  EXPECT_TRUE(RecordedCalls("IDirect3DDevice7::SetTexture").empty());
  system->UnsetTexture(stages - 1);
  auto calls = RecordedCalls("IDirect3DDevice7::SetTexture");
  ASSERT_EQ(calls.size(), 1u);
  // The second argument is the texture; 0 is the null pointer that unbinds the stage.
  EXPECT_EQ(calls[0].args, (std::vector<DWORD>{DWORD(stages - 1), 0}));
}

TEST_F(StatesTest, StripsAndListsDrawTheirIndexCounts) {
  // No MakeCurrent() is needed here: constructing the quad leaves its buffers current. It must
  // stay alive until the draws are done.
  QuadBuffers quad(0, 0, 8, 6, 0xFFFFFFFF);
  // The last argument counts triangles. As a strip, 2 triangles take 2 + 2 = 4 indices; as a list
  // they take 2 * 3 = 6. Those are the fourth values expected below.
  system->DrawIndexed(true, 0, 0, 4, 0, 2);
  system->DrawIndexed(false, 0, 0, 4, 0, 2);
  auto draws = RecordedCalls("IDirect3DDevice7::DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].args, (std::vector<DWORD>{D3DPT_TRIANGLESTRIP, 0x152, 4, 4, 0}));
  EXPECT_EQ(draws[1].args, (std::vector<DWORD>{D3DPT_TRIANGLELIST, 0x152, 4, 6, 0}));
}

TEST_F(StatesTest, DrawsPastTheCurrentBuffersAreSkipped) {
  QuadBuffers quad(0, 0, 8, 6, 0xFFFFFFFF);
  // The strip in the next call needs just 4 of the 6 indices, so there it is the vertex range
  // alone that stops the draw.
  system->DrawIndexed(false, 0, 0, 4, 0, 3);  // nine indices from a buffer of six
  system->DrawIndexed(true, 0, 1, 4, 0, 2);   // vertices 1..4 of four
  // A draw that does not fit is dropped whole; it is not cut down to the part that would fit.
  EXPECT_TRUE(RecordedCalls("IDirect3DDevice7::DrawIndexedPrimitive").empty());
}

TEST_F(StatesTest, DrawIndexedIsUnlitWithVertexColoursAndModulatedStageZero) {
  QuadBuffers quad(0, 0, 8, 6, 0xFFFFFFFF);
  // Lighting is on beforehand, so the draw has to switch it off itself. The record is then cleared
  // to leave out this call.
  system->SetLighting(true);
  platform_testing::ClearRecording();
  system->DrawIndexed(true, 0, 0, 4, 0, 2);
  // The lists are compared whole and in order, so a state added to or moved within DrawIndexed()
  // fails here. With lighting off, the colour comes from the vertices and is multiplied by the
  // texture in stage 0.
  EXPECT_EQ(RenderStates(), (std::vector<std::pair<DWORD, DWORD>>{{D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
                                                                  {D3DRENDERSTATE_LIGHTING, FALSE}}));
  EXPECT_EQ(StageStates(), (std::vector<std::vector<DWORD>>{{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                                            {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                                            {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                                            {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                                                            {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                                                            {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}}));
}

TEST_F(StatesTest, ColouredDrawRestoresLightingBlendingAndTheMaterialSource) {
  QuadBuffers quad(0, 0, 8, 6, 0xFFFFFFFF);
  system->SetLighting(false);
  system->SetAlphaBlend(false);
  // COLOR2 is a value the draw does not use itself. Finding it again afterwards shows that the old
  // source was read and put back, not replaced by a fixed default.
  m_device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR2);
  platform_testing::ClearRecording();
  Color colour(1, 0, 0, 0.5f);
  system->DrawIndexedColored(true, 0, 0, 4, 0, 2, &colour);

  EXPECT_EQ(DeviceState(D3DRENDERSTATE_LIGHTING), DWORD(FALSE));
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_ALPHABLENDENABLE), DWORD(FALSE));
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE), DWORD(D3DMCS_COLOR2));
  // The blend factors are not restored: with blending off before the draw, the ones it chose for
  // itself stay on the device.
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));

  auto states = RenderStates();
  // Gives the position of the first call with this state and value, or the size of the list if
  // there is none. A set-up call on the left of EXPECT_LT that was not made therefore fails the
  // check.
  auto at = [&](DWORD state, DWORD value) {
    return std::find(states.begin(), states.end(), std::pair<DWORD, DWORD>{state, value}) - states.begin();
  };
  // Drawn lit, blended and from the material, in that order of set-up.
  EXPECT_LT(at(D3DRENDERSTATE_LIGHTING, TRUE), at(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL));
  EXPECT_LT(at(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE), at(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL));
  auto materials = RecordedCalls("IDirect3DDevice7::SetMaterial");
  ASSERT_EQ(materials.size(), 1u);
  // The fields of D3DMATERIAL7 in order: diffuse, ambient, specular and emissive with four floats
  // each, then power. The colour goes to diffuse, ambient and emissive; specular and power are 0.
  const std::vector<float> expected = {1, 0, 0, 0.5f, 1, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0};
  EXPECT_EQ(materials[0].values, expected);
  // With blending off before, alpha is the material's alone.
  auto stages = StageStates();
  // SELECTARG1 passes its first argument through unchanged, so the 0.5 of the material is not
  // multiplied by the alpha of a texture.
  EXPECT_NE(std::find(stages.begin(), stages.end(), std::vector<DWORD>{0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}),
            stages.end());
  EXPECT_NE(std::find(stages.begin(), stages.end(), std::vector<DWORD>{0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE}),
            stages.end());
}

TEST_F(StatesTest, ColouredDrawWithBlendingOnModulatesAlphaAndKeepsTheFactors) {
  QuadBuffers quad(0, 0, 8, 6, 0xFFFFFFFF);
  system->SetAlphaBlend(true);
  // Numbers 2 and 3 are DESTCOLOR and INVDESTCOLOR, not the pair the draw sets when blending was
  // off. Seeing DESTCOLOR afterwards shows that the caller's factors were left alone.
  system->SetBlend(2, 3);
  platform_testing::ClearRecording();
  Color colour(0, 1, 0, 1);
  system->DrawIndexedColored(false, 0, 0, 4, 0, 2, &colour);
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_ALPHABLENDENABLE), DWORD(TRUE));
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_SRCBLEND), DWORD(D3DBLEND_DESTCOLOR));
  auto stages = StageStates();
  EXPECT_NE(std::find(stages.begin(), stages.end(), std::vector<DWORD>{0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}),
            stages.end());
}

TEST_F(StatesTest, ResetStatesSetsEveryManagedStageAndTheMaterial) {
  system->ResetStates();
  int stages = g_device_caps.wMaxSimultaneousTextures;
  auto all = StageStates();
  for (int i = 0; i < stages; ++i) {
    DWORD s = DWORD(i);
    // Looks for each entry anywhere in the record, so the order within a stage is free and other
    // states may be set too. Alpha is modulated in stage 0 and disabled in the stages above it.
    for (const std::vector<DWORD>& want : {std::vector<DWORD>{s, D3DTSS_MAXANISOTROPY, 1},
                                           {s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
                                           {s, D3DTSS_TEXCOORDINDEX, 0},
                                           {s, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                           {s, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                                           {s, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
                                           {s, D3DTSS_ALPHAOP, DWORD(i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE)}})
      EXPECT_NE(std::find(all.begin(), all.end(), want), all.end()) << "stage " << i << " state " << want[1];
  }
  auto materials = RecordedCalls("IDirect3DDevice7::SetMaterial");
  ASSERT_EQ(materials.size(), 1u);
  // Diffuse is white, ambient is 0.6 grey, specular is 0, emissive is black with alpha 1, and
  // power is 0.
  const std::vector<float> expected = {1, 1, 1, 1, 0.6f, 0.6f, 0.6f, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(materials[0].values, expected);
  auto states = RenderStates();
  // back() makes the order part of the check: COLORVERTEX is the last state ResetStates() sets.
  EXPECT_EQ(states.back(), (std::pair<DWORD, DWORD>{D3DRENDERSTATE_COLORVERTEX, FALSE}));
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_AMBIENT), 0xFF000000u);
}

TEST_F(StatesTest, TheClearColourPacksAndTheFrameClearsColourAndDepth) {
  system->BeginFrame();
  auto clears = RecordedCalls("IDirect3DDevice7::Clear");
  ASSERT_EQ(clears.size(), 1u);
  // The colour is the default clear colour packed as ARGB, opaque black. The rectangle count is 0,
  // which clears the whole target, and the depth of 1.0 below is the far end of the range.
  EXPECT_EQ(clears[0].args, (std::vector<DWORD>{0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 0}));
  EXPECT_EQ(clears[0].values, (std::vector<float>{1.0f}));
  // Closes the scene that BeginFrame() opened, so none is left open when the fixture tears down.
  system->EndScene();
}

TEST_F(StatesTest, ALostSceneIsRestoredAndBegunAgain) {
  // The first BeginScene fails as if the surfaces were lost. BeginFrame() then restores them once
  // and begins again, which makes two BeginScene calls in the record.
  platform_testing::FailCall("IDirect3DDevice7::BeginScene", DDERR_SURFACELOST);
  system->BeginFrame();
  EXPECT_EQ(RecordedCalls("IDirectDraw7::RestoreAllSurfaces").size(), 1u);
  EXPECT_EQ(RecordedCalls("IDirect3DDevice7::BeginScene").size(), 2u);
  system->EndScene();
}

TEST_F(StatesTest, PresentBlitsTheClientAreaAndWaitsForTheBlankWithVsync) {
  for (bool vsync : {true, false}) {
    // Read at the time of Present(), so one render system can be used for both values.
    g_video_vsync = vsync;
    platform_testing::ClearRecording();
    system->Present();
    EXPECT_EQ(RecordedCalls("IDirectDraw7::WaitForVerticalBlank").size(), vsync ? 1u : 0u);
    auto blits = RecordedCalls("IDirectDrawSurface7::Blt");
    ASSERT_EQ(blits.size(), 1u);
    // In a window the primary surface is the whole desktop, so the target has to be in screen
    // coordinates: the client origin on screen plus the 16 x 12 of the client area.
    POINT origin{0, 0};
    ClientToScreen(application->GetWindow(), &origin);
    EXPECT_EQ(blits[0].args,
              (std::vector<DWORD>{DWORD(origin.x), DWORD(origin.y), DWORD(origin.x + 16), DWORD(origin.y + 12), 1, 0}));
  }
}

TEST_F(StatesTest, PresentDoesNothingWhileTheDeviceIsNotUsable) {
  // Only the flag changes; the device itself still works. Neither way of presenting may be used,
  // the copy of a window or the flip of full screen.
  system->device_usable = false;
  system->Present();
  EXPECT_TRUE(RecordedCalls("IDirectDrawSurface7::Blt").empty());
  EXPECT_TRUE(RecordedCalls("IDirectDrawSurface7::Flip").empty());
}

TEST_F(StatesTest, SetterFailuresAreLoggedWithTheirSourceText) {
  platform_testing::FailCall("IDirect3DDevice7::SetTextureStageState", DDERR_INVALIDPARAMS);
  system->SetAnisotropy(0, 1);
  // Checked apart from the rest so that the text between the brackets is left open.
  EXPECT_TRUE(log.Contains("RenderSystem_D3D7("));
  // The message quotes the source text of the failing call, spaces and parameter names included.
  // Reformatting or renaming in SetAnisotropy() changes the log and this string with it.
  EXPECT_TRUE(log.Contains(
      "): Error: Direct3D Subsystem (m_device->SetTextureStageState( _index, D3DTSS_MAXANISOTROPY, _anisotropy )): "
      "One or more of the parameters passed to the method are incorrect.\n"));
}

// Uses plain TEST because turning a code into text needs no window or device.
TEST(CheckResultText, QuotedSentencesAndUnknownCodes) {
  EXPECT_EQ(DirectXErrorText(DDERR_SURFACELOST),
            "Access to the surface is refused because the surface memory is gone. Call the "
            "IDirectDrawSurface7::Restore method on this surface to restore the memory associated with it.");
  EXPECT_EQ(DirectXErrorText(DDERR_WRONGMODE),
            "This surface cannot be restored because it was created in a different mode.");
  EXPECT_EQ(DirectXErrorText(E_FAIL), "There is an undefined error condition.");
  // E_INVALIDARG has the same value as DDERR_INVALIDPARAMS, so this is also the sentence that the
  // setter failure above logs.
  EXPECT_EQ(DirectXErrorText(E_INVALIDARG), "One or more of the parameters passed to the method are incorrect.");
  EXPECT_EQ(DirectXErrorText(DDERR_NOEXCLUSIVEMODE),
            "The operation requires the application to have exclusive mode, but the application does not have "
            "exclusive mode.");
  // A code without a sentence is printed as a signed decimal: 0x8876086C read as a 32-bit int is
  // -2005530516.
  EXPECT_EQ(DirectXErrorText(D3DERR_INVALIDCALL), "Unknown error (Code: -2005530516)");
}

}  // namespace
