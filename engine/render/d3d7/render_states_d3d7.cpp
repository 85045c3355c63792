// Render states, drawing and the frame of the Direct3D 7 render system.
#include <algorithm>

#include "engine/core/application.h"
#include "engine/render/buffers.h"
#include "engine/render/d3d7/check_result.h"
#include "engine/render/d3d7/d3d7_objects.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "platform/win32_cursor.h"
#include "platform/win32_window.h"

namespace {
// Goes to CheckResult in place of a file path, so log lines from here carry the class name.
const char kSource[] = "RenderSystem_D3D7";

// Checks a call's result with its source text, as the log shows it.
#define CHECK_D3D(call, text) CheckResult((call), text, kSource, __LINE__)

// SetTransform takes a non-const pointer but only reads the matrix, which makes it possible to
// cast away const here and pass even Matrix4::identity. Do not use this for a call that writes a
// matrix back.
D3DMATRIX* AsD3D(const Matrix4* m) { return reinterpret_cast<D3DMATRIX*>(const_cast<Matrix4*>(m)); }
// Checks the size only; the cast also relies on both types storing sixteen floats row by row.
static_assert(sizeof(Matrix4) == sizeof(D3DMATRIX));

// D3DRGBA scales each component by 255, cuts off the fraction and packs alpha into the top byte:
// (1, 0.5, 0, 1) becomes 0xFFFF7F00. It does not clamp, so components have to lie in 0..1.
D3DCOLOR Packed(const Color& c) { return D3DRGBA(c.r, c.g, c.b, c.a); }

D3DCOLORVALUE Value(float r, float g, float b, float a) {
  D3DCOLORVALUE v;
  v.r = r;
  v.g = g;
  v.b = b;
  v.a = a;
  return v;
}
}  // namespace

// Maps the engine's blend numbers to Direct3D factors. 0 and 1 both mean one, and a number outside
// 0..10 gives zero. SetBlend(4, 5), for instance, is ordinary transparency: source times alpha
// plus destination times one minus alpha.
DWORD GetBlendD3D(int blend) {
  switch (blend) {
    case 0:
    case 1: return D3DBLEND_ONE;
    case 2: return D3DBLEND_DESTCOLOR;
    case 3: return D3DBLEND_INVDESTCOLOR;
    case 4: return D3DBLEND_SRCALPHA;
    case 5: return D3DBLEND_INVSRCALPHA;
    case 6: return D3DBLEND_DESTALPHA;
    case 7: return D3DBLEND_INVDESTALPHA;
    case 8: return D3DBLEND_SRCALPHASAT;
    case 9: return D3DBLEND_SRCCOLOR;
    case 10: return D3DBLEND_INVSRCCOLOR;
    default: return D3DBLEND_ZERO;
  }
}

// The mode names the winding that is thrown away: 1 drops clockwise triangles, 2 counter-clockwise
// ones, and other values draw both sides.
DWORD GetCullModeD3D(int mode) {
  switch (mode) {
    case 1: return D3DCULL_CW;
    case 2: return D3DCULL_CCW;
    default: return D3DCULL_NONE;
  }
}

DWORD GetTextureAdressD3D(bool wrap) { return wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP; }

// Comes from the copy of the device description, so it is meaningful only once a device has been
// made. It bounds both the loop in ResetStates and the check in UnsetTexture.
int RenderSystem_D3D7::ManagedStages() const { return g_device_caps.wMaxSimultaneousTextures; }

// ---- State setters ---------------------------------------------------------------------
void RenderSystem_D3D7::SetWorld(const Matrix4* pm) {
  CHECK_D3D(m_device->SetTransform(D3DTRANSFORMSTATE_WORLD, AsD3D(pm)),
            "m_device->SetTransform(D3DTRANSFORMSTATE_WORLD, const_cast<D3DMATRIX*>(pm))");
}

void RenderSystem_D3D7::SetAmbient(const Color* c) { m_device->SetRenderState(D3DRENDERSTATE_AMBIENT, Packed(*c)); }

// The factors have an effect only while alpha blending is enabled, which SetAlphaBlend controls
// separately.
void RenderSystem_D3D7::SetBlend(int _src, int _dst) {
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_SRCBLEND, GetBlendD3D(_src)),
            "m_device->SetRenderState(D3DRENDERSTATE_SRCBLEND, GetBlendD3D(_src ) )");
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_DESTBLEND, GetBlendD3D(_dst)),
            "m_device->SetRenderState(D3DRENDERSTATE_DESTBLEND, GetBlendD3D(_dst))");
}

