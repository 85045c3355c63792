// Motions of a model over one of its clips, written as morph frames: a clock hand that
// turns, a pie that sweeps, a liquid that fills from the bottom, a surface that rises.
// Outside the clip's frames the model holds the clip's first or last pose, so other clips
// of the same model see it at rest.
#pragma once

#include <string>

#include "tools/formats/model.h"

namespace content {

struct Motion {
  std::string kind;    // "rotate", "pie", "fill", "rise"
  std::string clip;    // the clip whose frames the motion spans
  float x = 0, y = 0;  // rotate: the pivot, in the model's units
  float amount = 0;    // rotate, pie: degrees clockwise; rise: units up
  int line = 0;
};

// "rotate <clip> <x> <y> <degrees>", "pie <clip> <degrees>", "fill <clip>",
// "rise <clip> <units>"; false for anything else.
bool ParseMotion(const std::string& text, int line, Motion& out);

// The model as morph frames 0 .. frames - 1 from a quad (four vertices of one rectangle,
// as formats::QuadModel lays them out), the motion running over frames first .. last.
formats::ModelFile MorphOf(const formats::ModelFile& quad, const Motion& motion, int first, int last, int frames);

}  // namespace content
