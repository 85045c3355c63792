// Model loaders: the registry the "model" kind reads meshes through, the QVMLF loader,
// and the builder operations through which loaders fill meshes and their tracks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/singleton.h"

class AnimationTrack;
class BoneArray;
class cStream;
class IndexBufferRef;
class Mesh;
class MorphTrack;
class SkinTrack;
class TransformKeyTrack;
class VertexBufferRef;
struct BoneKey;
struct MorphVertex;
struct OrientedBox;
struct SkinVertex;
struct TransformKey;

class ModelLoader {
 public:
  virtual ~ModelLoader() = default;
  // Fills the mesh; false when the stream is not this loader's format or is damaged.
  virtual bool Load(Mesh* mesh, cStream& stream) = 0;
  virtual bool Save(Mesh* mesh, cStream& stream) = 0;
};

// "QVMLF" version 202. The whole file is read and checked first, so a damaged file
// leaves the mesh as it was (empty) with one error line naming the mesh.
class QvmlfLoader : public ModelLoader {
 public:
  bool Load(Mesh* mesh, cStream& stream) override;
  // Writes nothing: packs copy model files byte for byte.
  bool Save(Mesh* mesh, cStream& stream) override;
};

class ModelLoaders : public Singletone<ModelLoaders> {
 public:
  // Registers the QVMLF loader under "mlf".
  ModelLoaders();
  ~ModelLoaders() override;

  // The loader (owned) joins the list unless already there; the extension maps to it.
  void Register(const std::string& extension, ModelLoader* loader);
  // Asks each loader in turn; true at the first that reads the stream.
  bool Load(Mesh* mesh, cStream& stream);

  std::map<std::string, ModelLoader*> by_extension;
  std::vector<ModelLoader*> loaders;
};

// A mesh read from a model file: an empty mesh (no buffers, counts 0) when no loader
// reads the stream. Bit 0x40000 of the flags is cleared after loading.
Mesh* CreateMeshFromFile(const std::string& name, cStream& stream);

namespace ModelBuilder {
void SetFrames(Mesh* mesh, unsigned frame_count, unsigned first_frame);
void SetFlags(Mesh* mesh, unsigned flags);
void SetStrip(Mesh* mesh, bool strip);
void SetVertexCount(Mesh* mesh, int count);
void SetIndexCount(Mesh* mesh, int count);
// The mesh takes the handle into its counted pointer.
void SetVertexBuffer(Mesh* mesh, VertexBufferRef* buffer);
void SetIndexBuffer(Mesh* mesh, IndexBufferRef* buffer);
OrientedBox& GetBounds(Mesh* mesh);
// The mesh owns the track.
void AddTrack(Mesh* mesh, AnimationTrack* track);
// New records are zero.
void ResizeSkinVertices(SkinTrack* track, size_t count);
SkinVertex* GetSkinVertex(SkinTrack* track, size_t k);
void ResizeBoneKeys(SkinTrack* track, size_t count);
BoneKey* GetBoneKeys(SkinTrack* track);
// The track owns the array; a different previous array is deleted.
void SetBones(SkinTrack* track, BoneArray* bones);
void ResizeMorphVertices(MorphTrack* track, size_t count);
MorphVertex* GetMorphVertex(MorphTrack* track, size_t k);
void ResizeFrameBounds(MorphTrack* track, size_t count);
OrientedBox* GetFrameBounds(MorphTrack* track, size_t k);
void ResizeTransformKeys(TransformKeyTrack* track, size_t count);
TransformKey* GetTransformKeys(TransformKeyTrack* track);
}  // namespace ModelBuilder
