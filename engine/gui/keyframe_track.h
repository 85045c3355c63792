// A small fader: keyed alpha values over animation time, evaluated piecewise linearly and
// applied to a window (its own colour) or to a model (its colour).
#pragma once

#include <vector>

#include "engine/core/maths.h"

class GUIWindow;
class ModelInstance;

class KeyframeTrack {
 public:
  struct Key {
    float time;
    float value;
  };

  // A window track: the window's own colour becomes (1, 1, 1, value).
  explicit KeyframeTrack(GUIWindow* window);
  // A model track: the track runs on the model's animation position, whatever time it is
  // given, and sets the model's colour.
  explicit KeyframeTrack(ModelInstance* model);
  KeyframeTrack(const KeyframeTrack&) = default;
  KeyframeTrack& operator=(const KeyframeTrack&) = default;

  // Keeps the keys sorted by time; a key goes after every key of equal time.
  void AddKey(float time, float value);
  // Clamped to the first and last keys' values outside them. A track without keys does
  // nothing.
  void Update(float time);

  GUIWindow* window = nullptr;     // not owned
  ModelInstance* model = nullptr;  // not owned
  Color colour{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<Key> keys;
};
