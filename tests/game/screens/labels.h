// Whether the one-line labels of a window tree fit the boxes they are aligned in: a label
// wider than its box runs over its button or its panel's edge.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/maths.h"
#include "engine/core/text.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_window.h"

namespace screens_test {

inline void CollectTooWide(GUIWindow* w, std::string& out) {
  if (auto* label = dynamic_cast<GUIStatic*>(w); label && label->model && !label->text.empty()) {
    label->Update();
    Vec3 box;
    label->GetAlignmentSize(box);
    if (label->text_size.x > box.x + 0.5f)
      out += "\n  " + w->name + " \"" + ToUtf8(label->text) + "\": " + std::to_string(label->text_size.x) +
             " wide in a box of " + std::to_string(box.x);
  }
  for (GUIWindow* child : w->children) CollectTooWide(child, out);
}

inline ::testing::AssertionResult LabelsFit(GUIWindow* root) {
  std::string too_wide;
  CollectTooWide(root, too_wide);
  if (too_wide.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << root->name << " has labels wider than their boxes:" << too_wide;
}

}  // namespace screens_test
