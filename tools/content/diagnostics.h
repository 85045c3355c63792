// What a content build reports: every fault with the source file, its line and the rule
// it breaks, printed as "file:line: rule: message" like a compiler's errors.
#pragma once

#include <string>
#include <vector>

namespace content {

struct Diagnostic {
  std::string file;  // relative to the content folder, '/' separated
  int line = 0;      // 0 when the fault belongs to the whole file
  std::string rule;
  std::string message;

  std::string Text() const {
    std::string out = file;
    // Appended piece by piece: GCC 12 reports a false overlap (-Wrestrict) for ":" + text.
    if (line > 0) {
      out += ':';
      out += std::to_string(line);
    }
    out += ": ";
    out += rule;
    out += ": ";
    out += message;
    return out;
  }
};

class Diagnostics {
 public:
  void Error(const std::string& file, int line, const std::string& rule, const std::string& message) {
    m_errors.push_back({file, line, rule, message});
  }
  bool Ok() const { return m_errors.empty(); }
  const std::vector<Diagnostic>& Errors() const { return m_errors; }

 private:
  std::vector<Diagnostic> m_errors;
};

}  // namespace content
