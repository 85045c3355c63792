// The fixed-function pipeline of the Direct3D device, executed with OpenGL: the device's
// state applied to the context, clears and indexed draws.
#include "platform/internal/gl_device.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/internal/ddraw_objects.h"
#include "platform/internal/gl_context.h"
#include "platform/internal/gl_functions.h"

namespace platform::ddraw {
// Turns Direct3D device state into fixed-function OpenGL calls. A draw first settles its primitive
// type, then brings the viewport, matrices, lighting, fixed states, vertex arrays and texture
// stages into line, and only then issues the indexed draw. One static record mirrors what draws
// last sent, so each step compares before it calls GL; the record is dropped when the draw-state
// epoch moves. Clears write GL state directly, then put the scissor back and correct the record's
// depth mask. The clip rectangle is kept apart from the record, so it outlives an epoch change.
// Matrices follow the row-vector convention: in a product the left one acts first.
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

namespace {
// The OpenGL primitive of a Direct3D one; false for a type that has none.
bool ModeOf(D3DPRIMITIVETYPE type, GLenum* mode) {
  switch (type) {
    case D3DPT_POINTLIST: *mode = GL_POINTS; return true;
    case D3DPT_LINELIST: *mode = GL_LINES; return true;
    case D3DPT_LINESTRIP: *mode = GL_LINE_STRIP; return true;
    case D3DPT_TRIANGLELIST: *mode = GL_TRIANGLES; return true;
    case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; return true;
    case D3DPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; return true;
    // The output is left unset here, so a caller may use it only after a true result.
    default: return false;
  }
}
// D3DCOLOR packs alpha, red, green and blue from the top byte down, and the result is in GL's R,
// G, B, A order. For example 0x80FF0000 gives {1, 0, 0, 0.502}.
void Unpack(D3DCOLOR c, float out[4]) {
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

// Maps a single blend factor; anything unlisted becomes GL_ONE. The two BOTH* values set source
// and destination together, so ApplyStates splits them up before calling this.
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

// Serves both the alpha test and the depth test. A value outside the list passes everything, as
// D3DCMP_ALWAYS does.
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

// Plain wrapping and any unlisted value end up as GL_REPEAT.
GLint AddressOf(DWORD address) {
  switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// What the draws last sent to the context, so that a draw sends only what changed. It is
// one context's state: the whole of it is dropped when the epoch moves on (gl_context.h).
struct Sent {
  // The value of gl::DrawStateEpoch that the rest of the record belongs to; Current compares it at
  // the start of each draw.
  unsigned epoch = 0;
  D3DVIEWPORT7 viewport{};
  // No surface has a height of -1, so the first draw after a reset sends its viewport. The height
  // is kept because the flipped y of the viewport depends on it.
  int target_height = -1;
  // A false "known" flag means GL's value cannot be relied on, so the state is sent whatever the
  // stored copy says. The zeroed copies beside these flags are not GL's defaults.
  bool matrices_known = false;
  D3DMATRIX projection{};
  D3DMATRIX view{};
  D3DMATRIX world{};
  // Lighting: its render states, the material and whether vertices bring colours.
  bool lighting_known = false;
  // Holds the render states in the order of the key built in ApplyLighting, and is compared
  // bytewise, so the two must keep the same layout.
  DWORD lighting[6] = {};
  D3DMATERIAL7 material{};
  bool vertex_colours = false;
  // The other fixed-function states, as they were sent.
  bool fixed_known = false;
  // The slots are numbered by the table in ApplyStates, and the slot lists passed to its changed
  // lambda use the same numbers.
  GLenum fixed[16] = {};
  // Client arrays.
  bool normal_array = false, colour_array = false, arrays_known = false;
  // Selected texture unit for server state and for client arrays, which GL tracks separately. The
  // value -1 matches no unit, so the first selection after a reset is always sent.
  int active_unit = -1, client_unit = -1;
  struct Unit {
    bool known = false;
    bool enabled = false;
    // The name bound to this unit, which is the white texture's when the stage has none of its
    // own.
    GLuint texture = 0;
    DWORD combiner[7] = {};  // colour op, args, alpha op, args, texture factor
    bool transform_on = false;
    // The device's matrix as given, before ApplyStages rearranges it for GL, so that it can be
    // compared directly with the state.
    D3DMATRIX transform{};
    // Whether the coordinate array is switched on for this unit. It is separate from enabled,
    // since a textured stage may name a coordinate set the vertices do not have.
    bool coords = false;
  } units[kStages];
};

// A function-local static, so there is one record for the process, to match the one context.
Sent& S() {
  static Sent sent;
  return sent;
}

// The rectangle clears and draws are held to (ClipDrawing), in GL's rows.
struct Clip {
  bool on = false;
  // The lower left corner in GL's upward-counting rows, as glScissor wants it, while rect keeps
  // the same area with y from the top for ClearTarget to intersect with.
  GLint x = 0, y = 0;
  GLsizei width = 0, height = 0;
  RECT rect{};  // y from the top
} g_clip;

// Sends the current clip unconditionally; the scissor is not part of the Sent record, so whoever
// changes it must put it back.
void ScissorToClip() {
  gl::F().Enable(GL_SCISSOR_TEST);
  gl::F().Scissor(g_clip.x, g_clip.y, g_clip.width, g_clip.height);
}

// Starts a draw: forgets everything when something else changed the context since.
Sent& Current() {
  Sent& s = S();
  unsigned epoch = gl::DrawStateEpoch();
  if (s.epoch != epoch) {
    // Resetting the record clears all the known flags, which makes the coming draw send
    // everything. The epoch is only looked at here, so one that moves in the middle of a draw
    // takes effect at the next draw or clear.
    s = Sent{};
    s.epoch = epoch;
  }
  return s;
}

// Compares bytes, not values: 0.0f and -0.0f count as different, which costs a needless send but
// never misses a change.
bool Same(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// Selects the unit that texture binding, TexEnv, texture matrix and enable calls act on. All
// selections in the draw path go through here, as a direct ActiveTexture call would leave
// active_unit stale.
void ActiveUnit(Sent& s, int unit) {
  if (s.active_unit == unit) return;
  gl::F().ActiveTexture(GLenum(GL_TEXTURE0 + unit));
  s.active_unit = unit;
}

// The counterpart of ActiveUnit for TexCoordPointer and the coordinate array switch, which follow
// the client unit and ignore the active one.
void ClientUnit(Sent& s, int unit) {
  if (s.client_unit == unit) return;
  gl::F().ClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
  s.client_unit = unit;
}

// Made on first use and kept. Creating it binds it to whichever unit is active, so ApplyStages
// selects the stage's own unit first; otherwise another unit's binding would change unrecorded.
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

// Sets one input of the active unit's combiner: where it comes from and which part of it is read.
// The slot runs from 0 to 2, and slot 2 is the weight of an interpolation.
void CombinerSource(bool alpha, int slot, GLenum source, GLenum operand) {
  static const GLenum kRgbSource[3] = {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB};
  static const GLenum kRgbOperand[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
  static const GLenum kAlphaSource[3] = {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA};
  static const GLenum kAlphaOperand[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
  const gl::Functions& f = gl::F();
  f.TexEnvi(GL_TEXTURE_ENV, alpha ? kAlphaSource[slot] : kRgbSource[slot], GLint(source));
  f.TexEnvi(GL_TEXTURE_ENV, alpha ? kAlphaOperand[slot] : kRgbOperand[slot], GLint(operand));
}

// GL_TEXTURE means the texture of the unit being set up, GL_PREVIOUS the result of the unit before
// it, and GL_CONSTANT the environment colour, into which ApplyStages puts the texture factor.
GLenum SourceOf(DWORD arg) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: return GL_PREVIOUS;
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    default: return GL_PRIMARY_COLOR;  // diffuse (and specular, which has no source of its own here)
  }
}

// Only the selector bits name the source; the complement and alpha-replicate modifiers become the
// operand. For example D3DTA_TEXTURE | D3DTA_COMPLEMENT in the colour half reads one minus the
// texture's colour.
void CombinerArgument(bool alpha, int slot, DWORD arg) {
  bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  GLenum operand;
  // The alpha half accepts only alpha operands in GL, so it takes this branch whether or not the
  // argument asks for alpha replication.
  if (alpha || (arg & D3DTA_ALPHAREPLICATE)) operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  else operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  CombinerSource(alpha, slot, SourceOf(arg), operand);
}

// One half (colour or alpha) of a stage's combiner.
void Combiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2) {
  const gl::Functions& f = gl::F();
  // The defaults describe a plain modulate of two arguments, so the cases below set only what
  // differs from it.
  GLenum mode = GL_MODULATE;
  int scale = 1;
  // All bits set marks "no interpolation", because D3DTA_DIFFUSE is itself zero and could not
  // serve as the empty value.
  DWORD blend_source = 0xFFFFFFFF;  // the D3DTA_* whose alpha weights an interpolation
  bool two_args = true;
  switch (op) {
    case D3DTOP_DISABLE:
      // Only reached for alpha: the previous stage's alpha passes through.
      mode = GL_REPLACE;
      arg1 = D3DTA_CURRENT;
      two_args = false;
      break;
    case D3DTOP_SELECTARG1:
      mode = GL_REPLACE;
      two_args = false;
      break;
    case D3DTOP_SELECTARG2:
      mode = GL_REPLACE;
      // GL_REPLACE reads slot 0 only, so the second argument is moved into the first place.
      arg1 = arg2;
      two_args = false;
      break;
    case D3DTOP_MODULATE2X: scale = 2; break;
    case D3DTOP_MODULATE4X: scale = 4; break;
    case D3DTOP_ADD:
    case D3DTOP_ADDSMOOTH: mode = GL_ADD; break;
    case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X:
      mode = GL_ADD_SIGNED;
      scale = 2;
      break;
    case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    case D3DTOP_BLENDDIFFUSEALPHA:
      // GL computes slot0 * w + slot1 * (1 - w), the same order as Direct3D's blend of arg1 over
      // arg2. With a weight of 0.25, a quarter of arg1 is added to three quarters of arg2.
      mode = GL_INTERPOLATE;
      blend_source = D3DTA_DIFFUSE;
      break;
    case D3DTOP_BLENDTEXTUREALPHA:
      mode = GL_INTERPOLATE;
      blend_source = D3DTA_TEXTURE;
      break;
    case D3DTOP_BLENDFACTORALPHA:
      mode = GL_INTERPOLATE;
      blend_source = D3DTA_TFACTOR;
      break;
    case D3DTOP_BLENDCURRENTALPHA:
      mode = GL_INTERPOLATE;
      blend_source = D3DTA_CURRENT;
      break;
    default: break;  // MODULATE and the operations without a combiner form
  }
  f.TexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, GLint(mode));
  CombinerArgument(alpha, 0, arg1);
  if (two_args) CombinerArgument(alpha, 1, arg2);
  // An interpolation is weighted by an alpha, in the colour half too.
  if (blend_source != 0xFFFFFFFF) CombinerSource(alpha, 2, SourceOf(blend_source), GL_SRC_ALPHA);
  // Sent even when it is 1, since the unit may still hold a 2 or 4 from an earlier operation.
  f.TexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

// Brings lighting and material into line with the state. It returns early when nothing that
// matters has changed; vertex_colours counts as part of the state because it decides whether the
// material may follow the vertices.
void ApplyLighting(Sent& sent, const DeviceState& state, bool vertex_colours) {
  const gl::Functions& f = gl::F();
  const DWORD* rs = state.render_states;
  const DWORD key[6] = {rs[D3DRENDERSTATE_LIGHTING],
                        rs[D3DRENDERSTATE_AMBIENT],
                        rs[D3DRENDERSTATE_COLORVERTEX],
                        rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE],
                        rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE],
                        rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE]};
  // Material changes are ignored while lighting is off, as they cannot show. Turning lighting on
  // changes key[0], which fails this test and sends the material then.
  if (sent.lighting_known && Same(key, sent.lighting, sizeof key) && sent.vertex_colours == vertex_colours &&
      (!key[0] || Same(&state.material, &sent.material, sizeof state.material)))
    return;
  std::memcpy(sent.lighting, key, sizeof key);
  sent.material = state.material;
  sent.vertex_colours = vertex_colours;
  sent.lighting_known = true;
  if (!rs[D3DRENDERSTATE_LIGHTING]) {
    f.Disable(GL_LIGHTING);
    f.Disable(GL_COLOR_MATERIAL);
    return;
  }
  f.Enable(GL_LIGHTING);
  float ambient[4];
  Unpack(rs[D3DRENDERSTATE_AMBIENT], ambient);
  f.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  const D3DMATERIAL7& m = state.material;
  const float diffuse[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a};
  const float amb[4] = {m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a};
  const float specular[4] = {m.specular.r, m.specular.g, m.specular.b, m.specular.a};
  const float emissive[4] = {m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a};
  // While colour material is on, GL takes the tracked parameters from the current colour and
  // ignores Materialfv for them, so it must go off before the material is written.
  f.Disable(GL_COLOR_MATERIAL);
  f.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  f.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
  f.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  f.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
  // GL accepts a shininess from 0 to 128 only and raises an error otherwise, leaving the old value
  // in place.
  f.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, 128.0f));
  if (rs[D3DRENDERSTATE_COLORVERTEX] && vertex_colours) {
    bool d = rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    bool a = rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    bool e = rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
    // GL tracks one selection at a time. Diffuse and ambient have a joint mode and win over
    // emission, which is chosen only when neither of them comes from the vertex colour.
    GLenum mode = d && a ? GL_AMBIENT_AND_DIFFUSE : d ? GL_DIFFUSE : a ? GL_AMBIENT : e ? GL_EMISSION : 0;
    if (mode) {
      // The mode is set before the switch is turned on, because enabling copies the current colour
      // at once into whatever parameters the mode then names.
      f.ColorMaterial(GL_FRONT_AND_BACK, mode);
      f.Enable(GL_COLOR_MATERIAL);
    }
  }
}

