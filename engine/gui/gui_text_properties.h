// The "text", "text_id" and "font_id" properties that every widget showing a text in a
// font of the font list has. W gives text (UTF-16), font_id, dirty and SetText; the
// binding lives inside the widget, so the delegates it hands out die with it.
#pragma once

#include <string>

#include "engine/core/property.h"
#include "engine/core/text.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_text_manager.h"

template <class W>
class GUITextProperties {
 public:
  explicit GUITextProperties(W* widget) : m_widget(widget) {}
  GUITextProperties(const GUITextProperties&) = delete;
  GUITextProperties& operator=(const GUITextProperties&) = delete;

  void BindTo(PropertyMap& properties) {
    using gui_property::Bind;
    Bind<std::string>(properties, "text", this, &GUITextProperties::SetText, &GUITextProperties::ReadText);
    // Write-only: the id is resolved when set, and reads back as "".
    Bind<std::string>(properties, "text_id", this, &GUITextProperties::SetTextId, &GUITextProperties::ReadEmpty);
    Bind<int>(properties, "font_id", this, &GUITextProperties::SetFontId, &GUITextProperties::ReadFontId);
  }

 private:
  void SetText(const std::string& utf8) {
    std::u16string wide;
    Utf8ToWide(utf8, wide);
    m_widget->SetText(wide);
  }
  void ReadText(const std::string& out) { const_cast<std::string&>(out) = ToUtf8(m_widget->text); }
  void SetTextId(const std::string& id) {
    if (id.empty()) return;
    m_widget->SetText(FindGUIText(id));
    m_widget->dirty = !m_widget->text.empty();
  }
  void ReadEmpty(const std::string& out) { const_cast<std::string&>(out).clear(); }
  void SetFontId(const int& id) {
    if (id == m_widget->font_id) return;
    m_widget->font_id = id;
    m_widget->dirty = true;
  }
  void ReadFontId(const int& out) { const_cast<int&>(out) = m_widget->font_id; }

  W* m_widget;
};
