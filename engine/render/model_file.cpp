/*
 * Parses a QVMLF stream into ModelFileData in one forward pass: header, flags, frame fields for
 * animated kinds, skeleton, then either geometry or transform keys. The sections share one Reader
 * on the caller's stream, so they must run in file order. Earlier values size and check later
 * ones: the frame count must be stored before bone keys and morph vertices are read, and the bones
 * before the skinned vertices that index them. A failing step stores its reason and returns false
 * up the chain, which can leave the output partly filled.
 */
#include "engine/render/model_file.h"

#include <cstdarg>
#include <cstring>

#include "engine/core/format.h"
#include "engine/core/stream.h"
#include "engine/core/string_readers.h"

namespace {
constexpr char kMagic[5] = {'Q', 'V', 'M', 'L', 'F'};
// Any of these bits puts three more fields between the flags and the body. Colour counts here
// although the file holds no colour keys.
constexpr unsigned kAnimatedFlags = kModelFileMorph | kModelFileSkin | kModelFileTransform | kModelFileColour;
// Eight floats: u, v, normal and position.
constexpr uint32_t kVertexBytes = 32;
// Ten floats, for bone keys and transform keys alike; divided by 4 it gives the floats per key.
constexpr uint32_t kKeyBytes = 40;
constexpr uint32_t kBoxBytes = 24;
// flag, name length, min, max, two uint16 values
constexpr uint32_t kBoneMinBytes = 1 + 4 + 24 + 4;
// u, v, influence count
constexpr uint32_t kSkinVertexMinBytes = 10;

// Little-endian reads that remember the first short read; every count is checked
// against the bytes left before anything is sized by it.
class Reader {
 public:
  explicit Reader(cStream& in) : m_in(in) {}

  // The whole 64-bit count is compared before the cast to 32 bits, so 0x100000004 is not mistaken
  // for 4. A zero count succeeds without calling Read, so an empty vector's data pointer may be
  // passed.
  bool Bytes(void* out, uint64_t count) {
    if (count > BytesLeft(m_in)) return false;
    return count == 0 || m_in.Read(out, static_cast<uint32_t>(count)) == count;
  }
  bool I32(int32_t& v) { return Bytes(&v, 4); }
  bool U16(uint16_t& v) { return Bytes(&v, 2); }
  bool U8(uint8_t& v) { return Bytes(&v, 1); }
  bool F32(float& v) { return Bytes(&v, 4); }
  bool Vec(Vec3& v) { return F32(v.x) && F32(v.y) && F32(v.z); }
  // The size test comes before the resize, so a damaged count cannot ask for more memory than the
  // stream could fill.
  bool Floats(std::vector<float>& out, uint64_t count) {
    if (count * 4 > BytesLeft(m_in)) return false;
    out.resize(count);
    return Bytes(out.data(), count * 4);
  }
  // Whether count records of at least `bytes` each can still follow.
  bool Fits(uint64_t count, uint64_t bytes) { return count * bytes <= BytesLeft(m_in); }
  cStream& Stream() { return m_in; }

