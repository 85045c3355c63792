// Named values that outsiders read and write as text: the settings of the configuration
// store and the properties of every GUI window. A value object converts between text and
// the owner's data; when an owner binds a name that already holds text, the text is
// handed over to the owner's value object.
#pragma once

#include <map>
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/smart_pointers.h"

class PropertyValue {
 public:
  virtual ~PropertyValue();
  virtual void SetValue(const std::string& text) = 0;
  virtual void GetValue(std::string& out) = 0;
};

// The value of a name that no owner has claimed: the text itself.
class PropertyValueStore : public PropertyValue {
 public:
  void SetValue(const std::string& value) override;
  void GetValue(std::string& out) override;

  std::string text;
};

// Text forms of the typed value objects. Numbers use "." whatever the C locale; a bool is
// true only for the texts "1" and "true". Other layers add forms for their own types by
// specialising this template (FromText, ToText, and whether a missing getter leaves the
// text alone).
template <class T>
struct PropertyText;

template <>
struct PropertyText<std::string> {
  static void FromText(const std::string& text, std::string& value) { value = text; }
  static void ToText(const std::string& value, std::string& out) { out = value; }
  static constexpr bool kGetterlessKeepsText = true;
};

template <>
struct PropertyText<int> {
  static void FromText(const std::string& text, int& value);  // atoi rules
  static void ToText(const int& value, std::string& out);     // "%i"
  static constexpr bool kGetterlessKeepsText = false;
};

template <>
struct PropertyText<float> {
  static void FromText(const std::string& text, float& value);  // atof rules
  static void ToText(const float& value, std::string& out);     // "%f"
  static constexpr bool kGetterlessKeepsText = false;
};

template <>
struct PropertyText<bool> {
  static void FromText(const std::string& text, bool& value);
  static void ToText(const bool& value, std::string& out);  // "true" / "false"
  static constexpr bool kGetterlessKeepsText = false;
};

// A value served by the owner's delegates. The getter is invoked with a value that it
// fills in with the owner's current state (through the reference it is given); without a
// getter, reading gives the text of a default value ("0", "false"; a text is left as it
// was). An empty setter makes writing do nothing.
template <class T>
class PropertyFunctions : public PropertyValue {
 public:
  PropertyFunctions(const DelegateHolder<T const&>& getter_, const DelegateHolder<T const&>& setter_)
      : getter(getter_), setter(setter_) {}

  void SetValue(const std::string& text) override {
    T value{};
    PropertyText<T>::FromText(text, value);
    setter.Invoke(value);
  }
  void GetValue(std::string& out) override {
    if (getter.IsEmpty() && PropertyText<T>::kGetterlessKeepsText) return;
    T value{};
    getter.Invoke(value);
    PropertyText<T>::ToText(value, out);
  }

  DelegateHolder<T const&> getter;
  DelegateHolder<T const&> setter;
};

// A value that reads and writes one variable of the owner in place; the variable must
// outlive the binding.
template <class T>
class PropertyValueModifier : public PropertyValue {
 public:
  explicit PropertyValueModifier(T* target_) : target(target_) {}

  void SetValue(const std::string& text) override { PropertyText<T>::FromText(text, *target); }
  void GetValue(std::string& out) override { PropertyText<T>::ToText(*target, out); }

  T* target;
};

class PropertyEntry {
 public:
  // Writes text through the value object, binding a plain text store first when there
  // is none.
  void Set(const std::string& new_text);
  // Binds v. When a value object was bound before, its current text is handed over to v.
  void Bind(const SmartPtr<PropertyValue>& v);
  // Refreshes the cached text from the value object, if any, and returns it.
  const std::string& Get();

  SmartPtr<PropertyValue> value;
  std::string text;
};

// Ordered by byte-wise name; subscript creates an empty entry.
typedef std::map<std::string, PropertyEntry> PropertyMap;

// Each binds a new value object to map[name] (the map ends as its only owner).
void AddStringPropertyFunctions(PropertyMap& map, const std::string& name,
                                const DelegateHolder<std::string const&>& getter,
                                const DelegateHolder<std::string const&>& setter);
void AddIntPropertyFunctions(PropertyMap& map, const std::string& name, const DelegateHolder<int const&>& getter,
                             const DelegateHolder<int const&>& setter);
void AddBoolPropertyFunctions(PropertyMap& map, const std::string& name, const DelegateHolder<bool const&>& getter,
                              const DelegateHolder<bool const&>& setter);
void AddIntPropertyModifier(PropertyMap& map, const std::string& name, int* variable);
void AddFloatPropertyModifier(PropertyMap& map, const std::string& name, float* variable);
void AddBoolPropertyModifier(PropertyMap& map, const std::string& name, bool* variable);

// Binds any value object to map[name], as the functions above do.
void BindProperty(PropertyMap& map, const std::string& name, PropertyValue* value);
