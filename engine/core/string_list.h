// Length-prefixed string lists and wide strings on streams, a small bounded formatter
// and a list search. The pack directory and the text tables are built from these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cStream;

// int32 count n, then n UTF-16 units. A negative count, or one the stream cannot hold,
// marks a damaged file: the text is emptied and the result is false.
bool ReadWString(cStream& stream, std::u16string& text);

// u32 count, then per string a u32 length and its bytes (no terminator).
void WriteVectorString(cStream& stream, const std::vector<std::string>& list);

// The reverse of WriteVectorString. A count that cannot be read whole counts as 0. A count
// or a length that the stream cannot hold marks a damaged list: the list keeps only the
// strings read whole and the result is false.
bool ReadVectorString(cStream& stream, std::vector<std::string>& list);

// printf into a buffer of 200 characters, always terminated; returns the characters stored.
int FormatStringSmall(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Index of the first element equal to text, or -1.
int IndexOfString(const std::vector<std::string>& list, const std::string& text);
