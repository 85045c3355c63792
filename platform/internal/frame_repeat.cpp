#include "platform/internal/frame_repeat.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/internal/ddraw_objects.h"
#include "platform/internal/gl_context.h"
#include "platform/internal/gl_device.h"
#include "platform/internal/hooks.h"

namespace platform::ddraw {
namespace {
std::atomic<unsigned> g_window_damage{0};

constexpr uint64_t kSeed = 0x243F6A8885A308D3ull;

inline uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v * 0x9E3779B97F4A7C15ull;
  h = (h << 29) | (h >> 35);
  return h * 0xBF58476D1CE4E5B9ull;
}

constexpr uint64_t kLane[4] = {0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull,
                               0x589965CC75374CC3ull};

// The two halves of the 128-bit product, folded: every bit of either word reaches the result.
inline uint64_t WideMix(uint64_t a, uint64_t b) {
  const unsigned __int128 r = (unsigned __int128)a * b;
  return uint64_t(r) ^ uint64_t(r >> 64);
}

// Stands for a surface in a hash: its group's identity (never reused, unlike an address),
// its level and, for textures, the version of the group's contents.
uint64_t SurfaceKey(const Surface* s) {
  if (!s) return 0;
  return Mix(Mix(s->group->identity, uint64_t(s->level)), s->group->content_version);
}
}  // namespace

void NoteWindowDamage() { g_window_damage.fetch_add(1, std::memory_order_relaxed); }
unsigned WindowDamage() { return g_window_damage.load(std::memory_order_relaxed); }

uint64_t NewSurfaceIdentity() {
  static uint64_t next = 0;
  return ++next;
}

void FrameRepeat::Fold(uint64_t value) { m_hash = Mix(m_hash, value); }

namespace {
uint64_t FoldBytes(uint64_t h, const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  h = Mix(h, size);
  if (size >= 64) {
    // Vertex arrays and states are hashed every frame: four independent lanes, each taking
    // 16 bytes with one wide multiply.
    uint64_t lane[4] = {h, h ^ kLane[0], h ^ kLane[1], h ^ kLane[2]};
    for (; size >= 64; size -= 64, p += 64) {
      uint64_t v[8];
      std::memcpy(v, p, 64);
      for (int i = 0; i < 4; ++i) lane[i] = WideMix(v[2 * i] ^ kLane[i], v[2 * i + 1] ^ lane[i]);
    }
    h = Mix(Mix(Mix(Mix(h, lane[0]), lane[1]), lane[2]), lane[3]);
  }
  for (; size >= 8; size -= 8, p += 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    h = Mix(h, v);
  }
  if (size) {
    uint64_t v = 0;
    std::memcpy(&v, p, size);
    h = Mix(h, v);
  }
  return h;
}
}  // namespace

uint64_t FrameRepeat::StateHash(const DeviceState& s) {
  uint64_t h = kSeed;
  h = FoldBytes(h, s.render_states, sizeof s.render_states);
  h = FoldBytes(h, s.stage_states, sizeof s.stage_states);
  h = FoldBytes(h, &s.world, sizeof s.world);
  h = FoldBytes(h, &s.view, sizeof s.view);
  h = FoldBytes(h, &s.projection, sizeof s.projection);
  h = FoldBytes(h, s.texture, sizeof s.texture);
  h = FoldBytes(h, &s.viewport, sizeof s.viewport);
  h = FoldBytes(h, &s.material, sizeof s.material);
  return h;
}

void FrameRepeat::NoteTarget(const Surface* target) {
  if (!m_target) m_target = target;
  else if (m_target != target) m_clean = false;
}

void FrameRepeat::FoldClear(const DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                            float z, DWORD stencil) {
  NoteTarget(state.target);
  uint64_t h = Mix(kSeed, 1);
  h = Mix(h, SurfaceKey(state.target));
  h = FoldBytes(h, &state.viewport, sizeof state.viewport);
  h = Mix(h, uint64_t(count) << 32 | flags);
  uint32_t z_bits;
  std::memcpy(&z_bits, &z, 4);
  h = Mix(h, uint64_t(color) << 32 | z_bits);
  h = Mix(h, stencil);
  if (count) h = FoldBytes(h, rects, sizeof *rects * count);
  m_op_hash = h;
  Fold(h);
}

