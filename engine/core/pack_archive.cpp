/*
 * Reads and writes the front part of a pack file. The reader follows the file order, checks the
 * sizes of the method name, packed directory and entry table against the bytes left before
 * allocating, and stops at the first mismatch with a log line. The writer ends after the packed
 * lists, so WritePackEntries must follow to complete what ReadPackDirectory expects. Indices and
 * blob ranges are checked separately, by IsPackEntryUsable.
 */
#include "engine/core/pack_archive.h"

#include <bit>

#include "engine/core/archiver.h"
#include "engine/core/log.h"
#include "engine/core/memory_stream.h"
#include "engine/core/string_readers.h"

static_assert(std::endian::native == std::endian::little, "pack entries are read as stored");

namespace {
bool ReadU32(cStream& in, uint32_t& value) { return in.Read(&value, 4) == 4; }
void WriteU32(cStream& out, uint32_t value) { out.Write(&value, 4); }

bool Damaged(const std::string& path, const char* what) {
  LOG_ERROR("Pack file \"%s\" is damaged (%s); its resources are not used", path.c_str(), what);
  return false;
}
}  // namespace

bool ReadPackEntries(cStream& in, std::vector<PackEntry>& entries) {
  uint32_t count = 0;
  entries.clear();
  // Tested before the resize, so a damaged count cannot ask for a huge table: 100 bytes left hold
  // 5 entries, and a count of 6 fails. This also keeps the product below within 32 bits.
  if (!ReadU32(in, count) || count > BytesLeft(in) / sizeof(PackEntry)) return false;
  entries.resize(count);
  uint32_t bytes = count * static_cast<uint32_t>(sizeof(PackEntry));
  if (count && in.Read(entries.data(), bytes) != bytes) {
    entries.clear();
    return false;
  }
  return true;
}

void WritePackEntries(cStream& out, const std::vector<PackEntry>& entries) {
  WriteU32(out, static_cast<uint32_t>(entries.size()));
  if (!entries.empty()) out.Write(entries.data(), static_cast<uint32_t>(entries.size() * sizeof(PackEntry)));
}

// On failure the directory may hold lists already read, so use it only after true.
bool ReadPackDirectory(cStream& pack, const std::string& path, PackDirectory& directory) {
  directory = PackDirectory();
  uint32_t magic = 0;
  if (!ReadU32(pack, magic) || magic != kPackMagic) return Damaged(path, "no \"RDFZ\" magic");

  uint32_t length = 0;
  if (!ReadU32(pack, length) || length > BytesLeft(pack)) return Damaged(path, "directory method");
  std::string method(length, '\0');
  if (length && pack.Read(method.data(), length) != length) return Damaged(path, "directory method");

  uint32_t packed_size = 0;
  if (!ReadU32(pack, packed_size) || packed_size > BytesLeft(pack)) return Damaged(path, "directory size");
  cMemoryStream packed;
  packed.CopyFrom(pack, packed_size);
  // CopyFrom counts only delivered bytes, so a short read shows up as a smaller size.
  if (packed.GetSize() != packed_size) return Damaged(path, "directory");

  cMemoryStream lists;
  if (!Singletone<cArchiver>::Instance()->Decompress(packed, lists, method)) return Damaged(path, "directory unpack");
  lists.Seek(0, 0);
  if (!ReadVectorString(lists, directory.methods) || !ReadVectorString(lists, directory.types) ||
      !ReadVectorString(lists, directory.names))
    return Damaged(path, "directory lists");

  if (!ReadPackEntries(pack, directory.entries)) return Damaged(path, "entry table");
  return true;
}

// Summed in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass. A
// blob ending exactly at pack_size is accepted.
bool IsPackEntryUsable(const PackDirectory& directory, const PackEntry& entry, uint32_t pack_size) {
  return entry.type < directory.types.size() && entry.name < directory.names.size() &&
         entry.method < directory.methods.size() && uint64_t(entry.offset) + entry.size <= pack_size;
}

void WritePackDirectory(cStream& out, const std::vector<std::string>& methods, const std::vector<std::string>& types,
                        const std::vector<std::string>& names) {
  WriteU32(out, kPackMagic);
  cMemoryStream lists, packed;
  // Sized once for the lists (a count, then a length and the bytes of each text): grown
  // text by text, the buffer of a directory of many names would be copied for every name.
  uint64_t bytes = 0;
  for (const auto* list : {&methods, &types, &names}) {
    bytes += 4;
    // A list holding "ab" and "c" takes 4 + 6 + 5 = 15 bytes.
    for (const std::string& text : *list) bytes += 4 + text.size();
  }
  // SetSize leaves the position at 0, so the lists are written over the reserved bytes.
  if (bytes <= 0xFFFFFFFFu) lists.SetSize(static_cast<uint32_t>(bytes));
  WriteVectorString(lists, methods);
  WriteVectorString(lists, types);
  WriteVectorString(lists, names);
  std::string method;
  // Runs before the method name is written, because the name stored ahead of the packed bytes is
  // the one in method after this call.
  Singletone<cArchiver>::Instance()->Compress(lists, packed, kArchiveDefaultMethod, method);
  WriteU32(out, static_cast<uint32_t>(method.size()));
  if (!method.empty()) out.Write(method.data(), static_cast<uint32_t>(method.size()));
  WriteU32(out, packed.GetSize());
  out.CopyFrom(packed, kCopyAll);
}
