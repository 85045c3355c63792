// The fixed-function device: its interface, its render states, stage states, transforms,
// viewport and material. Its drawing is in gl_device.cpp.
#include <algorithm>
#include <vector>

#include "platform/internal/d3d7_state.h"
#include "platform/internal/ddraw_objects.h"
#include "platform/internal/gl_context.h"
#include "platform/internal/gl_device.h"
#include "platform/internal/reference_count.h"

namespace platform::ddraw {
namespace {
// Derives byte offsets from the fixed order of a flexible vertex: position, normal, diffuse,
// specular, texture coordinates. XYZ with a normal, a diffuse colour and two coordinate sets puts
// the normal at 12, diffuse at 24 and the coordinates at 28, with a stride of 44. Positions other
// than plain XYZ are refused, and *out is written only on success.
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
  // The specular colour gets no offset of its own, but its four bytes must be counted or the
  // texture coordinates would be read from the wrong place.
  if (fvf & D3DFVF_SPECULAR) l.stride += 4;
  l.tex_count = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  // The count field of the format can hold larger numbers than the eight sets a vertex may have.
  if (l.tex_count > 8) return false;
  l.tex = l.stride;
  // Each set counts as two floats, so 8 bytes.
  l.stride += 8 * l.tex_count;
  *out = l;
  return true;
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
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertex_count, LPWORD indices,
                               DWORD index_count, DWORD flags) override;
  HRESULT GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) override;
  HRESULT SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;

 private:
  D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
  bool PrepareTarget();
  void FullViewport();

  // Holds a reference from the constructor to the destructor, so the object outlives its device.
  Direct3D* m_d3d;
  // Starts at 1: that reference belongs to whoever created the device.
  int m_refs = 1;
  RenderDeviceInfo m_info;
  DeviceState m_state;
  // Enforces the pairing of BeginScene and EndScene; clearing and drawing do not consult it.
  bool m_in_scene = false;
  std::vector<uint8_t> m_colour_scratch;
  // The hash of the state's values, for the frame's hash; made again after a change.
  bool m_state_hashed = false;
  // Meaningful only while m_state_hashed is true. DrawIndexedPrimitive refreshes it when the frame
  // is being hashed.
  uint64_t m_state_hash = 0;
};

