/*
 * Builds a Mesh from a parsed model file and keeps the loaders that do so. QvmlfLoader::Load first
 * gets the complete ModelFileData, then creates the prototype tracks, fills them and the shared
 * buffers, and sets the mesh's flags last. CreateMeshFromFile starts from an emptied mesh and
 * passes it through the registered loaders. The ModelBuilder functions are thin writes into mesh
 * and tracks; the ones that take a new buffer, track or bone array also take over its ownership.
 */
#include "engine/render/model_file_loader.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/stream.h"
#include "engine/render/animation_tracks.h"
#include "engine/render/mesh.h"
#include "engine/render/model_file.h"

namespace {
constexpr unsigned kClearedAfterLoad = 0x40000;
// Bone keys and transform keys both take ten floats, but in a different order.
constexpr size_t kKeyFloats = 10;

Vec3 Vec3At(const float* f) { return Vec3(f[0], f[1], f[2]); }

// The track that animates what the file holds: skinned vertices get a skin track, morph
// records a morph track, a transform-only file a key track. A skin flag whose vertices
// were stored in another form gets no skin track, which would otherwise pose the shared
// vertices from empty influences.
AnimationTrack* MakeGeometryTrack(const ModelFileData& d) {
  switch (d.form) {
    // These are the mesh's prototypes; ModelInstance clones them and passes itself to Clone.
    case kModelSkinVertices: return new SkinTrack(nullptr);
    case kModelMorphVertices: return new MorphTrack(nullptr);
    // Static files and files without vertex records also come here and get null, as they have no
    // geometry animation.
    default: return (d.flags & kModelFileTransform) ? new TransformKeyTrack(nullptr) : nullptr;
  }
}

// Copies bones, keys and influences. The texture coordinates are not taken here: FillGeometry
// writes them to the shared vertex buffer.
void FillSkin(SkinTrack* track, const ModelFileData& d) {
  // The count was read from 16 bits, so the cast loses nothing.
  auto* bones = new BoneArray(static_cast<uint16_t>(d.bones.size()));
  for (size_t b = 0; b < d.bones.size(); ++b) {
    const ModelFileBone& from = d.bones[b];
    Bone& to = (*bones)[static_cast<int>(b)];
    to.flag = from.flag;
    to.name = from.name;
    to.bounds.Set(from.min, from.max);
    to.values[0] = from.unused[0];
    to.values[1] = from.unused[1];
  }
  const size_t keys = d.bone_keys.size() / kKeyFloats;
  ModelBuilder::ResizeBoneKeys(track, keys);
  for (size_t k = 0; k < keys; ++k) {
    // Key 2 starts at float 20: translation 20 to 22, rotation 23 to 26, scale 27 to 29.
    const float* f = &d.bone_keys[k * kKeyFloats];
    BoneKey& key = ModelBuilder::GetBoneKeys(track)[k];
    key.translation = Vec3At(f);
    key.rotation = Quaternion{f[3], f[4], f[5], f[6]};
    key.scale = Vec3At(f + 7);
  }
  ModelBuilder::SetBones(track, bones);
  ModelBuilder::ResizeSkinVertices(track, d.skin_vertices.size());
  for (size_t k = 0; k < d.skin_vertices.size(); ++k) {
    const ModelFileSkinVertex& from = d.skin_vertices[k];
    SkinVertex* to = ModelBuilder::GetSkinVertex(track, k);
    to->influence_count = from.count;
    // ReadSkinVertices has held the count to four. Influences past it keep the zeros of the
    // resize.
    for (unsigned i = 0; i < from.count; ++i) {
      to->influences[i].bone = from.influences[i].bone;
      to->influences[i].weight = from.influences[i].weight;
      to->influences[i].normal = from.influences[i].normal;
      to->influences[i].position = from.influences[i].position;
    }
  }
}

// Vertices stay in one flat array, frame after frame: with 500 vertices per frame, vertex 3 of
// frame 2 is record 1003.
void FillMorph(MorphTrack* track, const ModelFileData& d) {
  ModelBuilder::ResizeMorphVertices(track, d.vertices.size());
  for (size_t k = 0; k < d.vertices.size(); ++k) {
    MorphVertex* to = ModelBuilder::GetMorphVertex(track, k);
    to->u = d.vertices[k].u;
    to->v = d.vertices[k].v;
    to->normal = d.vertices[k].normal;
    to->position = d.vertices[k].position;
  }
  // Bounds are min, max pairs, so 20 corners are 10 frames and frame 3 uses corners 6 and 7.
  const size_t frames = d.bounds.size() / 2;
  ModelBuilder::ResizeFrameBounds(track, frames);
  for (size_t f = 0; f < frames; ++f) ModelBuilder::GetFrameBounds(track, f)->Set(d.bounds[2 * f], d.bounds[2 * f + 1]);
}

void FillGeometry(Mesh* mesh, const ModelFileData& d) {
  const bool dynamic = (d.flags & kModelFileDynamic) != 0;
  auto* indices = new IndexBufferRef(static_cast<unsigned>(d.index_count), 0, dynamic);
  // SetIndices takes a count of 0 as "up to the buffer's end", so an empty list must not reach it.
  if (d.index_count > 0) {
    indices->buffer->Resize(d.index_count);
    indices->SetIndices(IndexData{0, d.index_count, 2, d.indices.data()});
  }
  auto* vertices = new VertexBufferRef(d.vertex_count, dynamic);
  vertices->buffer->Resize(d.vertex_count);
  // Morph vertices are not written here; they live in the MorphTrack, and a new instance applies
  // its tracks for frame 0 at once. For skinned models only u and v are written, as the file gives
  // normals and positions per influence in bone space.
  if (d.vertex_count > 0 && (d.form == kModelStaticVertices || d.form == kModelSkinVertices)) {
    Vertex* v = vertices->Lock(0, d.vertex_count);
    for (int k = 0; k < d.vertex_count; ++k) {
      if (d.form == kModelStaticVertices) {
        const ModelFileVertex& from = d.vertices[static_cast<size_t>(k)];
        v[k].u = from.u;
        v[k].v = from.v;
        v[k].normal = from.normal;
        v[k].position = from.position;
      } else {
        v[k].u = d.skin_vertices[static_cast<size_t>(k)].u;
        v[k].v = d.skin_vertices[static_cast<size_t>(k)].v;
      }
    }
    vertices->buffer->Unlock();
  }
  ModelBuilder::GetBounds(mesh).Set(d.bounds[0], d.bounds[1]);
  ModelBuilder::SetIndexBuffer(mesh, indices);
  ModelBuilder::SetVertexBuffer(mesh, vertices);
  ModelBuilder::SetVertexCount(mesh, d.vertex_count);
  ModelBuilder::SetIndexCount(mesh, d.index_count);
}
}  // namespace

