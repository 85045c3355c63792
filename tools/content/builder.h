// The sample-content builder: reads the sources under content/ (data and localization
// trees of XML and recipe files), checks them, and writes the engine's formats into
// <output>/data and <output>/localization, the resource groups the program mounts. The
// same sources give the same bytes; a product whose recipe did not change since the last
// build (recorded in <output>/content_build.txt) is not made again, and files whose bytes
// did not change are not rewritten.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/content/diagnostics.h"
#include "tools/content/fonts.h"
#include "tools/content/layout.h"
#include "tools/content/models.h"
#include "tools/content/pictures.h"
#include "tools/content/source_xml.h"

namespace content {

struct BuildOptions {
  std::string source;  // the content folder
  std::string output;  // data/ and localization/ are written inside
  std::string faces = "/usr/share/fonts/truetype/dejavu";
};

struct BuildReport {
  Diagnostics diagnostics;
  int made = 0;                    // products made anew (fonts, pictures, sounds)
  int reused = 0;                  // products kept from the previous build
  int written = 0;                 // files whose bytes changed
  int removed = 0;                 // files of the previous build that are no longer made
  std::vector<std::string> files;  // every output file, relative to the output folder
};

// Where a resource comes from: its kind and full name as the engine registers it.
struct ResourceKey {
  std::string kind, name;
  bool operator<(const ResourceKey& o) const { return kind != o.kind ? kind < o.kind : name < o.name; }
};
struct Origin {
  std::string file;
  int line = 0;
};

struct SoundRecipe {
  std::string name;
  const SourceElement* element = nullptr;
  std::string file;
  std::string path;  // output file
};

struct GameInitFont {
  std::string language, name;
  int id = 0;
  int line = 0;
};

// Everything read from the sources, for the checks.
struct ContentSet {
  std::map<std::string, SourceElement> documents;  // by source file
  std::map<ResourceKey, Origin> resources;
  std::map<std::string, PictureRecipe> pictures;  // by texture name
  std::vector<FontRecipe> fonts;                  // full names
  std::vector<SoundRecipe> sounds;
  std::vector<Layout> layouts;
  std::vector<ModelSet> model_sets;
  // language -> lower-case text id -> where
  std::map<std::string, std::map<std::string, Origin>> texts;
  std::vector<GameInitFont> game_init_fonts;
  std::set<std::string> game_init_languages;
  std::string game_init_file;
  // What the game loads by name (names.txt).
  std::vector<std::pair<ResourceKey, Origin>> required;
};

// A rule over the whole content set. Each kind of content adds its own: the forms' animation
// rules and the name checks are here; the levels' playability joins when levels do.
using ContentCheck = std::function<void(const ContentSet&, Diagnostics&)>;
std::vector<ContentCheck>& ContentChecks();

bool BuildContent(const BuildOptions& options, BuildReport& report);

}  // namespace content
