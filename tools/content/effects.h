// The board's effects from sources of ours: shaders with painted, frame-grid animated
// textures (".shaders") and particle systems with their sprites (".particles").
//
//   <shaders>
//     <shader name="lightning" painter="lightning" width="32" height="32" frames="8" speed="18"
//             core="#fffbe8" glow="#ffb347"/>
//   </shaders>
//
// makes the shader "<folder>\lightning" and its texture "<folder>\lightning_map" (with
// "_alpha"): `frames` cells of width x height side by side, stepped through `speed` times a
// second (a net animation one cell high, so a strip's texture may repeat along its length).
// Painters: lightning (colours core, glow) and sand (the sand pile's strip, its rows heights;
// colour, deep).
//
//   <particles folder="particle systems">
//     <sprite name="glow" painter="glow" size="64" colour="#fff1c8"/>
//     <system name="chip_collect" sprite="glow" start="point" capacity="40" duration="0.3" .../>
//   </particles>
//
// makes per system the three resources of its name that the engine binds together: the
// "particle" template (a QVPSF file), the "shader" its particles draw with (the sprite,
// alpha blended) and the "particles" resource that users take. `folder` names the resource folder
// when it differs from the source's (resource folders may hold a space, source folders
// not). A system's keyed quantities take one value (every key) or two to six spread evenly
// over the six keys, the keys between interpolated: rate, lifetime, lifetime_spread, size,
// speed, speed_spread, spin, spin_spread, colour ("#rrggbbaa"), direction and
// direction_spread ("x y z" triples separated by commas). Further attributes: capacity,
// duration, emission ("stream": rate per second, or "burst": rate particles at each key),
// shape ("point", or "box" with box="x0 y0 z0 x1 y1 z1") and start ("point": the game
// starts it at a point and it must stop by itself, so it has a finite cycle and lifetimes;
// "copied": code copies and drives it).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/content/diagnostics.h"
#include "tools/content/source_xml.h"
#include "tools/formats/particle.h"

namespace content {

// A painted texture of an effect, with its folder-qualified name.
struct EffectTexture {
  std::string name;  // texture resource; the opacity image is name + "_alpha"
  std::string painter;
  int width = 0, height = 0;
  int frames = 1;  // cells side by side
  const SourceElement* element = nullptr;
};

struct EffectShader {
  std::string name;
  std::string texture;
  int frames = 1;  // > 1: a net animation over the cells
  float speed = 0;
  int line = 0;
};

struct EffectSystem {
  std::string name;
  formats::ParticleFile file;
  std::string sprite;  // texture name
  bool started_at_point = false;
  int line = 0;
};

struct EffectSet {
  std::vector<EffectTexture> textures;
  std::vector<EffectShader> shaders;
  std::vector<EffectSystem> systems;
};

// `prefix` is the resource folder of the file ("connections"). False, with diagnostics
// under "shader" or "particle", for a bad source.
bool ReadShaders(const SourceElement& doc, const std::string& file, const std::string& prefix, EffectSet& out,
                 Diagnostics& d);
bool ReadParticles(const SourceElement& doc, const std::string& file, const std::string& prefix, EffectSet& out,
                   Diagnostics& d);

// The texture's colour and opacity images (TGA).
std::pair<std::string, std::string> PaintEffectTexture(const EffectTexture& texture);
// The "resource" list declaring the shaders and the "particles" resources of the systems.
std::string EffectListXml(const std::vector<EffectShader>& shaders, const std::vector<EffectSystem>& systems);

}  // namespace content
