// Small helpers in the shape the game code calls them, over the engine's own forms.
#pragma once

#include <string>

#include "engine/core/maths.h"

class GUIWindow;

// "%f" text of the value.
std::string ToString(const float& value);

// out = a x b (with row vectors, a is applied first); out may be a or b.
Matrix4* Multiply(Matrix4* out, const Matrix4& a, const Matrix4& b);

// Identity rotation with the translation row (p, 1).
Matrix4* MakeTranslationMatrix(Matrix4* out, const Vec3& p);

// The point lies strictly inside the x and y range of the window's main model's box;
// false without a window or a model.
bool PointInWindowRect(GUIWindow* window, const float* point);
