#include "engine/gui/keyframe_track.h"

#include <algorithm>

#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_visual.h"
#include "engine/render/model_instance.h"

KeyframeTrack::KeyframeTrack(GUIWindow* window_) : window(window_) {}

KeyframeTrack::KeyframeTrack(ModelInstance* model_) : model(model_) {}

void KeyframeTrack::AddKey(float time, float value) {
  auto at = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  keys.insert(at, Key{time, value});
}

void KeyframeTrack::Update(float time) {
  if (keys.empty()) return;
  if (model) time = AnimationPosition(*model);
  float value = keys.back().value;
  for (size_t i = 0; i < keys.size(); ++i) {
    const Key& k = keys[i];
    if (time > k.time) continue;
    if (i == 0) {
      value = k.value;
    } else {
      // The key found is the first whose time is not below t, so its predecessor's time is
      // below t and the division is never by zero.
      const Key& p = keys[i - 1];
      float f = Clamp((time - p.time) / (k.time - p.time), 0.0f, 1.0f);
      value = p.value + f * (k.value - p.value);
    }
    break;
  }
  colour = Color(1.0f, 1.0f, 1.0f, value);
  if (window) window->SetColor(colour, true);
  else if (model) model->colour = colour;
}
