/*
 * Stores GUI texts and looks them up: a table is filled from a binary stored form or from XML, and
 * the manager answers from the table it holds a reference on. ReadXml keeps ids in lower case and
 * the lookups lower-case the id they are given, while the stored form is read as it is, so its ids
 * must already be lower case to be found. WriteTables and ReadTables mirror each other field by
 * field and have to change together.
 */
#include "engine/gui/gui_text_manager.h"

#include "engine/core/log.h"
#include "engine/core/memory_stream.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "engine/core/stream.h"
#include "engine/core/string_readers.h"
#include "engine/core/text.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_system.h"

namespace {
// Refuses a count that the rest of the stream cannot hold, so a damaged count does not drive the
// loops: 1000 entries of at least 8 bytes need 8000 bytes left.
bool ReadCount(cStream& in, uint32_t& count, uint32_t smallest_entry) {
  return in.Read(&count, 4) == 4 && CountFits(in, count, smallest_entry);
}

void WriteU32(cStream& out, uint32_t value) { out.Write(&value, 4); }

// Length first, then the bytes without a terminator; an empty string is just its four-byte zero
// length.
void WriteBytes(cStream& out, const std::string& bytes) {
  WriteU32(out, static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// An entry holds at least its id length and its text count.
constexpr uint32_t kSmallestEntry = 8;
// A section holds at least its name length and its entry count.
constexpr uint32_t kSmallestSection = 8;

// First read wins: saved maps have unique keys, so this only matters for foreign data.
bool ReadMap(cStream& in, GUITextMap& out) {
  uint32_t count = 0;
  if (!ReadCount(in, count, kSmallestEntry)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string id;
    std::u16string text;
    if (!ReadStringChecked(in, id) || !ReadWString(in, text)) return false;
    out.emplace(std::move(id), std::move(text));
  }
  return true;
}

// The text length counts UTF-16 units, not bytes, hence the doubling: id "ok" with text "Yes"
// takes 4 + 2 + 4 + 6 = 16 bytes.
void WriteMap(cStream& out, const GUITextMap& texts) {
  WriteU32(out, static_cast<uint32_t>(texts.size()));
  for (const auto& [id, text] : texts) {
    WriteBytes(out, id);
    WriteU32(out, static_cast<uint32_t>(text.size()));
    if (!text.empty()) out.Write(text.data(), static_cast<uint32_t>(text.size() * 2));
  }
}
}  // namespace

cGUITextResource::cGUITextResource(const std::string& name, const ResourceSource& source)
    : cResourceOfKind(name, source) {}

cResource* cGUITextResource::Create(const std::string& name, const ResourceSource& source) {
  return new cGUITextResource(name, source);
}

bool cGUITextResource::Load() {
  cMemoryStream bytes;
  if (m_source.ReadInto(bytes)) ReadTables(bytes);
  return true;
}

void cGUITextResource::Save(cStream& out) { WriteTables(out); }

void cGUITextResource::ReadXml(XmlNode* element) {
  if (!element) return;
  for (XmlNode* section = element->first_child; section; section = section->next) {
    if (section->name != "section") continue;
    const std::string name = ToLowerCopy(ReadStringAttribute(section, "name", ""));
    for (XmlNode* entry = section->first_child; entry; entry = entry->next) {
      if (entry->name != "text") continue;
      const std::string id = ToLowerCopy(ReadStringAttribute(entry, "id", "id"));
      std::u16string text;
      Utf8ToWide(ReadStringAttribute(entry, "text", ""), text);
      // Copied before the next line moves the text away. all_texts spans the sections: if "menu"
      // and "shop" both have "ok", it keeps the one read later, while each section keeps its own.
      all_texts[id] = text;
      sections[name][id] = std::move(text);
    }
  }
}

bool cGUITextResource::ReadTables(cStream& in) {
  all_texts.clear();
  sections.clear();
  bool whole = ReadMap(in, all_texts);
  uint32_t count = 0;
  if (whole) whole = ReadCount(in, count, kSmallestSection);
  for (uint32_t i = 0; whole && i < count; ++i) {
    std::string name;
    GUITextMap texts;
    whole = ReadStringChecked(in, name) && ReadMap(in, texts);
    // A section that breaks off is dropped as a whole, whereas all_texts keeps the entries read
    // before a break.
    if (whole) sections.emplace(std::move(name), std::move(texts));
  }
  if (!whole) LOG_ERROR("Incorrect \"%s\" file format", GetName());
  return whole;
}

void cGUITextResource::WriteTables(cStream& out) const {
  WriteMap(out, all_texts);
  WriteU32(out, static_cast<uint32_t>(sections.size()));
  for (const auto& [name, texts] : sections) {
    WriteBytes(out, name);
    WriteMap(out, texts);
  }
}

void RegisterGUITextResourceType() { cResourceManager::Instance()->RegisterType("text", &cGUITextResource::Create); }

std::u16string FindGUIText(const std::string& id) {
  GUISystem* gui = GUISystem::Live();
  return gui && gui->text_manager ? gui->text_manager->GetText(id) : std::u16string();
}

GUITextManager::GUITextManager() = default;

GUITextManager::~GUITextManager() { cResourceManager::ReleaseResource(m_resource); }

void GUITextManager::SetResource(const ResourceHandle& text) {
  cResource* next = text.Get();
  // The new table is referenced first, so setting the same table again never unloads it.
  if (next) next->AddRef();
  cResource* old = m_resource;
  m_resource = next;
  if (old) cResourceManager::ReleaseResource(old);
}

// Null without a resource, and also for one of another kind, which the manager still holds and
// releases.
cGUITextResource* GUITextManager::GetResource() const { return dynamic_cast<cGUITextResource*>(m_resource); }

std::u16string GUITextManager::GetText(const std::string& id) const {
  cGUITextResource* table = GetResource();
  if (!table) return std::u16string();
  auto found = table->all_texts.find(ToLowerCopy(id));
  return found == table->all_texts.end() ? std::u16string() : found->second;
}

std::u16string GUITextManager::GetSectionText(const std::string& section, const std::string& id) const {
  cGUITextResource* table = GetResource();
  if (!table) return std::u16string();
  auto in_section = table->sections.find(section);
  // There is no falling back to all_texts, neither for an unknown section nor for an id missing
  // from it.
  if (in_section == table->sections.end()) return std::u16string();
  auto found = in_section->second.find(ToLowerCopy(id));
  return found == in_section->second.end() ? std::u16string() : found->second;
}
