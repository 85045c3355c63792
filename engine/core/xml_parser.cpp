#include "engine/core/xml_parser.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/xml.h"
#include "engine/core/xml_arena.h"

namespace {
enum : uint8_t { kWhite = 1, kDelimiter = 2 };

struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (unsigned char c : {'\0', ' ', '\t', '\n', '\r'}) of[c] |= kWhite;
    for (unsigned char c : {'<', '>', '=', '/', '"', ' ', '\t'}) of[c] |= kDelimiter;
  }
};
constexpr ByteClasses kClasses;

inline bool IsWhite(char c) { return kClasses.of[static_cast<unsigned char>(c)] & kWhite; }
inline bool IsDelimiter(char c) { return kClasses.of[static_cast<unsigned char>(c)] & kDelimiter; }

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

// Bytes of the input.
struct Token {
  char* p = nullptr;
  size_t n = 0;

  bool Is(char c) const { return n == 1 && *p == c; }
  std::string_view View() const { return {p, n}; }
  bool operator==(std::string_view s) const { return View() == s; }
  // For messages, which print up to a 0 byte as they always have.
  std::string Text() const { return std::string(p, n); }
};

// Reads the input with a one-byte look-ahead: m_p is the current byte. Before the input
// stands a 0 (the look-ahead before the first read, white space), after it a double quote,
// which ends white space, names and quoted values, so those scans stop at the end without
// a test of their own. A token whose reading reaches the end ends the parse.
//
// The texts of the tree are cut out of the input: each is followed by a 0 written over the
// byte after it. That byte may still be the look-ahead, so the 0 is written only when the
// next text is cut (the scan is past it by then) or when the parse ends.
class Scanner {
 public:
  Scanner(char* text, size_t size) : m_p(text - 1), m_end(text + size) {
    text[-1] = 0;
    *m_end = '"';
  }

  // False (and at the end) when the token could not be completed.
  bool Next(Token& token) {
    SkipWhite();
    if (m_p == m_end) return false;
    token.p = m_p;
    if (IsDelimiter(*m_p)) {
      token.n = 1;
      ++m_p;
      return m_p != m_end;
    }
    do ++m_p;
    while (!IsDelimiter(*m_p));
    token.n = static_cast<size_t>(m_p - token.p);
    return m_p != m_end;
  }

  // Next, when the token is "="; otherwise the token read, or AtEnd() when there was none.
  // The "=" straight after an attribute name is taken without the general path.
  bool NextIsEquals(Token& token) {
    if (*m_p == '=') {
      token = {m_p, 1};
      ++m_p;
      if (m_p != m_end) return true;
      m_at_end = true;
      return false;
    }
    m_at_end = !Next(token);
    return !m_at_end && token.Is('=');
  }
  bool AtEnd() const { return m_at_end; }

  // Whether the next byte that is not white space is a single quote, which opens no value
  // in this dialect.
  bool AtSingleQuote() {
    if (*m_p == '"') return false;
    SkipWhite();
    return m_p != m_end && *m_p == '\'';
  }

  // Skips to a double quote, then takes everything up to the next one. At the end the
  // value holds what was there.
  bool QuotedValue(Token& value) {
    char* open = m_p;
    while (*open != '"') ++open;
    if (open == m_end) {
      m_p = m_end;
      value = {m_end, 0};
      return false;
    }
    char* close = open + 1;
    while (*close != '"') ++close;
    value = {open + 1, static_cast<size_t>(close - (open + 1))};
    if (close == m_end) {
      m_p = m_end;
      return false;
    }
    *close = 0;  // the value's end
    // The look-ahead after a value is a 0, which every reader skips first as white space:
    // they go on from the next byte.
    m_p = close + 1;
    return true;
  }

  // Everything up to the next "<" (which stays current), trimmed of bytes 0..32.
  void ElementText(Token& value) {
    SkipWhite();
    char* first = m_p;
    void* found = std::memchr(m_p, '<', static_cast<size_t>(m_end - m_p));
    char* last = found ? static_cast<char*>(found) : m_end;
    m_p = last;
    while (first < last && static_cast<unsigned char>(*first) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(last[-1]) <= 32) --last;
    value = {first, static_cast<size_t>(last - first)};
  }

