/*
 * Turns content XML into a tree of SourceElement values by recursive descent and answers look-ups
 * on that tree. LoadSourceXml reads a whole file into a string and hands it to ParseSourceXml,
 * which empties the root and runs one Parser over the text. The parser's position and line number
 * advance together, so an error carries the line reached when it was found. The first syntax error
 * is reported once, and the false answer then travels up through the callers. The root may be half
 * filled by then, so it is complete only after true.
 */
#include "tools/content/source_xml.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace content {

// Answers the first match in source order, so of a repeated attribute only the first value is seen
// here; code that wants the whole list must walk attributes itself. The pointer leads into that
// vector and may dangle once the vector changes.
const SourceAttribute* SourceElement::Find(const std::string& key) const {
  for (const SourceAttribute& a : attributes)
    if (a.name == key) return &a;
  return nullptr;
}

std::string SourceElement::Get(const std::string& key, const std::string& fallback) const {
  const SourceAttribute* a = Find(key);
  return a ? a->value : fallback;
}

int SourceElement::LineOf(const std::string& key) const {
  const SourceAttribute* a = Find(key);
  return a ? a->line : line;
}

bool FitsEngineXml(const std::string& value) { return value.find('"') == std::string::npos; }

bool IsRepeatableAttribute(const std::string& name) { return name == "start" || name == "enable_goods"; }

namespace {
// Holds references to the text, the file name and the diagnostics, so all three must outlive the
// parser.
class Parser {
 public:
  Parser(const std::string& text, const std::string& file, Diagnostics& d) : m_text(text), m_file(file), m_d(d) {}

  bool Document(SourceElement& root) {
    bool have_root = false;
    for (;;) {
      SkipSpace();
      if (AtEnd()) break;
      if (!Peek("<")) return Fail("text outside the document element");
      // The declaration and comment tests must come before the element case, since both of these
      // also begin with '<'.
      if (Peek("<?")) {
        if (!SkipPast("?>")) return Fail("declaration without its end");
        continue;
      }
      if (Peek("<!--")) {
        if (!SkipPast("-->")) return Fail("comment without its end");
        continue;
      }
      if (have_root) {
        // The engine would fold a second top-level element into the first.
        m_d.Error(m_file, m_line, "one-document-element", "a second top-level element; wrap everything in one");
        return false;
      }
      if (!Element(root, 0)) return false;
      have_root = true;
    }
    if (!have_root) return Fail("no document element");
    return true;
  }

