/*
 * Reads a font's description from XML or from its stored form, saves it, and builds from it what
 * drawing needs. The fields have to be set before Load reaches its second half, which makes the
 * material from diffuse and fetches the glyph table named by fnt. A source, when there is one,
 * overrides what ReadXml set.
 */
#include "engine/gui/gui_font_resource.h"

#include "engine/core/log.h"
#include "engine/core/memory_stream.h"
#include "engine/core/property.h"
#include "engine/core/resource_manager.h"
#include "engine/core/stream.h"
#include "engine/core/string_readers.h"
#include "engine/core/xml.h"

namespace {
void WriteBytes(cStream& out, const std::string& bytes) {
  // The length goes first and no terminator follows: "abc" takes 4 + 3 bytes.
  uint32_t length = static_cast<uint32_t>(bytes.size());
  out.Write(&length, 4);
  if (length) out.Write(bytes.data(), length);
}

bool ReadFloat(cStream& in, float& value) { return in.Read(&value, 4) == 4; }
}  // namespace

cResource* cGUIFontResource::Create(const std::string& name, const ResourceSource& source) {
  return new cGUIFontResource(name, source);
}

bool cGUIFontResource::ReadFields(cStream& in) {
  uint8_t flag = 0;
  // The order must match Save. The chain stops at the first field that fails, so the later ones
  // keep their earlier values.
  bool whole = ReadStringChecked(in, fnt) && ReadStringChecked(in, diffuse) && ReadStringChecked(in, opacity) &&
               ReadFloat(in, size) && ReadFloat(in, space) && ReadFloat(in, shift) && in.Read(&flag, 1) == 1;
  if (whole) upper_case = flag != 0;
  else LOG_ERROR("Incorrect \"%s\" file format", GetName());
  return whole;
}

bool cGUIFontResource::Load() {
  cMemoryStream bytes;
  if (m_source.ReadInto(bytes)) ReadFields(bytes);
  material.Reset(new Shader(1, diffuse, "32bit", true));
  if (cResource* file = cResourceManager::FindFontFile(fnt)) {
    // The table is copied, so the font file can be released right after and the glyphs remain.
    if (auto* data = dynamic_cast<cGUIFontDataResource*>(file)) glyphs = data->glyphs;
    cResourceManager::ReleaseResource(file);
  }
  return true;
}

bool cGUIFontResource::Unload() {
  material.Reset(nullptr);
  return true;
}

void cGUIFontResource::Save(cStream& out) {
  WriteBytes(out, fnt);
  WriteBytes(out, diffuse);
  WriteBytes(out, opacity);
  out.Write(&size, 4);
  out.Write(&space, 4);
  out.Write(&shift, 4);
  uint8_t flag = upper_case ? 1 : 0;
  out.Write(&flag, 1);
}

void cGUIFontResource::ReadXml(XmlNode* element) {
  fnt = ReadStringAttribute(element, "fnt", "");
  diffuse = ReadStringAttribute(element, "diffuse", "");
  opacity = ReadStringAttribute(element, "opacity", "");
  size = ReadFloatAttribute(element, "size", 1.0f);
  space = ReadFloatAttribute(element, "space", 1.0f);
  shift = ReadFloatAttribute(element, "shift", 1.0f);
  PropertyText<bool>::FromText(ReadStringAttribute(element, "upper_case", ""), upper_case);
}

void RegisterGUIFontResourceTypes() {
  cResourceManager* manager = cResourceManager::Instance();
  manager->RegisterType("font", &cGUIFontResource::Create);
  manager->RegisterType("font_file", &cGUIFontDataResource::Create);
  manager->RegisterExtension("fnt", "font_file");
}
