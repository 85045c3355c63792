// The length-prefixed strings of the engine's binary formats, read and written on streams:
// byte strings with a u32 or a u8 length, UTF-16 strings with a u32 unit count, and lists
// of byte strings with a u32 count. Every length is checked against what the stream still
// holds before anything is allocated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// int32 count n, then n UTF-16 units. A negative count, or one the stream cannot hold,
// marks a damaged file: the text is emptied and the result is false.
bool ReadWString(cStream& stream, std::u16string& text);

// u32 count, then per string a u32 length and its bytes (no terminator).
void WriteVectorString(cStream& stream, const std::vector<std::string>& list);

// The reverse of WriteVectorString. A count that cannot be read whole counts as 0. A count
// or a length that the stream cannot hold marks a damaged list: the list keeps only the
// strings read whole and the result is false.
bool ReadVectorString(cStream& stream, std::vector<std::string>& list);