void FrameRepeat::FoldDraw(const DeviceState& state, uint64_t state_hash, D3DPRIMITIVETYPE type, DWORD fvf,
                           const uint8_t* vertices, size_t vertex_bytes, const WORD* indices, DWORD index_count) {
  NoteTarget(state.target);
  uint64_t h = Mix(kSeed, 2);
  h = Mix(h, SurfaceKey(state.target));
  h = Mix(h, state_hash);
  for (const Surface* t : state.textures) h = Mix(h, SurfaceKey(t));
  h = Mix(h, uint64_t(type) << 32 | fvf);
  h = FoldBytes(h, vertices, vertex_bytes);
  h = FoldBytes(h, indices, sizeof *indices * index_count);
  m_op_hash = h;
  Fold(h);
}

uint32_t FrameRepeat::Snapshot(const DeviceState& state) {
  std::vector<DeviceState>& states = m_record->states;
  if (states.empty() || std::memcmp(&states.back(), &state, sizeof state) != 0) states.push_back(state);
  return uint32_t(states.size() - 1);
}

FrameRepeat::Record& FrameRepeat::Other(const Record& record) {
  return &record == &m_records[0] ? m_records[1] : m_records[0];
}

const FrameRepeat::Slot& FrameRepeat::SlotOf(const Record& record, size_t op) {
  return record.ops[op].borrowed ? Other(record).slots[op] : record.slots[op];
}

void FrameRepeat::RecordClear(const DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                              float z, DWORD stencil) {
  Op op{};
  op.clear = true;
  op.state = Snapshot(state);
  op.hash = m_op_hash;
  op.count = count;
  op.flags = flags;
  op.color = color;
  op.z = z;
  op.stencil = stencil;
  op.rects_at = m_record->rects.size();
  m_record->rects.insert(m_record->rects.end(), rects, rects + count);
  m_record->ops.push_back(op);
}

void FrameRepeat::RecordDraw(const DeviceState& state, D3DPRIMITIVETYPE type, const VertexLayout& layout,
                             const uint8_t* vertices, DWORD vertex_count, const WORD* indices, DWORD index_count) {
  Record& r = *m_record;
  const size_t at = r.ops.size();
  Op op{};
  op.clear = false;
  op.state = Snapshot(state);
  op.hash = m_op_hash;
  op.type = type;
  op.layout = layout;
  op.vertex_count = vertex_count;
  op.index_count = index_count;
  if (r.slots.size() <= at) r.slots.resize(at + 1);
  Op* last = m_last_valid && at < m_last->ops.size() ? &m_last->ops[at] : nullptr;
  if (last && !last->clear && last->hash == op.hash) {
    // The same bytes as the last presented frame's draw at this place: they stay where
    // they are, in its slot or, when it borrowed them, in this record's own.
    op.borrowed = !last->borrowed;
  } else {
    // The last presented frame's draw here may keep its bytes in this record's slot: they
    // move to its own before this slot takes the new ones.
    if (last && last->borrowed) {
      std::swap(r.slots[at], m_last->slots[at]);
      last->borrowed = false;
    }
    Slot& slot = r.slots[at];
    slot.vertices.assign(vertices, vertices + size_t(vertex_count) * layout.stride);
    slot.indices.assign(indices, indices + index_count);
  }
  r.ops.push_back(op);
}

void FrameRepeat::Record::Clear() {
  ops.clear();
  states.clear();
  rects.clear();
  target = nullptr;
  identity = 0;
  present = 0;
}

void FrameRepeat::Replay(const Record& r, const RECT* clip) {
  // Drawn through the device's own path, with the state each call had.
  bool clipped = false;
  for (size_t i = 0; i < r.ops.size(); ++i) {
    const Op& op = r.ops[i];
    const DeviceState& s = r.states[op.state];
    if (!gl::Activate(s.target->group->owner->Window()) || !s.target->BindAsTarget()) continue;
    if (clip && !clipped) {
      ClipDrawing(clip, s.target->height);
      clipped = true;
    }
    if (op.clear) {
      ClearTarget(s, op.count, op.count ? &r.rects[op.rects_at] : nullptr, op.flags, op.color, op.z, op.stencil);
    } else {
      const Slot& slot = SlotOf(r, i);
      DrawIndexed(s, op.type, op.layout, slot.vertices.data(), op.vertex_count, slot.indices.data(), op.index_count,
                  m_colour_scratch);
    }
  }
  if (clipped) ClipDrawing(nullptr, 0);
}

