// The length-prefixed strings of the engine's binary formats.
#pragma once

#include <cstdint>
#include <string>

class cStream;

// u32 length, then that many bytes, no terminator. Returns the bytes the read delivered.
// A length longer than what is left in the stream is a damaged file: nothing is
// allocated, out is left empty, a warning is logged, the stream is moved to its end (so
// the reader's next reads come up short) and 0 is returned. Fewer than 4 bytes left for
// the length count as length 0.
uint32_t ReadString(cStream& in, std::string& out);
// Like ReadString, but tells a damaged length apart from an empty string.
bool ReadStringChecked(cStream& in, std::string& out);

// One unsigned byte of length, then that many bytes; the text ends at the first zero byte
// among them. A length longer than what is left is treated as ReadString treats it.
std::string ReadShortString(cStream& in);
