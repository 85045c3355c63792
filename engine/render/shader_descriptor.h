// The serialisable part of a material: blending, and up to two texture stages with their
// addressing, texture transform and texture animation. Stored as "QVSRF" files.
#pragma once

#include <string>

#include "engine/core/maths.h"
#include "engine/core/smart_pointers.h"

class cStream;
class Texture;

enum ShaderStageAnimationType {
  SSAT_NONE = 0,
  SSAT_NET = 1,
  SSAT_SEQUENCE = 2,
  SSAT_ROTATORY_DIFFUSE_MAP = 3,
  SSAT_ROTATORY_OPACITY_MAP = 4,
  SSAT_ROTATORY_DIFFUSE_AND_OPACITY_MAPS = 5,
};

// Whether the stage's texture list holds one entry per frame.
inline bool IsRotatoryAnimation(int animation) { return animation >= 3 && animation <= 5; }

// Description flags.
constexpr int kShaderAlphaBlend = 1;
constexpr int kShaderRandom = 2;
// Stage flags.
constexpr int kStageMipmap = 1;
constexpr int kStageRandomStart = 2;
constexpr int kStageNoTexture = 4;

constexpr int kShaderMaxStages = 2;
constexpr int kShaderFileVersion = 211;
// The most frames a cycling stage goes through: its shader keeps a texture entry per frame.
constexpr int kShaderMaxFrames = 4096;

struct ShaderStage {
  ShaderStage();
  // Copies every field but the texture, which belongs to the Shader that fetched it.
  ShaderStage(const ShaderStage& other);
  ShaderStage& operator=(const ShaderStage& other);
  ~ShaderStage();

  int flags = 0;
  int animation = SSAT_NONE;
  int net_width = 1;
  int net_height = 1;
  int frame_count = 0;
  float speed = 0.0f;
  std::string colour_map;   // lower case
  std::string opacity_map;  // lower case
  SmartPtr<Texture> texture;
  int wrap_u = 1;  // 1 wrap, 0 clamp
  int wrap_v = 1;
  float scale_u = 1.0f;
  float scale_v = 1.0f;
  float offset_u = 0.0f;
  float offset_v = 0.0f;
  int current_frame = 0;
};

class ShaderDescriptor {
 public:
  explicit ShaderDescriptor(int flags = 0);
  ShaderDescriptor(const ShaderDescriptor& other);
  ShaderDescriptor& operator=(const ShaderDescriptor& other) = default;
  // One animated stage; an opacity map turns on alpha blending (source alpha, inverse
  // source alpha).
  ShaderDescriptor(bool mipmap, int animation, int net_width, int net_height, int frame_count, float speed,
                   const std::string& colour_map, const std::string& opacity_map, bool clamp);
  // One plain stage, or none when the colour map is empty.
  ShaderDescriptor(bool mipmap, const std::string& colour_map, const std::string& opacity_map, bool clamp);
  // Reads a "QVSRF" file; name only names it in messages. A bad file leaves the
  // description usable: the defaults, or the stages read before the damage.
  ShaderDescriptor(const std::string& name, cStream& in);
  virtual ~ShaderDescriptor() = default;

  // Appends a stage and returns its index; -1 (with an error line) when two are in use.
  int AddStage(int stage_flags, int animation, int net_width, int net_height, int frame_count, float speed,
               const std::string& colour_map, const std::string& opacity_map, bool wrap);
  // Writes a "QVSRF" file from the stream's position and leaves the stream just after
  // the header. The header's size is the file's only when written from the start.
  bool Save(cStream& out) const;

  int flags = 0;
  Color colours[4] = {Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(0, 0, 0, 1)};
  float values[2] = {0.0f, 0.0f};
  int source_blend = 0;
  int destination_blend = 0;
  unsigned stage_count = 0;
  ShaderStage stages[kShaderMaxStages];

 private:
  void Read(const std::string& name, cStream& in);
};

// The frame count a stage read from the resource `name` keeps: a cycling stage that asks
// for more than kShaderMaxFrames gets that many, with an error line naming the resource.
int BoundedFrameCount(const std::string& name, int animation, int frame_count);

// A map name without its extension: the last "." of the last path component and what
// follows it are removed.
std::string StripExtension(const std::string& name);