bool QvmlfLoader::Load(Mesh* mesh, cStream& stream) {
  ModelFileData d;
  std::string error;
  // Nothing has touched the mesh yet, so after a failure the next loader finds it unchanged.
  if (!ReadModelFile(stream, d, error)) {
    LOG_ERROR("Model \"%s\": %s", mesh->name.c_str(), error.c_str());
    return false;
  }
  // A file without animation flags passes the defaults, 1 frame starting at 0.
  ModelBuilder::SetFrames(mesh, static_cast<unsigned>(d.frame_count), static_cast<unsigned>(d.first_frame));
  AnimationTrack* geometry_track = MakeGeometryTrack(d);
  if (geometry_track) ModelBuilder::AddTrack(mesh, geometry_track);
  // Colour combines with any geometry track. It is added second, and instances run their tracks in
  // this order.
  if (d.flags & kModelFileColour) ModelBuilder::AddTrack(mesh, new ColorTrack(nullptr));

  // The casts hold because MakeGeometryTrack chose the type from the same form.
  if (d.form == kModelSkinVertices) FillSkin(static_cast<SkinTrack*>(geometry_track), d);
  if (d.form == kModelMorphVertices) FillMorph(static_cast<MorphTrack*>(geometry_track), d);
  if (d.has_geometry) {
    FillGeometry(mesh, d);
    // A morphing mesh starts with the box of its first frame.
    if (d.form == kModelMorphVertices) ModelBuilder::GetBounds(mesh).Set(d.bounds[0], d.bounds[1]);
  } else if (auto* keys = dynamic_cast<TransformKeyTrack*>(geometry_track)) {
    const size_t count = d.transform_keys.size() / kKeyFloats;
    ModelBuilder::ResizeTransformKeys(keys, count);
    for (size_t k = 0; k < count; ++k) {
      // The order here is scale, rotation, translation, the reverse of a bone key: for key 2,
      // scale is floats 20 to 22 and translation 27 to 29.
      const float* f = &d.transform_keys[k * kKeyFloats];
      TransformKey& key = ModelBuilder::GetTransformKeys(keys)[k];
      key.scale = Vec3At(f);
      for (int i = 0; i < 4; ++i) key.rotation[i] = f[3 + i];
      key.translation = Vec3At(f + 7);
    }
  }
  ModelBuilder::SetFlags(mesh, d.flags);
  // Strips are the default: flags 0x1 give a strip, 0x9 a list.
  ModelBuilder::SetStrip(mesh, !(d.flags & kModelFileList));
  return true;
}

