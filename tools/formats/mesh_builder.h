// Meshes built in code from a list of vertices and 16-bit indices, for the tests and the
// sample-content tools.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/mesh.h"

namespace formats {

struct MeshVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
  uint32_t diffuse = 0xFFFFFFFFu;
};

// A triangle list (or a strip with MeshFlag_TriangleStrip); normals point at the viewer.
inline Mesh* BuildMesh(const std::string& name, const std::vector<MeshVertex>& vertices,
                       const std::vector<uint16_t>& indices, unsigned flags = MeshFlag_TriangleList) {
  auto* mesh = new Mesh(name, static_cast<int>(vertices.size()), static_cast<int>(indices.size()), flags);
  if (!vertices.empty()) {
    Vertex* v = mesh->vertex_buffer->Lock(0, static_cast<int>(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i) {
      v[i].position = Vec3(vertices[i].x, vertices[i].y, vertices[i].z);
      v[i].normal = Vec3(0, 0, -1);
      v[i].diffuse = vertices[i].diffuse;
      v[i].u = vertices[i].u;
      v[i].v = vertices[i].v;
    }
    mesh->vertex_buffer->buffer->Unlock();
  }
  if (!indices.empty())
    mesh->index_buffer->SetIndices(IndexData{0, static_cast<int>(indices.size()), 2, indices.data()});
  return mesh;
}

// The rectangle (x0, y0)-(x1, y1) at depth z as two triangles, texture coordinates
// (0, 0) at (x0, y0) and (1, 1) at (x1, y1).
inline Mesh* BuildQuad(const std::string& name, float x0, float y0, float x1, float y1, float z = 0.0f) {
  return BuildMesh(name, {{x0, y0, z, 0, 0}, {x0, y1, z, 0, 1}, {x1, y0, z, 1, 0}, {x1, y1, z, 1, 1}},
                   {0, 1, 2, 2, 1, 3});
}

}  // namespace formats
