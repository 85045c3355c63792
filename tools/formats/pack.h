// "RDFZ" pack files built and read straight from their format table, with zlib: the
// content builder's packs, and an independent reading of the format that the tests check
// the engine's pack code against.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/bytes.h"

namespace formats {

// Builds "RDFZ" packs from a spec and reads them back into names, types and unpacked bytes.
// EncodePack writes the header, the directory, the entry table and then the blobs; ReadPack walks
// the same order with one parser over the file and a second over the unpacked directory. Table
// entries hold indices into the directory's three lists, so these must be read before entries can
// be resolved. Entry offsets count from the start of the file, and blobs are fetched by them
// rather than by reading on.
struct PackFileEntry {
  uint32_t offset = 0, size = 0, type = 0, name = 0, method = 0;
};

// A table entry with its indices replaced by the strings they select; offset and size still
// describe the stored blob, not the unpacked bytes.
struct PackedItem {
  std::string name, type, method;
  uint32_t offset = 0, size = 0;
  std::string bytes;  // unpacked
};

struct PackContents {
  std::string directory_method;
  std::vector<std::string> methods, types, names;
  std::vector<PackFileEntry> table;
  std::vector<PackedItem> items;
};

// "Zlib" blob: u32 unpacked size, then a zlib stream.
inline std::string ZlibBlob(const std::string& data) {
  // compressBound gives the worst-case length; compress then puts the real length in room, and the
  // string is cut to it.
  uLongf room = compressBound(static_cast<uLong>(data.size()));
  std::string out(room, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &room, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  out.resize(room);
  Bytes w;
  w.U32(static_cast<uint32_t>(data.size())).Raw(out);
  return w.str();
}

// An empty method name means the blob is stored as it is; any name other than "Zlib" fails.
inline bool UnpackBlob(const std::string& method, const std::string& blob, std::string& out) {
  if (method.empty()) {
    out = blob;
    return true;
  }
  if (method != "Zlib" || blob.size() < 4) return false;
  // The size is little-endian: bytes 2C 01 00 00 give 300. The top byte is widened before its
  // shift, since 24 places could reach the sign bit of an int.
  uLongf n = static_cast<uint8_t>(blob[0]) | static_cast<uint8_t>(blob[1]) << 8 | static_cast<uint8_t>(blob[2]) << 16 |
             static_cast<uLongf>(static_cast<uint8_t>(blob[3])) << 24;
  out.assign(n, '\0');
  uLongf got = n;
  int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &got, reinterpret_cast<const Bytef*>(blob.data() + 4),
                      static_cast<uLong>(blob.size() - 4));
  // A stream that yields fewer bytes than its size field states is refused too, not just a damaged
  // one.
  return rc == Z_OK && got == n;
}

// Holds a reference, so the string parsed must outlive the parser. A failed U32 or Take leaves the
// position where it was.
class PackParser {
 public:
  explicit PackParser(const std::string& bytes) : m_bytes(bytes) {}
  bool U32(uint32_t& v) {
    // m_pos never passes the end, so this subtraction cannot wrap.
    if (m_bytes.size() - m_pos < 4) return false;
    v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(m_bytes[m_pos + i]);
    m_pos += 4;
    return true;
  }
  bool Take(uint32_t n, std::string& out) {
    if (m_bytes.size() - m_pos < n) return false;
    out = m_bytes.substr(m_pos, n);
    m_pos += n;
    return true;
  }
  bool List(std::vector<std::string>& list) {
    uint32_t count;
    if (!U32(count)) return false;
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t len;
      std::string s;
      if (!U32(len) || !Take(len, s)) return false;
      list.push_back(s);
    }
    return true;
  }
  size_t pos() const { return m_pos; }

 private:
  const std::string& m_bytes;
  size_t m_pos = 0;
};

