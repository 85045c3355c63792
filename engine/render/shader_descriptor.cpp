/*
 * Builds, loads and saves a shader description. The constructors that take map names and the stage
 * loop of Read both fill stages through AddStage, which takes the next slot and advances
 * stage_count. Read and Save walk the same sequence of 4-byte values and length-prefixed names,
 * with some stage fields present only for certain animations, so a change to one must be matched
 * in the other. Read checks the header against the whole stream before it touches the body.
 */
#include "engine/render/shader_descriptor.h"

#include <cstdint>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/stream.h"
#include "engine/core/string_readers.h"
#include "engine/core/text.h"
#include "engine/render/texture.h"

namespace {
constexpr char kMagic[5] = {'Q', 'V', 'S', 'R', 'F'};
// Size (4 bytes), magic (5) and version (4): 4 + 5 + 4 = 13. Read's offsets 4 and 9 follow from
// this layout.
constexpr uint32_t kHeaderSize = 13;
// Where the messages say they come from; log readers know them by these.
constexpr const char* kSource = "ShaderDescriptor";
constexpr int kFormatLine = 91;
constexpr int kVersionLine = 97;
constexpr int kOverflowLine = 417;

// Reads exactly sizeof(T) little-endian bytes.
template <class T>
bool ReadValue(cStream& in, T& value) {
  // Fields are copied as raw memory, so a type of another width would shift everything that
  // follows it in the file.
  static_assert(sizeof(T) == 4);
  return in.Read(&value, sizeof(T)) == sizeof(T);
}

template <class T>
void WriteValue(cStream& out, const T& value) {
  static_assert(sizeof(T) == 4);
  out.Write(&value, sizeof(T));
}

// The length comes first and no terminator is written: "abc" takes 4 + 3 = 7 bytes, an empty name
// just the 4 of its zero length.
void WriteText(cStream& out, const std::string& text) {
  WriteValue(out, static_cast<uint32_t>(text.size()));
  if (!text.empty()) out.Write(text.data(), static_cast<uint32_t>(text.size()));
}

// Save calls this twice, first to reserve the space and then to fill in the size; both calls write
// the same 13 bytes, so the body is not disturbed.
void WriteHeader(cStream& out, uint32_t size) {
  WriteValue(out, size);
  out.Write(kMagic, sizeof(kMagic));
  WriteValue(out, static_cast<int32_t>(kShaderFileVersion));
}

// A length-prefixed name; false when the length is not in the stream.
bool ReadName(cStream& in, std::string& out) {
  // The length prefix itself has to fit before its value can be checked.
  if (BytesLeft(in) < 4) return false;
  return ReadStringChecked(in, out);
}

bool ReadColour(cStream& in, Color& c) {
  return ReadValue(in, c.r) && ReadValue(in, c.g) && ReadValue(in, c.b) && ReadValue(in, c.a);
}

void ReportFormat(const std::string& name) {
  LOG_ERROR_AT(kSource, kFormatLine, "Incorrect \"%s\" file format", name.c_str());
}
}  // namespace

// The texture starts out empty, since the assignment does not touch it.
ShaderStage::ShaderStage(const ShaderStage& other) { *this = other; }

ShaderStage& ShaderStage::operator=(const ShaderStage& other) {
  if (this == &other) return *this;
  // The target keeps the texture it already holds. A field added to ShaderStage must be added here
  // too, or copies will lose it.
  flags = other.flags;
  animation = other.animation;
  net_width = other.net_width;
  net_height = other.net_height;
  frame_count = other.frame_count;
  speed = other.speed;
  colour_map = other.colour_map;
  opacity_map = other.opacity_map;
  wrap_u = other.wrap_u;
  wrap_v = other.wrap_v;
  scale_u = other.scale_u;
  scale_v = other.scale_v;
  offset_u = other.offset_u;
  offset_v = other.offset_v;
  current_frame = other.current_frame;
  return *this;
}

ShaderStage::ShaderStage() = default;
ShaderStage::~ShaderStage() = default;

