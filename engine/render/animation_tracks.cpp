/*
 * Blends the keys of two neighbouring frames into a colour, a transform, morphed vertices or a
 * skinned pose. SetFrames supplies both frame numbers and the blend weight; Evaluate then computes
 * the track's state, and Apply writes to the model instance. For colour and skin, Apply uses what
 * Evaluate left behind, so Evaluate has to run first; the morph track blends its vertices in Apply
 * itself. Frames without keys leave the previous result standing. Clone gives an instance its own
 * copy of the keys, and of the bones, whose pose changes as it plays.
 */
#include "engine/render/animation_tracks.h"

#include <algorithm>

#include "engine/render/model_instance.h"

namespace {
bool InRange(size_t size, int index) { return index >= 0 && static_cast<size_t>(index) < size; }

// Runs write(vertices, count) over the instance's own vertex buffer.
template <class Write>
void WriteVertices(ModelInstance* instance, Write write) {
  // Without an instance, a buffer or a successful lock, write is not called at all. A return
  // inside write leaves just the callback, so the buffer is still unlocked.
  if (!instance || !instance->vertex_buffer || !instance->vertex_buffer->buffer) return;
  const int count = instance->vertex_buffer->Count();
  if (count <= 0) return;
  Vertex* v = instance->vertex_buffer->Lock(0, count);
  if (!v) return;
  write(v, count);
  instance->vertex_buffer->buffer->Unlock();
}
}  // namespace

// ---- colour ----

void ColorTrack::Evaluate() {
  if (InRange(keys.size(), frame) && InRange(keys.size(), next_frame)) {
    value = ColorLerp(keys[frame], keys[next_frame], blend);
  }
}

void ColorTrack::Apply() {
  // A track without keys must not overwrite the instance's colour with the default white.
  if (!keys.empty() && instance) instance->colour = value;
}

AnimationTrack* ColorTrack::Clone(ModelInstance* owner) {
  auto* t = new ColorTrack(owner);
  t->keys = keys;
  // The blended colour is copied too, so applying the clone before its first Evaluate gives the
  // colour its source had.
  t->value = value;
  return t;
}

// ---- transform keys ----

void TransformKeyTrack::Evaluate() {
  if (!InRange(keys.size(), frame) || !InRange(keys.size(), next_frame)) return;
  const TransformKey& a = keys[frame];
  const TransformKey& b = keys[next_frame];
  const Quaternion qa{a.rotation[0], a.rotation[1], a.rotation[2], a.rotation[3]};
  const Quaternion qb{b.rotation[0], b.rotation[1], b.rotation[2], b.rotation[3]};
  const Quaternion q = QuaternionSlerp(qa, qb, blend);
  const float rotation[4] = {q.x, q.y, q.z, q.w};
  // Each step works on the matrix left by the one before, so it starts again from identity;
  // otherwise the last frame's transform would accumulate.
  transform = Matrix4::identity;
  transform.SetScale(Vec3Lerp(a.scale, b.scale, blend));
  transform.Rotate(rotation);
  transform.Translate(Vec3Lerp(a.translation, b.translation, blend));
}

AnimationTrack* TransformKeyTrack::Clone(ModelInstance* owner) {
  auto* t = new TransformKeyTrack(owner);
  t->keys = keys;
  return t;
}

// ---- morph ----

void MorphTrack::Evaluate() {
  if (!InRange(frame_bounds.size(), frame) || !InRange(frame_bounds.size(), next_frame)) return;
  const OrientedBox& a = frame_bounds[frame];
  const OrientedBox& b = frame_bounds[next_frame];
  bounds.Set(Vec3Lerp(a.local.min, b.local.min, blend), Vec3Lerp(a.local.max, b.local.max, blend));
  if (instance) instance->SetBounds(&bounds);
}

void MorphTrack::Apply() {
  WriteVertices(instance, [this](Vertex* out, int count) {
    // The buffer's vertex count is also the stride of the records. With 100 vertices, frames 2 and
    // 3 start at records 200 and 300, so the track needs at least 400 records.
    const size_t n = static_cast<size_t>(count);
    const size_t from = static_cast<size_t>(std::max(frame, 0)) * n;
    const size_t to = static_cast<size_t>(std::max(next_frame, 0)) * n;
    // Records of a frame the track does not hold leave the vertices as they are.
    if (from + n > vertices.size() || to + n > vertices.size()) return;
    for (size_t v = 0; v < n; ++v) {
      const MorphVertex& a = vertices[from + v];
      const MorphVertex& b = vertices[to + v];
      out[v].position = Vec3Lerp(a.position, b.position, blend);
      out[v].normal = Vec3Lerp(a.normal, b.normal, blend);
      out[v].u = a.u + (b.u - a.u) * blend;
      out[v].v = a.v + (b.v - a.v) * blend;
    }
  });
}

