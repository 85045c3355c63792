// Bounded printf-style formatting into the engine's fixed text buffers. Both sizes go
// through one body, FormatStringV.
#pragma once

#include <cstdarg>

// Size of the buffer every FormatString caller passes, terminating zero included.
constexpr int kFormatStringSize = 256;
// Size of the buffer every FormatStringSmall caller passes (the GUI's value texts).
constexpr int kFormatStringSmallSize = 200;

// printf into a buffer of kFormatStringSize characters. A longer text is cut; the buffer
// is always terminated. Returns the number of characters actually stored.
int FormatString(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same into a buffer of kFormatStringSmallSize characters.
int FormatStringSmall(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The bounded formatting every fixed-buffer formatter shares: always terminated, returns
// the number of characters stored (0 on an encoding error).
int FormatStringV(char* buffer, int size, const char* format, va_list args);
