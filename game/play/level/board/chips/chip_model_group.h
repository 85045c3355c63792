// A few model copies drawn, animated and coloured together, some faded by an alpha track
// that follows its model's animation time: the bomb variants, the key glow and flare and
// the selection marker's effect.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/gui/keyframe_track.h"

class ModelInstance;

class ChipModelGroup {
 public:
  ChipModelGroup() = default;
  ChipModelGroup(const ChipModelGroup&) = delete;
  ChipModelGroup& operator=(const ChipModelGroup&) = delete;
  virtual ~ChipModelGroup();

  // Appends a copy of the source (nothing for a null source).
  void AddModel(const ModelInstance* source);
  // Replaces the contents with copies of the source's models and tracks, each track bound
  // to the copy of its model.
  void CopyFrom(const ChipModelGroup& source);
  // Copies of every model the form created, in order, with "appear" selected and
  // "working" looping; then the form's alpha tracks.
  void LoadAll(const FormHandle& form);
  // As LoadAll, for the models whose name holds tag.
  void LoadTagged(const FormHandle& form, const std::string& tag);
  // One track per form node that has a "model" naming a model of the group and "alpha"
  // keys "time,percent".
  void LoadAlphaTracks(const FormHandle& form);
  // The first model whose mesh has exactly this name.
  ModelInstance* FindModel(const std::string& name) const;

  void Update();
  void Render();
  void SetColor(const Color& rgba);
  bool IsPlaying() const;
  // Restarts the animation on every model that has it.
  void Play(const std::string& name);
  void SetAnimationLoop(const std::string& name, bool loop);
  // Models that have stopped start the named animation; true when some model was still
  // playing before.
  bool PlayIdle(const std::string& name);
  // True when no model still plays name; those that do switch to next when it is given
  // and they have it.
  bool IsAnimationDone(const std::string& name, const std::string& next);
  void Clear();

  // A model's name: the name of its mesh, empty without one.
  static std::string ModelName(const ModelInstance* model);
  static bool HasAnimation(const ModelInstance* model, const std::string& name);

  std::vector<ModelInstance*> models;  // owned
  std::vector<KeyframeTrack> alpha_tracks;
  std::map<ModelInstance*, int> track_index;

 private:
  void LoadMatching(const FormHandle& form, const std::string* tag);
};