RECT FrameRepeat::Bounds(Record& r, size_t at) {
  Op& op = r.ops[at];
  if (op.bounds_known) return op.bounds;
  const DeviceState& s = r.states[op.state];
  const RECT whole{0, 0, LONG(s.target->width), LONG(s.target->height)};
  // The vertices the indices use, through world, view and projection, then the viewport.
  // A vertex at or behind the eye (w <= 0) is clipped by GL to an edge this cannot tell.
  const D3DMATRIX m = Multiply(Multiply(s.world, s.view), s.projection);
  const Slot& slot = SlotOf(r, at);
  const D3DVIEWPORT7& vp = s.viewport;
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  bool known = op.index_count > 0;
  for (DWORD i = 0; i < op.index_count && known; ++i) {
    float v[3];
    std::memcpy(v, &slot.vertices[size_t(slot.indices[i]) * op.layout.stride], sizeof v);
    double c[4];
    for (int j = 0; j < 4; ++j)
      c[j] = double(v[0]) * m.m[0][j] + double(v[1]) * m.m[1][j] + double(v[2]) * m.m[2][j] + m.m[3][j];
    if (!(c[3] > 0) || !std::isfinite(c[0]) || !std::isfinite(c[1])) {
      known = false;
      break;
    }
    const double sx = vp.dwX + (c[0] / c[3] + 1) * 0.5 * vp.dwWidth;
    const double sy = vp.dwY + (1 - c[1] / c[3]) * 0.5 * vp.dwHeight;
    x0 = std::min(x0, sx);
    y0 = std::min(y0, sy);
    x1 = std::max(x1, sx);
    y1 = std::max(y1, sy);
  }
  RECT b = whole;
  if (known) {
    // A pixel of margin for the rasteriser's rounding and for filtering at the edges.
    auto clamp = [](double v, LONG hi) { return LONG(std::clamp(v, 0.0, double(hi))); };
    b = RECT{clamp(std::floor(x0) - 1, whole.right), clamp(std::floor(y0) - 1, whole.bottom),
             clamp(std::ceil(x1) + 1, whole.right), clamp(std::ceil(y1) + 1, whole.bottom)};
  }
  op.bounds = b;
  op.bounds_known = true;
  return b;
}

bool FrameRepeat::Damage(Surface& source, SDL_Window* window, RECT* damage) {
  Record& now = *m_record;
  Record& last = *m_last;
  // The last record's target is this one only while the same surface, identity and all.
  if (!m_last_valid || !now.target || now.target != last.target || now.target->group->identity != last.identity ||
      now.present != last.present)
    return false;
  // The target's own store holds what was drawn in it last; the window's back buffer holds
  // the last presented picture only when the window system says so.
  if (source.in_window) {
    int age = gl::Activate(window) ? gl::BackBufferAge(window) : 0;
    if (const hooks::Render* h = hooks::g_render) age = h->back_buffer_age(age);
    if (age != 1) return false;
  }
  const size_t n = now.ops.size(), o = last.ops.size();
  size_t prefix = 0;
  while (prefix < n && prefix < o && now.ops[prefix].hash == last.ops[prefix].hash) ++prefix;
  size_t suffix = 0;
  while (suffix < n - prefix && suffix < o - prefix && now.ops[n - 1 - suffix].hash == last.ops[o - 1 - suffix].hash)
    ++suffix;
  RECT d{0, 0, 0, 0};
  bool any = false;
  auto add = [&](Record& r, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (r.ops[i].clear) return false;
      const RECT b = Bounds(r, i);
      if (b.right <= b.left || b.bottom <= b.top) continue;
      d = any ? RECT{std::min(d.left, b.left), std::min(d.top, b.top), std::max(d.right, b.right),
                     std::max(d.bottom, b.bottom)}
              : b;
      any = true;
    }
    return true;
  };
  if (!add(last, prefix, o - suffix) || !add(now, prefix, n - suffix) || !any) return false;
  const int64_t area = int64_t(d.right - d.left) * (d.bottom - d.top);
  if (2 * area > int64_t(now.target->width) * now.target->height) return false;
  *damage = d;
  return true;
}

