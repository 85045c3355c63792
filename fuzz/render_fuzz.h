// Using what the graphics kinds load the way the game does, without a device (nothing
// here draws): a resource is made over fuzzed bytes as a pack entry gives it; a mesh is
// read whole and its instance posed at frames across its clip; a description and its
// shader are read and an animator steps through its stages; a scene's models play their
// clips. Reading back a stored form is compared field for field with what was written.
//
// Records are touched field by field where a struct has padding (SkinInfluence): padding
// bytes are nobody's, and memcheck would report them.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/resource.h"
#include "engine/core/timer.h"
#include "engine/render/animation_tracks.h"
#include "engine/render/buffers.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/scene_resource.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "engine/render/texture.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_animator.h"
#include "fuzz/fuzz_support.h"
#include "tools/formats/model.h"

namespace fuzz {

// A resource source over the bytes, as a stored pack entry gives it.
inline ResourceSource SourceOf(const uint8_t* data, size_t size) {
  ResourceSource source;
  source.stream.Reset(NewMemoryStream(data, size));
  return source;
}
inline ResourceSource SourceOf(const std::string& bytes) {
  return SourceOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The stored form a pack would keep of the resource.
inline std::string Stored(cResource& resource) {
  cMemoryStream out;
  resource.Save(out);
  return std::string(reinterpret_cast<const char*>(out.buffer), out.size);
}

// The timer manager reads the clock and holds every frame to at least a millisecond: two
// readings in a row make the shortest frame it gives. Frame-driven code (emitters, texture
// animation) then runs with a small, nearly constant step.
inline void ShortFrame() {
  cTimerManager* timers = cTimerManager::Instance();
  timers->Update();
  timers->Update();
}

// "model" resources for the parts "frame" (a quad), "arm" (skinned, two frames) and
// "wave" (morphing, two frames) of the scene or form `owner`, registered for the whole
// run, so that stored scenes naming those parts get real meshes to animate.
inline void RegisterSampleModels(const std::string& owner) {
  formats::ModelFile wave = formats::QuadModel();
  wave.flags = formats::kModelMorph | formats::kModelList;
  wave.frame_count = 2;
  const auto frame0 = wave.vertices;
  for (auto v : frame0) {
    v.position.y += 0.5f;
    wave.vertices.push_back(v);
  }
  wave.bounds.push_back({{-0.5f, 0, 0}, {0.5f, 1, 0}});
  const std::pair<const char*, formats::ModelFile> parts[] = {
      {"frame", formats::QuadModel(-50, -20, 50, 20)},
      {"arm", formats::TwoBoneQuad(0, 0, 40, 10, 15)},
      {"wave", wave},
  };
  for (const auto& [part, model] : parts) {
    (new cModelResource(owner + "\\" + part, SourceOf(formats::EncodeModel(model))))->Register();
  }
}

inline void Touch(const Vec3& v) { Touch(&v, sizeof v); }
inline void Touch(const Color& c) { Touch(&c, sizeof c); }
inline void Touch(const OrientedBox& b) {
  Touch(b.world.min);
  Touch(b.world.max);
  Touch(b.local.min);
  Touch(b.local.max);
  Touch(&b.radius, sizeof b.radius);
}

// The vertices and indices the buffers hold, read through their locks.
inline void TouchBuffers(VertexBufferRef* vertices, IndexBufferRef* indices) {
  if (vertices && vertices->buffer && vertices->Count() > 0) {
    const Vertex* v = vertices->Lock(0, vertices->Count());
    Touch(v, sizeof(Vertex) * static_cast<size_t>(vertices->Count()));
    vertices->buffer->Unlock();
  }
  if (indices && indices->buffer && indices->Count() > 0) {
    const uint16_t* i = indices->Lock(IndexRange{0, 0});
    if (!i) std::abort();  // a buffer with indices locks from its start
    Touch(i, sizeof(uint16_t) * static_cast<size_t>(indices->locked_count));
    indices->Unlock();
  }
}

inline void TouchTrack(AnimationTrack& track) {
  if (auto* skin = dynamic_cast<SkinTrack*>(&track)) {
    for (const SkinVertex& v : skin->skin_vertices) {
      if (v.influence_count > kMaxSkinInfluences) std::abort();
      for (int i = 0; i < v.influence_count; ++i) {
        const SkinInfluence& in = v.influences[i];
        Touch(&in.bone, sizeof in.bone);
        Touch(&in.weight, sizeof in.weight);
        Touch(in.position);
        Touch(in.normal);
      }
    }
    if (skin->bones) {
      for (const Bone& b : skin->bones->bones) {
        Touch(b.name);
        Touch(b.bounds);
        Touch(&b.matrix, sizeof b.matrix);
      }
    }
    Touch(skin->keys);
    Touch(skin->bounds);
  } else if (auto* morph = dynamic_cast<MorphTrack*>(&track)) {
    Touch(morph->vertices);
    for (const OrientedBox& b : morph->frame_bounds) Touch(b);
    Touch(morph->bounds);
  } else if (auto* keys = dynamic_cast<TransformKeyTrack*>(&track)) {
    Touch(keys->keys);
    Touch(&keys->transform, sizeof keys->transform);
  } else if (auto* colour = dynamic_cast<ColorTrack*>(&track)) {
    Touch(colour->keys);
    Touch(colour->value);
  }
}

// What the model reader promises of a mesh: buffers sized by the counts, and every index
// naming a vertex.
inline void CheckMesh(Mesh& mesh) {
  Touch(mesh.name);
  Touch(mesh.bounds);
  if (mesh.vertex_count < 0 || mesh.index_count < 0) std::abort();
  if (mesh.vertex_buffer && mesh.vertex_buffer->Count() != mesh.vertex_count) std::abort();
  if (mesh.index_buffer && mesh.index_buffer->Count() != mesh.index_count) std::abort();
  if (mesh.index_buffer && mesh.index_count > 0) {
    const uint16_t* i = mesh.index_buffer->Lock(IndexRange{0, 0});
    for (int k = 0; i && k < mesh.index_buffer->locked_count; ++k)
      if (i[k] >= mesh.vertex_count) std::abort();
    mesh.index_buffer->Unlock();
  }
  TouchBuffers(mesh.vertex_buffer.Get(), mesh.index_buffer.Get());
  for (AnimationTrack* track : mesh.tracks) TouchTrack(*track);
}

// The instance at a few frames across its current clip (times set as game code sets them,
// so the frames do not depend on the clock), then a copy of it.
inline void PoseInstance(ModelInstance& instance) {
  const unsigned frames = instance.animation.frame_count;
  const float last = frames > 0 ? static_cast<float>(frames - 1) : 0.0f;
  for (float at : {0.0f, 0.5f, last / 3.0f, last / 2.0f + 0.25f, last}) {
    instance.animation.SetTime(at);
    instance.Update();
    if (instance.animation.frame >= (frames > 0 ? frames : 1)) std::abort();
    TouchBuffers(instance.vertex_buffer.Get(), instance.index_buffer.Get());
    for (AnimationTrack* track : instance.tracks) TouchTrack(*track);
    OrientedBox box;
    instance.ComputeBounds(box);
    Touch(box);
    Touch(&instance.primitive_count, sizeof instance.primitive_count);
  }
  ModelInstance copy(instance);
  copy.Update();
  TouchBuffers(copy.vertex_buffer.Get(), copy.index_buffer.Get());
}

// Plays clips as game code does: each made current and played forwards for a few short
// frames, then backwards, stopped and set to a frame of its own.
inline void PlayClips(ModelInstance& instance, const std::vector<std::string>& clips) {
  const unsigned frames = std::max(1u, instance.animation.frame_count);
  size_t played = 0;
  for (const std::string& clip : clips) {
    if (++played > 8) break;
    AnimationState& state = instance.animation;
    state.SetAnimation(clip);
    state.forward = true;
    state.Play();
    for (int i = 0; i < 8; ++i) {
      if (i == 4) {
        state.forward = false;
        state.Play();
      }
      ShortFrame();
      instance.Update();
      if (state.frame >= frames || state.next_frame >= frames) std::abort();
      TouchBuffers(instance.vertex_buffer.Get(), instance.index_buffer.Get());
    }
    state.Stop();
    state.SetTime(static_cast<float>(state.start_frame) + 1.5f);
    instance.Update();
    Touch(&state.time, sizeof state.time);
  }
}

inline void TouchDescription(const ShaderDescriptor& d) {
  if (d.stage_count > kShaderMaxStages) std::abort();
  Touch(&d.flags, sizeof d.flags);
  for (const Color& c : d.colours) Touch(c);
  Touch(d.values, sizeof d.values);
  Touch(&d.source_blend, sizeof d.source_blend);
  Touch(&d.destination_blend, sizeof d.destination_blend);
  for (unsigned i = 0; i < d.stage_count; ++i) {
    const ShaderStage& s = d.stages[i];
    Touch(s.colour_map);
    Touch(s.opacity_map);
    for (const int* v :
         {&s.flags, &s.animation, &s.net_width, &s.net_height, &s.frame_count, &s.wrap_u, &s.wrap_v, &s.current_frame})
      Touch(v, sizeof *v);
    for (const float* v : {&s.speed, &s.scale_u, &s.scale_v, &s.offset_u, &s.offset_v}) Touch(v, sizeof *v);
  }
}

inline bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// Field for field; floats bit for bit (a NaN read is a NaN written). The reader takes
// the extension off map names, so a name read back is the written one without its last
// extension.
inline bool SameAfterReading(const ShaderDescriptor& written, const ShaderDescriptor& read) {
  if (written.flags != read.flags || written.stage_count != read.stage_count ||
      written.source_blend != read.source_blend || written.destination_blend != read.destination_blend ||
      !SameBits(written.colours, read.colours, sizeof written.colours) ||
      !SameBits(written.values, read.values, sizeof written.values))
    return false;
  for (unsigned i = 0; i < written.stage_count; ++i) {
    const ShaderStage& w = written.stages[i];
    const ShaderStage& r = read.stages[i];
    const int frames = w.animation != SSAT_NONE ? w.frame_count : 0;
    const bool grid = w.animation == SSAT_NET || w.animation == SSAT_SEQUENCE;
    if (w.flags != r.flags || w.animation != r.animation || frames != r.frame_count ||
        (w.animation != SSAT_NONE && !SameBits(&w.speed, &r.speed, 4)) ||
        (grid && (w.net_width != r.net_width || w.net_height != r.net_height)) ||
        StripExtension(w.colour_map) != r.colour_map || StripExtension(w.opacity_map) != r.opacity_map ||
        w.wrap_u != r.wrap_u || w.wrap_v != r.wrap_v || !SameBits(&w.scale_u, &r.scale_u, 4) ||
        !SameBits(&w.scale_v, &r.scale_v, 4) || !SameBits(&w.offset_u, &r.offset_u, 4) ||
        !SameBits(&w.offset_v, &r.offset_v, 4))
      return false;
  }
  return true;
}

// A shader holds one texture list per stage of its description, each entry the stage's
// texture (or none).
inline void TouchShader(const Shader& shader) {
  if (!shader.description) std::abort();
  TouchDescription(*shader.description);
  if (shader.stage_textures.size() != shader.description->stage_count) std::abort();
  for (size_t stage = 0; stage < shader.stage_textures.size(); ++stage) {
    for (size_t frame = 0; frame < shader.stage_textures[stage].size(); ++frame) {
      const Texture* t = shader.StageTexture(static_cast<int>(stage), static_cast<int>(frame));
      if (t && t->texture) Touch(t->texture->name);
    }
  }
}

// Each stage's phase set at a few points of its cycle (an animator steps its phase by the
// frame time; setting it reaches the same arithmetic without waiting), then one step.
inline void StepTextureAnimation(TextureAnimator& animator) {
  for (float phase : {0.0f, 0.75f, 2.5f, -1.5f, 1e6f}) {
    animator.phases[0] = animator.phases[1] = phase;
    animator.Update();
    if (animator.descriptor) TouchDescription(*animator.descriptor);
  }
  ShortFrame();
  animator.Update();
}

// Shader descriptions stored inside a scene: both absent, or the same after reading.
inline bool SameBlob(const SmartPtr<ShaderDescriptor>& written, const SmartPtr<ShaderDescriptor>& read) {
  if (!written || !read) return !written && !read;
  return SameAfterReading(*written, *read);
}

inline bool SameState(const SceneState& a, const SceneState& b) {
  return a.name == b.name && a.start == b.start && a.end == b.end && a.loop == b.loop &&
         SameBits(&a.speed, &b.speed, 4);
}

// The scene read back from its stored form: the same models in the same order, the same
// materials.
inline bool SameScene(const cSceneResource& written, const cSceneResource& read) {
  const auto& a = written.Models();
  const auto& b = read.Models();
  if (a.size() != b.size() || written.Shaders().size() != read.Shaders().size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].after != b[i].after || a[i].before != b[i].before || a[i].order != b[i].order ||
        !SameBits(&a[i].speed, &b[i].speed, 4) || a[i].states.size() != b[i].states.size() ||
        !SameBlob(a[i].shader, b[i].shader))
      return false;
    for (size_t k = 0; k < a[i].states.size(); ++k)
      if (!SameState(a[i].states[k], b[i].states[k])) return false;
  }
  for (auto x = written.Shaders().begin(), y = read.Shaders().begin(); x != written.Shaders().end(); ++x, ++y)
    if (x->first != y->first || x->second.name != y->second.name ||
        !SameBlob(x->second.descriptor, y->second.descriptor))
      return false;
  return true;
}

// A scene's models (sorted by order, as a load leaves them) with their clips and
// materials.
inline void TouchScene(const cSceneResource& scene) {
  int32_t order = INT32_MIN;
  for (const SceneModel& m : scene.Models()) {
    if (m.order < order) std::abort();  // sorted by order
    order = m.order;
    Touch(m.name);
    Touch(m.after);
    Touch(m.before);
    Touch(&m.speed, sizeof m.speed);
    for (const SceneState& s : m.states) {
      Touch(s.name);
      for (const void* v :
           {static_cast<const void*>(&s.start), static_cast<const void*>(&s.end), static_cast<const void*>(&s.speed)})
        Touch(v, 4);
    }
    if (m.shader) TouchDescription(*m.shader);
  }
  for (const auto& [key, entry] : scene.Shaders()) {
    Touch(key);
    Touch(entry.name);
    if (entry.descriptor) TouchDescription(*entry.descriptor);
  }
}

}  // namespace fuzz