// Fills in the state a caller may rely on without setting it first. The target must not be null:
// its depth attachment, size and reference count are all used here.
Device::Device(Direct3D* d3d, const RenderDeviceInfo& info, Surface* target) : m_d3d(d3d), m_info(info) {
  m_state.target = target;
  // A new device (the engine's reset makes one) starts with nothing taken as sent.
  gl::InvalidateDrawState();
  ++LiveCounts().devices;
  m_d3d->AddRef();
  // The destructor gives both references back; SetRenderTarget moves this one to the new surface.
  m_state.target->AddRef();
  DWORD* rs = m_state.render_states;
  rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
  // Depth testing starts enabled only if a depth surface is already attached. The choice is made
  // once, and SetRenderTarget does not revisit it.
  rs[D3DRENDERSTATE_ZENABLE] = target->attached_z ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
  rs[D3DRENDERSTATE_LASTPIXEL] = TRUE;
  // ONE and ZERO make the source replace the destination, so turning blending on without choosing
  // factors changes nothing.
  rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
  rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Opaque white, the neutral value when a stage modulates by the factor.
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
    DWORD* st = m_state.stage_states[i];
    // Only stage 0 starts enabled. It multiplies the texture with the current colour, which at the
    // first stage is the diffuse colour, while its alpha comes from the texture alone.
    st[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the coordinate set of its own number, so stage 1 reads set 1.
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
  // Reads the target's size, so m_state.target has to be set by now.
  FullViewport();
}

Device::~Device() {
  m_state.target->group->owner->repeat.Flush();  // recorded draws use this device's target
  // Gives back the references SetTexture took. This and the target's release come after the flush,
  // since either may drop the last reference to a surface.
  for (Surface*& t : m_state.textures)
    if (t) t->Release();
  m_state.target->Release();
  m_d3d->Release();
  --LiveCounts().devices;
}

// Covers the whole target with the depth range 0 to 1. It leaves m_state_hashed alone, so a caller
// that changes a live device must clear the flag itself.
void Device::FullViewport() {
  m_state.viewport = {0, 0, DWORD(m_state.target->width), DWORD(m_state.target->height), 0.0f, 1.0f};
}

HRESULT Device::QueryInterface(REFIID, LPVOID* object) {
  // The pointer is nulled so that a caller ignoring the result does not go on with a stale one.
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ULONG(++m_refs); }

ULONG Device::Release() {
  // The deletion takes m_refs away with the object, so nothing here may touch a member after this
  // call.
  return platform::ReleaseReference(m_refs, [this] { delete this; });
}

HRESULT Device::GetCaps(LPD3DDEVICEDESC7 desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  *desc = m_info.desc;
  return D3D_OK;
}

HRESULT Device::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  // Recorded before the checks, so a refused call is recorded as well. SetViewport and SetMaterial
  // have to test for null first, because they record the values pointed to.
  Record("IDirect3DDevice7::EnumTextureFormats", {});
  if (!callback) return DDERR_INVALIDPARAMS;
  // A nonzero result stands in for the call's own and returns before any work is done; the other
  // methods that ask Injected follow the same pattern.
  if (HRESULT hr = Injected("IDirect3DDevice7::EnumTextureFormats")) return hr;
  for (Format format : {Format::ARGB8888, Format::XRGB8888, Format::RGB565, Format::ARGB1555, Format::ARGB4444}) {
    DDPIXELFORMAT pf = PixelFormatOf(format);
    // Cancelling ends the list early but still counts as success. The format is a local, so the
    // callback must copy it to keep it.
    if (callback(&pf, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  Record("IDirect3DDevice7::BeginScene", {});
  if (HRESULT hr = Injected("IDirect3DDevice7::BeginScene")) return hr;
  if (m_in_scene) return D3DERR_SCENE_IN_SCENE;
  // Tested before the flag is set, so a refused BeginScene needs no EndScene.
  if (m_state.target->lost) return DDERR_SURFACELOST;
  m_in_scene = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  Record("IDirect3DDevice7::EndScene", {});
  if (HRESULT hr = Injected("IDirect3DDevice7::EndScene")) return hr;
  if (!m_in_scene) return D3DERR_SCENE_NOT_IN_SCENE;
  // Cleared before the test for a lost target: a scene whose surface was lost midway is still
  // closed, and the next BeginScene is not refused as nested.
  m_in_scene = false;
  if (m_state.target->lost) return DDERR_SURFACELOST;
  return D3D_OK;
}

HRESULT Device::GetDirect3D(LPDIRECT3D7* d3d) {
  if (!d3d) return DDERR_INVALIDPARAMS;
  // The caller gets a reference of its own and must release it.
  m_d3d->AddRef();
  *d3d = m_d3d;
  return D3D_OK;
}

HRESULT Device::SetRenderTarget(LPDIRECTDRAWSURFACE7 surface, DWORD flags) {
  Record("IDirect3DDevice7::SetRenderTarget", {flags});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetRenderTarget")) return hr;
  Surface* s = AsSurface(surface);
  // The new target must belong to the same DirectDraw object, since the window and the frame
  // repeat are reached through the target's owner.
  if (!s || !s->IsRenderTarget() || s->group->owner != m_state.target->group->owner) return DDERR_INVALIDPARAMS;
  if (s != m_state.target) s->group->owner->repeat.Disturb();
  // Cleared even when the same surface is set again, because the viewport is reset below.
  m_state_hashed = false;
  // Taken before the old reference is dropped: if s is already the target and the device holds its
  // last reference, the reverse order would destroy it.
  s->AddRef();
  m_state.target->Release();
  m_state.target = s;
  // A narrower viewport does not survive this call; callers have to set it again afterwards.
  FullViewport();
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(LPDIRECTDRAWSURFACE7* surface) {
  if (!surface) return DDERR_INVALIDPARAMS;
  m_state.target->AddRef();
  *surface = m_state.target;
  return D3D_OK;
}

// Makes the target ready for OpenGL work. Clear and DrawIndexedPrimitive call it after their
// checks and give up with DDERR_GENERIC when it fails.
bool Device::PrepareTarget() {
  Surface* target = m_state.target;
  // Drawn in its window and presented, the target is drawn on without a full clear: what it
  // held is wanted, so it gets a store of its own.
  if (target->in_window && target->presented_since_clear) target->KeepApart();
  // The order matters: the target is bound only once the window's context is active.
  return gl::Activate(target->group->owner->Window()) && target->BindAsTarget();
}

HRESULT Device::Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) {
  Record("IDirect3DDevice7::Clear", {count, flags, color, stencil}, {z});
  if (HRESULT hr = Injected("IDirect3DDevice7::Clear")) return hr;
  // A count of 0 needs no rectangles and clears the whole viewport.
  if (count && !rects) return DDERR_INVALIDPARAMS;
  if (m_state.target->lost) return DDERR_SURFACELOST;
  // Comes before PrepareTarget, which decides from the target's window flags whether it needs its
  // own store, so the surface learns of the clear first.
  m_state.target->ConsiderWindow(count, rects, flags, m_state.viewport);
  if (!PrepareTarget()) return DDERR_GENERIC;
  FrameRepeat& repeat = m_state.target->group->owner->repeat;
  // While the frame is hashed, the clear goes into the hash. If it is also being recorded, it is
  // kept instead of carried out, so D3D_OK then means accepted, not yet drawn.
  if (repeat.hashing()) {
    repeat.FoldClear(m_state, count, rects, flags, color, z, stencil);
    if (repeat.recording()) {
      repeat.RecordClear(m_state, count, rects, flags, color, z, stencil);
      return D3D_OK;
    }
  }
  ClearTarget(m_state, count, rects, flags, color, z, stencil);
  return D3D_OK;
}

// Points into m_state, so a write through the result changes the device.
// D3DTRANSFORMSTATE_TEXTURE2 gives texture[2]; a state without a slot gives null, which
// SetTransform and GetTransform report as DDERR_INVALIDPARAMS.
D3DMATRIX* Device::TransformSlot(D3DTRANSFORMSTATETYPE state) {
  switch (state) {
    case D3DTRANSFORMSTATE_WORLD: return &m_state.world;
    case D3DTRANSFORMSTATE_VIEW: return &m_state.view;
    case D3DTRANSFORMSTATE_PROJECTION: return &m_state.projection;
    default:
      if (state >= D3DTRANSFORMSTATE_TEXTURE0 && state <= D3DTRANSFORMSTATE_TEXTURE7)
        return &m_state.texture[state - D3DTRANSFORMSTATE_TEXTURE0];
      return nullptr;
  }
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  // Recording comes before the null check, so a null matrix is passed on with a length of 0.
  Record("IDirect3DDevice7::SetTransform", {DWORD(state)}, matrix ? &matrix->m[0][0] : nullptr, matrix ? 16 : 0);
  if (HRESULT hr = Injected("IDirect3DDevice7::SetTransform")) return hr;
  D3DMATRIX* slot = TransformSlot(state);
  if (!slot || !matrix) return DDERR_INVALIDPARAMS;
  *slot = *matrix;
  m_state_hashed = false;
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
  // An empty viewport is refused and the previous one stays in force.
  if (viewport->dwWidth == 0 || viewport->dwHeight == 0) return DDERR_INVALIDPARAMS;
  m_state.viewport = *viewport;
  m_state_hashed = false;
  return D3D_OK;
}

HRESULT Device::GetViewport(LPD3DVIEWPORT7 viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  *viewport = m_state.viewport;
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
  m_state.material = m;
  m_state_hashed = false;
  return D3D_OK;
}

HRESULT Device::GetMaterial(LPD3DMATERIAL7 material) {
  if (!material) return DDERR_INVALIDPARAMS;
  *material = m_state.material;
  return D3D_OK;
}

// Only stores the value. It takes effect when a later clear or draw is handed m_state.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  Record("IDirect3DDevice7::SetRenderState", {DWORD(state), value});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetRenderState")) return hr;
  // State 0 does not exist, and the upper bound keeps the index inside the array.
  if (DWORD(state) == 0 || DWORD(state) >= kRenderStates) return DDERR_INVALIDPARAMS;
  m_state.render_states[state] = value;
  // Old and new values are not compared: setting an equal value costs one more hash but cannot
  // leave a stale one.
  m_state_hashed = false;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
  Record("IDirect3DDevice7::GetRenderState", {DWORD(state)});
  if (!value || DWORD(state) == 0 || DWORD(state) >= kRenderStates) return DDERR_INVALIDPARAMS;
  *value = m_state.render_states[state];
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) {
  if (!texture || stage >= kStages) return DDERR_INVALIDPARAMS;
  *texture = m_state.textures[stage];
  // An empty stage gives null and still succeeds; otherwise the caller owns the added reference.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) {
  Record("IDirect3DDevice7::SetTexture", {stage, texture ? 1u : 0u});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetTexture")) return hr;
  if (stage >= kStages) return DDERR_INVALIDPARAMS;
  Surface* s = AsSurface(texture);
  // A null surface passes this test and unbinds the stage.
  if (s && s->role != SurfaceRole::Texture) return DDERR_INVALIDPARAMS;
  // As with the render target, the new reference comes first so that rebinding the same texture
  // cannot destroy it.
  if (s) s->AddRef();
  if (m_state.textures[stage]) m_state.textures[stage]->Release();
  // m_state_hashed is left as it is, so a changed texture has to reach the frame's hash through
  // FoldDraw, which gets m_state beside the stored hash.
  m_state.textures[stage] = s;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
  if (!value || stage >= kStages || DWORD(state) == 0 || DWORD(state) >= kStageStates) return DDERR_INVALIDPARAMS;
  *value = m_state.stage_states[stage][state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  Record("IDirect3DDevice7::SetTextureStageState", {stage, DWORD(state), value});
  if (HRESULT hr = Injected("IDirect3DDevice7::SetTextureStageState")) return hr;
  if (stage >= kStages || DWORD(state) == 0 || DWORD(state) >= kStageStates) return DDERR_INVALIDPARAMS;
  m_state.stage_states[stage][state] = value;
  m_state_hashed = false;
  // The combined state sets both axes. A later change to U or V alone leaves the combined value as
  // it was, so reading it back gives what was last set through it.
  if (state == D3DTSS_ADDRESS) {
    m_state.stage_states[stage][D3DTSS_ADDRESSU] = value;
    m_state.stage_states[stage][D3DTSS_ADDRESSV] = value;
  }
  return D3D_OK;
}

// Checks the whole call, then folds it into the frame's hash if there is one, and finally either
// records the draw or carries it out at once.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertex_count,
                                     LPWORD indices, DWORD index_count, DWORD flags) {
  Record("IDirect3DDevice7::DrawIndexedPrimitive", {DWORD(type), fvf, vertex_count, index_count, flags});
  if (HRESULT hr = Injected("IDirect3DDevice7::DrawIndexedPrimitive")) return hr;
  if (!vertices || !indices || vertex_count == 0 || index_count == 0) return DDERR_INVALIDPARAMS;
  VertexLayout layout;
  if (!LayoutOf(fvf, &layout)) return D3DERR_INVALIDVERTEXFORMAT;
  if (!SupportsPrimitive(type)) return DDERR_INVALIDPARAMS;
  // An index outside the vertices would read past the caller's memory. Only the vertices up
  // to the highest index are read, so only those are hashed, kept and sent: text passes its
  // whole buffer of 4096 vertices with each draw, of which it uses a few dozen.
  DWORD used = 0;
  for (DWORD i = 0; i < index_count; ++i) {
    if (indices[i] >= vertex_count) return DDERR_INVALIDPARAMS;
    // Indices 0, 1, 2, 2, 1, 3 give 4, so with a stride of 24 only 96 bytes are hashed. The
    // addition is done in DWORD because index 65535 plus one does not fit a WORD.
    used = std::max<DWORD>(used, DWORD(indices[i]) + 1);
  }
  if (m_state.target->lost) return DDERR_SURFACELOST;
  // Comes after every argument check, so a refused draw leaves the target and the context
  // untouched.
  if (!PrepareTarget()) return DDERR_GENERIC;
  const auto* bytes = static_cast<const uint8_t*>(vertices);
  FrameRepeat& repeat = m_state.target->group->owner->repeat;
  if (repeat.hashing()) {
    // Made only when needed, so a run of draws with no state change between them shares one hash.
    if (!m_state_hashed) {
      m_state_hash = FrameRepeat::StateHash(m_state);
      m_state_hashed = true;
    }
    repeat.FoldDraw(m_state, m_state_hash, type, fvf, bytes, size_t(used) * layout.stride, indices, index_count);
    if (repeat.recording()) {
      // The caller may reuse its arrays once this returns, so the recording has to hold copies of
      // the vertices and indices.
      repeat.RecordDraw(m_state, type, layout, bytes, used, indices, index_count);
      return D3D_OK;
    }
  }
  // The scratch buffer belongs to the device, so its storage can serve one draw after another.
  DrawIndexed(m_state, type, layout, bytes, used, indices, index_count, m_colour_scratch);
  return D3D_OK;
}

// The device comes back with one reference, which the caller must release.
IDirect3DDevice7* NewDevice(Direct3D* d3d, const RenderDeviceInfo& info, Surface* target) {
  return new Device(d3d, info, target);
}

}  // namespace platform::ddraw
