// Model sets and shaders: sources for what the game draws outside of screen layouts.
//
// A ".models" file holds <model> elements: a quad of `size` "width height" GUI units
// centred on the origin with a `picture`, clips (`clip_<name>`), a `motion` and `mesh`, as in
// layouts. Every ".models" file of one folder adds its models to one form named after the
// folder (data/chips/chips_2/*.models make the form "chips\chips_2" with the models
// "chips\chips_2\<name>"), which publishes them by those names when it loads.
//
// A ".shaders" file holds <shader> elements: a "shader" resource named folder\name with
// its `diffuse` and `opacity` textures, `clamp` and `mipmap`.
#pragma once

#include <string>
#include <vector>

#include "tools/content/diagnostics.h"
#include "tools/content/layout.h"
#include "tools/content/source_xml.h"
#include "tools/formats/scene.h"

namespace content {

// Adds the models of one file to the folder's form; false with diagnostics.
bool ReadModelSet(const SourceElement& root, const std::string& file, Layout& form, Diagnostics& d);

struct ShaderRecipe {
  std::string name;  // full resource name
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::pair<std::string, int>> textures;  // texture names it reads, with lines
  int line = 0;
};

bool ReadShaders(const SourceElement& root, const std::string& file, const std::string& prefix,
                 std::vector<ShaderRecipe>& out, Diagnostics& d);
std::string ShadersXml(const std::vector<ShaderRecipe>& shaders);

}  // namespace content
