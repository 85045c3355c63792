#include "engine/core/xml_parser.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/xml.h"

namespace {
bool IsWhite(int c) { return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDelimiter(int c) { return c == '<' || c == '>' || c == '=' || c == '/' || c == '"' || c == ' ' || c == '\t'; }

void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportError(const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Reads bytes with a one-byte look-ahead. The end is reached when a read finds no byte
// left; a token whose reading reaches it ends the parse.
class Tokenizer {
 public:
  Tokenizer(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool AtEnd() const { return m_end; }

  // False (and at the end) when the token could not be completed.
  bool Next(std::string& token) {
    token.clear();
    SkipWhite();
    if (m_end) return false;
    if (IsDelimiter(m_current)) {
      token.push_back(static_cast<char>(m_current));
      Advance();
      return !m_end;
    }
    while (!IsDelimiter(m_current)) {
      token.push_back(static_cast<char>(m_current));
      if (!Advance()) return false;
    }
    return true;
  }

  // Whether the next byte that is not white space is a single quote, which opens no value
  // in this dialect.
  bool AtSingleQuote() {
    SkipWhite();
    return !m_end && m_current == '\'';
  }

  // Skips to a double quote, then takes everything up to the next one.
  bool QuotedValue(std::string& value) {
    value.clear();
    SkipWhite();
    while (!m_end && m_current != '"') Advance();
    if (m_end) return false;
    while (Advance() && m_current != '"') value.push_back(static_cast<char>(m_current));
    m_current = 0;
    return !m_end;
  }

  // Everything up to the next "<" (which stays current), trimmed of bytes 0..32.
  void ElementText(std::string& value) {
    value.clear();
    SkipWhite();
    while (!m_end && m_current != '<') {
      value.push_back(static_cast<char>(m_current));
      Advance();
    }
    size_t first = 0, last = value.size();
    while (first < last && static_cast<unsigned char>(value[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(value[last - 1]) <= 32) --last;
    value = value.substr(first, last - first);
  }

 private:
  bool Advance() {
    if (m_next >= m_size) {
      m_end = true;
      return false;
    }
    m_current = m_data[m_next++];
    return true;
  }
  void SkipWhite() {
    while (!m_end && IsWhite(m_current)) Advance();
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_next = 0;
  int m_current = 0;
  bool m_end = false;
};

enum class State { kExpectTag, kAfterOpen, kClosingTag, kInTag };

bool EndsWithDashes(const std::string& token) {
  return token.size() >= 2 && token.compare(token.size() - 2, 2, "--") == 0;
}

bool StartsWithByteOrderMark(const std::string& token) {
  return token.size() >= 3 && static_cast<unsigned char>(token[0]) == 239 &&
         static_cast<unsigned char>(token[1]) == 187 && static_cast<unsigned char>(token[2]) == 191;
}
}  // namespace

XmlNode* ParseXml(const uint8_t* data, size_t size) {
  std::unique_ptr<XmlNode> root(new XmlNode());
  XmlNode* current = nullptr;
  Tokenizer in(data, size);
  State state = State::kExpectTag;
  std::string token;
  // Skips tokens up to and including the first that equals stop; false at the end.
  auto skip_past = [&](const char* stop) {
    while (in.Next(token))
      if (token == stop) return true;
    return false;
  };
  // Skips a comment whose first token began with "!--" and went on with rest. It ends at
  // the first ">" after a "--" that stands alone, or at a ">" right after a token ending
  // in "--", so that "<!--x-->" and "<!-- x-->" are comments too. False at the end.
  auto skip_comment = [&](std::string rest) {
    token = std::move(rest);
    bool have = !token.empty();
    for (;;) {
      if (!have && !in.Next(token)) return false;
      have = false;
      if (token == "--") return skip_past(">");
      if (EndsWithDashes(token)) {
        if (!in.Next(token)) return false;
        if (token == ">") return true;
        have = true;  // not the end: look at this token again
      }
    }
  };

  while (in.Next(token)) {
    switch (state) {
      case State::kExpectTag:
        if (token == "<") state = State::kAfterOpen;
        else if (!StartsWithByteOrderMark(token)) {
          ReportError("XmlError::Open tag waiting, but found :%s\n", token.c_str());
          return nullptr;
        }
        break;

      case State::kAfterOpen:
        if (token == "/") {
          state = State::kClosingTag;
        } else if (token == "?xml") {
          if (!skip_past(">")) return root.release();
          state = State::kExpectTag;
        } else if (token.compare(0, 3, "!--") == 0) {
          if (!skip_comment(token.substr(3))) return root.release();
          state = State::kExpectTag;
        } else if (token[0] == '!' || token[0] == '?') {
          // Document types, CDATA sections and processing instructions are not part of
          // the dialect: reading them as elements would give a tree the file never meant.
          ReportError("Xml::Unsupported markup <%s\n", token.c_str());
          return nullptr;
        } else {
          if (!current) {
            root->name = token;  // a later top-level element merges into the first
            current = root.get();
          } else {
            current = current->AppendNewChild(token);
          }
          state = State::kInTag;
        }
        break;

      case State::kClosingTag:
        if (!current) {
          ReportError("Xml::Closing tag %s without an open element\n", token.c_str());
          return nullptr;
        }
        if (token != current->name) {
          ReportError("Xml::Looking for name %s but found\n", current->name.c_str());
          return nullptr;
        }
        current = current->parent;
        if (!skip_past(">")) return root.release();
        state = State::kExpectTag;
        break;

      case State::kInTag:
        if (token == "/") {
          if (!in.Next(token)) return root.release();
          if (token != ">") {
            ReportError("Xml::Missed close branch in node %s\n", current->name.c_str());
            return nullptr;
          }
          current = current->parent;
          state = State::kExpectTag;
        } else if (token == ">") {
          in.ElementText(current->value);
          state = State::kExpectTag;
        } else {
          XmlNode* attribute = current->AddAttribute(token);
          if (!in.Next(token)) return root.release();
          if (token != "=") {
            ReportError("Xml::Expected '=' but found %s\n", token.c_str());
            return nullptr;
          }
          // Skipping to the next double quote would read a single-quoted value as part of
          // whatever follows it.
          if (in.AtSingleQuote()) {
            ReportError("Xml::Value of %s is not in double quotes\n", attribute->name.c_str());
            return nullptr;
          }
          if (!in.QuotedValue(attribute->value)) return root.release();
        }
        break;
    }
  }
  return root.release();
}
