// Text tables ("text" resources) for the sample-content builder and the tests: the XML
// "resource" element of a resource list and the stored form a pack keeps. Header-only; it
// needs nothing of the engine.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/formats/bytes.h"
#include "tools/formats/scene.h"

namespace formats {

// One "text" element; an unset attribute is left out so that defaults can be tested.
struct TextXml {
  std::optional<std::string> id;
  std::optional<std::string> text;  // UTF-8, backslash-n for a line break
};

struct TextSectionXml {
  std::optional<std::string> name;
  std::vector<TextXml> texts;
};

// The "resource" element of a text table named by its language code ("en").
inline XmlElement TextTableElement(const std::string& language, const std::vector<TextSectionXml>& sections) {
  XmlElement resource = ResourceElement(language, "text");
  for (const TextSectionXml& s : sections) {
    XmlElement section{"section", {}, {}};
    section.SetIf("name", s.name);
    for (const TextXml& t : s.texts) {
      XmlElement text{"text", {}, {}};
      text.SetIf("id", t.id).SetIf("text", t.text);
      section.children.push_back(text);
    }
    resource.children.push_back(section);
  }
  return resource;
}

using TextMap = std::map<std::string, std::u16string>;

// Stored form: the map of all texts, then the sections, each in ascending key order.
inline void AppendTextMap(Bytes& out, const TextMap& texts) {
  out.U32(static_cast<uint32_t>(texts.size()));
  for (const auto& [id, text] : texts) {
    out.Str(id).U32(static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) out.U16(static_cast<uint16_t>(unit));
  }
}

inline std::string EncodeTextTable(const TextMap& all, const std::map<std::string, TextMap>& sections) {
  Bytes out;
  AppendTextMap(out, all);
  out.U32(static_cast<uint32_t>(sections.size()));
  for (const auto& [name, texts] : sections) {
    out.Str(name);
    AppendTextMap(out, texts);
  }
  return out.str();
}

}  // namespace formats
