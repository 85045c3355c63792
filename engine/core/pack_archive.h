// The "RDFZ" pack file: magic, the directory's method name, the packed directory (method,
// type and name lists), the entry table, then the blobs end to end. Little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cStream;

struct PackEntry {
  uint32_t offset;  // of the blob, from the start of the pack file
  uint32_t size;    // of the blob as stored
  uint32_t type;    // index into the type list
  uint32_t name;    // index into the name list
  uint32_t method;  // index into the method list
};
static_assert(sizeof(PackEntry) == 20);

constexpr uint32_t kPackMagic = 0x5A464452;  // "RDFZ"

// u32 count, then the 20-byte entries. False (entries emptied) when the stream cannot
// hold the table the count announces.
bool ReadPackEntries(cStream& in, std::vector<PackEntry>& entries);
void WritePackEntries(cStream& out, const std::vector<PackEntry>& entries);

struct PackDirectory {
  std::vector<std::string> methods, types, names;
  std::vector<PackEntry> entries;
};

// Reads everything before the blobs. False, with a log line naming `path`, when the file
// is not a pack or is cut or damaged anywhere up to the end of the entry table.
bool ReadPackDirectory(cStream& pack, const std::string& path, PackDirectory& directory);

// Whether an entry's indices lie inside their lists and its blob inside the pack.
bool IsPackEntryUsable(const PackDirectory& directory, const PackEntry& entry, uint32_t pack_size);

// Magic, directory method and the three lists packed with the archiver's default method.
void WritePackDirectory(cStream& out, const std::vector<std::string>& methods, const std::vector<std::string>& types,
                        const std::vector<std::string>& names);
