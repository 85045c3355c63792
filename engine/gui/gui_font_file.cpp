/*
 * Reads binary font files into a map from character code to glyph. Load brings the source into
 * memory, and ReadGlyphTable checks header, version and glyph count before it takes one fixed-size
 * record for each glyph.
 */
#include "engine/gui/gui_font_file.h"

#include <cstdint>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/memory_stream.h"

namespace {
constexpr const char* kSource = ".\\sources\\resources\\cGUIFontDataResource";
constexpr int kFormatLine = 44;
constexpr int kVersionLine = 50;
// Four bytes of file size, five of magic and four of version.
constexpr uint32_t kHeaderSize = 13;
// A two-byte character code and five four-byte floats: 2 + 5 * 4.
constexpr uint32_t kRecordSize = 22;

bool FormatError(const std::string& name) {
  LOG_ERROR_AT(kSource, kFormatLine, "Incorrect \"%s\" file format", name.c_str());
  return false;
}

template <class T>
T Field(const uint8_t* at) {
  // Copied rather than read through a cast pointer, because fields such as the version at offset 9
  // are not aligned.
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
}  // namespace

bool ReadGlyphTable(const std::string& name, cStream& in, GUIGlyphTable& table) {
  uint8_t header[kHeaderSize];
  if (in.Read(header, kHeaderSize) != kHeaderSize) return FormatError(name);
  if (std::memcmp(header + 4, "QVFNT", 5) != 0 || Field<uint32_t>(header) != in.GetSize()) return FormatError(name);
  if (Field<int32_t>(header + 9) != kFontFileVersion) {
    LOG_ERROR_AT(kSource, kVersionLine, "Incorrect \"%s\" version, current is %d", name.c_str(), kFontFileVersion);
    return false;
  }
  uint32_t count = 0;
  // The count must fit the file before anything is read for it.
  if (in.Read(&count, 4) != 4 || !CountFits(in, count, kRecordSize)) return FormatError(name);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t record[kRecordSize];
    if (in.Read(record, kRecordSize) != kRecordSize) return FormatError(name);
    GUIGlyph g;
    g.u = Field<float>(record + 2);
    g.v = Field<float>(record + 6);
    g.du = Field<float>(record + 10);
    g.dv = Field<float>(record + 14);
    g.aspect = Field<float>(record + 18);
    table.emplace(static_cast<char16_t>(Field<uint16_t>(record)), g);
  }
  return true;
}

cResource* cGUIFontDataResource::Create(const std::string& name, const ResourceSource& source) {
  return new cGUIFontDataResource(name, source);
}

bool cGUIFontDataResource::Load() {
  cMemoryStream bytes;
  // The result is not passed on: after a damaged file the resource still counts as loaded, with
  // the glyphs it has.
  if (m_source.ReadInto(bytes)) ReadGlyphTable(m_name, bytes, glyphs);
  return true;
}