// The sampler parameters belong to the texture object: they are remembered with it.
void ApplySampler(Sent& sent, int unit, const DWORD* st, Surface* texture) {
  const gl::Functions& f = gl::F();
  SurfaceGroup& g = *texture->group;
  DWORD mag = st[D3DTSS_MAGFILTER], min = st[D3DTSS_MINFILTER], mip = st[D3DTSS_MIPFILTER];
  bool min_linear = min != D3DTFN_POINT;
  // Asking for mipmaps from a texture with missing levels makes it incomplete in GL, which then
  // treats the unit as untextured, so a single level or an unfinished chain falls back to a plain
  // filter.
  bool use_mips = mip != D3DTFP_NONE && g.members.size() > 1 && g.texture_complete;
  GLint min_filter;
  if (!use_mips) min_filter = min_linear ? GL_LINEAR : GL_NEAREST;
  else if (mip == D3DTFP_POINT) min_filter = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else min_filter = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  // Stays -1 without the anisotropy extension, so the parameter is never sent, yet the comparison
  // below still works.
  int level = -1;
  if (gl::HasAnisotropy()) {
    bool anisotropic = mag == D3DTFG_ANISOTROPIC || min == D3DTFN_ANISOTROPIC;
    // An isotropic filter sends 1 explicitly, which undoes a higher value left on the same
    // texture. A requested 16 on a context whose limit is 8 becomes 8.
    level = int(anisotropic ? std::clamp<DWORD>(st[D3DTSS_MAXANISOTROPY], 1, DWORD(gl::MaxAnisotropy())) : 1);
  }
  // The lowest usable level is held to the last one that exists: with 5 levels, a
  // D3DTSS_MAXMIPLEVEL of 7 becomes 4. The final 0 only fills the array to its compared size.
  const int values[7] = {min_filter,
                         mag == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR,
                         AddressOf(st[D3DTSS_ADDRESSU]),
                         AddressOf(st[D3DTSS_ADDRESSV]),
                         int(std::min<DWORD>(st[D3DTSS_MAXMIPLEVEL], DWORD(g.members.size() - 1))),
                         level,
                         0};
  if (g.sampler_epoch == sent.epoch && Same(values, g.sampler, sizeof values)) return;
  ActiveUnit(sent, unit);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, values[0]);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, values[1]);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, values[2]);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, values[3]);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, values[4]);
  if (level >= 0) f.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(level));
  std::memcpy(g.sampler, values, sizeof values);
  // Tying the stored values to the epoch makes them count as unknown after an invalidation, just
  // as the Sent record does.
  g.sampler_epoch = sent.epoch;
}

