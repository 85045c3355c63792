// The XML of content sources: a strict reader that keeps the line of every element and
// attribute, so that a broken source is reported at its place. It takes the usual XML:
// one document element, comments, a declaration, the five predefined entities.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/content/diagnostics.h"

namespace content {

struct SourceAttribute {
  std::string name;
  std::string value;
  int line = 0;
};

struct SourceElement {
  std::string name;
  int line = 0;
  std::vector<SourceAttribute> attributes;
  std::vector<SourceElement> children;

  const SourceAttribute* Find(const std::string& key) const;
  // The value, or fallback when the attribute is absent.
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  bool Has(const std::string& key) const { return Find(key) != nullptr; }
  // The line of the attribute when present, else the element's.
  int LineOf(const std::string& key) const;
};

// Parses text; on a syntax error reports it under the rule "xml" and answers false.
bool ParseSourceXml(const std::string& text, const std::string& file, SourceElement& root, Diagnostics& diagnostics);

// Reads and parses a file; a missing file is reported under "missing-source".
bool LoadSourceXml(const std::string& path, const std::string& shown_name, SourceElement& root,
                   Diagnostics& diagnostics);

// The attributes that may be given more than once on one element, each occurrence one
// more entry of a list (the engine's XML keeps them in order): a location's comic pages
// ("start") and a stage's goods grants ("enable_goods").
bool IsRepeatableAttribute(const std::string& name);

// Attributes in the engine's XML dialect have no escaping: a double quote cannot be written.
bool FitsEngineXml(const std::string& value);

}  // namespace content
