/*
 * Adapts the engine's member and out-parameter forms to free functions that return their result,
 * so that calls can be nested.
 */
#include "game/framework/engine_helpers.h"

#include "engine/core/text.h"
#include "engine/gui/gui_button.h"

std::string ToString(const float& value) {
  std::string out;
  ::ToString(value, out);
  return out;
}

Matrix4* Multiply(Matrix4* out, const Matrix4& a, const Matrix4& b) {
  // A local keeps both operands intact until the product is complete.
  Matrix4 product;
  a.Multiply(&product, b);
  *out = product;
  return out;
}

Matrix4* MakeTranslationMatrix(Matrix4* out, const Vec3& p) {
  out->Translation(p);
  return out;
}

bool PointInWindowRect(GUIWindow* window, const float* point) {
  if (!window || !point) return false;
  return gui_widget::PointInWindowRect(window, Vec2(point[0], point[1]));
}
