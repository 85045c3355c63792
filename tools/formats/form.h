// Form resources ("form": a scene part and a window tree) for the sample-content builder
// and the tests: the XML "resource" element and the stored form a pack keeps. Header-only;
// it needs nothing of the engine.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/formats/bytes.h"
#include "tools/formats/scene.h"

namespace formats {

// One window of a stored tree. Properties may repeat a key ("alpha" keys of a fade).
struct FormNodeData {
  std::vector<FormNodeData> children;
  std::vector<std::pair<std::string, std::string>> properties;
  std::string name;
  std::string type;
};

// The node layout: children first, then the properties in ascending key order (repeats in
// the order given), then name and type.
inline void AppendFormNode(Bytes& out, const FormNodeData& node) {
  out.U32(static_cast<uint32_t>(node.children.size()));
  for (const FormNodeData& child : node.children) AppendFormNode(out, child);
  auto properties = node.properties;
  std::stable_sort(properties.begin(), properties.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  out.U32(static_cast<uint32_t>(properties.size()));
  for (const auto& [key, value] : properties) out.Str(key).Str(value);
  out.Str(node.name).Str(node.type);
}

// The scene part of a form without models or shaders: two zero counts.
inline std::string EmptyScenePart() { return std::string(8, '\0'); }

inline std::string EncodeForm(const FormNodeData& root, const std::string& scene_part = EmptyScenePart()) {
  Bytes out;
  out.Raw(scene_part);
  AppendFormNode(out, root);
  return out.str();
}

// A window element of a form's XML: the tag is the window type; attributes in the order
// given ("name" among them when wanted).
inline XmlElement FormWindowElement(const FormNodeData& node) {
  XmlElement e{node.type, {}, {}};
  if (!node.name.empty()) e.Set("name", node.name);
  for (const auto& [key, value] : node.properties) e.Set(key, value);
  for (const FormNodeData& child : node.children) e.children.push_back(FormWindowElement(child));
  return e;
}

// The "resource" element of a form: the scene's models and shaders, then one "form"
// element holding the root's children.
inline XmlElement FormElement(const SceneXml& scene, const FormNodeData& root) {
  XmlElement resource = SceneElement(scene);
  resource.attributes[1].second = "form";
  XmlElement form{"form", {}, {}};
  for (const FormNodeData& child : root.children) form.children.push_back(FormWindowElement(child));
  resource.children.push_back(form);
  return resource;
}

}  // namespace formats