 private:
  cStream& m_in;
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[kFormatStringSize];
  va_list args;
  va_start(args, format);
  FormatStringV(buffer, kFormatStringSize, format, args);
  va_end(args);
  return buffer;
}

// Returns false so that a caller can record the reason and leave in one statement.
bool Fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// Serves static and morph files. It sets no error text; the caller knows which of the two it was
// reading and names it.
bool ReadVertices(Reader& r, std::vector<ModelFileVertex>& out, uint64_t count) {
  if (!r.Fits(count, kVertexBytes)) return false;
  out.resize(count);
  for (ModelFileVertex& v : out) {
    if (!(r.F32(v.u) && r.F32(v.v) && r.Vec(v.normal) && r.Vec(v.position))) return false;
  }
  return true;
}

bool ReadSkeleton(Reader& r, ModelFileData& d, std::string& error) {
  uint16_t count = 0;
  if (!r.U16(count) || !r.Fits(count, kBoneMinBytes)) return Fail(error, "bone count past the end");
  d.bones.resize(count);
  for (ModelFileBone& b : d.bones) {
    // The four bytes of the name's length must be present before the string reader runs. The count
    // test above only assumed empty names, so longer ones are caught here.
    if (!r.U8(b.flag) || BytesLeft(r.Stream()) < 4 || !ReadStringChecked(r.Stream(), b.name) || !r.Vec(b.min) ||
        !r.Vec(b.max) || !r.U16(b.unused[0]) || !r.U16(b.unused[1])) {
      return Fail(error, "bones past the end");
    }
  }
  // One key per bone and frame: 20 bones over 30 frames make 600 keys, 6000 floats. Both factors
  // are widened first, and the largest possible product still fits 64 bits.
  const uint64_t keys = static_cast<uint64_t>(count) * static_cast<uint64_t>(d.frame_count);
  if (keys > 0 && !r.Floats(d.bone_keys, keys * (kKeyBytes / 4))) return Fail(error, "bone keys past the end");
  return true;
}

// Records vary in length: 10 bytes plus 30 per influence, so a vertex with two influences takes
// 70. The first test is therefore only a lower bound, and each read is checked again.
bool ReadSkinVertices(Reader& r, ModelFileData& d, std::string& error) {
  if (!r.Fits(static_cast<uint64_t>(d.vertex_count), kSkinVertexMinBytes)) {
    return Fail(error, "skinned vertices past the end");
  }
  d.skin_vertices.resize(static_cast<size_t>(d.vertex_count));
  for (size_t k = 0; k < d.skin_vertices.size(); ++k) {
    ModelFileSkinVertex& v = d.skin_vertices[k];
    if (!r.F32(v.u) || !r.F32(v.v) || !r.U16(v.count)) return Fail(error, "skinned vertices past the end");
    // Must precede the loop, which writes into a fixed array of four.
    if (v.count > kModelFileMaxInfluences) {
      return Fail(error, Format("%u influences on vertex %zu, at most 4", static_cast<unsigned>(v.count), k));
    }
    for (unsigned i = 0; i < v.count; ++i) {
      ModelFileInfluence& in = v.influences[i];
      if (!(r.U16(in.bone) && r.F32(in.weight) && r.Vec(in.normal) && r.Vec(in.position))) {
        return Fail(error, "skinned vertices past the end");
      }
      if (in.bone >= d.bones.size()) {
        return Fail(error, Format("bone %u on vertex %zu, the skeleton has %zu", static_cast<unsigned>(in.bone), k,
                                  d.bones.size()));
      }
    }
  }
  return true;
}

bool ReadGeometry(Reader& r, ModelFileData& d, std::string& error) {
  int32_t indices = 0, vertices = 0;
  if (!r.I32(indices) || !r.I32(vertices)) return Fail(error, "geometry counts past the end");
  if (indices < 0 || !r.Fits(static_cast<uint64_t>(indices), 2)) return Fail(error, "index count past the end");
  if (vertices < 0 || vertices > kModelFileMaxVertices) {
    return Fail(error, Format("vertex count %d out of range", vertices));
  }
  d.has_geometry = true;
  d.index_count = indices;
  d.vertex_count = vertices;
  d.indices.resize(static_cast<size_t>(indices));
  if (!r.Bytes(d.indices.data(), static_cast<uint64_t>(indices) * 2)) return Fail(error, "indices past the end");
  // With zero vertices any index fails, so such a model passes only with an empty index list.
  for (size_t k = 0; k < d.indices.size(); ++k) {
    if (d.indices[k] >= vertices) {
      return Fail(error, Format("index %u at %zu, the model has %d vertices", static_cast<unsigned>(d.indices[k]), k,
                                vertices));
    }
  }

  const uint64_t frames = static_cast<uint64_t>(d.frame_count);
  switch (d.form) {
    case kModelStaticVertices:
      if (!ReadVertices(r, d.vertices, static_cast<uint64_t>(vertices))) return Fail(error, "vertices past the end");
      break;
    // Ten frames of 500 vertices make 5000 records.
    case kModelMorphVertices:
      if (!ReadVertices(r, d.vertices, frames * static_cast<uint64_t>(vertices))) {
        return Fail(error, "morph vertices past the end");
      }
      break;
    case kModelSkinVertices:
      if (!ReadSkinVertices(r, d, error)) return false;
      break;
    case kModelNoVertices: break;
  }

  // Frames are at least 1 for a morph file, so bounds holds at least one min, max pair on success;
  // FillGeometry reads the first pair without asking.
  const uint64_t boxes = d.form == kModelMorphVertices ? frames : 1;
  if (!r.Fits(boxes, kBoxBytes)) return Fail(error, "bounds past the end");
  d.bounds.resize(boxes * 2);
  for (Vec3& corner : d.bounds) {
    if (!r.Vec(corner)) return Fail(error, "bounds past the end");
  }
  return true;
}
}  // namespace

