// Layouts: window trees in the engine's form dialect, with rectangles in screen pixels
// (1024 x 768, origin top left) from which the builder makes each window's model, and
// pictures that become the models' materials. A layout may fade: every model then gets
// "appear" and "disappear" clips on an animated mesh and every window with a model the
// alpha keys that follow them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/content/diagnostics.h"
#include "tools/content/motions.h"
#include "tools/content/pictures.h"
#include "tools/content/source_xml.h"
#include "tools/formats/model.h"
#include "tools/formats/scene.h"

namespace content {

struct LayoutClip {
  std::string name;
  int start = 0, end = 0;
  float seconds = 0;
  bool loop = false;
  int line = 0;
};

struct LayoutModel {
  std::string name;    // short name inside the form
  std::string window;  // the window it belongs to
  std::string window_type;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // GUI units, y up
  std::string picture;                   // texture name, empty for a box that only places text
  bool animated = true;                  // false: mesh="static" was asked for
  bool hidden = false;                   // the window starts with visible="false"
  std::vector<LayoutClip> clips;
  bool has_motion = false;  // motion="...": the mesh is morph frames over one clip
  Motion motion;
  int line = 0;
};

// Where a property of a window came from, for the name checks.
struct LayoutReference {
  std::string kind;  // "text_id", "font_id", "sound", "picture"
  std::string value;
  int line = 0;
};

struct Layout {
  std::string name;  // form resource name
  std::string file;
  int line = 0;
  // "none" forbids the clip; otherwise the fade's seconds ("0" for no fade of its own).
  std::string appear = "0", disappear = "0";
  std::string working = "none";  // "none", "loop" or "finite"
  int appear_line = 0, disappear_line = 0, working_line = 0;
  std::vector<LayoutModel> models;
  std::vector<LayoutReference> references;
  formats::XmlElement form{"form", {}, {}};  // the window tree as the engine reads it
};

// The picture sizes the layout's pictures have, by texture name.
using PictureIndex = std::map<std::string, PictureLayout>;

// Reads a layout source into its models and window tree; false with diagnostics.
bool ReadLayout(const SourceElement& root, const std::string& file, const std::string& form_name, Layout& out,
                Diagnostics& d);

// The form's resource list and its model files (short name -> QVMLF bytes).
std::string FormResourceXml(const Layout& layout, const std::map<std::string, PictureRecipe>& pictures);
formats::ModelFile ModelOf(const LayoutModel& m, const std::map<std::string, PictureRecipe>& pictures);

}  // namespace content
