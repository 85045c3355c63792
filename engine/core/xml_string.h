// The name or the text of an XML node.
//
// The bytes live in the memory of the node's document (see xml_arena.h) and are never
// allocated one text at a time. They are always followed by a 0 byte, so c_str() works,
// and they may hold 0 bytes themselves. A text reads like a const std::string, converts to
// std::string and std::string_view, compares with any text and takes assignments of any
// text: one that does not fit where the old one was is copied into the document's memory.
// Texts exist only inside nodes; copy one into a std::string to keep it beyond its node.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class XmlArena;

class XmlString {
 public:
  static constexpr size_t npos = std::string::npos;

  XmlString(const XmlString&) = delete;
  // Copies the text, not the storage.
  XmlString& operator=(const XmlString& other) { return Assign(other.view()); }
  XmlString& operator=(std::string_view text) { return Assign(text); }

  const char* data() const { return m_data; }
  const char* c_str() const { return m_data; }
  size_t size() const { return m_size; }
  size_t length() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const char* begin() const { return m_data; }
  const char* end() const { return m_data + m_size; }
  char operator[](size_t i) const { return m_data[i]; }
  char front() const { return m_data[0]; }
  char back() const { return m_data[m_size - 1]; }

  std::string_view view() const { return {m_data, m_size}; }
  std::string str() const { return std::string(m_data, m_size); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }

  size_t find(char c, size_t pos = 0) const { return view().find(c, pos); }
  size_t find(std::string_view s, size_t pos = 0) const { return view().find(s, pos); }
  size_t rfind(char c, size_t pos = npos) const { return view().rfind(c, pos); }
  size_t rfind(std::string_view s, size_t pos = npos) const { return view().rfind(s, pos); }
  std::string substr(size_t pos = 0, size_t count = npos) const { return std::string(view().substr(pos, count)); }
  int compare(std::string_view s) const { return view().compare(s); }
  bool starts_with(std::string_view s) const { return view().starts_with(s); }
  bool ends_with(std::string_view s) const { return view().ends_with(s); }

  friend bool operator==(const XmlString& a, const XmlString& b) { return a.view() == b.view(); }
  friend bool operator==(const XmlString& a, std::string_view b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const XmlString& a, const XmlString& b) { return a.view() <=> b.view(); }
  friend std::strong_ordering operator<=>(const XmlString& a, std::string_view b) { return a.view() <=> b; }
  friend std::string operator+(const XmlString& a, const XmlString& b) { return Join(a.view(), b.view()); }
  friend std::string operator+(const XmlString& a, std::string_view b) { return Join(a.view(), b); }
  friend std::string operator+(std::string_view a, const XmlString& b) { return Join(a, b.view()); }
  friend std::ostream& operator<<(std::ostream& out, const XmlString& text);

 private:
  friend class XmlNode;
  friend class XmlTreeBuilder;

  explicit XmlString(XmlArena* arena) : m_arena(arena) {}
  XmlString& Assign(std::string_view text);
  // Points at bytes the node owns alone (writable, size bytes and a 0 after them).
  void SetOwned(char* data, uint32_t size) {
    m_data = data;
    m_size = size;
    m_capacity = size;
  }
  void SetEmpty() {
    m_data = s_empty;
    m_size = 0;
    m_capacity = 0;
  }
  void SwapWith(XmlString& other);
  static std::string Join(std::string_view a, std::string_view b);

  static char s_empty[1];

  char* m_data = s_empty;
  uint32_t m_size = 0;
  // Bytes that may be written at m_data, besides a 0 after them; 0 for shared bytes (the
  // empty text, the names of one byte).
  uint32_t m_capacity = 0;
  // Where a longer text is copied to; any arena of the node's document.
  XmlArena* m_arena;
};
