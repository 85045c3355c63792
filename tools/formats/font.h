// Fonts for the sample-content builder and the tests: "QVFNT" glyph tables (version 201),
// the stored form of a "font" resource, and a fixed-width glyph sheet with its table.
// Header-only; it needs nothing of the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/formats/bytes.h"
#include "tools/formats/tga.h"

namespace formats {

constexpr int32_t kFontFileVersion = 201;
constexpr uint32_t kGlyphRecordSize = 22;

struct FontGlyph {
  uint16_t code = 0;
  float u = 0, v = 0, du = 0, dv = 0;
  float aspect = 1;  // width / height
};

// Damaged files for tests: another magic, version, header size or glyph count.
struct FontFileOptions {
  std::string magic = "QVFNT";
  int32_t version = kFontFileVersion;
  std::optional<uint32_t> size_override;
  std::optional<uint32_t> count_override;
};

inline std::string EncodeFontFile(const std::vector<FontGlyph>& glyphs, const FontFileOptions& options = {}) {
  Bytes out;
  std::string magic = options.magic;
  magic.resize(5, ' ');
  BeginFile(out, magic.c_str(), options.version);
  out.U32(options.count_override.value_or(static_cast<uint32_t>(glyphs.size())));
  for (const FontGlyph& g : glyphs) out.U16(g.code).F32(g.u).F32(g.v).F32(g.du).F32(g.dv).F32(g.aspect);
  return FinishFile(out, options.size_override);
}

// The stored form of a "font" resource (no header).
struct FontResourceData {
  std::string fnt, diffuse, opacity;
  float size = 1, space = 1, shift = 1;
  bool upper_case = false;
};

inline std::string EncodeFontResource(const FontResourceData& font) {
  Bytes out;
  out.Str(font.fnt).Str(font.diffuse).Str(font.opacity);
  out.F32(font.size).F32(font.space).F32(font.shift).U8(font.upper_case ? 1 : 0);
  return out.str();
}

// The table record of a glyph cell at pixel column px and top row py (counted from the top
// of the picture as seen), cw x ch pixels, in a sheet of width x height. Images are stored
// bottom row first, so v = 0 is the picture's bottom edge.
inline FontGlyph GlyphForCell(uint16_t code, unsigned px, unsigned py, unsigned cw, unsigned ch, unsigned width,
                              unsigned height) {
  FontGlyph g;
  g.code = code;
  g.u = static_cast<float>(px) / width;
  g.du = static_cast<float>(cw) / width;
  g.v = static_cast<float>(height - py - ch) / height;
  g.dv = static_cast<float>(ch) / height;
  g.aspect = static_cast<float>(cw) / ch;
  return g;
}

// A glyph sheet: white pixels whose alpha is the coverage, listed top row first (as
// EncodeTga takes them), and the table of its glyphs.
struct GlyphSheet {
  unsigned width = 0, height = 0;
  std::vector<Rgba> pixels;
  std::vector<FontGlyph> glyphs;

  std::string Tga() const { return EncodeTga(width, height, pixels, TgaOptions{32}); }
  std::string FontFile() const { return EncodeFontFile(glyphs); }
};

// Every code gets a cell of cell_w x cell_h in a power-of-two sheet, row by row from the
// top left. The pattern tells glyphs apart and shows which way is up: a full column at the
// left, a full bar along the bottom (the baseline) and one short stripe per set bit of the
// code above it. A space (code 32) has its record but an empty cell.
inline GlyphSheet FixedWidthFont(const std::u16string& codes, unsigned cell_w, unsigned cell_h) {
  GlyphSheet sheet;
  unsigned w = 16, h = 16;
  auto capacity = [&] { return static_cast<size_t>(w / cell_w) * (h / cell_h); };
  while (w < cell_w) w *= 2;
  while (h < cell_h) h *= 2;
  while (capacity() < codes.size()) (w <= h ? w : h) *= 2;
  sheet.width = w;
  sheet.height = h;
  sheet.pixels.assign(static_cast<size_t>(w) * h, Rgba{255, 255, 255, 0});
  const unsigned columns = w / cell_w;
  for (size_t i = 0; i < codes.size(); ++i) {
    const uint16_t code = static_cast<uint16_t>(codes[i]);
    const unsigned px = static_cast<unsigned>(i % columns) * cell_w;
    const unsigned py = static_cast<unsigned>(i / columns) * cell_h;
    sheet.glyphs.push_back(GlyphForCell(code, px, py, cell_w, cell_h, w, h));
    if (code == 32 || cell_w < 3 || cell_h < 3) continue;
    auto set = [&](unsigned x, unsigned y) { sheet.pixels[static_cast<size_t>(py + y) * w + px + x].a = 255; };
    for (unsigned y = 1; y + 1 < cell_h; ++y) set(1, y);
    for (unsigned x = 1; x + 1 < cell_w; ++x) set(x, cell_h - 2);
    for (unsigned y = 1; y + 2 < cell_h; ++y) {
      if (!((code >> ((y - 1) % 16)) & 1)) continue;
      for (unsigned x = 2; x < 2 + (cell_w - 3) / 2; ++x) set(x, y);
    }
  }
  return sheet;
}

}  // namespace formats
