#include "engine/core/string_readers.h"

#include "engine/core/log.h"
#include "engine/core/stream.h"

namespace {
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
  if (BytesLeft(in) >= sizeof length) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    in.Read(bytes, 4);
    length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  }
  if (!LengthFits(in, length)) return false;
  out.resize(length, '\0');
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
  char bytes[256];
  uint32_t got = in.Read(bytes, length);
  std::string out(bytes, got);
  size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return out;
}
