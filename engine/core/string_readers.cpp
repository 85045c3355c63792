/*
 * Turns length-prefixed strings into memory and back, byte by byte for the prefixes so that host
 * byte order does not matter. ReadString and ReadStringChecked share ReadBounded, which checks the
 * length before it resizes; ReadVectorString checks each length itself and then hands the string
 * to ReadString.
 */
#include "engine/core/string_readers.h"

#include "engine/core/log.h"
#include "engine/core/stream.h"

namespace {
bool ReadU32(cStream& in, uint32_t& value) {
  uint8_t b[4];
  if (in.Read(b, 4) != 4) return false;
  value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

void WriteU32(cStream& out, uint32_t value) {
  uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  out.Write(b, 4);
}

// False (stream moved to its end, warning logged) when length bytes are not there.
bool LengthFits(cStream& in, uint32_t length) {
  uint32_t left = BytesLeft(in);
  if (length <= left) return true;
  LOG_WARNING("String of %u bytes is longer than the %u bytes left in the stream", length, left);
  in.Seek(0, kSeekEnd);
  return false;
}

bool ReadBounded(cStream& in, std::string& out, uint32_t& got) {
  out.clear();
  got = 0;
  uint32_t length = 0;
  if (BytesLeft(in) >= sizeof length) ReadU32(in, length);
  if (!LengthFits(in, length)) return false;
  out.resize(length, '\0');
  // A short read leaves out at its full length with zeros at the tail; got is what reveals it.
  if (length) got = in.Read(out.data(), length);
  return true;
}
}  // namespace

uint32_t ReadString(cStream& in, std::string& out) {
  uint32_t got;
  ReadBounded(in, out, got);
  return got;
}

bool ReadStringChecked(cStream& in, std::string& out) {
  uint32_t got;
  return ReadBounded(in, out, got) && got == out.size();
}

std::string ReadShortString(cStream& in) {
  uint8_t length = 0;
  if (in.Read(&length, 1) != 1 || !LengthFits(in, length)) return std::string();
  // A one-byte length is at most 255, so the buffer always holds it.
  char bytes[256];
  uint32_t got = in.Read(bytes, length);
  std::string out(bytes, got);
  size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return out;
}

bool ReadWString(cStream& stream, std::u16string& text) {
  uint32_t count = 0;
  // Dividing the bytes left avoids overflow: a count of 0x80000001 doubled would wrap to 2.
  // Negative counts arrive as huge unsigned values and fail here too.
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
      // Drops the entry being read and the empty ones after it, keeping the i strings before it.
      list.resize(i);
      return false;
    }
    // Steps back over the length just checked, because ReadString reads the prefix itself.
    stream.Seek(-4, 1);
    ReadString(stream, list[i]);
  }
  return true;
}