  // Skips tokens up to and including the next ">"; false at the end.
  [[gnu::noinline]] bool SkipPastClose() {
    Token token;
    while (Next(token))
      if (token.Is('>')) return true;
    return false;
  }

  // Skips a comment whose first token began with "!--" and went on with rest. It ends at
  // the first ">" after a "--" that stands alone, or at a ">" right after a token ending
  // in "--", so that "<!--x-->" and "<!-- x-->" are comments too. False at the end.
  [[gnu::noinline]] bool SkipComment(Token rest) {
    Token token = rest;
    bool have = token.n != 0;
    for (;;) {
      if (!have && !Next(token)) return false;
      have = false;
      if (token == "--") return SkipPastClose();
      if (token.n >= 2 && token.p[token.n - 2] == '-' && token.p[token.n - 1] == '-') {
        if (!Next(token)) return false;
        if (token.Is('>')) return true;
        have = true;  // not the end: look at this token again
      }
    }
  }

  // The token becomes a text of the tree (see above).
  void Cut(const Token& token) {
    if (m_pending && m_pending != m_end) *m_pending = 0;
    m_pending = token.p + token.n;
  }

  // Ends every text, the last included.
  void Finish() {
    if (m_pending) *m_pending = 0;
    m_pending = nullptr;
    *m_end = 0;
  }

 private:
  void SkipWhite() {
    while (IsWhite(*m_p)) ++m_p;
  }

  char* m_p;
  char* m_end;
  char* m_pending = nullptr;
  bool m_at_end = false;
};

bool StartsWithByteOrderMark(const Token& token) {
  return token.n >= 3 && static_cast<unsigned char>(token.p[0]) == 239 &&
         static_cast<unsigned char>(token.p[1]) == 187 && static_cast<unsigned char>(token.p[2]) == 191;
}

// Names of one byte: the delimiters that the grammar lets stand as names ("<<" opens an
// element named "<"). They cannot be cut out of the input, whose byte after them is the
// look-ahead.
struct SingleBytes {
  char of[256][2];
  constexpr SingleBytes() : of{} {
    for (int c = 0; c < 256; ++c) of[c][0] = static_cast<char>(c);
  }
};
SingleBytes g_single_bytes;
}  // namespace

// Creates the parsed nodes in the document's memory and links them, without the checks and
// the allocations of the public interface.
class XmlTreeBuilder {
 public:
  XmlTreeBuilder(XmlNode& root, Scanner& in) : m_arena(root.Arena()), m_in(in) {}

  [[gnu::always_inline]] XmlNode* NewNode(XmlNode* parent, const Token& name, bool attribute) {
    XmlNode* node = ::new (m_arena->AllocateNode<XmlNode>()) XmlNode(m_arena, XmlNode::Kind::kInArena);
    SetText(node->name, name);
    if (attribute) parent->Append(parent->first_attribute, parent->m_last_attribute, node);
    else parent->Append(parent->first_child, parent->m_last_child, node);
    return node;
  }

  [[gnu::always_inline]] void SetText(XmlString& text, const Token& token) {
    if (token.n == 0) {
      text.SetEmpty();
    } else if (token.n == 1 && IsDelimiter(*token.p)) {
      text.m_data = g_single_bytes.of[static_cast<unsigned char>(*token.p)];
      text.m_size = 1;
      text.m_capacity = 0;  // shared: an assignment copies
    } else {
      m_in.Cut(token);
      text.SetOwned(token.p, static_cast<uint32_t>(token.n));
    }
  }

 private:
  XmlArena* m_arena;
  Scanner& m_in;
};

