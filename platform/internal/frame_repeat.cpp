#include "platform/internal/frame_repeat.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>

#include "platform/internal/ddraw_objects.h"
#include "platform/internal/gl_context.h"
#include "platform/internal/gl_device.h"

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

void FrameRepeat::Fold(const void* bytes, size_t size) { m_hash = FoldBytes(m_hash, bytes, size); }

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
  Fold(1);
  Fold(SurfaceKey(state.target));
  Fold(&state.viewport, sizeof state.viewport);
  Fold(uint64_t(count) << 32 | flags);
  uint32_t z_bits;
  std::memcpy(&z_bits, &z, 4);
  Fold(uint64_t(color) << 32 | z_bits);
  Fold(stencil);
  if (count) Fold(rects, sizeof *rects * count);
}

void FrameRepeat::FoldDraw(const DeviceState& state, uint64_t state_hash, D3DPRIMITIVETYPE type, DWORD fvf,
                           const uint8_t* vertices, size_t vertex_bytes, const WORD* indices, DWORD index_count) {
  NoteTarget(state.target);
  Fold(2);
  Fold(SurfaceKey(state.target));
  Fold(state_hash);
  for (const Surface* t : state.textures) Fold(SurfaceKey(t));
  Fold(uint64_t(type) << 32 | fvf);
  Fold(vertices, vertex_bytes);
  Fold(indices, sizeof *indices * index_count);
}

uint32_t FrameRepeat::Snapshot(const DeviceState& state) {
  if (m_record.states.empty() || std::memcmp(&m_record.states.back(), &state, sizeof state) != 0)
    m_record.states.push_back(state);
  return uint32_t(m_record.states.size() - 1);
}

void FrameRepeat::RecordClear(const DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                              float z, DWORD stencil) {
  Op op{};
  op.clear = true;
  op.state = Snapshot(state);
  op.count = count;
  op.flags = flags;
  op.color = color;
  op.z = z;
  op.stencil = stencil;
  op.rects_at = m_record.rects.size();
  m_record.rects.insert(m_record.rects.end(), rects, rects + count);
  m_record.ops.push_back(op);
}

void FrameRepeat::RecordDraw(const DeviceState& state, D3DPRIMITIVETYPE type, const VertexLayout& layout,
                             const uint8_t* vertices, DWORD vertex_count, const WORD* indices, DWORD index_count) {
  Op op{};
  op.clear = false;
  op.state = Snapshot(state);
  op.type = type;
  op.layout = layout;
  op.vertices_at = m_record.vertices.size();
  op.vertex_count = vertex_count;
  op.indices_at = m_record.indices.size();
  op.index_count = index_count;
  m_record.vertices.insert(m_record.vertices.end(), vertices, vertices + size_t(vertex_count) * layout.stride);
  m_record.indices.insert(m_record.indices.end(), indices, indices + index_count);
  m_record.ops.push_back(op);
}

void FrameRepeat::Record::Clear() {
  ops.clear();
  states.clear();
  vertices.clear();
  indices.clear();
  rects.clear();
}

void FrameRepeat::Replay(const Record& r) {
  // Drawn through the device's own path, with the state each call had.
  for (const Op& op : r.ops) {
    const DeviceState& s = r.states[op.state];
    if (!gl::Activate(s.target->group->owner->Window()) || !s.target->BindAsTarget()) continue;
    if (op.clear) {
      ClearTarget(s, op.count, op.count ? &r.rects[op.rects_at] : nullptr, op.flags, op.color, op.z, op.stencil);
    } else {
      DrawIndexed(s, op.type, op.layout, &r.vertices[op.vertices_at], op.vertex_count, &r.indices[op.indices_at],
                  op.index_count, m_colour_scratch);
    }
  }
}

void FrameRepeat::Flush() {
  // What the replays set off is drawn at once.
  if (m_holding) {
    m_holding = false;
    Replay(m_held);
    m_held.Clear();
  }
  if (!m_recording) return;
  m_recording = false;
  Replay(m_record);
}

void FrameRepeat::Disturb() {
  Flush();
  m_clean = false;
}

bool FrameRepeat::Repeats(Surface& source, const RECT* source_rect, const RECT* dest_client, SDL_Window* window,
                          bool paced) {
  const bool recorded = m_recording;
  m_recording = false;
  if (!m_hashing) return false;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  Fold(3);
  Fold(SurfaceKey(&source));
  Fold(source_rect ? 1 : 0);
  if (source_rect) Fold(source_rect, sizeof *source_rect);
  Fold(dest_client ? 1 : 0);
  if (dest_client) Fold(dest_client, sizeof *dest_client);
  Fold(uint64_t(uint32_t(dw)) << 32 | uint32_t(dh));
  const unsigned damage = WindowDamage();
  const bool qualifies = paced && m_clean && (!m_target || m_target == &source) && damage == m_damage;
  m_damage = damage;
  const bool same = qualifies && m_repeats > 0 && m_hash == m_last_hash;
  if (recorded && same) {
    // The picture on screen is this frame's: as after a present, the target's picture is
    // where the present left it, which is this picture only after two swaps of it.
    if (source.in_window) {
      source.presented_since_clear = true;
      if (m_repeats < 2 && !m_holding) {
        std::swap(m_record, m_held);
        m_holding = true;
      }
    }
    m_changes = 0;
    StartFrame(paced);
    return true;
  }
  if (m_holding) {
    // Unless this frame cleared the back buffer whole, it draws over the held picture.
    const Surface* held = m_held.states.empty() ? nullptr : m_held.states[0].target;
    if (held && held->in_window && held->presented_since_clear) Replay(m_held);
    m_holding = false;
    m_held.Clear();
  }
  if (recorded) Replay(m_record);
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
  StartFrame(paced);
}

void FrameRepeat::StartFrame(bool paced) {
  m_record.Clear();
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