void FrameRepeat::Flush() {
  // What the replays set off is drawn at once. Before the frame's first call there is
  // nothing of it to draw, and it goes on recorded (a texture written between frames).
  if (m_holding) {
    m_holding = false;
    Replay(*m_last);
  }
  if (!m_recording || m_record->ops.empty()) return;
  m_recording = false;
  Replay(*m_record);
}

void FrameRepeat::Disturb() {
  Flush();
  m_recording = false;
  m_clean = false;
}

bool FrameRepeat::Repeats(Surface& source, const RECT* source_rect, const RECT* dest_client, SDL_Window* window,
                          bool paced) {
  const bool recorded = m_recording;
  m_recording = false;
  m_becomes_last = false;
  if (!m_hashing) return false;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  uint64_t present = Mix(kSeed, 3);
  present = Mix(present, SurfaceKey(&source));
  present = Mix(present, source_rect ? 1 : 0);
  if (source_rect) present = FoldBytes(present, source_rect, sizeof *source_rect);
  present = Mix(present, dest_client ? 1 : 0);
  if (dest_client) present = FoldBytes(present, dest_client, sizeof *dest_client);
  present = Mix(present, uint64_t(uint32_t(dw)) << 32 | uint32_t(dh));
  Fold(present);
  m_record->target = m_target;
  m_record->identity = m_target ? m_target->group->identity : 0;
  m_record->present = present;
  const unsigned damage = WindowDamage();
  const bool qualifies = paced && m_clean && (!m_target || m_target == &source) && damage == m_damage;
  m_damage = damage;
  const bool same = qualifies && m_repeats > 0 && m_hash == m_last_hash;
  if (recorded && same) {
    // The picture on screen is this frame's: as after a present, the target's picture is
    // where the present left it, which is this picture only after two swaps of it.
    if (!m_last_valid) {
      std::swap(m_record, m_last);
      m_last_valid = true;
    }
    if (source.in_window) {
      source.presented_since_clear = true;
      if (m_repeats < 2) m_holding = true;
    }
    m_changes = 0;
    StartFrame(paced);
    return true;
  }
  bool held_drawn = false;
  if (m_holding) {
    // Unless this frame cleared the back buffer whole, it draws over the held picture.
    const Surface* held = m_last->states.empty() ? nullptr : m_last->states[0].target;
    if (held && held->in_window && held->presented_since_clear) {
      Replay(*m_last);
      held_drawn = true;
    }
    m_holding = false;
  }
  if (recorded) {
    RECT part;
    const bool partial = qualifies && !held_drawn && Damage(source, window, &part);
    Replay(*m_record, partial ? &part : nullptr);
    if (const hooks::Render* h = hooks::g_render) h->redrawn(partial ? &part : nullptr);
    m_becomes_last = qualifies;
  }
  if (!qualifies) {
    m_repeats = 0;
  } else if (same) {
    if (m_repeats < 2) ++m_repeats;
    m_changes = 0;
  } else {
    m_last_hash = m_hash;
    m_repeats = 1;
    if (m_changes < 2) ++m_changes;
  }
  return false;
}

void FrameRepeat::Presented(bool ok, bool paced) {
  if (!ok) m_repeats = 0;
  // The picture shown now is the record's only when the record was drawn for it.
  if (ok && m_becomes_last) std::swap(m_record, m_last);
  m_last_valid = ok && m_becomes_last;
  m_becomes_last = false;
  StartFrame(paced);
}

void FrameRepeat::StartFrame(bool paced) {
  m_record->Clear();
  m_hashing = paced;
  if (!paced) m_repeats = 0;
  // A frame is recorded after one like the last presented, or after the first change from
  // a still picture (a blink); not while every frame changes, which would only pay for it.
  m_recording = paced && (m_repeats >= 2 || (m_repeats == 1 && m_changes <= 1));
  m_hash = kSeed;
  m_clean = true;
  m_target = nullptr;
}

}  // namespace platform::ddraw
