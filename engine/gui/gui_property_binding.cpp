/*
 * Converts vectors, colours and matrices to and from property text. Each FromText fills a float
 * array through ParseFloats and each ToText empties one through FormatFloats, so short input and
 * long output are handled in those two places.
 */
#include "engine/gui/gui_property_binding.h"

#include "engine/core/format.h"
#include "engine/core/text.h"

namespace gui_property {
namespace {
// The text length that the bounded value formatter can hold.
constexpr size_t kMaxValueText = kFormatStringSmallSize - 1;
}  // namespace

void ParseFloats(const std::string& text, float* out, int count) {
  size_t pos = 0;
  int i = 0;
  // Stops at the first piece that is no number: "1 x 3" read as three floats gives 1, 0, 0.
  for (; i < count; ++i)
    if (!ParseFloatAt(text, pos, out[i])) break;
  for (; i < count; ++i) out[i] = 0.0f;
}

void FormatFloats(const float* values, int count, std::string& out) {
  out.clear();
  std::string number;
  for (int i = 0; i < count; ++i) {
    ToString(values[i], number);
    if (i) out += ' ';
    out += number;
  }
  // The cut counts characters, not numbers: twelve numbers of 16 characters with eleven blanks
  // make 203, so the last one loses four.
  if (out.size() > kMaxValueText) out.resize(kMaxValueText);
}
}  // namespace gui_property

using gui_property::FormatFloats;
using gui_property::ParseFloats;

void PropertyText<Vec2>::FromText(const std::string& text, Vec2& value) {
  float f[2];
  ParseFloats(text, f, 2);
  value = Vec2(f[0], f[1]);
}
void PropertyText<Vec2>::ToText(const Vec2& value, std::string& out) {
  const float f[2] = {value.x, value.y};
  FormatFloats(f, 2, out);
}

void PropertyText<Vec3>::FromText(const std::string& text, Vec3& value) {
  float f[3];
  ParseFloats(text, f, 3);
  value = Vec3(f[0], f[1], f[2]);
}
void PropertyText<Vec3>::ToText(const Vec3& value, std::string& out) {
  const float f[3] = {value.x, value.y, value.z};
  FormatFloats(f, 3, out);
}

void PropertyText<Color>::FromText(const std::string& text, Color& value) {
  float f[4];
  ParseFloats(text, f, 4);
  // Three numbers leave alpha at 0, not 1.
  value = Color(f[0], f[1], f[2], f[3]);
}
void PropertyText<Color>::ToText(const Color& value, std::string& out) {
  const float f[4] = {value.r, value.g, value.b, value.a};
  FormatFloats(f, 4, out);
}

void PropertyText<Matrix4>::FromText(const std::string& text, Matrix4& value) {
  float f[12];
  ParseFloats(text, f, 12);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) value.m[row][col] = f[row * 3 + col];
    // The text does not hold this column. The tenth number, f[9], lands in m[3][0].
    value.m[row][3] = row == 3 ? 1.0f : 0.0f;
  }
}
void PropertyText<Matrix4>::ToText(const Matrix4& value, std::string& out) {
  float f[12];
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) f[row * 3 + col] = value.m[row][col];
  FormatFloats(f, 12, out);
}
