/*
 * Converts text between bytes (UTF-8 or Windows-1252) and UTF-16 code units behind the two Win32
 * calls. Each call checks its arguments, works out the input length, converts everything into a
 * temporary string and passes that to Deliver, which alone applies the size query and buffer
 * rules. The caller's buffer is therefore written only after the whole conversion has succeeded.
 * The ANSI and OEM code pages are both treated as 1252.
 */
#include "platform/win32_string.h"

#include <string>

#include "platform/win32_error.h"

namespace {
// Windows-1252 code points for bytes 0x80..0x9F; 0 marks the five unassigned bytes,
// which Windows maps to the C1 control of the same value.
const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 0x80..0x9F a byte and its code unit have the same value, so the table covers just those
// 32 bytes.
char16_t Cp1252ToUnit(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) {
    char16_t u = kCp1252High[c - 0x80];
    return u ? u : static_cast<char16_t>(c);
  }
  return static_cast<char16_t>(c);
}

// Returns the byte, or -1 when the unit has none. Euro, 0x20AC, is found at index 0 and gives
// 0x80; unit 0x81 matches the unassigned entry at index 1 and gives 0x81; unit 0x80 has no match,
// because its slot belongs to the euro.
int UnitToCp1252(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == u || (kCp1252High[i] == 0 && u == 0x80 + i)) return 0x80 + i;
  return -1;
}

// Decodes UTF-8 into code units; invalid sequences become U+FFFD (or fail when strict).
bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, std::u16string& out) {
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      // A stray continuation byte or a lead of 0xF8 and above; length 0 marks it invalid.
      len = 0;
      cp = 0;
    }
    // The length test comes first so that a sequence cut off at the end of the input is never read
    // past n.
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (ok) {
      // Smallest code point allowed for each length, which rejects overlong forms: C0 80 decodes
      // to 0, below the 0x80 needed for two bytes. Surrogates and values above 0x10FFFF are
      // refused as well.
      static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
    }
    if (!ok) {
      if (strict) return false;
      out.push_back(0xFFFD);
      // Only one byte is skipped, so decoding picks up again at the next possible lead; a
      // truncated E2 82 yields two U+FFFD.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // Splits the 20 bits left into a surrogate pair: U+1F600 becomes 0xF600, giving 0xD800 +
      // 0x3D and 0xDC00 + 0x200, that is D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return true;
}

// Joins surrogate pairs before encoding, so a pair makes one four-byte sequence. An unpaired
// surrogate fails when strict and otherwise becomes U+FFFD.
bool EncodeUtf8(const char16_t* s, size_t n, bool strict, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      // The low half has been used up here, in addition to the loop's own step.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (strict) return false;
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

size_t LengthOf(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}
size_t LengthOf(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Shared last step of both conversions. Capacity and result count elements of Out, and a
// terminator is included only if the input length covered one.
template <class Out, class Str>
int Deliver(const Str& converted, Out* dest, int capacity) {
  if (converted.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int needed = static_cast<int>(converted.size());
  // Capacity 0 is the size query: nothing is written and dest may be null.
  if (capacity == 0) return needed;
  // A buffer that is too small is left untouched rather than filled in part.
  if (needed > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < needed; ++i) dest[i] = static_cast<Out>(converted[i]);
  return needed;
}
}  // namespace

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int cb_multi_byte, LPWSTR wide_char,
                        int cch_wide_char) {
  if (!multi_byte || cb_multi_byte == 0 || cb_multi_byte < -1 || cch_wide_char < 0 ||
      (cch_wide_char > 0 && !wide_char)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted like any other character, so "abc" counts as 4 and the
  // output ends in a null. An explicit length adds none.
  size_t n = cb_multi_byte == -1 ? LengthOf(multi_byte) + 1 : static_cast<size_t>(cb_multi_byte);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(multi_byte);
  std::u16string out;
  if (code_page == CP_UTF8) {
    if (!DecodeUtf8(s, n, (flags & MB_ERR_INVALID_CHARS) != 0, out)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else if (code_page == CP_ACP || code_page == CP_OEMCP || code_page == 1252) {
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(Cp1252ToUnit(s[i]));
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Deliver(out, wide_char, cch_wide_char);
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide_char, int cch_wide_char, LPSTR multi_byte,
                        int cb_multi_byte, LPCSTR default_char, BOOL* used_default_char) {
  if (!wide_char || cch_wide_char == 0 || cch_wide_char < -1 || cb_multi_byte < 0 ||
      (cb_multi_byte > 0 && !multi_byte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = cch_wide_char == -1 ? LengthOf(wide_char) + 1 : static_cast<size_t>(cch_wide_char);
  std::string out;
  if (used_default_char) *used_default_char = FALSE;
  if (code_page == CP_UTF8) {
    if (!EncodeUtf8(wide_char, n, (flags & WC_ERR_INVALID_CHARS) != 0, out)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else if (code_page == CP_ACP || code_page == CP_OEMCP || code_page == 1252) {
    char fallback = default_char ? *default_char : '?';
    for (size_t i = 0; i < n; ++i) {
      int c = UnitToCp1252(wide_char[i]);
      if (c < 0) {
        // Going through unsigned char keeps a fallback of 0x80 or above from turning negative.
        c = static_cast<unsigned char>(fallback);
        if (used_default_char) *used_default_char = TRUE;
      }
      out.push_back(static_cast<char>(c));
    }
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Deliver(out, multi_byte, cb_multi_byte);
}