 private:
  bool AtEnd() const { return m_pos >= m_text.size(); }
  // Near the end of the text compare sees only the characters that are left, so a longer s is
  // simply unequal.
  bool Peek(const char* s) const { return m_text.compare(m_pos, std::char_traits<char>::length(s), s) == 0; }
  // The parser moves only through here, one character at a time; a direct jump of m_pos would miss
  // newlines and shift the later line numbers. It reads m_text[m_pos], so it must not be called at
  // the end.
  void Step() {
    if (m_text[m_pos] == '\n') ++m_line;
    ++m_pos;
  }
  void SkipSpace() {
    while (!AtEnd() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) Step();
  }
  bool SkipPast(const char* s) {
    while (!AtEnd()) {
      if (Peek(s)) {
        for (size_t i = 0; s[i]; ++i) Step();
        return true;
      }
      Step();
    }
    return false;
  }
  bool Fail(const std::string& message) {
    m_d.Error(m_file, m_line, "xml", message);
    return false;
  }
  static bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
  }
  bool Name(std::string& out) {
    const size_t start = m_pos;
    while (!AtEnd() && NameChar(m_text[m_pos])) Step();
    out = m_text.substr(start, m_pos - start);
    return !out.empty();
  }
  bool Value(std::string& out) {
    if (AtEnd() || (m_text[m_pos] != '"' && m_text[m_pos] != '\'')) return Fail("attribute value without quotes");
    const char quote = m_text[m_pos];
    Step();
    out.clear();
    while (!AtEnd() && m_text[m_pos] != quote) {
      if (m_text[m_pos] == '<') return Fail("'<' inside an attribute value");
      // A known entity becomes one character, so R&amp;D is stored as R&D. The table is the whole
      // list: a bare '&' or a numeric reference fails.
      if (m_text[m_pos] == '&') {
        static const char* const kNames[] = {"&quot;", "&amp;", "&lt;", "&gt;", "&apos;"};
        static const char kChars[] = {'"', '&', '<', '>', '\''};
        bool known = false;
        for (int i = 0; i < 5; ++i) {
          if (Peek(kNames[i])) {
            out += kChars[i];
            for (size_t k = 0; kNames[i][k]; ++k) Step();
            known = true;
            break;
          }
        }
        if (!known) return Fail("unknown entity in an attribute value");
        continue;
      }
      out += m_text[m_pos];
      Step();
    }
    if (AtEnd()) return Fail("attribute value without its closing quote");
    Step();
    return true;
  }
  bool Element(SourceElement& e, int depth) {
    // The root has depth 0, so an element at depth 64 still passes and one at 65 fails. The limit
    // bounds the recursion.
    if (depth > 64) return Fail("elements nested deeper than 64");
    e.line = m_line;
    Step();  // '<'
    if (!Name(e.name)) return Fail("element without a name");
    for (;;) {
      SkipSpace();
      if (AtEnd()) return Fail("element <" + e.name + "> without its end");
      if (Peek("/>")) {
        Step();
        Step();
        return true;
      }
      if (Peek(">")) {
        Step();
        break;
      }
      SourceAttribute a;
      a.line = m_line;
      if (!Name(a.name)) return Fail("bad attribute in <" + e.name + ">");
      // The new attribute is not yet in the list, so Find can only meet an earlier one of the same
      // name.
      if (e.Find(a.name) && !IsRepeatableAttribute(a.name)) {
        m_d.Error(m_file, a.line, "xml", "attribute \"" + a.name + "\" given twice");
        return false;
      }
      SkipSpace();
      if (AtEnd() || m_text[m_pos] != '=') return Fail("attribute \"" + a.name + "\" without '='");
      Step();
      SkipSpace();
      if (!Value(a.value)) return false;
      e.attributes.push_back(std::move(a));
    }
    for (;;) {
      SkipSpace();
      if (AtEnd()) return Fail("element <" + e.name + "> is not closed");
      if (Peek("<!--")) {
        if (!SkipPast("-->")) return Fail("comment without its end");
        continue;
      }
      if (Peek("</")) {
        Step();
        Step();
        std::string closing;
        // The answer can be ignored: e.name is not empty here, so an empty closing name fails the
        // comparison below.
        Name(closing);
        if (closing != e.name) return Fail("</" + closing + "> closes <" + e.name + ">");
        SkipSpace();
        if (AtEnd() || m_text[m_pos] != '>') return Fail("closing tag without '>'");
        Step();
        return true;
      }
      if (Peek("<")) {
        e.children.emplace_back();
        // The reference from back() stays valid during the call, which adds to the child's own
        // children and not to this vector.
        if (!Element(e.children.back(), depth + 1)) return false;
        continue;
      }
      return Fail("text inside <" + e.name + ">; content sources keep values in attributes");
    }
  }

  const std::string& m_text;
  const std::string& m_file;
  Diagnostics& m_d;
  size_t m_pos = 0;
  int m_line = 1;
};
}  // namespace

bool ParseSourceXml(const std::string& text, const std::string& file, SourceElement& root, Diagnostics& diagnostics) {
  Parser parser(text, file, diagnostics);
  root = SourceElement();
  return parser.Document(root);
}

bool LoadSourceXml(const std::string& path, const std::string& shown_name, SourceElement& root,
                   Diagnostics& diagnostics) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    diagnostics.Error(shown_name, 0, "missing-source", "the file cannot be read");
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseSourceXml(text, shown_name, root, diagnostics);
}

}  // namespace content
