/*
 * Turns numbers, strings and small containers into bytes on a stream and back, and builds the file
 * names of players. A container goes out as its count followed by its elements, through the
 * integer helpers at the top. Its reader clears the target, has ReadCount check the count, then
 * fills the container, and answers false as soon as a read falls short. Writer and reader must
 * agree on the order and width of the elements, since nothing in the bytes tells their type.
 */
#include "game/framework/profile_streams.h"

#include <cstdio>
#include <cstring>

#include "engine/core/stream.h"

namespace ProfileStreams {

// Sends the four bytes as they lie in memory, so the file's byte order is the machine's.
void WriteU32(cStream& out, uint32_t value) { out.Write(&value, 4); }
void WriteI32(cStream& out, int32_t value) { out.Write(&value, 4); }
void WriteF32(cStream& out, float value) { out.Write(&value, 4); }

bool ReadU32(cStream& in, uint32_t& value) {
  value = 0;
  if (in.Read(&value, 4) == 4) return true;
  // A short read may already have filled some bytes; they are cleared so that no half-read number
  // gets out.
  value = 0;
  return false;
}

bool ReadI32(cStream& in, int32_t& value) {
  uint32_t raw = 0;
  const bool ok = ReadU32(in, raw);
  value = static_cast<int32_t>(raw);
  return ok;
}

bool ReadF32(cStream& in, float& value) {
  uint32_t raw = 0;
  const bool ok = ReadU32(in, raw);
  // Copies the bits without converting them: 0x3F800000 becomes 1.0f. After a short read the raw
  // zero gives 0.0f.
  std::memcpy(&value, &raw, 4);
  return ok;
}

void WriteWString(cStream& out, const std::u16string& text) {
  // The count is in units but the data in bytes: "Hi" writes the count 2, then 4 bytes.
  WriteU32(out, static_cast<uint32_t>(text.size()));
  if (!text.empty()) out.Write(text.data(), static_cast<uint32_t>(text.size() * 2));
}

namespace {
// Reads the count of a container of element_size-byte elements; false when it is missing
// or more elements than the stream still holds.
bool ReadCount(cStream& in, uint32_t element_size, uint32_t& count) {
  if (!ReadU32(in, count)) return false;
  // With 20 bytes left, 5 elements of 4 bytes pass and 6 do not.
  if (CountFits(in, count, element_size)) return true;
  count = 0;
  return false;
}
}  // namespace

void WriteVectorInt(cStream& out, const std::vector<int32_t>& values) {
  WriteU32(out, static_cast<uint32_t>(values.size()));
  for (int32_t v : values) WriteI32(out, v);
}

bool ReadVectorInt(cStream& in, std::vector<int32_t>& values) {
  values.clear();
  uint32_t count = 0;
  if (!ReadCount(in, 4, count)) return false;
  values.resize(count);
  for (int32_t& v : values)
    if (!ReadI32(in, v)) return false;
  return true;
}

void WriteVectorPair(cStream& out, const std::vector<std::pair<int32_t, int32_t>>& values) {
  WriteU32(out, static_cast<uint32_t>(values.size()));
  for (const auto& [first, second] : values) {
    WriteI32(out, first);
    WriteI32(out, second);
  }
}

bool ReadVectorPair(cStream& in, std::vector<std::pair<int32_t, int32_t>>& values) {
  values.clear();
  uint32_t count = 0;
  if (!ReadCount(in, 8, count)) return false;
  values.resize(count);
  for (auto& [first, second] : values)
    if (!ReadI32(in, first) || !ReadI32(in, second)) return false;
  return true;
}

void WriteVectorBool(cStream& out, const std::vector<bool>& bits) {
  WriteU32(out, static_cast<uint32_t>(bits.size()));
  // vector<bool> packs its bits and offers no plain array to write, so each bit goes out alone.
  for (bool bit : bits) {
    const uint8_t byte = bit ? 1 : 0;
    out.Write(&byte, 1);
  }
}

bool ReadVectorBool(cStream& in, std::vector<bool>& bits) {
  bits.clear();
  uint32_t count = 0;
  if (!ReadCount(in, 1, count)) return false;
  bits.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t byte = 0;
    if (in.Read(&byte, 1) != 1) return false;
    bits[i] = byte != 0;
  }
  return true;
}

void WriteMapIntInt(cStream& out, const std::map<int32_t, int32_t>& values) {
  WriteU32(out, static_cast<uint32_t>(values.size()));
  for (const auto& [key, value] : values) {
    WriteI32(out, key);
    WriteI32(out, value);
  }
}

bool ReadMapIntInt(cStream& in, std::map<int32_t, int32_t>& values) {
  values.clear();
  uint32_t count = 0;
  if (!ReadCount(in, 8, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t key = 0, value = 0;
    if (!ReadI32(in, key) || !ReadI32(in, value)) return false;
    values.emplace(key, value);
  }
  return true;
}

void WriteMapStringBool(cStream& out, const std::map<std::string, bool>& values) {
  WriteU32(out, static_cast<uint32_t>(values.size()));
  for (const auto& [key, value] : values) {
    // Length in bytes, characters, then the flag: "ab" with true takes 4 + 2 + 1 = 7 bytes.
    WriteU32(out, static_cast<uint32_t>(key.size()));
    if (!key.empty()) out.Write(key.data(), static_cast<uint32_t>(key.size()));
    const uint8_t byte = value ? 1 : 0;
    out.Write(&byte, 1);
  }
}

bool ReadMapStringBool(cStream& in, std::map<std::string, bool>& values) {
  values.clear();
  uint32_t count = 0;
  // Each entry takes at least its length and its byte.
  if (!ReadCount(in, 5, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key;
    if (!ReadStringChecked(in, key)) return false;
    uint8_t byte = 0;
    if (in.Read(&byte, 1) != 1) return false;
    values.emplace(std::move(key), byte != 0);
  }
  return true;
}

std::string EncodeFileName(const std::u16string& name) {
  std::string out;
  out.reserve(name.size() * 5);
  char digits[8];
  for (char16_t unit : name) {
    // The largest unit, 65535, has five digits, so the width is the same for each unit: "A" (65)
    // gives "00065".
    std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(unit));
    out += digits;
  }
  return out;
}

}  // namespace ProfileStreams