// Reads a whole pack; false with `error` set when anything does not fit the table.
inline bool ReadPack(const std::string& bytes, PackContents& pack, std::string& error) {
  PackParser p(bytes);
  std::string magic, packed_dir, dir;
  uint32_t len, dir_size, count;
  if (!p.Take(4, magic) || magic != "RDFZ") return error = "magic", false;
  if (!p.U32(len) || !p.Take(len, pack.directory_method)) return error = "directory method", false;
  if (!p.U32(dir_size) || !p.Take(dir_size, packed_dir)) return error = "directory", false;
  if (!UnpackBlob(pack.directory_method, packed_dir, dir)) return error = "directory unpack", false;
  // p now stands just behind the packed directory, at the entry count, while d reads the lists
  // from the unpacked copy.
  PackParser d(dir);
  if (!d.List(pack.methods) || !d.List(pack.types) || !d.List(pack.names)) return error = "lists", false;
  if (!p.U32(count)) return error = "entry count", false;
  for (uint32_t i = 0; i < count; ++i) {
    PackFileEntry e;
    if (!p.U32(e.offset) || !p.U32(e.size) || !p.U32(e.type) || !p.U32(e.name) || !p.U32(e.method))
      return error = "entry table", false;
    pack.table.push_back(e);
  }
  for (const auto& e : pack.table) {
    if (e.type >= pack.types.size() || e.name >= pack.names.size() || e.method >= pack.methods.size())
      return error = "entry index", false;
    // The sum is made in 64 bits: in 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10
    // and pass.
    if (uint64_t(e.offset) + e.size > bytes.size()) return error = "blob range", false;
    PackedItem item{pack.names[e.name], pack.types[e.type], pack.methods[e.method], e.offset, e.size, {}};
    if (!UnpackBlob(item.method, bytes.substr(e.offset, e.size), item.bytes)) return error = "blob unpack", false;
    pack.items.push_back(item);
  }
  return true;
}

// Builds a pack from given lists, entries and blobs (blobs follow the table, end to end;
// entry offsets are filled in when `fill_offsets` is set).
struct PackSpec {
  std::string directory_method = "Zlib";
  std::vector<std::string> methods{"", "Zlib"}, types, names;
  std::vector<PackFileEntry> table;
  std::vector<std::string> blobs;  // as stored, one per table entry
  bool fill_offsets = true;
};

// The order methods, types, names must match the order in which ReadPack takes the lists.
inline std::string DirectoryBytes(const PackSpec& spec) {
  Bytes d;
  for (const auto* list : {&spec.methods, &spec.types, &spec.names}) {
    d.U32(static_cast<uint32_t>(list->size()));
    for (const auto& s : *list) d.Str(s);
  }
  return d.str();
}

inline std::string EncodePack(const PackSpec& spec) {
  std::string dir = DirectoryBytes(spec);
  if (spec.directory_method == "Zlib") dir = ZlibBlob(dir);
  Bytes w;
  w.Raw("RDFZ").Str(spec.directory_method).Str(dir);
  w.U32(static_cast<uint32_t>(spec.table.size()));
  // Each entry is five 32-bit fields, 20 bytes. With 60 bytes written so far and three entries,
  // the first blob starts at 120.
  uint32_t offset = static_cast<uint32_t>(w.size() + 20 * spec.table.size());
  for (size_t i = 0; i < spec.table.size(); ++i) {
    PackFileEntry e = spec.table[i];
    if (spec.fill_offsets) {
      e.offset = offset;
      // An entry without a blob gets size 0. When fill_offsets is off, both offset and size are
      // written as the spec gives them.
      e.size = static_cast<uint32_t>(i < spec.blobs.size() ? spec.blobs[i].size() : 0);
      offset += e.size;
    }
    w.U32(e.offset).U32(e.size).U32(e.type).U32(e.name).U32(e.method);
  }
  for (const auto& b : spec.blobs) w.Raw(b);
  return w.str();
}

}  // namespace formats
