#include "engine/render/animation_state.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/timer.h"

const char* const kDefaultClip = "def";

namespace {
// Whole frames of a time; times below 0 count as frame 0, times past the unsigned range as
// its last value.
unsigned WholeFrames(float t) {
  if (!(t > 0.0f)) return 0u;
  if (t >= 4294967296.0f) return UINT_MAX;
  return static_cast<unsigned>(t);
}

// Steps of `span` frames off the time until its whole frame is below span. A time far
// beyond the clip (set directly by game code) is folded in one step.
void FoldTime(float& t, unsigned span) {
  const float s = static_cast<float>(span);
  if (t / s > 64.0f) t = std::fmod(t, s);
  while (WholeFrames(t) >= span) t -= s;
}

// Frames of a clip: end - start + 1, or 1 for a clip whose end lies before its start. In
// 64 bits, since stored clips may span more than an int; held to the unsigned range.
unsigned ClipLength(const AnimationDef& def) {
  const int64_t n = int64_t{def.end} - def.start + 1;
  if (n < 1) return 1u;
  return n > UINT_MAX ? UINT_MAX : static_cast<unsigned>(n);
}
}  // namespace

AnimationState::AnimationState(unsigned frame_count_, unsigned first_frame_)
    : frame_count(frame_count_), first_frame(first_frame_) {
  if (frame_count > 0) {
    AddAnimation(kDefaultClip, AnimationDef{0.0f, false, 0, static_cast<int>(frame_count) - 1});
    SetAnimation(kDefaultClip);
  }
}

void AnimationState::AddAnimation(const std::string& name, const AnimationDef& def) { clips.emplace(name, def); }

bool AnimationState::SetAnimation(const std::string& name) {
  current = name;
  const AnimationDef& def = clips[name];  // callers look names up first; others get an empty clip
  // A duration that is no finite number counts as none: the clip stands still. One of
  // almost no duration plays at the fastest speed a float holds.
  duration = std::isfinite(def.duration) ? def.duration : 0.0f;
  const double span = static_cast<double>(int64_t{def.end} - def.start);
  const double rate = duration != 0.0f ? span / static_cast<double>(duration) : 0.0;
  speed = static_cast<float>(std::clamp(rate, -double{FLT_MAX}, double{FLT_MAX}));
  loop = def.loop;
  start_frame = def.start;
  time = 0.0f;
  return loop;
}

void AnimationState::SetLoop(const std::string& name, bool loop_) {
  auto it = clips.find(name);
  if (it != clips.end()) it->second.loop = loop_;
  if (name == current) loop = loop_;
}

void AnimationState::Stop() {
  playing = false;
  time = forward ? 0.0f : duration * speed;
}

void AnimationState::SetTime(float f) {
  auto it = clips.find(current);
  if (it == clips.end()) return;
  const float start = static_cast<float>(static_cast<unsigned>(it->second.start));
  const float end = static_cast<float>(static_cast<unsigned>(it->second.end));
  if (start <= f && f <= end) time = f - start;
}

void AnimationState::Advance() {
  const AnimationDef& def = clips[current];
  // A clip whose end lies before its start still has its one frame.
  const unsigned n = ClipLength(def);
  blend = 0.0f;
  loop = def.loop;
  frame = next_frame = 0;

  if (playing) {
    const float dt = cTimerManager::Instance()->GetFrameTime();
    if (forward) {
      time += dt * speed;
    } else {
      time -= dt * speed;
      if (time < 0.0f) {
        if (loop) {
          time = duration * speed;
        } else {
          time = 0.0f;
          playing = false;
        }
      }
    }
  }

  if (!loop && time + 1.0f >= static_cast<float>(n)) {
    // The last frame is reached.
    frame = n - 1;
    next_frame = 0;
    time = static_cast<float>(n - 1);
    playing = false;
  } else {
    // A time that ran past every number (a clip at the fastest speed) starts the clip again.
    if (!std::isfinite(time)) time = 0.0f;
    // A looping clip runs over n - 1 intervals: its last frame coincides with its first.
    if (n > 1 && WholeFrames(time) >= n - 1) FoldTime(time, n - 1);
    frame = WholeFrames(time);
    blend = time - static_cast<float>(frame);
    if (blend < 0.0f) blend = 0.0f;
    if (frame >= n) frame %= n;
    next_frame = frame + 1 >= n ? 0 : frame + 1;
  }

  frame += static_cast<unsigned>(def.start);
  next_frame += static_cast<unsigned>(def.start);
  if (frame < first_frame) {
    frame = 0;
    blend = 0.0f;
  } else {
    frame -= first_frame;
  }
  if (next_frame < first_frame) {
    next_frame = 0;
    blend = 0.0f;
  } else {
    next_frame -= first_frame;
  }
  // Tracks index their keys by these: they never leave the mesh's frames.
  const unsigned last = frame_count > 0 ? frame_count - 1 : 0;
  frame = std::min(frame, last);
  next_frame = std::min(next_frame, last);
}
