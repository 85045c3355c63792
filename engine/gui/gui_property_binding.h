// Text forms of the GUI's typed window properties (vectors, colours, matrices) and the
// helpers that bind a window's or a visual's member functions as properties.
//
// Numbers are read as scanf's "%f" reads them, separated by white space, and written as
// "%f" (six decimals) separated by single blanks, at most 199 characters. A text with fewer
// numbers than the type holds sets the missing components to 0.
#pragma once

#include <string>

#include "engine/core/delegate.h"
#include "engine/core/maths.h"
#include "engine/core/property.h"

template <>
struct PropertyText<Vec2> {
  static void FromText(const std::string& text, Vec2& value);
  static void ToText(const Vec2& value, std::string& out);
  static constexpr bool kGetterlessKeepsText = false;
};

template <>
struct PropertyText<Vec3> {
  static void FromText(const std::string& text, Vec3& value);
  static void ToText(const Vec3& value, std::string& out);
  static constexpr bool kGetterlessKeepsText = false;
};

template <>
struct PropertyText<Color> {
  static void FromText(const std::string& text, Color& value);
  static void ToText(const Color& value, std::string& out);
  static constexpr bool kGetterlessKeepsText = false;
};

// Twelve numbers: rows 0 to 3, in each the x, y and z columns; the fourth column is always
// 0, 0, 0, 1.
template <>
struct PropertyText<Matrix4> {
  static void FromText(const std::string& text, Matrix4& value);
  static void ToText(const Matrix4& value, std::string& out);
  static constexpr bool kGetterlessKeepsText = false;
};

namespace gui_property {
// Reads up to count numbers into out; the ones the text does not hold become 0.
void ParseFloats(const std::string& text, float* out, int count);
// The numbers in "%f" form, separated by blanks, cut at 199 characters.
void FormatFloats(const float* values, int count, std::string& out);

// Binds object's setter (and getter, when given) to map[name] as a PropertyFunctions<T>.
template <class T, class C>
void Bind(PropertyMap& map, const std::string& name, C* object, void (C::*setter)(const T&),
          void (C::*getter)(const T&) = nullptr) {
  DelegateHolder<T const&> get;
  if (getter) get = DelegateHolder<T const&>(new cMemberDelegate<C, T const&>(object, getter));
  DelegateHolder<T const&> set(new cMemberDelegate<C, T const&>(object, setter));
  BindProperty(map, name, new PropertyFunctions<T>(get, set));
}
}  // namespace gui_property