AnimationTrack* MorphTrack::Clone(ModelInstance* owner) {
  auto* t = new MorphTrack(owner);
  t->vertices = vertices;
  t->frame_bounds = frame_bounds;
  t->bounds = bounds;
  return t;
}

// ---- skin ----

void SkinTrack::Evaluate() {
  if (!bones) return;
  const int count = bones->Count();
  // With 20 bones, frame 3 uses keys 60 to 79. Both frames must be held in full, or the pose and
  // bounds stay as they were.
  const size_t first = static_cast<size_t>(std::max(frame, 0)) * count;
  const size_t second = static_cast<size_t>(std::max(next_frame, 0)) * count;
  if (first + count > keys.size() || second + count > keys.size()) return;
  // The box starts inside out so that the first counted bone replaces both corners; this relies on
  // coordinates within 100000 of the origin.
  Vec3 min(100000, 100000, 100000), max(-100000, -100000, -100000);
  for (int b = 0; b < count; ++b) {
    Bone& bone = (*bones)[b];
    const BoneKey& k0 = keys[first + b];
    const BoneKey& k1 = keys[second + b];
    bone.translation = Vec3Lerp(k0.translation, k1.translation, blend);
    bone.rotation = QuaternionSlerp(k0.rotation, k1.rotation, blend);
    bone.scale = Vec3Lerp(k0.scale, k1.scale, blend);

    // Kept apart from the full matrix because Apply turns normals with it: they must not pick up
    // the bone's translation or scale.
    bone.rotation_matrix = QuaternionToMatrix(bone.rotation);
    Matrix4 translation;
    translation.Translation(bone.translation);
    translation.Multiply(&bone.matrix, bone.rotation_matrix);
    const float factors[3] = {bone.scale.z, bone.scale.y, bone.scale.x};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) bone.matrix.m[row][col] *= factors[row];
    }
    // Has to follow the scaling above, so that the box encloses the bone in its final pose.
    bone.bounds.SetTransform(bone.matrix);
    if (bone.flag == 0) {
      min = Vec3(std::min(min.x, bone.bounds.world.min.x), std::min(min.y, bone.bounds.world.min.y),
                 std::min(min.z, bone.bounds.world.min.z));
      max = Vec3(std::max(max.x, bone.bounds.world.max.x), std::max(max.y, bone.bounds.world.max.y),
                 std::max(max.z, bone.bounds.world.max.z));
    }
  }
  bounds.Set(min, max);
  if (instance) instance->SetBounds(&bounds);
}

void SkinTrack::Apply() {
  if (!bones) return;
  WriteVertices(instance, [this](Vertex* out, int count) {
    const int bone_count = bones->Count();
    // Buffer vertices beyond the skin data keep their contents, and texture coordinates are not
    // written for any vertex.
    const int n = std::min(count, static_cast<int>(skin_vertices.size()));
    for (int v = 0; v < n; ++v) {
      const SkinVertex& s = skin_vertices[static_cast<size_t>(v)];
      Vec3 position, normal;
      const int influences = std::min<int>(s.influence_count, kMaxSkinInfluences);
      // The position is a weighted sum over the bones: x values 4 and 8 with weights 0.75 and 0.25
      // give 5. The sum is not divided by the total weight, so the weights must already add up to
      // 1.
      for (int i = 0; i < influences; ++i) {
        const SkinInfluence& in = s.influences[i];
        if (in.bone >= bone_count) continue;
        const Bone& bone = (*bones)[in.bone];
        Vec3 p, nrm;
        TransformPoint(&p, in.position, bone.matrix);
        TransformPoint(&nrm, in.normal, bone.rotation_matrix);
        position = position + p * in.weight;
        normal = normal + nrm * in.weight;
      }
      out[v].position = position;
      out[v].normal = normal;
    }
  });
}

AnimationTrack* SkinTrack::Clone(ModelInstance* owner) {
  auto* t = new SkinTrack(owner);
  t->skin_vertices = skin_vertices;
  // Evaluate writes the pose into the bones, so a shared array would let one instance overwrite
  // another's pose.
  if (bones) {
    auto* copy = new BoneArray(0);
    copy->bones = bones->bones;
    t->bones.Reset(copy);
  }
  t->keys = keys;
  t->bounds = bounds;
  return t;
}