std::string StripExtension(const std::string& name) {
  const size_t slash = name.rfind('\\');
  const size_t dot = name.rfind('.');
  // A dot before the last backslash belongs to a folder: "old.maps\wall" stays whole, while
  // "maps\wall.tga" becomes "maps\wall".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

int BoundedFrameCount(const std::string& name, int animation, int frame_count) {
  // Grids and sequences pass unchanged whatever their count, as do zero and negative counts; a
  // cycling stage of 5000 frames becomes 4096.
  if (!IsRotatoryAnimation(animation) || frame_count <= kShaderMaxFrames) return frame_count;
  LOG_ERROR("Shader \"%s\": a stage of %d frames is cut to %d", name.c_str(), frame_count, kShaderMaxFrames);
  return kShaderMaxFrames;
}

ShaderDescriptor::ShaderDescriptor(int flags_) : flags(flags_) {}

ShaderDescriptor::ShaderDescriptor(const ShaderDescriptor& other)
    : flags(other.flags),
      source_blend(other.source_blend),
      destination_blend(other.destination_blend),
      stage_count(other.stage_count) {
  for (int i = 0; i < 4; ++i) colours[i] = other.colours[i];
  values[0] = other.values[0];
  values[1] = other.values[1];
  // Slots past stage_count stay at their defaults. The second bound keeps the loop inside the
  // array, as stage_count is a public field.
  for (unsigned i = 0; i < stage_count && i < kShaderMaxStages; ++i) stages[i] = other.stages[i];
}

ShaderDescriptor::ShaderDescriptor(bool mipmap, int animation, int net_width, int net_height, int frame_count,
                                   float speed, const std::string& colour_map, const std::string& opacity_map,
                                   bool clamp) {
  if (!opacity_map.empty()) {
    flags = kShaderAlphaBlend;
    source_blend = 4;
    destination_blend = 5;
  }
  AddStage(mipmap ? kStageMipmap : 0, animation, net_width, net_height, frame_count, speed, colour_map, opacity_map,
           !clamp);
}

ShaderDescriptor::ShaderDescriptor(bool mipmap, const std::string& colour_map, const std::string& opacity_map,
                                   bool clamp) {
  // Blending depends on the opacity map alone, so an empty colour map with an opacity map gives a
  // blended description without stages.
  if (!opacity_map.empty()) {
    flags = kShaderAlphaBlend;
    source_blend = 4;
    destination_blend = 5;
  }
  if (!colour_map.empty()) {
    AddStage(mipmap ? kStageMipmap : 0, SSAT_NONE, 1, 1, 0, 0.0f, colour_map, opacity_map, !clamp);
  }
}

// The member defaults are set before Read runs, so its early returns leave a complete description.
ShaderDescriptor::ShaderDescriptor(const std::string& name, cStream& in) { Read(name, in); }

int ShaderDescriptor::AddStage(int stage_flags, int animation, int net_width, int net_height, int frame_count,
                               float speed, const std::string& colour_map, const std::string& opacity_map, bool wrap) {
  if (stage_count >= kShaderMaxStages) {
    // Content can ask for this, so it is an error to report, not a reason to stop.
    LOG_ERROR_AT(kSource, kOverflowLine, "Shader Stages: buffer is overflowed");
    return -1;
  }
  ShaderStage& s = stages[stage_count];
  // Stage assignment skips the texture, so resetting the slot takes two steps: the fresh stage
  // restores the other fields and Release drops the texture.
  s = ShaderStage();
  s.texture.Release();
  s.flags = stage_flags;
  s.animation = animation;
  s.net_width = net_width;
  s.net_height = net_height;
  // A stage without animation stores 0 frames whatever the caller passed, such as the 1 that Read
  // starts from.
  s.frame_count = animation != SSAT_NONE ? frame_count : 0;
  s.speed = speed;
  s.colour_map = ToLower(colour_map);
  s.opacity_map = ToLower(opacity_map);
  s.wrap_u = s.wrap_v = wrap ? 1 : 0;
  // The index returned is the slot just filled: the first call returns 0 and leaves stage_count at
  // 1.
  return static_cast<int>(stage_count++);
}

void ShaderDescriptor::Read(const std::string& name, cStream& in) {
  in.Seek(0, kSeekBegin);
  uint8_t header[kHeaderSize];
  if (in.Read(header, kHeaderSize) != kHeaderSize) return ReportFormat(name);
  uint32_t size;
  int32_t version;
  // Copied out because the version, at offset 9, is not aligned for a direct 32-bit read.
  std::memcpy(&size, header, 4);
  std::memcpy(&version, header + 9, 4);
  // The stored size must equal the stream's, so a file cut short or with extra bytes is refused,
  // and so is one still holding the 0 that Save writes first.
  if (std::memcmp(header + 4, kMagic, sizeof(kMagic)) != 0 || size != in.GetSize()) return ReportFormat(name);
  if (version != kShaderFileVersion) {
    LOG_ERROR_AT(kSource, kVersionLine, "Incorrect \"%s\" version, current is %d", name.c_str(), kShaderFileVersion);
    return;
  }

  // Read into a scratch description, so a body cut short leaves the defaults.
  ShaderDescriptor d;
  uint32_t count = 0;
  // Once one read fails, the short-circuit skips the rest. This fixed part takes 4 + 64 + 8 + 8 +
  // 4 = 88 bytes, so a file without stages is 101 bytes long.
  bool whole = ReadValue(in, d.flags);
  for (Color& c : d.colours) whole = whole && ReadColour(in, c);
  whole = whole && ReadValue(in, d.values[0]) && ReadValue(in, d.values[1]) && ReadValue(in, d.source_blend) &&
          ReadValue(in, d.destination_blend) && ReadValue(in, count);
  if (!whole) return ReportFormat(name);
  // From here on the file's values hold, even if a stage later turns out to be damaged.
  flags = d.flags;
  for (int i = 0; i < 4; ++i) colours[i] = d.colours[i];
  values[0] = d.values[0];
  values[1] = d.values[1];
  source_blend = d.source_blend;
  destination_blend = d.destination_blend;
  if (count > kShaderMaxStages) {
    // A description holds two stages; the rest of the file is not read.
    ReportFormat(name);
    count = kShaderMaxStages;
  }

  for (uint32_t i = 0; i < count; ++i) {
    // These stand in for fields the file leaves out: frame count and speed without animation, grid
    // size for anything but grids and sequences.
    int stage_flags = 0, animation = 0, frame_count = 1, net_width = 1, net_height = 1;
    float speed = 0.0f;
    std::string colour_map, opacity_map;
    // Holds the addressing and transform until the whole stage has been read, so a damaged stage
    // is never added.
    ShaderStage tail;
    bool ok = ReadValue(in, stage_flags) && ReadValue(in, animation);
    if (ok && animation != SSAT_NONE) ok = ReadValue(in, frame_count) && ReadValue(in, speed);
    if (ok) frame_count = BoundedFrameCount(name, animation, frame_count);
    if (ok && (animation == SSAT_NET || animation == SSAT_SEQUENCE)) {
      ok = ReadValue(in, net_width) && ReadValue(in, net_height);
    }
    ok = ok && ReadName(in, colour_map) && ReadName(in, opacity_map) && ReadValue(in, tail.wrap_u) &&
         ReadValue(in, tail.wrap_v) && ReadValue(in, tail.scale_u) && ReadValue(in, tail.scale_v) &&
         ReadValue(in, tail.offset_u) && ReadValue(in, tail.offset_v);
    if (!ok) return ReportFormat(name);  // the stages read so far stay
    // The wrap argument is only a placeholder, as the file's own wrap values replace it below.
    int index = AddStage(stage_flags, animation, net_width, net_height, frame_count, speed, StripExtension(colour_map),
                         StripExtension(opacity_map), false);
    // The index cannot be -1 here: Read runs only from the constructor, with stage_count at 0, and
    // count is at most two.
    ShaderStage& s = stages[index];
    s.wrap_u = tail.wrap_u;
    s.wrap_v = tail.wrap_v;
    s.scale_u = tail.scale_u;
    s.scale_v = tail.scale_v;
    s.offset_u = tail.offset_u;
    s.offset_v = tail.offset_v;
  }
}

bool ShaderDescriptor::Save(cStream& out) const {
  const uint32_t start = out.Seek(0, kSeekCurrent);
  WriteHeader(out, 0);
  WriteValue(out, flags);
  for (const Color& c : colours) {
    WriteValue(out, c.r);
    WriteValue(out, c.g);
    WriteValue(out, c.b);
    WriteValue(out, c.a);
  }
  WriteValue(out, values[0]);
  WriteValue(out, values[1]);
  WriteValue(out, source_blend);
  WriteValue(out, destination_blend);
  // The written count must match the stages that follow, so both use the capped value.
  const uint32_t count = stage_count < kShaderMaxStages ? stage_count : kShaderMaxStages;
  WriteValue(out, count);
  for (uint32_t i = 0; i < count; ++i) {
    const ShaderStage& s = stages[i];
    WriteValue(out, s.flags);
    WriteValue(out, s.animation);
    // These two conditions mirror the ones in Read; a field written under any other condition
    // would misalign the rest of the file.
    if (s.animation != SSAT_NONE) {
      WriteValue(out, s.frame_count);
      WriteValue(out, s.speed);
    }
    if (s.animation == SSAT_NET || s.animation == SSAT_SEQUENCE) {
      WriteValue(out, s.net_width);
      WriteValue(out, s.net_height);
    }
    WriteText(out, s.colour_map);
    WriteText(out, s.opacity_map);
    WriteValue(out, s.wrap_u);
    WriteValue(out, s.wrap_v);
    WriteValue(out, s.scale_u);
    WriteValue(out, s.scale_v);
    WriteValue(out, s.offset_u);
    WriteValue(out, s.offset_v);
  }
  const uint32_t size = out.Seek(0, kSeekCurrent);
  out.Seek(static_cast<int32_t>(start), kSeekBegin);
  WriteHeader(out, size);
  return true;
}
