// Frame animation of a model instance: named clips (frame ranges of the mesh) played at
// a speed, giving each frame a current frame, a next frame and the blend between them.
#pragma once

#include <map>
#include <string>

struct AnimationDef {
  float duration = 0.0f;  // seconds from the clip's first to its last frame
  bool loop = false;
  int start = 0;  // frame numbers of the mesh, which begin at its first frame
  int end = 0;
};

class AnimationState {
 public:
  // With frames, the clip "def" spans them all and stands still (duration 0).
  AnimationState(unsigned frame_count = 0, unsigned first_frame = 0);
  virtual ~AnimationState() = default;
  AnimationState(const AnimationState&) = default;
  AnimationState& operator=(const AnimationState&) = default;

  // A name already present keeps its definition.
  void AddAnimation(const std::string& name, const AnimationDef& def);
  // Makes the clip current from its start; returns its loop flag. Playing, direction and
  // the frames are left alone.
  bool SetAnimation(const std::string& name);
  void SetLoop(const std::string& name, bool loop);
  void Play() { playing = true; }
  // Stops at the start, or at the end when playing backwards.
  void Stop();
  // A frame number of the current clip (start..end) becomes the time; others are ignored.
  void SetTime(float frame);
  // One frame step with cTimerManager's frame time.
  void Advance();

  unsigned frame_count = 0;
  unsigned first_frame = 0;
  float speed = 0.0f;  // frames per second
  float time = 0.0f;   // frames from the clip's start
  float duration = 0.0f;
  bool forward = true;
  bool loop = false;
  bool playing = false;
  std::map<std::string, AnimationDef> clips;
  std::string current;
  int start_frame = 0;
  unsigned frame = 0;  // index into the mesh's frames
  unsigned next_frame = 0;
  float blend = 0.0f;  // weight of the next frame
};

extern const char* const kDefaultClip;  // "def"
