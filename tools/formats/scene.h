// Scene descriptions and the other "resource" elements of resource lists (shaders,
// particle effects) as XML text, for the sample-content builder and the tests.
// Attribute values are written byte for byte: the engine's XML dialect has no escaping.
// An attribute whose value is unset is left out, so defaults can be tested. Header-only;
// it needs nothing of the engine.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace formats {

// One element with attributes in the order given and child elements.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlElement> children;

  XmlElement& Set(const std::string& key, const std::string& value) {
    attributes.emplace_back(key, value);
    return *this;
  }
  XmlElement& SetIf(const std::string& key, const std::optional<std::string>& value) {
    if (value) Set(key, *value);
    return *this;
  }
};

// Shortest text that reads back as the same float ("." as decimal point).
inline std::string FloatText(float v) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

inline std::string XmlText(const XmlElement& e, int depth = 0) {
  std::string out(static_cast<size_t>(depth), '\t');
  out += "<" + e.name;
  for (const auto& [key, value] : e.attributes) out += " " + key + "=\"" + value + "\"";
  if (e.children.empty()) return out + "/>\n";
  out += ">\n";
  for (const XmlElement& c : e.children) out += XmlText(c, depth + 1);
  return out + std::string(static_cast<size_t>(depth), '\t') + "</" + e.name + ">\n";
}

struct SceneStateXml {
  std::string name;
  std::optional<std::string> frames;  // "start end"
  std::optional<std::string> loop;    // "1"/"true" loop; other texts do not
  std::optional<std::string> speed;   // clip duration in seconds; absent: the model's
};

struct SceneModelXml {
  std::string name;
  std::optional<std::string> order;
  std::optional<std::string> speed;
  std::vector<SceneStateXml> states;
};

struct SceneShaderXml {
  std::string name;  // the model it belongs to
  std::optional<std::string> diffuse, opacity, mipmap, clamp;
  std::optional<std::string> sanim, swidth, sheight, sfcount, sspeed;
};

struct SceneXml {
  std::string name;
  std::vector<SceneModelXml> models;
  std::vector<SceneShaderXml> shaders;
};

inline SceneStateXml SceneState(const std::string& name, int start, int end, bool loop) {
  return {name, std::to_string(start) + " " + std::to_string(end),
          loop ? std::optional<std::string>("true") : std::nullopt, std::nullopt};
}

// The "resource" element of a scene.
inline XmlElement SceneElement(const SceneXml& scene) {
  XmlElement resource{"resource", {{"name", scene.name}, {"type", "scene"}}, {}};
  XmlElement models{"models", {}, {}};
  for (const SceneModelXml& m : scene.models) {
    XmlElement model{"model", {{"name", m.name}}, {}};
    model.SetIf("order", m.order).SetIf("speed", m.speed);
    for (const SceneStateXml& s : m.states) {
      XmlElement state{"state", {{"name", s.name}}, {}};
      state.SetIf("frames", s.frames).SetIf("loop", s.loop).SetIf("speed", s.speed);
      model.children.push_back(state);
    }
    models.children.push_back(model);
  }
  XmlElement shaders{"shaders", {}, {}};
  for (const SceneShaderXml& s : scene.shaders) {
    XmlElement shader{"shader", {{"name", s.name}}, {}};
    shader.SetIf("diffuse", s.diffuse).SetIf("opacity", s.opacity).SetIf("mipmap", s.mipmap).SetIf("clamp", s.clamp);
    shader.SetIf("sanim", s.sanim).SetIf("swidth", s.swidth).SetIf("sheight", s.sheight);
    shader.SetIf("sfcount", s.sfcount).SetIf("sspeed", s.sspeed);
    shaders.children.push_back(shader);
  }
  if (!models.children.empty()) resource.children.push_back(models);
  if (!shaders.children.empty()) resource.children.push_back(shaders);
  return resource;
}

// A "resource" element of any kind described by its attributes alone ("shader",
// "particles"): name and type first, then the attributes in the order given.
inline XmlElement ResourceElement(const std::string& name, const std::string& type,
                                  const std::vector<std::pair<std::string, std::string>>& attributes = {}) {
  XmlElement resource{"resource", {{"name", name}, {"type", type}}, {}};
  for (const auto& a : attributes) resource.attributes.push_back(a);
  return resource;
}

// A resource list file: the declaration and a root holding the elements.
inline std::string ResourceListXml(const std::vector<XmlElement>& resources) {
  XmlElement root{"resources", {}, resources};
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + XmlText(root);
}

}  // namespace formats
