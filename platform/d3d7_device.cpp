// The Direct3D object and the fixed-function device, executed with OpenGL.
#include <algorithm>
#include <cstring>

#include "platform/internal/ddraw_objects.h"

// {f5049e77-4861-11d2-a407-00a0c90629a8}
const GUID IID_IDirect3D7 = {0xf5049e77, 0x4861, 0x11d2, {0xa4, 0x07, 0x00, 0xa0, 0xc9, 0x06, 0x29, 0xa8}};
// {f5049e78-4861-11d2-a407-00a0c90629a8}
const GUID IID_IDirect3DTnLHalDevice = {0xf5049e78, 0x4861, 0x11d2, {0xa4, 0x07, 0x00, 0xa0, 0xc9, 0x06, 0x29, 0xa8}};
// {84e63de0-46aa-11cf-816f-0000c020156e}
const GUID IID_IDirect3DHALDevice = {0x84e63de0, 0x46aa, 0x11cf, {0x81, 0x6f, 0x00, 0x00, 0xc0, 0x20, 0x15, 0x6e}};
// {a4665c60-2673-11cf-a31a-00aa00b93356}
const GUID IID_IDirect3DRGBDevice = {0xa4665c60, 0x2673, 0x11cf, {0xa3, 0x1a, 0x00, 0xaa, 0x00, 0xb9, 0x33, 0x56}};
// {50936643-13e9-11d1-89aa-00a0c9054129}
const GUID IID_IDirect3DRefDevice = {0x50936643, 0x13e9, 0x11d1, {0x89, 0xaa, 0x00, 0xa0, 0xc9, 0x05, 0x41, 0x29}};