// The limit matters only to stages whose filter is anisotropic, which SetFilter chooses in mode 2.
void RenderSystem_D3D7::SetAnisotropy(int _index, int _anisotropy) {
  CHECK_D3D(m_device->SetTextureStageState(DWORD(_index), D3DTSS_MAXANISOTROPY, DWORD(_anisotropy)),
            "m_device->SetTextureStageState( _index, D3DTSS_MAXANISOTROPY, _anisotropy )");
}

// Mode 0 takes the nearest texel and mode 1 blends neighbouring texels, both without mipmaps; mode
// 2 also blends between mipmap levels. Other modes leave the stage as it was.
void RenderSystem_D3D7::SetFilter(int _index, int mode) {
  DWORD stage = DWORD(_index);
// The # operator puts the state and value names into the logged text, so each failure shows which
// of the three settings was refused.
#define SET_FILTER(state, value)                                 \
  CHECK_D3D(m_device->SetTextureStageState(stage, state, value), \
            "m_device->SetTextureStageState(_index, " #state ", " #value ")")
  switch (mode) {
    case 0:
      SET_FILTER(D3DTSS_MAGFILTER, D3DTFG_POINT);
      SET_FILTER(D3DTSS_MINFILTER, D3DTFN_POINT);
      SET_FILTER(D3DTSS_MIPFILTER, D3DTFP_NONE);
      break;
    case 1:
      SET_FILTER(D3DTSS_MAGFILTER, D3DTFG_LINEAR);
      SET_FILTER(D3DTSS_MINFILTER, D3DTFN_LINEAR);
      SET_FILTER(D3DTSS_MIPFILTER, D3DTFP_NONE);
      break;
    case 2:
      // The global is read at this moment, so a later change reaches a stage only when SetFilter
      // is called for it again. The degree of anisotropy is not set here but through
      // SetAnisotropy.
      if (g_render_texture_anisotropy <= 1) {
        SET_FILTER(D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        SET_FILTER(D3DTSS_MINFILTER, D3DTFN_LINEAR);
      } else {
        SET_FILTER(D3DTSS_MAGFILTER, D3DTFG_ANISOTROPIC);
        SET_FILTER(D3DTSS_MINFILTER, D3DTFN_ANISOTROPIC);
      }
      SET_FILTER(D3DTSS_MIPFILTER, D3DTFP_LINEAR);
      break;
    default: break;
  }
#undef SET_FILTER
}

void RenderSystem_D3D7::SetTextureTransform(int stage, const Matrix4* pm) {
  // The texture transform states have consecutive values, so stage 2 gives
  // D3DTRANSFORMSTATE_TEXTURE2. Direct3D 7 defines them for stages 0 to 7.
  auto state = static_cast<D3DTRANSFORMSTATETYPE>(D3DTRANSFORMSTATE_TEXTURE0 + stage);
  CHECK_D3D(m_device->SetTransform(state, AsD3D(pm)), "m_device->SetTransform( state, const_cast<D3DMATRIX*>( pm ) )");
}

void RenderSystem_D3D7::SetCullMode(int _mode) {
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_CULLMODE, GetCullModeD3D(_mode)),
            "m_device->SetRenderState(D3DRENDERSTATE_CULLMODE, GetCullModeD3D( _mode ))");
}

void RenderSystem_D3D7::SetAddressU(int _index, bool _adress) {
  CHECK_D3D(m_device->SetTextureStageState(DWORD(_index), D3DTSS_ADDRESSU, GetTextureAdressD3D(_adress)),
            "m_device->SetTextureStageState( _index, D3DTSS_ADDRESSU, GetTextureAdressD3D(_adress ) )");
}

void RenderSystem_D3D7::SetAddressV(int _index, bool _adress) {
  CHECK_D3D(m_device->SetTextureStageState(DWORD(_index), D3DTSS_ADDRESSV, GetTextureAdressD3D(_adress)),
            "m_device->SetTextureStageState( _index, D3DTSS_ADDRESSV, GetTextureAdressD3D(_adress ) )");
}