// The four states of the grammar (expect a tag, after "<", closing tag, in a tag) follow
// each other in this order, so each is a stretch of the loop below. When the input ends
// the parse succeeds with what was read.
bool ParseXmlText(char* text, size_t size, XmlNode& root) {
  Scanner in(text, size);
  XmlTreeBuilder build(root, in);
  XmlNode* current = nullptr;
  Token token;
  auto done = [&in](bool parsed) {
    in.Finish();
    return parsed;
  };

  for (;;) {
    // Expecting a tag.
    if (!in.Next(token)) return done(true);
    if (!token.Is('<')) {
      if (StartsWithByteOrderMark(token)) continue;
      ReportError("XmlError::Open tag waiting, but found :%s\n", token.Text().c_str());
      return done(false);
    }

    // After "<".
    if (!in.Next(token)) return done(true);
    if (token.Is('/')) {
      // The closing tag.
      if (!in.Next(token)) return done(true);
      if (!current) {
        ReportError("Xml::Closing tag %s without an open element\n", token.Text().c_str());
        return done(false);
      }
      if (token.View() != current->name.view()) {
        ReportError("Xml::Looking for name %s but found\n", current->name.str().c_str());
        return done(false);
      }
      current = current->parent;
      if (!in.SkipPastClose()) return done(true);
      continue;
    }
    if (token == "?xml") {
      if (!in.SkipPastClose()) return done(true);
      continue;
    }
    if (token.n >= 3 && std::memcmp(token.p, "!--", 3) == 0) {
      if (!in.SkipComment({token.p + 3, token.n - 3})) return done(true);
      continue;
    }
    if (token.p[0] == '!' || token.p[0] == '?') {
      // Document types, CDATA sections and processing instructions are not part of the
      // dialect: reading them as elements would give a tree the file never meant.
      ReportError("Xml::Unsupported markup <%s\n", token.Text().c_str());
      return done(false);
    }
    if (!current) {
      build.SetText(root.name, token);  // a later top-level element merges into the first
      current = &root;
    } else {
      current = build.NewNode(current, token, false);
    }

    // In the tag: attributes up to "/>" or ">".
    for (;;) {
      if (!in.Next(token)) return done(true);
      if (token.Is('/')) {
        if (!in.Next(token)) return done(true);
        if (!token.Is('>')) {
          ReportError("Xml::Missed close branch in node %s\n", current->name.str().c_str());
          return done(false);
        }
        current = current->parent;
        break;
      }
      if (token.Is('>')) {
        Token element_text;
        in.ElementText(element_text);
        build.SetText(current->value, element_text);
        break;
      }
      XmlNode* attribute = build.NewNode(current, token, true);
      if (!in.NextIsEquals(token)) {
        if (in.AtEnd()) return done(true);
        ReportError("Xml::Expected '=' but found %s\n", token.Text().c_str());
        return done(false);
      }
      // Skipping to the next double quote would read a single-quoted value as part of
      // whatever follows it.
      if (in.AtSingleQuote()) {
        ReportError("Xml::Value of %s is not in double quotes\n", attribute->name.str().c_str());
        return done(false);
      }
      Token quoted;
      const bool closed = in.QuotedValue(quoted);
      build.SetText(attribute->value, quoted);
      if (!closed) return done(true);
    }
  }
}

XmlArena* NewXmlArena(size_t text_size) {
  // The text, and room for the nodes of a document dense with markup (a node for every 20
  // bytes or so) before a second block is needed. Memory reserved and never touched costs
  // nothing.
  const size_t nodes = std::min<size_t>(text_size * 7, size_t{24} << 20);
  return XmlArena::Create(text_size + 2 + nodes + 4096, 65536);
}

char* XmlInputBuffer(XmlArena* arena, size_t text_size) {
  char* buffer = static_cast<char*>(arena->Allocate(text_size + 2, 1));
  return buffer + 1;
}

XmlNode* ParseXml(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX - 2) {
    ReportError("Xml::Document of %zu bytes is too large\n", size);
    return nullptr;
  }
  XmlArena* arena = NewXmlArena(size);
  char* text = XmlInputBuffer(arena, size);
  if (size) std::memcpy(text, data, size);
  XmlNode* root = new XmlNode(arena, XmlNode::Kind::kHolder);
  if (!ParseXmlText(text, size, *root)) {
    delete root;
    return nullptr;
  }
  return root;
}
