/*
 * Animates and draws one instance of a shared mesh. Construction clones the mesh's tracks, copies
 * just the buffers those tracks change, and poses frame 0. From then on Update advances the frame
 * state, poses the tracks and stores primitive_count, which Render relies on when it draws. Both
 * return early when mesh or buffers are missing, so an instance without a mesh is valid and simply
 * draws nothing.
 */
#include "engine/render/model_instance.h"

#include <algorithm>
#include <cfloat>

#include "engine/render/animation_tracks.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"

namespace {
AnimationState StateFor(const Mesh* mesh) {
  return mesh ? AnimationState(mesh->frame_count, mesh->first_frame) : AnimationState(1, 1);
}
}  // namespace

ModelInstance::ModelInstance(const ResourceRef<Mesh>& mesh_, int flags_)
    : mesh(mesh_), animation(StateFor(mesh_.Get())) {
  // The mesh's bits are merged in, which is why Update can test MeshFlag_StaticVertices on the
  // instance's own flags.
  flags = flags_ | static_cast<int>(mesh.Get() ? mesh.Get()->flags : 0u);
  // Whatever the caller or the mesh passed, a new instance starts with B of the pair.
  flags &= ~ModelFlag_PairA;
  flags |= ModelFlag_PairB;
  InstantiateTracks();
  ShowFirstFrame();
  primitive_count = PrimitiveCount();
  colour_draw = true;
}

// The tracks are cloned afresh from the mesh's prototypes, not from the other instance, so the two
// share no track.
ModelInstance::ModelInstance(const ModelInstance& other)
    : mesh(other.mesh), flags(other.flags), animation(other.animation) {
  texture_animation.SetShader(other.texture_animation.shader);
  InstantiateTracks();
  ShowFirstFrame();
  primitive_count = PrimitiveCount();
  colour_draw = other.colour_draw;
}

ModelInstance::~ModelInstance() {
  for (AnimationTrack* t : tracks) delete t;
  tracks.clear();
}

void ModelInstance::SetFlags(int bits) {
  flags |= bits;
  // With both bits passed, A wins and B is cleared.
  if (bits & ModelFlag_PairA) {
    flags &= ~ModelFlag_PairB;
  } else if (bits & ModelFlag_PairB) {
    flags &= ~ModelFlag_PairA;
  }
}

void ModelInstance::ClearFlags(int bits) {
  // Both are set before the bits go off, so clearing A leaves B on. Clearing both leaves neither.
  if (bits & (ModelFlag_PairA | ModelFlag_PairB)) flags |= ModelFlag_PairA | ModelFlag_PairB;
  flags &= ~bits;
}

void ModelInstance::InstantiateTracks() {
  const Mesh* m = mesh.Get();
  if (!m) {
    vertex_buffer.Release();
    index_buffer.Release();
    return;
  }
  for (AnimationTrack* prototype : m->tracks) {
    AnimationTrack* clone = prototype->Clone(this);
    tracks.push_back(clone);
    // The first track that changes a buffer causes the one copy; later tracks find it set and
    // write to the same copy.
    if (clone->ChangesIndices() && !index_buffer && m->index_buffer) {
      index_buffer.Reset(new IndexBufferRef(*m->index_buffer));
    }
    if (clone->ChangesVertices() && !vertex_buffer && m->vertex_buffer) {
      vertex_buffer.Reset(new VertexBufferRef(*m->vertex_buffer));
    }
  }
  // What no track changes is shared with the mesh through the counted handle.
  if (!index_buffer) index_buffer = m->index_buffer;
  if (!vertex_buffer) vertex_buffer = m->vertex_buffer;
}

// The two phases are separate so that Update can measure bounds after evaluating and skip applying
// when there is nothing to draw.
void ModelInstance::RunTracks(bool evaluate, bool apply) {
  for (AnimationTrack* t : tracks) {
    t->SetFrames(static_cast<int>(animation.frame), static_cast<int>(animation.next_frame), animation.blend);
    if (evaluate) t->Evaluate();
    if (apply) t->Apply();
  }
}