bool QvmlfLoader::Save(Mesh*, cStream&) { return true; }

ModelLoaders::ModelLoaders() { Register("mlf", new QvmlfLoader()); }

ModelLoaders::~ModelLoaders() {
  // Deletes through the list, not the map: a loader registered for two extensions is in the map
  // twice but in the list once.
  for (ModelLoader* loader : loaders) delete loader;
  loaders.clear();
  by_extension.clear();
}

// Registering an extension again only remaps it; the earlier loader stays in the list, is still
// tried by Load and is still deleted at the end.
void ModelLoaders::Register(const std::string& extension, ModelLoader* loader) {
  if (std::find(loaders.begin(), loaders.end(), loader) == loaders.end()) loaders.push_back(loader);
  by_extension[extension] = loader;
}

// Goes by registration order and does not consult the extension map. An empty list gives false.
bool ModelLoaders::Load(Mesh* mesh, cStream& stream) {
  for (ModelLoader* loader : loaders) {
    if (loader->Load(mesh, stream)) return true;
  }
  return false;
}

Mesh* CreateMeshFromFile(const std::string& name, cStream& stream) {
  auto* mesh = new Mesh(name, 0, 0, 0);
  // The file decides the mesh; without a loader that reads it the mesh stays empty.
  mesh->flags = 0;
  mesh->strip = false;
  mesh->vertex_buffer.Release();
  mesh->index_buffer.Release();
  ModelLoaders::Instance()->Load(mesh, stream);
  // Has to follow the load, because SetFlags replaces the whole flag word.
  mesh->flags &= ~kClearedAfterLoad;
  return mesh;
}

namespace ModelBuilder {
void SetFrames(Mesh* mesh, unsigned frame_count, unsigned first_frame) {
  mesh->frame_count = frame_count;
  mesh->first_frame = first_frame;
}
void SetFlags(Mesh* mesh, unsigned flags) { mesh->flags = flags; }
void SetStrip(Mesh* mesh, bool strip) { mesh->strip = strip; }
void SetVertexCount(Mesh* mesh, int count) { mesh->vertex_count = count; }
void SetIndexCount(Mesh* mesh, int count) { mesh->index_count = count; }
// The counted pointer lets instances share this handle until one of their tracks needs its own
// copy.
void SetVertexBuffer(Mesh* mesh, VertexBufferRef* buffer) { mesh->vertex_buffer.Reset(buffer); }
void SetIndexBuffer(Mesh* mesh, IndexBufferRef* buffer) { mesh->index_buffer.Reset(buffer); }
OrientedBox& GetBounds(Mesh* mesh) { return mesh->bounds; }
void AddTrack(Mesh* mesh, AnimationTrack* track) { mesh->tracks.push_back(track); }
// A resize can move the records, so pointers from GetSkinVertex hold only until the next one. The
// same goes for the other resize and get pairs below.
void ResizeSkinVertices(SkinTrack* track, size_t count) { track->skin_vertices.resize(count); }
SkinVertex* GetSkinVertex(SkinTrack* track, size_t k) { return &track->skin_vertices[k]; }
void ResizeBoneKeys(SkinTrack* track, size_t count) { track->keys.resize(count); }
BoneKey* GetBoneKeys(SkinTrack* track) { return track->keys.data(); }
void SetBones(SkinTrack* track, BoneArray* bones) { track->bones.Reset(bones); }
void ResizeMorphVertices(MorphTrack* track, size_t count) { track->vertices.resize(count); }
MorphVertex* GetMorphVertex(MorphTrack* track, size_t k) { return &track->vertices[k]; }
void ResizeFrameBounds(MorphTrack* track, size_t count) { track->frame_bounds.resize(count); }
OrientedBox* GetFrameBounds(MorphTrack* track, size_t k) { return &track->frame_bounds[k]; }
void ResizeTransformKeys(TransformKeyTrack* track, size_t count) { track->keys.resize(count); }
TransformKey* GetTransformKeys(TransformKeyTrack* track) { return track->keys.data(); }
}  // namespace ModelBuilder
