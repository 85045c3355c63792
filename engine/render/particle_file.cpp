/*
 * Parses a particle system file into ParticleParameters and hands the values to the caller only
 * after the last check has passed. The fixed header is read and checked first, and its version
 * picks the length of the body, which is then read whole. A Fields cursor walks that buffer, so
 * the order of its calls in ReadParticleFile is the file layout itself. Failures log an error and
 * return false.
 */
#include "engine/render/particle_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/stream.h"

namespace {
constexpr char kMagic[5] = {'Q', 'V', 'P', 'S', 'F'};
constexpr uint32_t kHeaderSize = 13;
// Where the messages say they come from; log readers know them by these.
constexpr const char* kSource = "ParticleSystem";
constexpr int kFormatLine = 65;
constexpr int kVersionLine = 71;

// Bytes of each version's layout, header included. Later versions are laid out as 204.
uint32_t LayoutSize(int version) { return version == 203 ? 429 : version == 205 ? 501 : 453; }

// Reads fields in file order from a body already known to hold them all.
class Fields {
 public:
  explicit Fields(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
  template <class T>
  T Get() {
    // Copied bytewise because the one-byte flags leave later fields unaligned. The cursor is not
    // checked here, so the buffer must already hold the whole layout.
    T v;
    std::memcpy(&v, m_bytes.data() + m_at, sizeof(T));
    m_at += sizeof(T);
    return v;
  }
  bool Flag() { return Get<uint8_t>() != 0; }
  void Keys(float (&keys)[kParticleKeys]) {
    for (float& k : keys) k = Get<float>();
  }
  Vec3 Vector() {
    Vec3 v;
    v.x = Get<float>();
    v.y = Get<float>();
    v.z = Get<float>();
    return v;
  }
  void Keys(Vec3 (&keys)[kParticleKeys]) {
    for (Vec3& k : keys) k = Vector();
  }
  void Keys(Color (&keys)[kParticleKeys]) {
    for (Color& c : keys) {
      c.r = Get<float>();
      c.g = Get<float>();
      c.b = Get<float>();
      c.a = Get<float>();
    }
  }

 private:
  const std::vector<uint8_t>& m_bytes;
  size_t m_at = 0;
};

bool FormatError(const std::string& name) {
  LOG_ERROR_AT(kSource, kFormatLine, "Incorrect \"%s\" file format", name.c_str());
  return false;
}
}  // namespace

bool ReadParticleFile(const std::string& name, cStream& in, ParticleParameters& out) {
  out = ParticleParameters();
  uint8_t header[kHeaderSize];
  if (in.Read(header, kHeaderSize) != kHeaderSize) return FormatError(name);
  uint32_t size;
  int32_t version;
  // Header bytes 0 to 3 hold the file size, 4 to 8 the magic and 9 to 12 the version.
  std::memcpy(&size, header, 4);
  std::memcpy(&version, header + 9, 4);
  if (std::memcmp(header + 4, kMagic, 5) != 0 || size != in.GetSize()) return FormatError(name);
  if (version < 203) {
    LOG_ERROR_AT(kSource, kVersionLine, "Incorrect \"%s\" format version, current is %i\n", name.c_str(),
                 kParticleFileVersion);
    return false;
  }
  // Version 204 needs 453 - 13 = 440 bytes. Version 203 lacks the 24 bytes of speed_spread, and
  // 205 adds 48 for the two spin arrays. LayoutSize and the reads below must change together.
  const uint32_t body = LayoutSize(version) - kHeaderSize;
  if (BytesLeft(in) < body) return FormatError(name);
  std::vector<uint8_t> bytes(body);
  if (in.Read(bytes.data(), body) != body) return FormatError(name);

  ParticleParameters p;
  Fields f(bytes);
  p.capacity = f.Get<int32_t>();
  p.duration = f.Get<float>();
  p.gravity_on = f.Flag();
  p.gravity = f.Get<float>();
  p.floor_on = f.Flag();
  p.floor = f.Get<float>();
  p.bounce = f.Get<float>();
  p.die_when_stopped = f.Flag();
  p.minimum_speed = f.Get<float>();
  p.interpolate_emission = f.Flag();
  f.Keys(p.rate);
  f.Keys(p.lifetime);
  f.Keys(p.lifetime_spread);
  f.Keys(p.direction);
  f.Keys(p.direction_spread);
  f.Keys(p.colour);
  f.Keys(p.size);
  f.Keys(p.speed);
  if (version >= 204) f.Keys(p.speed_spread);
  p.shape = f.Get<int32_t>();
  p.box_min = f.Vector();
  p.box_max = f.Vector();
  if (version == 205) {
    f.Keys(p.spin);
    f.Keys(p.spin_spread);
  }
  if (p.capacity < 0) return FormatError(name);
  // At 16384 particles the 65536 vertices are numbered 0 to 65535, the full range of a 16-bit
  // index.
  if (p.capacity > kParticleMaxCapacity) {
    LOG_WARNING("Particle system \"%s\": capacity %d held to %d", name.c_str(), p.capacity, kParticleMaxCapacity);
    p.capacity = kParticleMaxCapacity;
  }
  out = p;
  return true;
}
