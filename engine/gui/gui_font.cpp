#include "engine/gui/gui_font.h"

#include <cwctype>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/gui/gui_font_resource.h"
#include "engine/render/buffers.h"

namespace {
constexpr const char* kSource = ".\\sources\\GUIFont";
constexpr int kUnknownCharacterLine = 146;

bool IsWhiteSpace(char16_t ch) { return ch == u'\n' || std::iswspace(static_cast<wint_t>(ch)); }
}  // namespace

GUIFont::GUIFont(const ResourceHandle& font_) : font(font_) {
  auto* resource = dynamic_cast<cGUIFontResource*>(font.Get());
  if (!resource) return;
  glyphs = resource->glyphs;
  size = resource->size;
  space = resource->space;
  shift = resource->shift;
  if (resource->upper_case) AddLowerCaseAliases();
}

GUIFont::~GUIFont() {
  glyphs.clear();
  font.Release();
}

bool GUIFont::HasCharacter(char16_t ch) const { return glyphs.count(ch) != 0; }

float GUIFont::GetTextWidth(const std::u16string& text, float height) const {
  if (height < 0) height = size;
  float width = 0;
  for (char16_t ch : text) {
    auto found = glyphs.find(ch);
    width += found == glyphs.end() ? height * space : height * found->second.aspect * shift;
  }
  return width;
}

Vec3 GUIFont::GetTextSize(const std::u16string& text) const { return Vec3{GetTextWidth(text, size), size, 1.0f}; }

bool GUIFont::AddCharacter(Vertex* quad, const Vec2& position, char16_t ch) const {
  if (IsWhiteSpace(ch)) return false;
  auto found = glyphs.find(ch);
  if (found == glyphs.end()) {
    const std::string shown = ToUtf8(std::u16string(1, ch));
    LOG_ERROR_AT(kSource, kUnknownCharacterLine, "GUIFont::AddCharacter: unknown character \"%s\" (code: %i )",
                 shown.c_str(), static_cast<int>(ch));
    return false;
  }
  const GUIGlyph& g = found->second;
  const float x = position.x, y = position.y, w = g.aspect * size;
  quad[0].position = Vec3{x, y + size, 0};
  quad[0].u = g.u;
  quad[0].v = g.v + g.dv;
  quad[1].position = Vec3{x, y, 0};
  quad[1].u = g.u;
  quad[1].v = g.v;
  quad[2].position = Vec3{x + w, y + size, 0};
  quad[2].u = g.u + g.du;
  quad[2].v = g.v + g.dv;
  quad[3].position = Vec3{x + w, y, 0};
  quad[3].u = g.u + g.du;
  quad[3].v = g.v;
  return true;
}

void GUIFont::AddLowerCaseAliases() {
  // towlower follows the C locale in force, as the font's letters are meant to.
  std::vector<std::pair<char16_t, char16_t>> aliases;
  for (const auto& [code, glyph] : glyphs) {
    const wint_t lower = std::towlower(static_cast<wint_t>(code));
    if (lower > 0xFFFF || lower == code) continue;
    if (!glyphs.count(static_cast<char16_t>(lower))) aliases.emplace_back(code, static_cast<char16_t>(lower));
  }
  for (const auto& [code, lower] : aliases) glyphs.emplace(lower, glyphs.at(code));
}

GUIFontList::GUIFontList() = default;

GUIFontList::~GUIFontList() { m_fonts.clear(); }

void GUIFontList::SetFont(unsigned id, GUIFont* font) {
  if (m_fonts.size() < static_cast<size_t>(id) + 1) m_fonts.resize(static_cast<size_t>(id) + 1);
  m_fonts[id].Reset(font);
}

GUIFont* GUIFontList::GetFont(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= m_fonts.size()) return nullptr;
  return m_fonts[id].Get();
}
