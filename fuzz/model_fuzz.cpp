// The "model" kind, as a scene finds the model of one of its parts in a pack: the entry
// is read into a mesh (whole, or left empty when the file is damaged), the mesh is read
// through its buffers and tracks, and an instance of it (as the scene makes one) is posed
// at frames across its clip and copied. The last reference unloads the mesh; loading
// again gives the same mesh.
#include <cstdlib>

#include "engine/core/resource_handle.h"
#include "engine/render/model_file.h"
#include "fuzz/render_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGraphicsResourceKinds();
  return 0;
}

namespace {
using ModelHandle = TypedResourceHandle<kModelKind>;

struct Shape {
  unsigned flags;
  int vertices, indices;
  unsigned frames;
  size_t tracks;
  bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const Mesh& m) { return {m.flags, m.vertex_count, m.index_count, m.frame_count, m.tracks.size()}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cModelResource model("fuzz\\scene\\part", fuzz::SourceOf(data, size));
  model.Register();
  Shape first{};
  {
    ModelHandle handle("fuzz\\scene\\part");
    Mesh* mesh = model.GetMesh();
    if (!mesh) std::abort();  // a damaged file gives an empty mesh, never none
    fuzz::CheckMesh(*mesh);
    // Every index, and every vertex of a static mesh (32 bytes each), stands for bytes of
    // the file.
    const uint64_t vertex_bytes = (mesh->flags & kModelFileStatic) ? 32ull * mesh->vertex_count : 0;
    if (vertex_bytes + 2ull * static_cast<uint64_t>(mesh->index_count) > size) std::abort();
    first = ShapeOf(*mesh);
    ModelInstance instance(MeshRefOf(handle), 0);
    fuzz::PoseInstance(instance);
  }
  if (model.GetMesh()) std::abort();  // the last reference unloads

  model.AddRef();
  if (!model.GetMesh() || !(ShapeOf(*model.GetMesh()) == first)) std::abort();
  model.Release();
  model.Unregister();
  return 0;
}
