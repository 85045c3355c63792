/*
 * Holds its own copies of models and the alpha tracks that fade them, and drives them as one.
 * Loading copies models from a form, then reads the form's nodes for alpha keys and binds each
 * track to a copy by mesh name. The tracks and track_index both refer to models by pointer, so
 * models must exist before their tracks and all three are cleared together. The animation calls
 * skip models that lack the named clip, so a group may mix models with different animations.
 */
#include "game/play/level/board/chips/chip_model_group.h"

#include <cstdlib>
#include <functional>

#include "engine/core/delete_all.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_form.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"

ChipModelGroup::~ChipModelGroup() { Clear(); }

void ChipModelGroup::Clear() {
  DeleteAllAndClear(models);
  alpha_tracks.clear();
  track_index.clear();
}

std::string ChipModelGroup::ModelName(const ModelInstance* model) {
  return model && model->mesh ? model->mesh->name : std::string();
}

bool ChipModelGroup::HasAnimation(const ModelInstance* model, const std::string& name) {
  return model && model->animation.clips.count(name) != 0;
}

void ChipModelGroup::AddModel(const ModelInstance* source) {
  if (source) models.push_back(new ModelInstance(*source));
}

void ChipModelGroup::CopyFrom(const ChipModelGroup& source) {
  // Copying from itself would clear the source before it was read.
  if (&source == this) return;
  Clear();
  for (const ModelInstance* m : source.models) AddModel(m);
  // Copies keep the source's order, so a model at position 2 matches the copy at position 2. The
  // map runs in pointer order, so tracks may land in new slots and their indices are recorded
  // afresh.
  for (const auto& [model, index] : source.track_index) {
    size_t i = 0;
    while (i < source.models.size() && source.models[i] != model) ++i;
    if (i >= models.size() || index < 0 || index >= static_cast<int>(source.alpha_tracks.size())) continue;
    track_index[models[i]] = static_cast<int>(alpha_tracks.size());
    KeyframeTrack track = source.alpha_tracks[index];
    track.model = models[i];
    alpha_tracks.push_back(track);
  }
}

void ChipModelGroup::LoadMatching(const FormHandle& form, const std::string* tag) {
  auto* resource = static_cast<cGUIFormResource*>(form.Get());
  if (!resource) return;
  for (const ModelInstance* source : resource->Instances()) {
    // A null tag takes every model. One without a mesh has an empty name and so never matches a
    // non-empty tag.
    if (tag && ModelName(source).find(*tag) == std::string::npos) continue;
    auto* copy = new ModelInstance(*source);
    models.push_back(copy);
    if (HasAnimation(copy, "appear")) copy->animation.SetAnimation("appear");
    if (HasAnimation(copy, "working")) copy->animation.SetLoop("working", true);
  }
  // Tracks come last because they look up their models among the copies just added.
  LoadAlphaTracks(form);
}

void ChipModelGroup::LoadAll(const FormHandle& form) { LoadMatching(form, nullptr); }

void ChipModelGroup::LoadTagged(const FormHandle& form, const std::string& tag) { LoadMatching(form, &tag); }

void ChipModelGroup::LoadAlphaTracks(const FormHandle& form) {
  auto* resource = static_cast<cGUIFormResource*>(form.Get());
  if (!resource) return;
  // A named std::function lets the lambda call itself for the child nodes.
  std::function<void(const FormNode&)> visit = [&](const FormNode& node) {
    auto model_name = node.properties.find("model");
    auto [first, last] = node.properties.equal_range("alpha");
    if (model_name != node.properties.end() && first != last) {
      // FindModel returns the first match, so of several models with the same mesh name only the
      // first gets the track.
      if (ModelInstance* m = FindModel(model_name->second)) {
        // The index is taken before the track is appended, so it is the slot the track will fill.
        track_index[m] = static_cast<int>(alpha_tracks.size());
        KeyframeTrack track(m);
        for (auto it = first; it != last; ++it) {
          // "time,percent"; without a comma the alpha is 0.
          const std::string& text = it->second;
          const size_t comma = text.find(',');
          // For example, "0.5,75" gives a key at time 0.5 with alpha 0.75. Without a comma substr
          // takes the whole text as the time.
          const float time = static_cast<float>(std::atof(text.substr(0, comma).c_str()));
          const float alpha = comma == std::string::npos
                                  ? 0.0f
                                  : static_cast<float>(std::atof(text.c_str() + comma + 1)) * 0.01f;
          track.AddKey(time, alpha);
        }
        alpha_tracks.push_back(track);
      }
    }
    for (const FormNode& child : node.children) visit(child);
  };
  visit(resource->root);
}

ModelInstance* ChipModelGroup::FindModel(const std::string& name) const {
  for (ModelInstance* m : models)
    if (ModelName(m) == name) return m;
  return nullptr;
}

void ChipModelGroup::Update() {
  const float dt = cTimerManager::Instance()->GetFrameTime();
  // Tracks advance before the models are updated in the same frame.
  for (KeyframeTrack& track : alpha_tracks) track.Update(dt);
  for (ModelInstance* m : models) m->Update();
}

void ChipModelGroup::Render() {
  for (ModelInstance* m : models) m->Render();
}

void ChipModelGroup::SetColor(const Color& rgba) {
  for (ModelInstance* m : models) m->colour = rgba;
}

bool ChipModelGroup::IsPlaying() const {
  for (const ModelInstance* m : models)
    if (m->animation.playing) return true;
  return false;
}

void ChipModelGroup::Play(const std::string& name) {
  for (ModelInstance* m : models) {
    if (!HasAnimation(m, name)) continue;
    m->animation.SetAnimation(name);
    // Setting the time to zero restarts a model that is already playing this clip.
    m->animation.time = 0.0f;
    m->animation.Play();
  }
}

void ChipModelGroup::SetAnimationLoop(const std::string& name, bool loop) {
  for (ModelInstance* m : models)
    if (HasAnimation(m, name)) m->animation.SetLoop(name, loop);
}

// The result describes the state before the call: if every model had stopped, it returns false
// even though they have just been started.
bool ChipModelGroup::PlayIdle(const std::string& name) {
  bool any_playing = false;
  for (ModelInstance* m : models) {
    if (m->animation.playing) {
      any_playing = true;
      continue;
    }
    if (!HasAnimation(m, name)) continue;
    m->animation.SetAnimation(name);
    m->animation.Play();
  }
  return any_playing;
}

// A call that switches a model to next still returns false; the model stops counting on the
// following call. Without a usable next, the call only waits for the clip to stop, so a looping
// clip would keep it false.
bool ChipModelGroup::IsAnimationDone(const std::string& name, const std::string& next) {
  bool done = true;
  for (ModelInstance* m : models) {
    if (m->animation.current != name || !m->animation.playing) continue;
    done = false;
    if (!next.empty() && HasAnimation(m, next)) {
      m->animation.SetAnimation(next);
      m->animation.Play();
    }
  }
  return done;
}
