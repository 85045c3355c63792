// The languages the game can be shown in and the current one, whose code names the text
// table of user-visible strings.
#pragma once

#include <string>
#include <vector>

#include "engine/core/singleton.h"

struct Language {
  std::string code;    // names the text table ("en", "ru", ...)
  int identifier = 0;  // the system language identifier, also the keyboard layout's
  std::string name;    // the process locale name
};

class LanguageManager : public Singletone<LanguageManager> {
 public:
  // The built-in table: en, ru, ge, fr, it, sp.
  LanguageManager();
  ~LanguageManager() override;

  // Finds the code ignoring ASCII case (the first match wins), or appends
  // {code, 1033, "english"}, and makes it current.
  void SetLanguage(const std::string& code);
  // "ru" when no language is current yet.
  void EnsureLanguage();

  const Language* Current() const { return m_current; }
  // The current code, empty before any language was set.
  std::string CurrentCode() const { return m_current ? m_current->code : std::string(); }
  const std::vector<Language*>& Languages() const { return m_languages; }

 private:
  std::vector<Language*> m_languages;  // owned
  Language* m_current = nullptr;       // points into m_languages
};
