// Text tables: the "text" resource of one language (every text by lower-case id, and the
// same texts grouped in named sections) and the manager that answers lookups from the
// table in use.
#pragma once

#include <map>
#include <string>

#include "engine/core/resource.h"

class ResourceHandle;

using GUITextMap = std::map<std::string, std::u16string>;

class cGUITextResource : public cResourceOfKind<kTextKind> {
 public:
  cGUITextResource(const std::string& name, const ResourceSource& source);
  static cResource* Create(const std::string& name, const ResourceSource& source);

  // With a source, the stored form replaces the tables; without one the tables stay as
  // ReadXml filled them. Always true.
  bool Load() override;
  // The tables stay.
  bool Unload() override { return true; }
  void Save(cStream& out) override;
  // "section" children with "text" children; names and ids lower-cased, the last text read
  // for an id wins.
  void ReadXml(XmlNode* element) override;

  // The stored form. Counts and lengths are checked against the bytes left: a damaged
  // table is logged, keeps what was read whole and gives false.
  bool ReadTables(cStream& in);
  void WriteTables(cStream& out) const;

  GUITextMap all_texts;
  std::map<std::string, GUITextMap> sections;
};

// The kind "text".
void RegisterGUITextResourceType();

// The text of an id in the live GUI system's text table; empty without one.
std::u16string FindGUIText(const std::string& id);

class GUITextManager {
 public:
  GUITextManager();
  virtual ~GUITextManager();
  GUITextManager(const GUITextManager&) = delete;
  GUITextManager& operator=(const GUITextManager&) = delete;

  // Takes a reference on the handle's resource (loading it on its first) and drops the one
  // held before; an empty handle leaves the manager without a table.
  void SetResource(const ResourceHandle& text);
  // The text of the lower-cased id; empty without a table or for an unknown id.
  std::u16string GetText(const std::string& id) const;
  // The same within a section. The section name is used as given (stored names are lower
  // case), only the id is lower-cased.
  std::u16string GetSectionText(const std::string& section, const std::string& id) const;

  cGUITextResource* GetResource() const;

 private:
  cResource* m_resource = nullptr;  // one reference held
};
