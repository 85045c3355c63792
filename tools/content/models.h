// Model sets: a form that is a set of drawable models rather than a screen layout (the
// chips, their overlays, bombs and bursts). Each model is one or more sprites cut from a
// picture, posed per frame; a model with clips becomes a morphing mesh whose frames the
// builder samples from the sprites' pose keys, and may carry alpha keys that the game reads
// from the form's nodes ("model" and "alpha" = "frame,percent").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/content/diagnostics.h"
#include "tools/content/pictures.h"
#include "tools/content/source_xml.h"
#include "tools/formats/model.h"

namespace content {

struct ModelPose {
  int frame = 0;
  float x = 0, y = 0;          // GUI units from the model's origin, y up
  float scale = 1, angle = 0;  // angle in degrees, counter-clockwise on screen
  float scale_x = 1;           // along the sprite's own x only, times scale (a coin's flip)
};

struct ModelSprite {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // part of the picture's cell, from its top left
  float width = 0, height = 0;           // GUI units; 0 takes the model's size
  int copies = 1;                        // repeated round the origin at equal angles
  std::vector<ModelPose> poses;          // by frame, ascending
};

struct ModelClip {
  std::string name;
  int start = 0, end = 0;
  float seconds = 0;
  bool loop = false;
  int line = 0;
};

struct ModelAlphaKey {
  int frame = 0;
  float percent = 100;
};

struct SetModel {
  std::string name;     // short name inside the form
  std::string picture;  // texture name
  float width = 0, height = 0;
  int cell = -1;       // a fixed cell of a sheet; -1: the first cell, stepped by the frame number
  bool lying = false;  // in the x-z plane (drawn after a quarter turn about x)
  std::vector<ModelSprite> sprites;
  std::vector<ModelClip> clips;
  std::vector<ModelAlphaKey> alpha;
  int line = 0;
  int FrameCount() const;
};

struct ModelSet {
  std::string name;  // form resource name
  std::string file;
  int line = 0;
  std::vector<SetModel> models;
};

// Reads a .models source; false with diagnostics (rule "models").
bool ReadModelSet(const SourceElement& root, const std::string& file, const std::string& form_name, ModelSet& out,
                  Diagnostics& d);

// The pictures must exist and a fixed cell must lie on the sheet (rule "missing-name" / "models").
void CheckModelSetPictures(const ModelSet& set, const std::map<std::string, PictureRecipe>& pictures, Diagnostics& d);

// The form's resource list and one model file per model.
std::string ModelSetResourceXml(const ModelSet& set, const std::map<std::string, PictureRecipe>& pictures);
formats::ModelFile ModelSetModelFile(const SetModel& m, const std::map<std::string, PictureRecipe>& pictures);

}  // namespace content