void RenderSystem_D3D7::SetAlphaBlend(bool _enable) {
  // Remembered so that DrawIndexedColored can tell whether it must switch blending on and back
  // off. Setting the render state on the device directly would leave this flag stale.
  m_alpha_blend = _enable;
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, _enable),
            "m_device->SetRenderState( D3DRENDERSTATE_ALPHABLENDENABLE, _enable )");
}

void RenderSystem_D3D7::SetLighting(bool _enable) {
  // Kept for the same purpose as m_alpha_blend; DrawIndexed also goes through this setter, so the
  // flag follows its change.
  m_lighting = _enable;
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_LIGHTING, _enable),
            "m_device->SetRenderState(D3DRENDERSTATE_LIGHTING, _enable )");
}

void RenderSystem_D3D7::SetNormalizeNormals(bool _enable) {
  // Makes the device bring normals back to unit length after the transform; without it, a world
  // matrix that scales also changes the brightness of lit surfaces.
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_NORMALIZENORMALS, _enable),
            "m_device->SetRenderState( D3DRENDERSTATE_NORMALIZENORMALS, _enable )");
}

void RenderSystem_D3D7::SetZEnable(bool _enable) {
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_ZENABLE, _enable),
            "m_device->SetRenderState(D3DRENDERSTATE_ZENABLE, _enable )");
}

void RenderSystem_D3D7::SetZWrite(bool _enable) {
  // Separate from the depth test: with writing off and SetZEnable on, geometry is still hidden by
  // what lies in front but does not hide what is drawn later.
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, _enable),
            "m_device->SetRenderState( D3DRENDERSTATE_ZWRITEENABLE, _enable )");
}

void RenderSystem_D3D7::UnsetTexture(int stage) {
  // A stage the device does not have is ignored without a log line.
  if (stage < 0 || stage >= ManagedStages()) return;
  CHECK_D3D(m_device->SetTexture(DWORD(stage), nullptr), "m_device->SetTexture( stage, 0 )");
}

// ---- Initial state ---------------------------------------------------------------------
void RenderSystem_D3D7::ResetStates() {
  // The base class goes first, so where both set the same state, the values below win.
  RenderSystem::ResetStates();
  for (int i = 0; i < ManagedStages(); ++i) {
    DWORD stage = DWORD(i);
    CHECK_D3D(m_device->SetTexture(stage, nullptr), "m_device->SetTexture(i, NULL)");
    SetAnisotropy(i, 1);
    SetFilter(i, 1);
    SetAddressU(i, true);
    SetAddressV(i, true);
    SetTextureTransform(i, &Matrix4::identity);
    // Makes the device run the two texture coordinates through the stage's texture matrix. The
    // identity set just above leaves them unchanged until SetTextureTransform supplies another
    // matrix.
    CHECK_D3D(m_device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
              "m_device->SetTextureStageState(i, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2)");
    // Vertex carries a single u, v pair, so every stage has to read set 0; by default stage 1
    // would look for a second set.
    CHECK_D3D(m_device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0),
              "m_device->SetTextureStageState(i, D3DTSS_TEXCOORDINDEX, 0)");
    CHECK_D3D(m_device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE),
              "m_device->SetTextureStageState(i, D3DTSS_COLOROP, D3DTOP_MODULATE)");
    CHECK_D3D(m_device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
              "m_device->SetTextureStageState(i, D3DTSS_ALPHAARG1, D3DTA_TEXTURE)");
    CHECK_D3D(m_device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
              "m_device->SetTextureStageState(i, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE)");
    CHECK_D3D(m_device->SetTextureStageState(stage, D3DTSS_ALPHAOP, i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE),
              "m_device->SetTextureStageState(i, D3DTSS_ALPHAOP, i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE )");
  }
  D3DMATERIAL7 material{};
  material.diffuse = Value(1, 1, 1, 1);
  // Ambient light counts for 60 percent: an ambient colour of 0.5 adds 0.3 to a lit surface.
  material.ambient = Value(0.6f, 0.6f, 0.6f, 1);
  material.specular = Value(0, 0, 0, 0);
  material.emissive = Value(0, 0, 0, 1);
  material.power = 0;
  m_device->SetMaterial(&material);
  // Keeps vertex colours out of the lighting sums, so lit geometry takes its colour from the
  // material. Unlit geometry still shows its vertex colours.
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_COLORVERTEX, FALSE),
            "m_device->SetRenderState(D3DRENDERSTATE_COLORVERTEX, FALSE)");
}