bool ReadModelFile(cStream& in, ModelFileData& d, std::string& error) {
  d = ModelFileData();
  Reader r(in);
  int32_t size = 0, version = 0;
  char magic[5];
  if (!r.I32(size) || !r.Bytes(magic, 5) || !r.I32(version)) return Fail(error, "shorter than its header");
  if (std::memcmp(magic, kMagic, 5) != 0) return Fail(error, "not a QVMLF file");
  // Compared with the size of the whole stream, so the stored size includes the header itself.
  if (static_cast<uint32_t>(size) != in.GetSize()) {
    return Fail(error, Format("header size %d, the file holds %u bytes", size, in.GetSize()));
  }
  if (version != kModelFileVersion) return Fail(error, Format("version %d, expected 202", version));

  int32_t flags = 0;
  if (!r.I32(flags)) return Fail(error, "flags past the end");
  d.flags = flags == 0 ? kModelFileDynamic : static_cast<unsigned>(flags);
  const unsigned geometry = kModelFileStatic | kModelFileMorph | kModelFileSkin;
  // Transform-only files carry no geometry; vertex flags beside it would describe
  // records the file does not hold.
  if ((d.flags & kModelFileTransform) && (d.flags & geometry)) {
    return Fail(error, Format("flags 0x%x combine the transform-only flag with geometry", d.flags));
  }
  if (d.flags & kAnimatedFlags) {
    float unused = 0;
    int32_t frames = 0, first = 0;
    if (!r.I32(frames) || !r.I32(first) || !r.F32(unused)) return Fail(error, "frame fields past the end");
    // Frames size the keys and per-frame records, and animation indexes them from 0.
    const bool sized = (d.flags & (kModelFileMorph | kModelFileSkin | kModelFileTransform)) != 0;
    // A colour-only file may state zero frames, since nothing in it is sized by them.
    if (frames < 0 || (sized && frames == 0)) return Fail(error, Format("frame count %d", frames));
    d.frame_count = frames;
    d.first_frame = first;
  }
  if (d.flags & kModelFileStatic) {
    d.form = kModelStaticVertices;
  } else if (d.flags & kModelFileMorph) {
    d.form = kModelMorphVertices;
  } else if (d.flags & kModelFileSkin) {
    d.form = kModelSkinVertices;
  }

  // Tests the flag, not the form: with flags 0x6 the vertices are morph records, yet the skeleton
  // still stands before them and must be read past.
  if ((d.flags & kModelFileSkin) && !ReadSkeleton(r, d, error)) return false;
  if (!(d.flags & kModelFileTransform)) return ReadGeometry(r, d, error);
  if (!r.Floats(d.transform_keys, static_cast<uint64_t>(d.frame_count) * (kKeyBytes / 4))) {
    return Fail(error, "transform keys past the end");
  }
  return true;
}