namespace platform::ddraw {
namespace {
constexpr int kStages = 8;
constexpr int kStageStates = 25;
constexpr int kRenderStates = 256;

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Row-vector product a x b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

void Unpack(D3DCOLOR c, float out[4]) {
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

GLenum BlendOf(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum CompareOf(DWORD cmp) {
  switch (cmp) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLint AddressOf(DWORD address) {
  switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

struct VertexLayout {
  int stride = 0;
  int normal = -1;
  int diffuse = -1;
  int tex = -1;
  int tex_count = 0;
};

bool LayoutOf(DWORD fvf, VertexLayout* out) {
  if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ) return false;
  VertexLayout l;
  l.stride = 12;
  if (fvf & D3DFVF_NORMAL) {
    l.normal = l.stride;
    l.stride += 12;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    l.diffuse = l.stride;
    l.stride += 4;
  }
  if (fvf & D3DFVF_SPECULAR) l.stride += 4;
  l.tex_count = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (l.tex_count > 8) return false;
  l.tex = l.stride;
  l.stride += 8 * l.tex_count;
  *out = l;
  return true;
}

GLuint WhiteTexture() {
  static GLuint white = 0;
  if (!white) {
    const gl::Functions& f = gl::F();
    const uint8_t pixel[4] = {255, 255, 255, 255};
    f.GenTextures(1, &white);
    f.BindTexture(GL_TEXTURE_2D, white);
    f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  return white;
}

void CombinerSource(bool alpha, int slot, GLenum source, GLenum operand) {
  static const GLenum kRgbSource[3] = {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB};
  static const GLenum kRgbOperand[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
  static const GLenum kAlphaSource[3] = {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA};
  static const GLenum kAlphaOperand[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
  const gl::Functions& f = gl::F();
  f.TexEnvi(GL_TEXTURE_ENV, alpha ? kAlphaSource[slot] : kRgbSource[slot], GLint(source));
  f.TexEnvi(GL_TEXTURE_ENV, alpha ? kAlphaOperand[slot] : kRgbOperand[slot], GLint(operand));
}

GLenum SourceOf(DWORD arg) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: return GL_PREVIOUS;
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    default: return GL_PRIMARY_COLOR;  // diffuse (and specular, which has no source of its own here)
  }
}

void CombinerArgument(bool alpha, int slot, DWORD arg) {
  bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  GLenum operand;
  if (alpha || (arg & D3DTA_ALPHAREPLICATE))
    operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  else
    operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  CombinerSource(alpha, slot, SourceOf(arg), operand);
}

// One half (colour or alpha) of a stage's combiner.
void Combiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2) {
  const gl::Functions& f = gl::F();
  GLenum mode = GL_MODULATE;
  int scale = 1;
  DWORD blend_source = 0xFFFFFFFF;  // the D3DTA_* whose alpha weights an interpolation
  bool two_args = true;
  switch (op) {
    case D3DTOP_DISABLE:
      // Only reached for alpha: the previous stage's alpha passes through.
      mode = GL_REPLACE;
      arg1 = D3DTA_CURRENT;
      two_args = false;
      break;
    case D3DTOP_SELECTARG1: mode = GL_REPLACE; two_args = false; break;
    case D3DTOP_SELECTARG2: mode = GL_REPLACE; arg1 = arg2; two_args = false; break;
    case D3DTOP_MODULATE2X: scale = 2; break;
    case D3DTOP_MODULATE4X: scale = 4; break;
    case D3DTOP_ADD:
    case D3DTOP_ADDSMOOTH: mode = GL_ADD; break;
    case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X: mode = GL_ADD_SIGNED; scale = 2; break;
    case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    case D3DTOP_BLENDDIFFUSEALPHA: mode = GL_INTERPOLATE; blend_source = D3DTA_DIFFUSE; break;
    case D3DTOP_BLENDTEXTUREALPHA: mode = GL_INTERPOLATE; blend_source = D3DTA_TEXTURE; break;
    case D3DTOP_BLENDFACTORALPHA: mode = GL_INTERPOLATE; blend_source = D3DTA_TFACTOR; break;
    case D3DTOP_BLENDCURRENTALPHA: mode = GL_INTERPOLATE; blend_source = D3DTA_CURRENT; break;
    default: break;  // MODULATE and the operations without a combiner form
  }
  f.TexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, GLint(mode));
  CombinerArgument(alpha, 0, arg1);
  if (two_args) CombinerArgument(alpha, 1, arg2);
  // An interpolation is weighted by an alpha, in the colour half too.
  if (blend_source != 0xFFFFFFFF) CombinerSource(alpha, 2, SourceOf(blend_source), GL_SRC_ALPHA);
  f.TexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}
}  // namespace

// ---- Device ----------------------------------------------------------------------------
class Device final : public IDirect3DDevice7 {
 public:
  Device(Direct3D* d3d, const RenderDeviceInfo& info, Surface* target);
  ~Device() override;

  HRESULT QueryInterface(REFIID riid, LPVOID* object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetCaps(LPD3DDEVICEDESC7 desc) override;
  HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT GetDirect3D(LPDIRECT3D7* d3d) override;
  HRESULT SetRenderTarget(LPDIRECTDRAWSURFACE7 surface, DWORD flags) override;
  HRESULT GetRenderTarget(LPDIRECTDRAWSURFACE7* surface) override;
  HRESULT Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) override;
  HRESULT SetViewport(LPD3DVIEWPORT7 viewport) override;
  HRESULT GetViewport(LPD3DVIEWPORT7 viewport) override;
  HRESULT SetMaterial(LPD3DMATERIAL7 material) override;
  HRESULT GetMaterial(LPD3DMATERIAL7 material) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertex_count,
                               LPWORD indices, DWORD index_count, DWORD flags) override;
  HRESULT GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) override;
  HRESULT SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;

 private:
  D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
  bool PrepareTarget();
  void ApplyStates(const VertexLayout& layout, const uint8_t* vertices, DWORD vertex_count);
  void ApplyLighting(bool vertex_colours);
  void ApplyStages(const VertexLayout& layout, const uint8_t* vertices);
  void ApplySampler(const DWORD* stage, const Surface* texture);
  void FullViewport();

