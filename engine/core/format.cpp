/*
 * Formats through vsnprintf and turns its result, the length the whole text would need, into the
 * length stored.
 */
#include "engine/core/format.h"

#include <cstdarg>
#include <cstdio>

int FormatStringV(char* buffer, int size, const char* format, va_list args) {
  int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
  if (n < 0) {
    buffer[0] = '\0';
    return 0;
  }
  // With size 256, a text of 300 characters returns 255, the last place being the zero.
  return n < size ? n : size - 1;
}

int FormatString(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatStringV(buffer, kFormatStringSize, format, args);
  va_end(args);
  return n;
}

int FormatStringSmall(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatStringV(buffer, kFormatStringSmallSize, format, args);
  va_end(args);
  return n;
}
