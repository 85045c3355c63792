#include "engine/core/string_list.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/format.h"
#include "engine/core/stream.h"
#include "engine/core/string_readers.h"

namespace {
bool ReadU32(cStream& stream, uint32_t& value) {
  uint8_t b[4];
  if (stream.Read(b, 4) != 4) return false;
  value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

void WriteU32(cStream& stream, uint32_t value) {
  uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  stream.Write(b, 4);
}
}  // namespace

bool ReadWString(cStream& stream, std::u16string& text) {
  uint32_t count = 0;
  if (!ReadU32(stream, count) || count > BytesLeft(stream) / 2) {
    text.clear();
    return false;
  }
  text.assign(count, u'\0');
  if (count == 0) return true;
  uint32_t got = stream.Read(text.data(), count * 2);
  return got == count * 2;
}

void WriteVectorString(cStream& stream, const std::vector<std::string>& list) {
  WriteU32(stream, static_cast<uint32_t>(list.size()));
  for (const std::string& s : list) {
    WriteU32(stream, static_cast<uint32_t>(s.size()));
    if (!s.empty()) stream.Write(s.data(), static_cast<uint32_t>(s.size()));
  }
}

bool ReadVectorString(cStream& stream, std::vector<std::string>& list) {
  uint32_t count = 0;
  if (!ReadU32(stream, count)) count = 0;
  // Every string needs at least its 4-byte length.
  if (count > BytesLeft(stream) / 4) {
    list.clear();
    return false;
  }
  list.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!ReadU32(stream, length) || length > BytesLeft(stream)) {
      list.resize(i);
      return false;
    }
    stream.Seek(-4, 1);
    ReadString(stream, list[i]);
  }
  return true;
}

int FormatStringSmall(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatStringV(buffer, 200, format, args);
  va_end(args);
  return n;
}

int IndexOfString(const std::vector<std::string>& list, const std::string& text) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == text) return static_cast<int>(i);
  return -1;
}