void ModelInstance::ShowFirstFrame() {
  // Whatever state the animation is in (a copy's), a new instance shows frame 0 at once.
  for (AnimationTrack* t : tracks) {
    t->SetFrames(0, 0, 0.0f);
    t->Evaluate();
    t->Apply();
  }
}

int ModelInstance::PrimitiveCount() const {
  const Mesh* m = mesh.Get();
  if (!m) return 0;
  // Ten indices make 8 triangles as a strip, but 3 as a list with one index left over.
  if (m->strip) return m->index_count - 2;
  return static_cast<int>(static_cast<unsigned>(m->index_count) / 3u);
}

bool ModelInstance::HasGeometry() const {
  return mesh.Get() && vertex_buffer && vertex_buffer->buffer && index_buffer && index_buffer->buffer;
}

void ModelInstance::Update() {
  texture_animation.Update();
  if (!HasGeometry()) {
    primitive_count = PrimitiveCount();
    return;
  }
  // Without an animated kind the frame stays put, though the tracks are still evaluated.
  if (mesh.Get()->flags & MeshFlag_AnimatedKinds) animation.Advance();
  RunTracks(true, false);
  if ((flags & ModelFlag_UpdateBounds) && (flags & MeshFlag_StaticVertices)) {
    ComputeBounds(bounds);
    bounds.SetTransform(Matrix4::identity);
  }
  primitive_count = PrimitiveCount();
  if (primitive_count != 0) RunTracks(false, true);
}

void ModelInstance::Render() {
  // No geometry (a missing model resource, an empty or transform-only mesh): nothing to
  // draw and no buffers to make current.
  if (!HasGeometry() || primitive_count <= 0) return;
  RenderSystem* rs = Renderer();
  if (!rs) return;
  const bool lighting = (flags & ModelFlag_Lighting) != 0;
  SetSceneLighting(lighting);
  rs->SetNormalizeNormals(lighting);
  rs->SetZEnable(false);
  rs->SetZWrite(false);
  if (!(flags & ModelFlag_TwoPass)) rs->SetCullMode((flags & ModelFlag_CullClockwise) ? 1 : 0);
  texture_animation.Apply();
  index_buffer->buffer->MakeCurrent();
  vertex_buffer->buffer->MakeCurrent();
  const Mesh& m = *mesh.Get();
  for (int pass = 0; pass < ((flags & ModelFlag_TwoPass) ? 2 : 1); ++pass) {
    // The same triangles are drawn twice, with the cull mode changed in between; buffers and
    // texture state are set once before the loop.
    if (flags & ModelFlag_TwoPass) rs->SetCullMode(pass == 0 ? 2 : 1);
    if (colour_draw) {
      rs->DrawIndexedColored(m.strip, 0, 0, m.vertex_count, 0, primitive_count, &colour);
    } else {
      rs->DrawIndexed(m.strip, 0, 0, m.vertex_count, 0, primitive_count);
    }
  }
}

void ModelInstance::UpdateBounds(const Matrix4& m) {
  ComputeBounds(bounds);
  bounds.SetTransform(m);
}

// Only vertices that an index names count, so unused ones do not widen the box. Corners at x 1, 4
// and -2 give min -2 and max 4. With nothing to measure, min stays at FLT_MAX and max at -FLT_MAX,
// an inverted box.
void ModelInstance::ComputeBounds(OrientedBox& out) {
  Vec3 min(FLT_MAX, FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  if (HasGeometry() && mesh.Get()->index_count > 0) {
    const int vertices = vertex_buffer->Count();
    uint16_t* indices = index_buffer->Lock(IndexRange{0, mesh.Get()->index_count});
    const Vertex* v = vertices > 0 ? vertex_buffer->Lock(0, vertices) : nullptr;
    if (indices && v) {
      // Uses the locked count, which Lock holds to the buffer, rather than the mesh's index count.
      for (int i = 0; i < index_buffer->locked_count; ++i) {
        // An index past the vertices (a damaged model) adds nothing.
        if (indices[i] >= vertices) continue;
        const Vec3& p = v[indices[i]].position;
        min = Vec3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vec3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
      }
    }
    if (v) vertex_buffer->buffer->Unlock();
    index_buffer->Unlock();
  }
  out.Set(min, max);
}
