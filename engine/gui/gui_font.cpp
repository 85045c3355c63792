/*
 * Measures text and writes its glyphs as textured quads into a text mesh. A GUIFont copies its
 * table and metrics from a font resource; PrepareText then empties the mesh and AppendText adds
 * quads behind those already there, so several pieces of text can share one mesh. RenderText does
 * both steps for a single string. The state they share is the mesh's index_count, which stands at
 * six for each quad written. GUIFontList owns fonts by id, and FindGUIFont looks them up there.
 */
#include "engine/gui/gui_font.h"

#include <algorithm>
#include <cwctype>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/gui/gui_font_resource.h"
#include "engine/gui/gui_system.h"
#include "engine/render/buffers.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"

namespace {
constexpr const char* kSource = ".\\sources\\GUIFont";
constexpr int kUnknownCharacterLine = 146;
constexpr int kOverflowLine = 118;

bool IsWhiteSpace(char16_t ch) { return ch == u'\n' || std::iswspace(static_cast<wint_t>(ch)); }
}  // namespace

GUIFont::GUIFont(const ResourceHandle& font_) : font(font_) {
  auto* resource = dynamic_cast<cGUIFontResource*>(font.Get());
  if (!resource) return;
  // A copy, so the lower-case aliases added below do not reach the resource's own table.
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

// At height 20 with space 0.5 and shift 1.1, a glyph of aspect 0.6 adds 13.2 and a character
// without a glyph adds 10. AppendText advances by the same sums at height size; change both
// together, or measured and drawn text drift apart.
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
  // The quad is aspect * size wide; shift changes only the advance to the next glyph. The corner
  // order below has to fit the triangles that CreateTextModel writes.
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

ModelInstance* CreateTextModel() {
  auto* mesh = new Mesh("font_model", kTextMeshVertices, kTextMeshIndices, 0x100009);
  std::vector<uint16_t> indices(kTextMeshIndices);
  for (int q = 0; q < kTextMeshQuads; ++q) {
    const uint16_t first = static_cast<uint16_t>(4 * q);
    // Two triangles that share the edge between corners 1 and 2; quad 1 gives 4, 5, 6 and 6, 5, 7.
    const uint16_t quad[6] = {
        first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 2), uint16_t(first + 1), uint16_t(first + 3)};
    std::copy(quad, quad + 6, indices.begin() + 6 * q);
  }
  mesh->index_buffer->SetIndices(IndexData{0, kTextMeshIndices, 2, indices.data()});
  mesh->index_count = 0;
  return new ModelInstance(ResourceRef<Mesh>(mesh), 0);
}

bool GUIFont::AppendText(Vec2& pen, ModelInstance* text_model, const std::u16string& text, bool log_overflow) const {
  Mesh* mesh = text_model ? text_model->mesh.Get() : nullptr;
  if (!mesh || !text_model->vertex_buffer) return true;
  const int used_quads = mesh->index_count / 6;
  // An index_count of 60 means 10 quads are taken, which leaves 1014 of 1024, and the lock then
  // starts at vertex 40.
  const int room = std::max(0, std::min(mesh->vertex_count / 4, kTextMeshQuads) - used_quads);
  Vertex* quad = room > 0 ? text_model->vertex_buffer->Lock(4 * used_quads, 4 * room) : nullptr;
  int written = 0;
  bool overflow = false;
  float d = 0;
  for (char16_t ch : text) {
    auto found = glyphs.find(ch);
    if (found == glyphs.end()) {
      d += space * size;
      continue;
    }
    const float advance = found->second.aspect * size * shift;
    if (ch != u' ' && !IsWhiteSpace(ch)) {
      if (quad && written < room) {
        if (AddCharacter(quad + 4 * written, Vec2{pen.x + d, pen.y}, ch)) ++written;
      } else if (!overflow) {
        overflow = true;
        if (log_overflow) LOG_ERROR_AT(kSource, kOverflowLine, "Font: characters buffer is overflowed");
      }
    }
    // Goes on after the mesh is full, so pen ends behind the whole text and not behind the last
    // quad.
    d += advance;
  }
  // The next AppendText starts behind these quads, until PrepareText sets the count back to 0.
  mesh->index_count = 6 * used_quads + 6 * written;
  if (quad) text_model->vertex_buffer->buffer->Unlock();
  pen.x += d;
  return !overflow;
}

void GUIFont::PrepareText(ModelInstance* text_model, const Color& colour) const {
  if (!text_model) return;
  text_model->colour = colour;
  auto* resource = dynamic_cast<cGUIFontResource*>(font.Get());
  if (resource && resource->material) text_model->SetShader(resource->material);
  if (Mesh* mesh = text_model->mesh.Get()) mesh->index_count = 0;
}

void GUIFont::RenderText(ModelInstance* text_model, const Color& colour, const std::u16string& text) const {
  const std::u16string* shown = &text;
  std::u16string cut;
  if (text.size() > kMaxRenderedText) {
    // Long localised texts are content, not a reason to end the program.
    LOG_ERROR_AT(kSource, kOverflowLine, "Font: characters buffer is overflowed");
    // 1023 characters need at most 1023 quads, so the cut text fits an emptied mesh from
    // CreateTextModel.
    cut = text.substr(0, kMaxRenderedText);
    shown = &cut;
  }
  PrepareText(text_model, colour);
  Vec2 pen{0, 0};
  AppendText(pen, text_model, *shown);
}

void GUIFont::AddLowerCaseAliases() {
  // towlower follows the C locale in force, as the font's letters are meant to.
  std::vector<std::pair<char16_t, char16_t>> aliases;
  for (const auto& [code, glyph] : glyphs) {
    const wint_t lower = std::towlower(static_cast<wint_t>(code));
    if (lower > 0xFFFF || lower == code) continue;
    if (!glyphs.count(static_cast<char16_t>(lower))) aliases.emplace_back(code, static_cast<char16_t>(lower));
  }
  // Added after the scan, which therefore goes over the font's own entries only. 'A' lends its
  // glyph to 'a' unless 'a' already has one.
  for (const auto& [code, lower] : aliases) glyphs.emplace(lower, glyphs.at(code));
}

GUIFont* FindGUIFont(int id) {
  GUISystem* gui = GUISystem::Live();
  return gui && gui->font_list ? gui->font_list->GetFont(id) : nullptr;
}

GUIFontList::GUIFontList() = default;

GUIFontList::~GUIFontList() { m_fonts.clear(); }

void GUIFontList::SetFont(unsigned id, GUIFont* font) {
  // Ids come from content: a wild one must not size the list.
  constexpr unsigned kMaxFontId = 4095;
  if (id > kMaxFontId) {
    LOG_ERROR("GUIFontList: font id %u is above %u; the font is not kept", id, kMaxFontId);
    // Ownership passes to the list even for a font it refuses, so the caller must not use the
    // pointer again.
    delete font;
    return;
  }
  // The list grows but does not shrink here; id 7 in an empty list makes 8 slots, the other seven
  // empty.
  if (m_fonts.size() < static_cast<size_t>(id) + 1) m_fonts.resize(static_cast<size_t>(id) + 1);
  m_fonts[id].Reset(font);
}

GUIFont* GUIFontList::GetFont(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= m_fonts.size()) return nullptr;
  return m_fonts[id].Get();
}