// ---- Drawing ---------------------------------------------------------------------------
void RenderSystem_D3D7::SetStageColourModulate() {
  // Multiplies the texture colour by the diffuse colour: 0.5 times 0.5 gives 0.25, and white
  // diffuse leaves the texture unchanged. ResetStates does not set the two colour arguments, so
  // both draw methods come through here.
  CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
            "m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE)");
  CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
            "m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE)");
  CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
            "m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE)");
}

// Draws straight from the memory of the two current buffers, so both must have been made current
// and filled beforehand. Both public draw methods end up here once they have set their states.
void RenderSystem_D3D7::DrawCurrentBuffers(bool strip, int base_vertex, int first_vertex, int vertex_count,
                                           int first_index, int primitive_count) {
  VertexBuffer* vertices = CurrentVertexBuffer();
  IndexBuffer* indices = CurrentIndexBuffer();
  // A strip needs two indices to start and one more per triangle, a list three per triangle: 10
  // triangles take 12 or 30 indices.
  int index_count = strip ? primitive_count + 2 : primitive_count * 3;
  // The device receives a pointer to this vertex, so index values count from it: with base_vertex
  // 100 and first_vertex 20, index 0 means vertex 120. The check below covers ranges, not the
  // index values themselves, which must stay below vertex_count.
  int first = base_vertex + first_vertex;
  // A range outside the buffers would make the device read past them: nothing is drawn.
  if (!vertices || !indices || first < 0 || vertex_count <= 0 || first_index < 0 || primitive_count <= 0 ||
      first + vertex_count > vertices->count || first_index + index_count > indices->count)
    return;
  // Lock takes both by reference and may change them, so it gets copies and the draw keeps the
  // original count.
  int index_first = first_index, index_n = index_count;
  uint16_t* index_data = indices->Lock(index_first, index_n);
  if (!index_data) return;
  // The vertex format also tells the device the distance between vertices, so GetFVF must describe
  // exactly the 36 bytes of Vertex.
  m_device->DrawIndexedPrimitive(strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST, DWORD(vertices->GetFVF()),
                                 vertices->Lock(first, vertex_count), DWORD(vertex_count), index_data,
                                 DWORD(index_count), 0);
}

// Draws unlit, with texture times vertex colour for both colour and alpha. Lighting is left off
// afterwards, while blending stays as the caller set it.
void RenderSystem_D3D7::DrawIndexed(bool strip, int base_vertex, int first_vertex, int vertex_count, int first_index,
                                    int primitive_count) {
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
            "m_device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1)");
  SetLighting(false);
  SetStageColourModulate();
  // Set on each draw because DrawIndexedColored can leave stage 0 taking its alpha from the
  // diffuse colour alone.
  CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
            "m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE)");
  CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
            "m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE)");
  CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
            "m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE)");
  DrawCurrentBuffers(strip, base_vertex, first_vertex, vertex_count, first_index, primitive_count);
}

