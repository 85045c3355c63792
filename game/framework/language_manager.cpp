#include "game/framework/language_manager.h"

#include "engine/core/text.h"

LanguageManager::LanguageManager() {
  static const struct {
    const char* code;
    int identifier;
    const char* name;
  } kBuiltIn[] = {{"en", 1033, "english"}, {"ru", 1049, "russian"}, {"ge", 1031, "german"},
                  {"fr", 1036, "french"},  {"it", 1040, "italian"}, {"sp", 1034, "spanish"}};
  for (const auto& l : kBuiltIn) m_languages.push_back(new Language{l.code, l.identifier, l.name});
}

LanguageManager::~LanguageManager() {
  for (Language* l : m_languages) delete l;
}

void LanguageManager::SetLanguage(const std::string& code) {
  const std::string wanted = ToLowerCopy(code);
  Language* found = nullptr;
  for (Language* l : m_languages) {
    if (ToLowerCopy(l->code) == wanted) {
      found = l;
      break;
    }
  }
  if (!found) {
    found = new Language{code, 1033, "english"};
    m_languages.push_back(found);
  }
  m_current = found;
  // Typed text reaches the edit boxes as Unicode on this platform, so no keyboard layout
  // needs switching, and the process locale stays the classic one: names are lower-cased
  // as ASCII and numbers are written and read with a decimal point whatever the language.
}

void LanguageManager::EnsureLanguage() {
  if (!m_current) SetLanguage("ru");
}
