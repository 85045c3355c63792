/*
 * Connects names in a map to the objects that serve their text: a plain store, an owner's
 * delegates or an owner's variable. Set and Get go through the entry's value object, while the
 * entry's own text is a cache that Get and Bind refresh. The Add functions differ in the value
 * object they create; BindProperty puts it into the map, creating the entry when the name is new.
 */
#include "engine/core/property.h"

#include "engine/core/text.h"

PropertyValue::~PropertyValue() = default;

void PropertyValueStore::SetValue(const std::string& value) { text = value; }
void PropertyValueStore::GetValue(std::string& out) { out = text; }

void PropertyText<int>::FromText(const std::string& text, int& value) { value = ParseInt(text); }
void PropertyText<int>::ToText(const int& value, std::string& out) { ToString(value, out); }
void PropertyText<float>::FromText(const std::string& text, float& value) { value = ParseFloat(text); }
void PropertyText<float>::ToText(const float& value, std::string& out) { ToString(value, out); }
void PropertyText<bool>::FromText(const std::string& text, bool& value) { value = ParseBool(text); }
void PropertyText<bool>::ToText(const bool& value, std::string& out) { out = value ? "true" : "false"; }

void PropertyEntry::Set(const std::string& new_text) {
  if (!value) value.Reset(new PropertyValueStore);
  value->SetValue(new_text);
}

void PropertyEntry::Bind(const SmartPtr<PropertyValue>& v) {
  if (!value) {
    value = v;
    return;
  }
  value->GetValue(text);
  // A separate copy, because Set takes a reference and Get rewrites text if the new object's
  // setter reads this entry meanwhile.
  const std::string handed_over = text;
  value = v;
  Set(handed_over);
}

const std::string& PropertyEntry::Get() {
  if (value) value->GetValue(text);
  return text;
}

void BindProperty(PropertyMap& map, const std::string& name, PropertyValue* value) {
  SmartPtr<PropertyValue> holder(value);
  map[name].Bind(holder);
}

// Without a getter, Get returns the text cached in the entry, such as one handed over at binding.
void AddStringPropertyFunctions(PropertyMap& map, const std::string& name,
                                const DelegateHolder<std::string const&>& getter,
                                const DelegateHolder<std::string const&>& setter) {
  BindProperty(map, name, new PropertyFunctions<std::string>(getter, setter));
}

void AddIntPropertyFunctions(PropertyMap& map, const std::string& name, const DelegateHolder<int const&>& getter,
                             const DelegateHolder<int const&>& setter) {
  BindProperty(map, name, new PropertyFunctions<int>(getter, setter));
}

void AddBoolPropertyFunctions(PropertyMap& map, const std::string& name, const DelegateHolder<bool const&>& getter,
                              const DelegateHolder<bool const&>& setter) {
  BindProperty(map, name, new PropertyFunctions<bool>(getter, setter));
}

// A name already holding "5" sets the variable to 5 at once; on a new name the variable keeps its
// value.
void AddIntPropertyModifier(PropertyMap& map, const std::string& name, int* variable) {
  BindProperty(map, name, new PropertyValueModifier<int>(variable));
}

void AddFloatPropertyModifier(PropertyMap& map, const std::string& name, float* variable) {
  BindProperty(map, name, new PropertyValueModifier<float>(variable));
}

void AddBoolPropertyModifier(PropertyMap& map, const std::string& name, bool* variable) {
  BindProperty(map, name, new PropertyValueModifier<bool>(variable));
}