  Direct3D* m_d3d;
  int m_refs = 1;
  RenderDeviceInfo m_info;
  Surface* m_target;
  Surface* m_textures[kStages] = {};
  DWORD m_render_states[kRenderStates] = {};
  DWORD m_stage_states[kStages][kStageStates] = {};
  D3DMATRIX m_world, m_view, m_projection, m_texture[kStages];
  D3DVIEWPORT7 m_viewport{};
  D3DMATERIAL7 m_material{};
  bool m_in_scene = false;
  std::vector<uint8_t> m_colour_scratch;
};

Device::Device(Direct3D* d3d, const RenderDeviceInfo& info, Surface* target)
    : m_d3d(d3d), m_info(info), m_target(target) {
  ++LiveCounts().devices;
  m_d3d->AddRef();
  m_target->AddRef();
  m_world = m_view = m_projection = Identity();
  for (D3DMATRIX& m : m_texture) m = Identity();
  DWORD* rs = m_render_states;
  rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
  rs[D3DRENDERSTATE_ZENABLE] = target->attached_z ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
  rs[D3DRENDERSTATE_LASTPIXEL] = TRUE;
  rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
  rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRENDERSTATE_CLIPPING] = TRUE;
  rs[D3DRENDERSTATE_LIGHTING] = TRUE;
  rs[D3DRENDERSTATE_COLORVERTEX] = TRUE;
  rs[D3DRENDERSTATE_LOCALVIEWER] = TRUE;
  rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRENDERSTATE_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRENDERSTATE_STENCILMASK] = 0xFFFFFFFF;
  rs[D3DRENDERSTATE_STENCILWRITEMASK] = 0xFFFFFFFF;
  for (int i = 0; i < kStages; ++i) {
    DWORD* st = m_stage_states[i];
    st[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    st[D3DTSS_TEXCOORDINDEX] = DWORD(i);
    st[D3DTSS_ADDRESS] = D3DTADDRESS_WRAP;
    st[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    st[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    st[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    st[D3DTSS_MINFILTER] = D3DTFN_POINT;
    st[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    st[D3DTSS_MAXANISOTROPY] = 1;
    st[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
  }
  FullViewport();
}

Device::~Device() {
  for (Surface*& t : m_textures)
    if (t) t->Release();
  m_target->Release();
  m_d3d->Release();
  --LiveCounts().devices;
}

void Device::FullViewport() { m_viewport = {0, 0, DWORD(m_target->width), DWORD(m_target->height), 0.0f, 1.0f}; }

HRESULT Device::QueryInterface(REFIID, LPVOID* object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ULONG(++m_refs); }

ULONG Device::Release() { return platform::ReleaseReference(m_refs, [this] { delete this; }); }

HRESULT Device::GetCaps(LPD3DDEVICEDESC7 desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  *desc = m_info.desc;
  return D3D_OK;
}

HRESULT Device::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  Record("IDirect3DDevice7::EnumTextureFormats", {});
  if (!callback) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirect3DDevice7::EnumTextureFormats")) return hr;
  for (Format format : {Format::ARGB8888, Format::XRGB8888, Format::RGB565, Format::ARGB1555, Format::ARGB4444}) {
    DDPIXELFORMAT pf = PixelFormatOf(format);
    if (callback(&pf, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  Record("IDirect3DDevice7::BeginScene", {});
  if (HRESULT hr = Injected("IDirect3DDevice7::BeginScene")) return hr;
  if (m_in_scene) return D3DERR_SCENE_IN_SCENE;
  if (m_target->lost) return DDERR_SURFACELOST;
  m_in_scene = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  Record("IDirect3DDevice7::EndScene", {});
  if (HRESULT hr = Injected("IDirect3DDevice7::EndScene")) return hr;
  if (!m_in_scene) return D3DERR_SCENE_NOT_IN_SCENE;
  m_in_scene = false;
  if (m_target->lost) return DDERR_SURFACELOST;
  return D3D_OK;
}

HRESULT Device::GetDirect3D(LPDIRECT3D7* d3d) {
  if (!d3d) return DDERR_INVALIDPARAMS;
  m_d3d->AddRef();
  *d3d = m_d3d;
  return D3D_OK;
}

HRESULT Device::SetRenderTarget(LPDIRECTDRAWSURFACE7 surface, DWORD flags) {
  Record("IDirect3DDevice7::SetRenderTarget", {flags});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetRenderTarget")) return hr;
  Surface* s = AsSurface(surface);
  if (!s || !s->IsRenderTarget() || s->group->owner != m_target->group->owner) return DDERR_INVALIDPARAMS;
  s->AddRef();
  m_target->Release();
  m_target = s;
  FullViewport();
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(LPDIRECTDRAWSURFACE7* surface) {
  if (!surface) return DDERR_INVALIDPARAMS;
  m_target->AddRef();
  *surface = m_target;
  return D3D_OK;
}

bool Device::PrepareTarget() {
  return gl::Activate(m_target->group->owner->Window()) && m_target->BindAsTarget();
}

HRESULT Device::Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) {
  Record("IDirect3DDevice7::Clear", {count, flags, color, stencil}, {z});
  if (HRESULT hr = Injected("IDirect3DDevice7::Clear")) return hr;
  if (count && !rects) return DDERR_INVALIDPARAMS;
  if (m_target->lost) return DDERR_SURFACELOST;
  if (!PrepareTarget()) return DDERR_GENERIC;
  const gl::Functions& f = gl::F();
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
  Surface* zbuffer = m_target->attached_z;
  if ((flags & D3DCLEAR_ZBUFFER) && zbuffer) bits |= GL_DEPTH_BUFFER_BIT;
  if ((flags & D3DCLEAR_STENCIL) && zbuffer && zbuffer->format == Format::Z24S8) bits |= GL_STENCIL_BUFFER_BIT;
  if (!bits) return D3D_OK;
  float c[4];
  Unpack(color, c);
  f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  f.DepthMask(GL_TRUE);
  f.StencilMask(0xFF);
  f.ClearColor(c[0], c[1], c[2], c[3]);
  f.ClearDepth(z);
  f.ClearStencil(GLint(stencil & 0xFF));
  f.Enable(GL_SCISSOR_TEST);
  // D3D clears the viewport, or the parts of the rectangles inside it.
  LONG vx0 = LONG(m_viewport.dwX), vy0 = LONG(m_viewport.dwY);
  LONG vx1 = vx0 + LONG(m_viewport.dwWidth), vy1 = vy0 + LONG(m_viewport.dwHeight);
  D3DRECT whole{vx0, vy0, vx1, vy1};
  for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
    const D3DRECT& r = count ? rects[i] : whole;
    LONG x0 = std::max({r.x1, vx0, LONG(0)}), y0 = std::max({r.y1, vy0, LONG(0)});
    LONG x1 = std::min({r.x2, vx1, LONG(m_target->width)}), y1 = std::min({r.y2, vy1, LONG(m_target->height)});
    if (x1 <= x0 || y1 <= y0) continue;
    f.Scissor(x0, m_target->height - y1, x1 - x0, y1 - y0);
    f.Clear(bits);
  }
  f.Disable(GL_SCISSOR_TEST);
  return D3D_OK;
}

D3DMATRIX* Device::TransformSlot(D3DTRANSFORMSTATETYPE state) {
  switch (state) {
    case D3DTRANSFORMSTATE_WORLD: return &m_world;
    case D3DTRANSFORMSTATE_VIEW: return &m_view;
    case D3DTRANSFORMSTATE_PROJECTION: return &m_projection;
    default:
      if (state >= D3DTRANSFORMSTATE_TEXTURE0 && state <= D3DTRANSFORMSTATE_TEXTURE7)
        return &m_texture[state - D3DTRANSFORMSTATE_TEXTURE0];
      return nullptr;
  }
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  Record("IDirect3DDevice7::SetTransform", {DWORD(state)}, matrix ? &matrix->m[0][0] : nullptr, matrix ? 16 : 0);
  if (HRESULT hr = Injected("IDirect3DDevice7::SetTransform")) return hr;
  D3DMATRIX* slot = TransformSlot(state);
  if (!slot || !matrix) return DDERR_INVALIDPARAMS;
  *slot = *matrix;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  D3DMATRIX* slot = TransformSlot(state);
  if (!slot || !matrix) return DDERR_INVALIDPARAMS;
  *matrix = *slot;
  return D3D_OK;
}

HRESULT Device::SetViewport(LPD3DVIEWPORT7 viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  Record("IDirect3DDevice7::SetViewport", {viewport->dwX, viewport->dwY, viewport->dwWidth, viewport->dwHeight},
         {viewport->dvMinZ, viewport->dvMaxZ});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetViewport")) return hr;
  if (viewport->dwWidth == 0 || viewport->dwHeight == 0) return DDERR_INVALIDPARAMS;
  m_viewport = *viewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(LPD3DVIEWPORT7 viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  *viewport = m_viewport;
  return D3D_OK;
}

HRESULT Device::SetMaterial(LPD3DMATERIAL7 material) {
  if (!material) return DDERR_INVALIDPARAMS;
  const D3DMATERIAL7& m = *material;
  Record("IDirect3DDevice7::SetMaterial", {},
         {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a,
          m.specular.r, m.specular.g, m.specular.b, m.specular.a, m.emissive.r, m.emissive.g, m.emissive.b,
          m.emissive.a, m.power});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetMaterial")) return hr;
  m_material = m;
  return D3D_OK;
}

HRESULT Device::GetMaterial(LPD3DMATERIAL7 material) {
  if (!material) return DDERR_INVALIDPARAMS;
  *material = m_material;
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  Record("IDirect3DDevice7::SetRenderState", {DWORD(state), value});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetRenderState")) return hr;
  if (DWORD(state) == 0 || DWORD(state) >= kRenderStates) return DDERR_INVALIDPARAMS;
  m_render_states[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
  Record("IDirect3DDevice7::GetRenderState", {DWORD(state)});
  if (!value || DWORD(state) == 0 || DWORD(state) >= kRenderStates) return DDERR_INVALIDPARAMS;
  *value = m_render_states[state];
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) {
  if (!texture || stage >= kStages) return DDERR_INVALIDPARAMS;
  *texture = m_textures[stage];
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) {
  Record("IDirect3DDevice7::SetTexture", {stage, texture ? 1u : 0u});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetTexture")) return hr;
  if (stage >= kStages) return DDERR_INVALIDPARAMS;
  Surface* s = AsSurface(texture);
  if (s && s->role != SurfaceRole::Texture) return DDERR_INVALIDPARAMS;
  if (s) s->AddRef();
  if (m_textures[stage]) m_textures[stage]->Release();
  m_textures[stage] = s;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
  if (!value || stage >= kStages || DWORD(state) == 0 || DWORD(state) >= kStageStates) return DDERR_INVALIDPARAMS;
  *value = m_stage_states[stage][state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  Record("IDirect3DDevice7::SetTextureStageState", {stage, DWORD(state), value});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetTextureStageState")) return hr;
  if (stage >= kStages || DWORD(state) == 0 || DWORD(state) >= kStageStates) return DDERR_INVALIDPARAMS;
  m_stage_states[stage][state] = value;
  if (state == D3DTSS_ADDRESS) {
    m_stage_states[stage][D3DTSS_ADDRESSU] = value;
    m_stage_states[stage][D3DTSS_ADDRESSV] = value;
  }
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertex_count,
                                     LPWORD indices, DWORD index_count, DWORD flags) {
  Record("IDirect3DDevice7::DrawIndexedPrimitive", {DWORD(type), fvf, vertex_count, index_count, flags});
  if (HRESULT hr = Injected("IDirect3DDevice7::DrawIndexedPrimitive")) return hr;
  if (!vertices || !indices || vertex_count == 0 || index_count == 0) return DDERR_INVALIDPARAMS;
  VertexLayout layout;
  if (!LayoutOf(fvf, &layout)) return D3DERR_INVALIDVERTEXFORMAT;
  GLenum mode;
  switch (type) {
    case D3DPT_POINTLIST: mode = GL_POINTS; break;
    case D3DPT_LINELIST: mode = GL_LINES; break;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; break;
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; break;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; break;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; break;
    default: return DDERR_INVALIDPARAMS;
  }
  // An index outside the vertices would read past the caller's memory.
  for (DWORD i = 0; i < index_count; ++i)
    if (indices[i] >= vertex_count) return DDERR_INVALIDPARAMS;
  if (m_target->lost) return DDERR_SURFACELOST;
  if (!PrepareTarget()) return DDERR_GENERIC;
  ApplyStates(layout, static_cast<const uint8_t*>(vertices), vertex_count);
  gl::F().DrawElements(mode, GLsizei(index_count), GL_UNSIGNED_SHORT, indices);
  return D3D_OK;
}

void Device::ApplyStates(const VertexLayout& layout, const uint8_t* base, DWORD vertex_count) {
  const gl::Functions& f = gl::F();
  const DWORD* rs = m_render_states;
  f.Disable(GL_SCISSOR_TEST);
  f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Viewport: D3D counts y from the top of the target.
  const D3DVIEWPORT7& vp = m_viewport;
  f.Viewport(GLint(vp.dwX), GLint(m_target->height) - GLint(vp.dwY) - GLint(vp.dwHeight), GLsizei(vp.dwWidth),
             GLsizei(vp.dwHeight));
  f.DepthRange(vp.dvMinZ, vp.dvMaxZ);

  // Projection: D3D clip depth runs 0..w, GL's -w..w. Pixel centres are left where GL
  // puts them (half-integers): edges on whole pixels cover the same pixels as in D3D, and
  // 1:1 textured quads sample texel centres instead of texel edges.
  D3DMATRIX correction = Identity();
  correction.m[2][2] = 2.0f;
  correction.m[3][2] = -1.0f;
  D3DMATRIX projection = Multiply(m_projection, correction);
  f.MatrixMode(GL_PROJECTION);
  f.LoadMatrixf(&projection.m[0][0]);
  // A row-vector matrix has the memory layout of GL's column-major one.
  f.MatrixMode(GL_MODELVIEW);
  f.LoadMatrixf(&m_view.m[0][0]);
  f.MultMatrixf(&m_world.m[0][0]);

  ApplyLighting(layout.diffuse >= 0);
  if (rs[D3DRENDERSTATE_NORMALIZENORMALS]) f.Enable(GL_NORMALIZE);
  else f.Disable(GL_NORMALIZE);
  f.ShadeModel(rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  DWORD fill = rs[D3DRENDERSTATE_FILLMODE];
  f.PolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);

  if (rs[D3DRENDERSTATE_ALPHABLENDENABLE]) {
    DWORD src = rs[D3DRENDERSTATE_SRCBLEND], dst = rs[D3DRENDERSTATE_DESTBLEND];
    if (src == D3DBLEND_BOTHSRCALPHA) {
      src = D3DBLEND_SRCALPHA;
      dst = D3DBLEND_INVSRCALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
      src = D3DBLEND_INVSRCALPHA;
      dst = D3DBLEND_SRCALPHA;
    }
    f.Enable(GL_BLEND);
    f.BlendFunc(BlendOf(src), BlendOf(dst));
  } else {
    f.Disable(GL_BLEND);
  }
  if (rs[D3DRENDERSTATE_ALPHATESTENABLE]) {
    f.Enable(GL_ALPHA_TEST);
    f.AlphaFunc(CompareOf(rs[D3DRENDERSTATE_ALPHAFUNC]), float(rs[D3DRENDERSTATE_ALPHAREF] & 0xFF) / 255.0f);
  } else {
    f.Disable(GL_ALPHA_TEST);
  }
  // The picture is not mirrored on its way to GL, so screen winding is GL's winding:
  // D3DCULL_CW removes clockwise triangles, which GL calls back faces when CCW is front.
  switch (rs[D3DRENDERSTATE_CULLMODE]) {
    case D3DCULL_CW:
      f.Enable(GL_CULL_FACE);
      f.FrontFace(GL_CCW);
      f.CullFace(GL_BACK);
      break;
    case D3DCULL_CCW:
      f.Enable(GL_CULL_FACE);
      f.FrontFace(GL_CW);
      f.CullFace(GL_BACK);
      break;
    default:
      f.Disable(GL_CULL_FACE);
      break;
  }
  if (m_target->attached_z && rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE) {
    f.Enable(GL_DEPTH_TEST);
    f.DepthFunc(CompareOf(rs[D3DRENDERSTATE_ZFUNC]));
  } else {
    f.Disable(GL_DEPTH_TEST);
  }
  f.DepthMask(rs[D3DRENDERSTATE_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  f.Disable(GL_STENCIL_TEST);
  f.Disable(GL_FOG);

  // Vertex arrays.
  f.EnableClientState(GL_VERTEX_ARRAY);
  f.VertexPointer(3, GL_FLOAT, layout.stride, base);
  if (layout.normal >= 0) {
    f.EnableClientState(GL_NORMAL_ARRAY);
    f.NormalPointer(GL_FLOAT, layout.stride, base + layout.normal);
  } else {
    f.DisableClientState(GL_NORMAL_ARRAY);
    f.Normal3f(0, 0, 1);
  }
  if (layout.diffuse >= 0) {
    f.EnableClientState(GL_COLOR_ARRAY);
    if (gl::HasBgraVertexColors()) {
      // ARGB in a little-endian word is B, G, R, A in memory.
      f.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, layout.stride, base + layout.diffuse);
    } else {
      m_colour_scratch.resize(size_t(vertex_count) * 4);
      for (DWORD i = 0; i < vertex_count; ++i) {
        const uint8_t* p = base + size_t(i) * layout.stride + layout.diffuse;
        uint8_t* q = &m_colour_scratch[size_t(i) * 4];
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
        q[3] = p[3];
      }
      f.ColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colour_scratch.data());
    }
  } else {
    f.DisableClientState(GL_COLOR_ARRAY);
    f.Color4f(1, 1, 1, 1);
  }
  ApplyStages(layout, base);
}

void Device::ApplyLighting(bool vertex_colours) {
  const gl::Functions& f = gl::F();
  const DWORD* rs = m_render_states;
  if (!rs[D3DRENDERSTATE_LIGHTING]) {
    f.Disable(GL_LIGHTING);
    f.Disable(GL_COLOR_MATERIAL);
    return;
  }
  f.Enable(GL_LIGHTING);
  float ambient[4];
  Unpack(rs[D3DRENDERSTATE_AMBIENT], ambient);
  f.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  const D3DMATERIAL7& m = m_material;
  const float diffuse[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a};
  const float amb[4] = {m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a};
  const float specular[4] = {m.specular.r, m.specular.g, m.specular.b, m.specular.a};
  const float emissive[4] = {m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a};
  f.Disable(GL_COLOR_MATERIAL);
  f.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  f.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
  f.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  f.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
  f.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, 128.0f));
  if (rs[D3DRENDERSTATE_COLORVERTEX] && vertex_colours) {
    bool d = rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    bool a = rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    bool e = rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
    GLenum mode = d && a ? GL_AMBIENT_AND_DIFFUSE : d ? GL_DIFFUSE : a ? GL_AMBIENT : e ? GL_EMISSION : 0;
    if (mode) {
      f.ColorMaterial(GL_FRONT_AND_BACK, mode);
      f.Enable(GL_COLOR_MATERIAL);
    }
  }
}

void Device::ApplySampler(const DWORD* st, const Surface* texture) {
  const gl::Functions& f = gl::F();
  const SurfaceGroup& g = *texture->group;
  DWORD mag = st[D3DTSS_MAGFILTER], min = st[D3DTSS_MINFILTER], mip = st[D3DTSS_MIPFILTER];
  bool min_linear = min != D3DTFN_POINT;
  bool use_mips = mip != D3DTFP_NONE && g.members.size() > 1 && g.texture_complete;
  GLint min_filter;
  if (!use_mips) min_filter = min_linear ? GL_LINEAR : GL_NEAREST;
  else if (mip == D3DTFP_POINT) min_filter = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else min_filter = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressOf(st[D3DTSS_ADDRESSU]));
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressOf(st[D3DTSS_ADDRESSV]));
  int base = int(std::min<DWORD>(st[D3DTSS_MAXMIPLEVEL], DWORD(g.members.size() - 1)));
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
  if (gl::HasAnisotropy()) {
    bool anisotropic = mag == D3DTFG_ANISOTROPIC || min == D3DTFN_ANISOTROPIC;
    DWORD level = anisotropic ? std::clamp<DWORD>(st[D3DTSS_MAXANISOTROPY], 1, DWORD(gl::MaxAnisotropy())) : 1;
    f.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(level));
  }
}

void Device::ApplyStages(const VertexLayout& layout, const uint8_t* base) {
  const gl::Functions& f = gl::F();
  int units = std::min(kStages, gl::MaxTextureUnits());
  bool enabled = true;
  float factor[4];
  Unpack(m_render_states[D3DRENDERSTATE_TEXTUREFACTOR], factor);
  for (int i = 0; i < units; ++i) {
    f.ActiveTexture(GL_TEXTURE0 + i);
    f.ClientActiveTexture(GL_TEXTURE0 + i);
    const DWORD* st = m_stage_states[i];
    enabled = enabled && st[D3DTSS_COLOROP] != D3DTOP_DISABLE;
    if (!enabled) {
      f.Disable(GL_TEXTURE_2D);
      f.DisableClientState(GL_TEXTURE_COORD_ARRAY);
      continue;
    }
    Surface* texture = m_textures[i];
    // A stage without a texture reads its texture argument as opaque white.
    bool bound = texture && texture->BindTexture();
    if (bound) ApplySampler(st, texture);
    else f.BindTexture(GL_TEXTURE_2D, WhiteTexture());
    f.Enable(GL_TEXTURE_2D);

    f.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    f.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    Combiner(false, st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2]);
    Combiner(true, st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2]);

    // Texture transform. Two-dimensional coordinates act as (u, v, 1), so the third row
    // of the matrix is the offset; GL's (s, t, 0, 1) finds it in the fourth.
    f.MatrixMode(GL_TEXTURE);
    if ((st[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) == D3DTTFF_DISABLE) {
      f.LoadIdentity();
    } else {
      D3DMATRIX m = m_texture[i];
      for (int c = 0; c < 3; ++c) m.m[3][c] = m.m[2][c];
      m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
      m.m[3][3] = 1.0f;
      f.LoadMatrixf(&m.m[0][0]);
    }
    f.MatrixMode(GL_MODELVIEW);

    int set = int(st[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    if (set < layout.tex_count) {
      f.EnableClientState(GL_TEXTURE_COORD_ARRAY);
      f.TexCoordPointer(2, GL_FLOAT, layout.stride, base + layout.tex + 8 * set);
    } else {
      f.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  f.ActiveTexture(GL_TEXTURE0);
  f.ClientActiveTexture(GL_TEXTURE0);
}

IDirect3DDevice7* NewDevice(Direct3D* d3d, const RenderDeviceInfo& info, Surface* target) {
  return new Device(d3d, info, target);
}

// ---- Direct3D --------------------------------------------------------------------------
Direct3D::Direct3D(DirectDraw* o) : owner(o) {
  owner->AddRef();
  ++LiveCounts().direct3d;
}

Direct3D::~Direct3D() {
  --LiveCounts().direct3d;
  owner->Release();
}

HRESULT Direct3D::QueryInterface(REFIID riid, LPVOID* object) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (riid == IID_IDirect3D7) {
    AddRef();
    *object = static_cast<IDirect3D7*>(this);
    return D3D_OK;
  }
  return E_NOINTERFACE;
}

ULONG Direct3D::AddRef() { return ULONG(++refs); }

ULONG Direct3D::Release() { return platform::ReleaseReference(refs, [this] { delete this; }); }

HRESULT Direct3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) {
  Record("IDirect3D7::EnumDevices", {});
  if (!callback) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirect3D7::EnumDevices")) return hr;
  for (const RenderDeviceInfo& device : owner->Driver().devices) {
    std::vector<char> description(device.description.begin(), device.description.end());
    description.push_back('\0');
    std::vector<char> name(device.name.begin(), device.name.end());
    name.push_back('\0');
    D3DDEVICEDESC7 desc = device.desc;
    if (callback(description.data(), name.data(), &desc, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT Direct3D::CreateDevice(REFCLSID device_guid, LPDIRECTDRAWSURFACE7 target, LPDIRECT3DDEVICE7* device) {
  bool hardware = device_guid == IID_IDirect3DTnLHalDevice || device_guid == IID_IDirect3DHALDevice;
  Record("IDirect3D7::CreateDevice", {hardware ? 1u : 0u});
  if (!device) return DDERR_INVALIDPARAMS;
  *device = nullptr;
  if (HRESULT hr = Injected("IDirect3D7::CreateDevice")) return hr;
  Surface* s = AsSurface(target);
  if (!s || s->group->owner != owner) return DDERR_INVALIDPARAMS;
  if (!s->IsRenderTarget()) return DDERR_INVALIDCAPS;
  const RenderDeviceInfo* info = nullptr;
  DriverInfo driver = owner->Driver();
  for (const RenderDeviceInfo& d : driver.devices)
    if (d.desc.deviceGUID == device_guid) info = &d;
  if (!info) return DDERR_INVALIDPARAMS;
  if (!gl::Activate(owner->Window()) || !s->BindAsTarget()) return DDERR_GENERIC;
  *device = NewDevice(this, *info, s);
  return D3D_OK;
}

HRESULT Direct3D::EnumZBufferFormats(REFCLSID, LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  Record("IDirect3D7::EnumZBufferFormats", {});
  if (!callback) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirect3D7::EnumZBufferFormats")) return hr;
  for (Format format : {Format::Z16, Format::Z24S8}) {
    DDPIXELFORMAT pf = PixelFormatOf(format);
    if (callback(&pf, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT Direct3D::EvictManagedTextures() { return D3D_OK; }

}  // namespace platform::ddraw
