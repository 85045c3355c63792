#include "engine/core/text.h"

#include <charconv>
#include <vector>

#include "engine/core/format.h"
#include "platform/win32_string.h"

std::string ToLower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ToLowerCopy(const std::string& text) { return ToLower(text); }

void WideToUtf8(const std::u16string& text, std::string& out) {
  out.clear();
  out.reserve(text.size() * 3);
  for (char16_t unit : text) {
    unsigned u = unit;
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
}

std::string ToUtf8(const std::u16string& text) {
  std::string out;
  WideToUtf8(text, out);
  return out;
}

void Utf8ToWide(const std::string& text, std::u16string& out) {
  out.clear();
  if (text.empty()) return;
  // One pass gives the same result as replacing the first pair again and again: a line
  // feed never forms a new pair, and a backslash before a pair does not protect it.
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      escaped.push_back('\n');
      ++i;
    } else {
      escaped.push_back(text[i]);
    }
  }
  // Never more units than bytes, so the buffer of the original length + 1 always fits.
  std::vector<char16_t> buffer(text.size() + 1, 0);
  MultiByteToWideChar(CP_UTF8, 0, escaped.data(), static_cast<int>(escaped.size()), buffer.data(),
                      static_cast<int>(buffer.size()));
  out.assign(buffer.data());
}

namespace {
template <class T>
void FormatInto(std::string& out, const char* format, T value) {
  char buffer[kFormatStringSize];
  FormatString(buffer, format, value);
  out = buffer;
}
}  // namespace

void ToString(const float& value, std::string& out) {
  // The "%f" form, but never with the decimal comma of a language's numeric locale, so
  // saved settings read back the same everywhere.
  char buffer[kFormatStringSize];
  std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<double>(value), std::chars_format::fixed, 6);
  out.assign(buffer, r.ec == std::errc() ? r.ptr : buffer);
}
void ToString(const int& value, std::string& out) { FormatInto(out, "%i", value); }
void ToString(const unsigned short& value, std::string& out) { FormatInto(out, "%u", static_cast<unsigned>(value)); }
void ToString(const unsigned& value, std::string& out) { FormatInto(out, "%u", value); }

std::string ToString(const int& value) {
  std::string out;
  ToString(value, out);
  return out;
}
std::string ToString(const unsigned short& value) {
  std::string out;
  ToString(value, out);
  return out;
}
std::string ToString(const unsigned& value) {
  std::string out;
  ToString(value, out);
  return out;
}
