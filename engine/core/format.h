// Bounded printf-style formatting into the engine's fixed text buffers.
#pragma once

// Size of the buffer every FormatString caller passes, terminating zero included.
constexpr int kFormatStringSize = 256;

// printf into a buffer of kFormatStringSize characters. A longer text is cut; the buffer
// is always terminated. Returns the number of characters actually stored.
int FormatString(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
