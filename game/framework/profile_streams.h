// The binary encodings that player files are written in: UTF-16 strings and the small
// containers of the profile body and the score tables. All counts are u32 and all integers
// little-endian. Every reader bounds its count by the bytes left in the stream before it
// allocates anything; a count that cannot be there empties the container and answers false.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/string_readers.h"

class cStream;

namespace ProfileStreams {

void WriteU32(cStream& out, uint32_t value);
void WriteI32(cStream& out, int32_t value);
void WriteF32(cStream& out, float value);
// False when fewer than four bytes are left; the value is then 0.
bool ReadU32(cStream& in, uint32_t& value);
bool ReadI32(cStream& in, int32_t& value);
bool ReadF32(cStream& in, float& value);

// u32 unit count, then the UTF-16 units.
void WriteWString(cStream& out, const std::u16string& text);
// (Reading is the engine's ReadWString.)

void WriteVectorInt(cStream& out, const std::vector<int32_t>& values);
bool ReadVectorInt(cStream& in, std::vector<int32_t>& values);

void WriteVectorPair(cStream& out, const std::vector<std::pair<int32_t, int32_t>>& values);
bool ReadVectorPair(cStream& in, std::vector<std::pair<int32_t, int32_t>>& values);

// One byte per bit; any non-zero byte reads as set.
void WriteVectorBool(cStream& out, const std::vector<bool>& bits);
bool ReadVectorBool(cStream& in, std::vector<bool>& bits);

// Ascending keys; a key read twice keeps its first value.
void WriteMapIntInt(cStream& out, const std::map<int32_t, int32_t>& values);
bool ReadMapIntInt(cStream& in, std::map<int32_t, int32_t>& values);

// Keys ascending by byte; a key read twice keeps its first value.
void WriteMapStringBool(cStream& out, const std::map<std::string, bool>& values);
bool ReadMapStringBool(cStream& in, std::map<std::string, bool>& values);

// The file name of a player: each UTF-16 unit as five zero-padded decimal digits, so that
// no two names share a file and the name never leaves its folder.
std::string EncodeFileName(const std::u16string& name);

}  // namespace ProfileStreams
