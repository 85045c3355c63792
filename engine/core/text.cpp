#include "engine/core/text.h"

#include <charconv>
#include <cmath>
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
  std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<double>(value),
                                         std::chars_format::fixed, 6);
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

namespace {
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

size_t SkipCSpace(const std::string& text, size_t pos) {
  while (pos < text.size() && IsCSpace(text[pos])) ++pos;
  return pos;
}

// Whether the decimal number in [first, last) (digits, an optional point, an optional
// exponent) is below one in magnitude: its first significant digit stands after the point
// once the exponent is applied. Only asked for numbers out of a double's range, so the
// sign of that position is all that matters.
bool IsBelowOne(const char* first, const char* last) {
  long long position = 0;  // power of ten of the first significant digit, plus one
  bool seen_point = false, seen_digit = false;
  const char* p = first;
  for (; p < last && ((*p >= '0' && *p <= '9') || (*p == '.' && !seen_point)); ++p) {
    if (*p == '.') {
      seen_point = true;
    } else if (!seen_digit && *p == '0') {
      if (seen_point) --position;
    } else {
      if (!seen_point) ++position;
      seen_digit = true;
    }
  }
  long long exponent = 0;
  if (p < last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '+' || *p == '-')) ++p;
    for (; p < last && *p >= '0' && *p <= '9'; ++p)
      if (exponent < 1000000000LL) exponent = exponent * 10 + (*p - '0');  // far beyond any range
    if (negative) exponent = -exponent;
  }
  return position + exponent <= 0;
}
}  // namespace

int ParseInt(const std::string& text) {
  size_t pos = SkipCSpace(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  long long value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    if (value > 2147483648LL) value = 2147483648LL;  // enough to saturate either way
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  return static_cast<int>(value);
}

bool ParseFloatAt(const std::string& text, size_t& pos, float& out) {
  size_t start = SkipCSpace(text, pos);
  size_t at = start;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // from_chars takes no sign of its own; a second sign is no number.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) return false;
  double value = 0.0;
  std::from_chars_result r = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (r.ec == std::errc::invalid_argument) return false;
  // Too large becomes infinity, too small zero, as strtod gives them.
  if (r.ec == std::errc::result_out_of_range) value = IsBelowOne(text.data() + at, r.ptr) ? 0.0 : HUGE_VAL;
  out = static_cast<float>(negative ? -value : value);
  pos = static_cast<size_t>(r.ptr - text.data());
  return true;
}

float ParseFloat(const std::string& text) {
  size_t pos = 0;
  float value = 0.0f;
  return ParseFloatAt(text, pos, value) ? value : 0.0f;
}

bool ParseBool(const std::string& text) { return text == "1" || text == "true"; }