// Sets up one texture unit per stage: texture, sampler, combiner, texture matrix and coordinate
// array, in that order. The unit is selected only when something has to be sent, so an unchanged
// stage costs mostly comparisons.
void ApplyStages(Sent& sent, const DeviceState& state, const VertexLayout& layout, const uint8_t* base) {
  const gl::Functions& f = gl::F();
  int units = std::min(kStages, gl::MaxTextureUnits());
  bool enabled = true;
  for (int i = 0; i < units; ++i) {
    Sent::Unit& u = sent.units[i];
    const DWORD* st = state.stage_states[i];
    // Once a stage's colour operation is D3DTOP_DISABLE, this stays false for the rest of the
    // loop, so later stages are switched off whatever their own states say.
    enabled = enabled && st[D3DTSS_COLOROP] != D3DTOP_DISABLE;
    if (!enabled) {
      if (!u.known || u.enabled) {
        ActiveUnit(sent, i);
        f.Disable(GL_TEXTURE_2D);
      }
      // Tested apart from the texture switch, because a unit can be on without a coordinate array;
      // a leftover array would make GL read coordinates from an old pointer.
      if (!u.known || u.coords) {
        ClientUnit(sent, i);
        f.DisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
      u.known = true;
      u.enabled = u.coords = false;
      continue;
    }
    Surface* texture = state.textures[i];
    // A stage without a texture reads its texture argument as opaque white.
    GLuint name = 0;
    bool bound = false;
    // The cheap path: the GL texture already has the surface's contents, so nothing needs
    // uploading, and the test further down binds it only if the unit holds another one.
    if (texture && texture->TextureUpToDate()) {
      bound = true;
      name = texture->group->texture;
    } else if (texture) {
      // BindTexture acts on the active unit, so this stage's unit has to be selected before the
      // call.
      ActiveUnit(sent, i);
      bound = texture->BindTexture();
      if (bound) {
        name = texture->group->texture;
        u.texture = name;  // BindTexture bound it
      }
    }
    // Reached both when the stage has no texture and when binding failed. White leaves a modulate
    // unchanged, so such a stage shows its other argument.
    if (!bound) {
      ActiveUnit(sent, i);
      name = WhiteTexture();
    }
    if (!u.known || u.texture != name) {
      ActiveUnit(sent, i);
      f.BindTexture(GL_TEXTURE_2D, name);
      u.texture = name;
    }
    // The white texture is skipped: it has no surface group to remember parameters in, and its
    // filters were set when it was made.
    if (bound) ApplySampler(sent, i, st, texture);
    if (!u.known || !u.enabled) {
      ActiveUnit(sent, i);
      f.Enable(GL_TEXTURE_2D);
    }

    const DWORD combiner[7] = {st[D3DTSS_COLOROP],
                               st[D3DTSS_COLORARG1],
                               st[D3DTSS_COLORARG2],
                               st[D3DTSS_ALPHAOP],
                               st[D3DTSS_ALPHAARG1],
                               st[D3DTSS_ALPHAARG2],
                               state.render_states[D3DRENDERSTATE_TEXTUREFACTOR]};
    if (!u.known || !Same(combiner, u.combiner, sizeof combiner)) {
      ActiveUnit(sent, i);
      float factor[4];
      Unpack(combiner[6], factor);
      // The combiner modes and sources only take effect with GL_COMBINE as the environment mode.
      f.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
      f.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
      Combiner(false, combiner[0], combiner[1], combiner[2]);
      Combiner(true, combiner[3], combiner[4], combiner[5]);
      std::memcpy(u.combiner, combiner, sizeof combiner);
    }

    // Texture transform. Two-dimensional coordinates act as (u, v, 1), so the third row
    // of the matrix is the offset; GL's (s, t, 0, 1) finds it in the fourth.
    bool transform_on = (st[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) != D3DTTFF_DISABLE;
    // The matrix is compared only while the transform is on; with it off, identity is loaded once
    // and later matrix changes are ignored.
    if (!u.known || transform_on != u.transform_on ||
        (transform_on && !Same(&state.texture[i], &u.transform, sizeof u.transform))) {
      ActiveUnit(sent, i);
      f.MatrixMode(GL_TEXTURE);
      if (!transform_on) {
        f.LoadIdentity();
      } else {
        D3DMATRIX m = state.texture[i];
        // With (s, t, 0, 1) the third row is multiplied by zero, so it can stay as it is. An
        // offset of 0.25 in m[2][0] is copied to m[3][0], giving s' = s * m[0][0] + t * m[1][0] +
        // 0.25.
        for (int c = 0; c < 3; ++c) m.m[3][c] = m.m[2][c];
        // Makes q come out as exactly 1, so GL's division by q leaves the coordinates alone.
        m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
        m.m[3][3] = 1.0f;
        f.LoadMatrixf(&m.m[0][0]);
      }
      // ApplyStates loads the view and world matrices without selecting a mode, so it relies on
      // this being put back.
      f.MatrixMode(GL_MODELVIEW);
      u.transform_on = transform_on;
      u.transform = state.texture[i];
    }

    // The low word picks the vertex's coordinate set, so several stages can share one set or use
    // them in another order.
    int set = int(st[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    if (set < layout.tex_count) {
      ClientUnit(sent, i);
      if (!u.known || !u.coords) f.EnableClientState(GL_TEXTURE_COORD_ARRAY);
      // Each set is two floats, 8 bytes: with layout.tex at 24, set 1 starts at byte 32 of the
      // vertex. The pointer is sent on every draw because base can change each time.
      f.TexCoordPointer(2, GL_FLOAT, layout.stride, base + layout.tex + 8 * set);
      u.coords = true;
    } else {
      if (!u.known || u.coords) {
        ClientUnit(sent, i);
        f.DisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
      u.coords = false;
    }
    u.known = true;
    u.enabled = true;
  }
}

// Prepares the context for one draw. The vertex memory and colour_scratch must stay alive and
// unmoved until DrawElements has run, because GL keeps only the pointers and reads the arrays at
// the draw.
void ApplyStates(const DeviceState& state, const VertexLayout& layout, const uint8_t* base, DWORD vertex_count,
                 std::vector<uint8_t>& colour_scratch) {
  const gl::Functions& f = gl::F();
  Sent& sent = Current();
  const DWORD* rs = state.render_states;

  // Viewport: D3D counts y from the top of the target.
  const D3DVIEWPORT7& vp = state.viewport;
  if (sent.target_height != state.target->height || !Same(&vp, &sent.viewport, sizeof vp)) {
    // GL wants the lower edge counted from the bottom: on a 480-row target, a viewport at y 100
    // with height 200 starts at 480 - 100 - 200 = 180.
    f.Viewport(GLint(vp.dwX), GLint(state.target->height) - GLint(vp.dwY) - GLint(vp.dwHeight), GLsizei(vp.dwWidth),
               GLsizei(vp.dwHeight));
    f.DepthRange(vp.dvMinZ, vp.dvMaxZ);
    sent.viewport = vp;
    sent.target_height = state.target->height;
  }

  // Projection: D3D clip depth runs 0..w, GL's -w..w. Pixel centres are left where GL
  // puts them (half-integers): edges on whole pixels cover the same pixels as in D3D, and
  // 1:1 textured quads sample texel centres instead of texel edges. The matrix mode is
  // left at the model view between draws.
  bool fresh = !sent.matrices_known;
  sent.matrices_known = true;
  if (fresh || !Same(&state.projection, &sent.projection, sizeof state.projection)) {
    D3DMATRIX correction = Identity();
    // Applied after the projection, this gives z' = 2z - w: a depth of 0 becomes -w and a depth of
    // w stays w, the two ends of GL's range.
    correction.m[2][2] = 2.0f;
    correction.m[3][2] = -1.0f;
    D3DMATRIX projection = Multiply(state.projection, correction);
    f.MatrixMode(GL_PROJECTION);
    f.LoadMatrixf(&projection.m[0][0]);
    f.MatrixMode(GL_MODELVIEW);
    sent.projection = state.projection;
  }
  // A row-vector matrix has the memory layout of GL's column-major one.
  if (fresh || !Same(&state.view, &sent.view, sizeof state.view) ||
      !Same(&state.world, &sent.world, sizeof state.world)) {
    // GL multiplies the new matrix on the side nearest the vertex, so loading the view and then
    // multiplying by the world applies the world first.
    f.LoadMatrixf(&state.view.m[0][0]);
    f.MultMatrixf(&state.world.m[0][0]);
    sent.view = state.view;
    sent.world = state.world;
  }

  // A negative offset in the layout means that the vertices lack that component.
  ApplyLighting(sent, state, layout.diffuse >= 0);

  DWORD src = rs[D3DRENDERSTATE_SRCBLEND], dst = rs[D3DRENDERSTATE_DESTBLEND];
  if (src == D3DBLEND_BOTHSRCALPHA) {
    src = D3DBLEND_SRCALPHA;
    dst = D3DBLEND_INVSRCALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    src = D3DBLEND_INVSRCALPHA;
    dst = D3DBLEND_SRCALPHA;
  }
  DWORD fill = rs[D3DRENDERSTATE_FILLMODE];
  bool blend = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
  bool alpha_test = rs[D3DRENDERSTATE_ALPHATESTENABLE] != 0;
  // Without an attached Z buffer the depth test stays off, whatever the render state asks for.
  bool depth = state.target->attached_z && rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE;
  DWORD cull = rs[D3DRENDERSTATE_CULLMODE];
  // Folds unknown values into one, so that they compare equal in slot 9 and reach the same case
  // below.
  if (cull != D3DCULL_CW && cull != D3DCULL_CCW) cull = D3DCULL_NONE;
  // Parameters of a feature that is off are stored as 0, so changing a blend factor while blending
  // is off sends nothing. A new state needs its own slot here and the same number in the changed
  // calls below.
  const GLenum fixed[16] = {rs[D3DRENDERSTATE_NORMALIZENORMALS] ? 1u : 0u,
                            rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT ? GLenum(GL_FLAT) : GLenum(GL_SMOOTH),
                            fill == D3DFILL_POINT       ? GLenum(GL_POINT)
                            : fill == D3DFILL_WIREFRAME ? GLenum(GL_LINE)
                                                        : GLenum(GL_FILL),
                            blend ? 1u : 0u,
                            blend ? BlendOf(src) : 0u,
                            blend ? BlendOf(dst) : 0u,
                            alpha_test ? 1u : 0u,
                            alpha_test ? CompareOf(rs[D3DRENDERSTATE_ALPHAFUNC]) : 0u,
                            alpha_test ? GLenum(rs[D3DRENDERSTATE_ALPHAREF] & 0xFF) : 0u,
                            GLenum(cull),
                            depth ? 1u : 0u,
                            depth ? CompareOf(rs[D3DRENDERSTATE_ZFUNC]) : 0u,
                            rs[D3DRENDERSTATE_ZWRITEENABLE] ? 1u : 0u,
                            0,
                            0,
                            0};
  if (!sent.fixed_known || !Same(fixed, sent.fixed, sizeof fixed)) {
    const GLenum* was = sent.fixed_known ? sent.fixed : nullptr;
    auto changed = [&](std::initializer_list<int> slots) {
      if (!was) return true;
      for (int i : slots)
        if (was[i] != fixed[i]) return true;
      return false;
    };
    // States that no draw varies are settled only after a reset, when other code may have left
    // them otherwise. This is also where a clip set earlier gets back into a context whose scissor
    // was changed.
    if (!was) {
      if (g_clip.on) ScissorToClip();
      else f.Disable(GL_SCISSOR_TEST);
      f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      f.Disable(GL_STENCIL_TEST);
      f.Disable(GL_FOG);
    }
    if (changed({0})) fixed[0] ? f.Enable(GL_NORMALIZE) : f.Disable(GL_NORMALIZE);
    if (changed({1})) f.ShadeModel(fixed[1]);
    if (changed({2})) f.PolygonMode(GL_FRONT_AND_BACK, fixed[2]);
    if (changed({3})) blend ? f.Enable(GL_BLEND) : f.Disable(GL_BLEND);
    // Slot 3 is listed with the factors because they are recorded as 0 while blending is off;
    // turning it on must send them even if they match those used before.
    if (blend && changed({3, 4, 5})) f.BlendFunc(fixed[4], fixed[5]);
    if (changed({6})) alpha_test ? f.Enable(GL_ALPHA_TEST) : f.Disable(GL_ALPHA_TEST);
    // The reference is a byte in Direct3D and a fraction in GL: 128 becomes 0.502.
    if (alpha_test && changed({6, 7, 8})) f.AlphaFunc(fixed[7], float(fixed[8]) / 255.0f);
    // The picture is not mirrored on its way to GL, so screen winding is GL's winding:
    // D3DCULL_CW removes clockwise triangles, which GL calls back faces when CCW is front.
    if (changed({9})) {
      switch (cull) {
        case D3DCULL_CW:
          f.Enable(GL_CULL_FACE);
          f.FrontFace(GL_CCW);
          f.CullFace(GL_BACK);
          break;
        case D3DCULL_CCW:
          // Clockwise is made the front here, so the culled back faces are the counter-clockwise
          // triangles.
          f.Enable(GL_CULL_FACE);
          f.FrontFace(GL_CW);
          f.CullFace(GL_BACK);
          break;
        default: f.Disable(GL_CULL_FACE); break;
      }
    }
    if (changed({10})) depth ? f.Enable(GL_DEPTH_TEST) : f.Disable(GL_DEPTH_TEST);
    if (depth && changed({10, 11})) f.DepthFunc(fixed[11]);
    if (changed({12})) f.DepthMask(fixed[12] ? GL_TRUE : GL_FALSE);
    std::memcpy(sent.fixed, fixed, sizeof fixed);
    sent.fixed_known = true;
  }

  // Vertex arrays: the pointers change with every draw, their switches rarely.
  if (!sent.arrays_known) f.EnableClientState(GL_VERTEX_ARRAY);
  // Positions are three floats at the very start of each vertex, hence base without an offset.
  f.VertexPointer(3, GL_FLOAT, layout.stride, base);
  if (layout.normal >= 0) {
    if (!sent.arrays_known || !sent.normal_array) f.EnableClientState(GL_NORMAL_ARRAY);
    f.NormalPointer(GL_FLOAT, layout.stride, base + layout.normal);
  } else if (!sent.arrays_known || sent.normal_array) {
    f.DisableClientState(GL_NORMAL_ARRAY);
    // Drawing with an array on leaves GL's current normal undefined, so a fixed one is set when
    // the array goes off. The same holds for the white colour below.
    f.Normal3f(0, 0, 1);
  }
  sent.normal_array = layout.normal >= 0;
  if (layout.diffuse >= 0) {
    if (!sent.arrays_known || !sent.colour_array) f.EnableClientState(GL_COLOR_ARRAY);
    if (gl::HasBgraVertexColors()) {
      // ARGB in a little-endian word is B, G, R, A in memory.
      f.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, layout.stride, base + layout.diffuse);
    } else {
      // Without BGRA support the colours are copied out in R, G, B, A order, tightly packed, hence
      // the stride of 0. Bytes 10 20 30 FF become 30 20 10 FF. Only vertex_count entries exist, so
      // every index of the draw must lie below it.
      colour_scratch.resize(size_t(vertex_count) * 4);
      for (DWORD i = 0; i < vertex_count; ++i) {
        const uint8_t* p = base + size_t(i) * layout.stride + layout.diffuse;
        uint8_t* q = &colour_scratch[size_t(i) * 4];
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
        q[3] = p[3];
      }
      f.ColorPointer(4, GL_UNSIGNED_BYTE, 0, colour_scratch.data());
    }
  } else if (!sent.arrays_known || sent.colour_array) {
    f.DisableClientState(GL_COLOR_ARRAY);
    f.Color4f(1, 1, 1, 1);
  }
  sent.colour_array = layout.diffuse >= 0;
  // Set only after the normal and colour arrays are handled, since both tests above still need the
  // old value.
  sent.arrays_known = true;
  ApplyStages(sent, state, layout, base);
}
}  // namespace

// Clears the viewport or the given rectangles, each cut to the viewport, the target and the clip.
// Buffers the target lacks are dropped from the request, and nothing is touched when none remain.
void ClearTarget(const DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                 DWORD stencil) {
  const gl::Functions& f = gl::F();
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
  Surface* zbuffer = state.target->attached_z;
  if ((flags & D3DCLEAR_ZBUFFER) && zbuffer) bits |= GL_DEPTH_BUFFER_BIT;
  // Only the Z24S8 format carries stencil bits, so other Z buffers ignore a stencil clear.
  if ((flags & D3DCLEAR_STENCIL) && zbuffer && zbuffer->format == Format::Z24S8) bits |= GL_STENCIL_BUFFER_BIT;
  if (!bits) return;
  // The clear opens the depth mask, which the draws keep track of; the colour mask and the
  // scissor it leaves as the draws have them.
  if (Sent& sent = Current(); sent.fixed_known) sent.fixed[12] = 1;
  float c[4];
  Unpack(color, c);
  // GL clears obey the write masks, so a closed one would leave its buffer partly or wholly
  // uncleared.
  f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  f.DepthMask(GL_TRUE);
  f.StencilMask(0xFF);
  f.ClearColor(c[0], c[1], c[2], c[3]);
  f.ClearDepth(z);
  f.ClearStencil(GLint(stencil & 0xFF));
  // D3D clears the viewport, or the parts of the rectangles inside it. A clear of the whole
  // target goes without the scissor, which lets the driver clear it at once.
  LONG vx0 = LONG(state.viewport.dwX), vy0 = LONG(state.viewport.dwY);
  LONG vx1 = vx0 + LONG(state.viewport.dwWidth), vy1 = vy0 + LONG(state.viewport.dwHeight);
  D3DRECT whole{vx0, vy0, vx1, vy1};
  // With a count of 0 the loop still runs once, for the whole viewport, and rects is not read.
  for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
    const D3DRECT& r = count ? rects[i] : whole;
    // On a 640 by 480 target with a full viewport, the rectangle (-10, 20, 100, 900) is cut to (0,
    // 20, 100, 480).
    LONG x0 = std::max({r.x1, vx0, LONG(0)}), y0 = std::max({r.y1, vy0, LONG(0)});
    LONG x1 = std::min({r.x2, vx1, LONG(state.target->width)}), y1 = std::min({r.y2, vy1, LONG(state.target->height)});
    if (g_clip.on) {
      x0 = std::max(x0, g_clip.rect.left);
      y0 = std::max(y0, g_clip.rect.top);
      x1 = std::min(x1, g_clip.rect.right);
      y1 = std::min(y1, g_clip.rect.bottom);
    }
    // An empty intersection is skipped, which also keeps negative sizes away from glScissor.
    if (x1 <= x0 || y1 <= y0) continue;
    bool whole = !g_clip.on && x0 == 0 && y0 == 0 && x1 == LONG(state.target->width) &&
                 y1 == LONG(state.target->height);
    if (whole) {
      f.Disable(GL_SCISSOR_TEST);
    } else {
      f.Enable(GL_SCISSOR_TEST);
      // The bottom edge becomes GL's y: a rectangle from row 20 to 480 on a 480-row target gets y
      // 0 and height 460.
      f.Scissor(x0, state.target->height - y1, x1 - x0, y1 - y0);
    }
    f.Clear(bits);
  }
  // Draws send the scissor only after a reset, so the state they expect has to be put back here.
  if (g_clip.on) ScissorToClip();
  else f.Disable(GL_SCISSOR_TEST);
}

// Holds later draws and clears to a rectangle until called again; null lifts the limit. The
// scissor is sent at once because an ordinary draw would not send it.
void ClipDrawing(const RECT* clip, int target_height) {
  if (!clip) {
    g_clip.on = false;
    gl::F().Disable(GL_SCISSOR_TEST);
    return;
  }
  g_clip.on = true;
  g_clip.rect = *clip;
  g_clip.x = GLint(clip->left);
  // The flip uses the height given here, so a target of another height needs a new call. With a
  // height of 480, rows 10 to 50 become y 430 and height 40.
  g_clip.y = GLint(target_height - clip->bottom);
  g_clip.width = GLsizei(clip->right - clip->left);
  g_clip.height = GLsizei(clip->bottom - clip->top);
  ScissorToClip();
}

// Asks the same table as DrawIndexed, so the answer tells whether a draw of this type would be
// carried out or silently dropped.
bool SupportsPrimitive(D3DPRIMITIVETYPE type) {
  GLenum mode;
  return ModeOf(type, &mode);
}

void DrawIndexed(const DeviceState& state, D3DPRIMITIVETYPE type, const VertexLayout& layout, const uint8_t* vertices,
                 DWORD vertex_count, const WORD* indices, DWORD index_count, std::vector<uint8_t>& colour_scratch) {
  GLenum mode;
  // Checked before any state is applied, so an unsupported type leaves the context and the record
  // untouched.
  if (!ModeOf(type, &mode)) return;
  ApplyStates(state, layout, vertices, vertex_count, colour_scratch);
  // The indices are 16-bit and read straight from the caller's memory, together with the arrays
  // that ApplyStates pointed GL at.
  gl::F().DrawElements(mode, GLsizei(index_count), GL_UNSIGNED_SHORT, indices);
}
}  // namespace platform::ddraw
