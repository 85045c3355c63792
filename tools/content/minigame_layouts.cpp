/*
 * Checks one named layout: for each model whose window starts with "picture_", it looks for
 * "empty_" and "shadow_" windows with the same suffix among the names gathered from the whole
 * form, and reports an error for each one missing.
 */
#include "tools/content/minigame_layouts.h"

#include <functional>
#include <set>
#include <string>

namespace content {

namespace {
// Every window name of the form's tree.
void WindowNames(const formats::XmlElement& e, std::set<std::string>& out) {
  for (const auto& [key, value] : e.attributes)
    if (key == "name") out.insert(value);
  for (const formats::XmlElement& child : e.children) WindowNames(child, out);
}
}  // namespace

void CheckMinigameLayouts(const ContentSet& set, Diagnostics& d) {
  for (const Layout& layout : set.layouts) {
    if (layout.name != "minigames\\minigame_4\\minigame_4") continue;
    std::set<std::string> names;
    WindowNames(layout.form, names);
    for (const LayoutModel& m : layout.models) {
      if (m.window.rfind("picture_", 0) != 0) continue;
      // Drops the 8 characters of the prefix: "picture_3" leaves "3", so "empty_3" and "shadow_3"
      // must exist.
      const std::string cell = m.window.substr(8);
      for (const char* part : {"empty_", "shadow_"})
        if (!names.count(part + cell))
          d.Error(layout.file, m.line, "layout",
                  "the puzzle piece \"" + m.window + "\" has no \"" + part + cell + "\" window");
    }
  }
}

}  // namespace content