// Draws everything in one colour, which it passes through the material instead of the vertices.
// The colour pointer is read without a null check. Lighting, blending and the diffuse source are
// put back at the end.
void RenderSystem_D3D7::DrawIndexedColored(bool strip, int base_vertex, int first_vertex, int vertex_count,
                                           int first_index, int primitive_count, const Color* colour) {
  bool lighting_was_off = !m_lighting;
  // The material has an effect only in lit drawing, so lighting must be on for the colour to show.
  if (lighting_was_off) SetLighting(true);
  bool blending_was_off = !m_alpha_blend;
  if (blending_was_off) {
    SetAlphaBlend(true);
    // Source alpha and inverse source alpha: a colour alpha of 0.25 shows a quarter of the new
    // pixel and three quarters of the old one.
    SetBlend(4, 5);
  }
  D3DMATERIAL7 material{};
  // The emissive part adds the full colour whatever the lights do, so the shape keeps at least
  // this colour in an unlit scene.
  material.diffuse = material.ambient = material.emissive = Value(colour->r, colour->g, colour->b, colour->a);
  material.power = 0;
  m_device->SetMaterial(&material);
  // The starting value is what gets restored if the device does not deliver the current one; it
  // matches what DrawIndexed sets.
  DWORD saved_source = D3DMCS_COLOR1;
  CHECK_D3D(m_device->GetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, &saved_source),
            "m_device->GetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, &diffuse_material_source)");
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL),
            "m_device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL)");
  SetStageColourModulate();
  // A caller who already had blending on gets texture alpha times colour alpha, so transparent
  // texels stay transparent.
  if (!blending_was_off) {
    CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
              "m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE)");
    CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
              "m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE)");
    CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
              "m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE)");
  } else {
    // When blending was switched on only for this draw, alpha comes from the colour alone: an
    // alpha of 0.5 fades the whole shape evenly, whatever the texture's alpha says.
    CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
              "m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1)");
    CHECK_D3D(m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
              "m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE)");
  }
  DrawCurrentBuffers(strip, base_vertex, first_vertex, vertex_count, first_index, primitive_count);
  CHECK_D3D(m_device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, saved_source),
            "m_device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, diffuse_material_source)");
  // Goes through the setter so that m_lighting agrees with the device again.
  if (lighting_was_off) SetLighting(false);
  // The blend factors stay at source alpha / inverse source alpha.
  if (blending_was_off) SetAlphaBlend(false);
}

// ---- Frame -----------------------------------------------------------------------------
void RenderSystem_D3D7::BeginFrame() {
  // The bits combine: 1 is colour, 2 depth and 4 stencil, so 3 clears colour and depth. With 0 the
  // previous contents stay.
  if (clear_flags) {
    DWORD d3d_clear_flags = ((clear_flags & 1) ? D3DCLEAR_TARGET : 0u) | ((clear_flags & 2) ? D3DCLEAR_ZBUFFER : 0u) |
                            ((clear_flags & 4) ? D3DCLEAR_STENCIL : 0u);
    // A depth of 1.0 is the far end of the range, so the first thing drawn at any pixel passes a
    // normal nearer-than test.
    CHECK_D3D(m_device->Clear(0, nullptr, d3d_clear_flags, Packed(clear_color), 1.0f, 0),
              "m_device->Clear( 0, NULL, d3d_clear_flags, D3DRGBA(clear_color.x, clear_color.y, clear_color.z, "
              "clear_color.w), 1.0f, 0 )");
  }
  // Surface memory can be lost, for example on a display mode change. Restoring returns the memory
  // but not the picture in it, and the scene is then started once more, without a further retry.
  if (m_device->BeginScene() == DDERR_SURFACELOST) {
    m_directdraw->RestoreAllSurfaces();
    m_device->BeginScene();
  }
}

void RenderSystem_D3D7::EndScene() {
  if (m_device->EndScene() == DDERR_SURFACELOST) m_directdraw->RestoreAllSurfaces();
}

void RenderSystem_D3D7::Present() {
  // Skips both the flip and the copy while the device cannot be used.
  if (!device_usable) return;
  cApplication* application = Singletone<cApplication>::Instance();
  HRESULT result;
  if (application->IsFullScreen()) {
    // DDFLIP_WAIT makes the call keep trying while an earlier flip is still pending, instead of
    // returning an error. Without vsync, the flip does not wait for the vertical blank.
    result = m_primary->Flip(nullptr, DDFLIP_WAIT | (g_video_vsync ? 0u : DDFLIP_NOVSYNC));
  } else {
    HWND window = application->GetWindow();
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    POINT top_left{client.left, client.top};
    POINT bottom_right{client.right, client.bottom};
    // The primary surface is the whole desktop, so the target must be in screen coordinates: an
    // 800 x 600 client area at (100, 50) becomes 100, 50, 900, 650.
    ClientToScreen(window, &top_left);
    ClientToScreen(window, &bottom_right);
    RECT screen{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
    // A copy does not wait for the display by itself; starting at the vertical blank reduces
    // tearing.
    if (g_video_vsync) m_directdraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    // No source rectangle means the whole back buffer, which is stretched if the window has
    // another size.
    result = m_primary->Blt(&screen, m_back_buffer, nullptr, 0, nullptr);
  }
  // Covers both paths. The lost frame is not shown again; the next one is drawn into the restored
  // surfaces.
  if (result == DDERR_SURFACELOST) m_directdraw->RestoreAllSurfaces();
}
