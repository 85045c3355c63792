#include "engine/core/level_resource.h"

#include <bit>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/memory_stream.h"
#include "engine/core/string_readers.h"

static_assert(std::endian::native == std::endian::little, "level records are read as stored");

namespace {
constexpr int kNewLayoutVersion = 11;

// Reads one level file; every read is checked against what the stream still holds, so a
// cut or damaged file fails before anything is allocated for it.
class LevelReader {
 public:
  explicit LevelReader(cStream& in) : m_in(in) {}

  bool Bytes(void* out, uint32_t n) { return n == 0 || m_in.Read(out, n) == n; }
  bool U32(uint32_t& value) { return Bytes(&value, 4); }
  bool Skip(uint32_t n) {
    if (n > BytesLeft(m_in)) return false;
    m_in.Seek(static_cast<int32_t>(n), 1);
    return true;
  }
  // A count of records of at least `record_size` bytes each.
  bool Count(uint32_t& n, uint32_t record_size) { return U32(n) && n <= BytesLeft(m_in) / record_size; }

  template <class T>
  bool Records(std::vector<T>& out) {
    uint32_t n;
    if (!Count(n, sizeof(T))) return false;
    out.resize(n);
    return Bytes(out.data(), n * static_cast<uint32_t>(sizeof(T)));
  }
  bool IndexLists(std::vector<std::vector<uint32_t>>& out) {
    uint32_t n;
    if (!Count(n, 4)) return false;
    out.resize(n);
    for (auto& list : out)
      if (!Records(list)) return false;
    return true;
  }
  // u32 n short strings (u8 length and bytes), dropped.
  bool SkipShortStrings() {
    uint32_t n;
    if (!Count(n, 1)) return false;
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t length;
      if (!Bytes(&length, 1) || !Skip(length)) return false;
    }
    return true;
  }
  bool String(std::string& out) {
    uint32_t length;
    if (!U32(length) || length > BytesLeft(m_in)) return false;
    m_in.Seek(-4, 1);
    return ReadStringChecked(m_in, out);
  }

 private:
  cStream& m_in;
};
}  // namespace

LevelResource::LevelResource(const std::string& name, const ResourceSource& source) : cResourceOfKind(name, source) {}

LevelResource::~LevelResource() { Unload(); }

cResource* LevelResource::Create(const std::string& name, const ResourceSource& source) {
  return new LevelResource(name, source);
}

bool LevelResource::Load() {
  cMemoryStream file;
  if (!m_source.ReadInto(file)) return false;
  LevelReader in(file);

  uint32_t total_size;
  char magic[5];
  int32_t version;
  bool ok = in.U32(total_size) && in.Bytes(magic, 5) && std::memcmp(magic, "WZBLF", 5) == 0 && in.Bytes(&version, 4);
  if (ok) {
    const bool old_layout = version < kNewLayoutVersion;
    std::string form_name;
    ok = in.Records(cells) && (!old_layout || in.SkipShortStrings());
    if (ok && old_layout) {
      uint32_t n;
      ok = in.Count(n, sizeof(ConnectionRecord) + 4);
      for (uint32_t i = 0; ok && i < n; ++i) {
        ConnectionRecord record;
        ok = in.Bytes(&record, sizeof record) && in.Skip(4);
        connections.push_back(record);
      }
    } else if (ok) {
      ok = in.Records(connections);
    }
    ok = ok && in.IndexLists(move_lines) && in.IndexLists(links) &&
         (old_layout ? in.SkipShortStrings() : in.String(form_name)) && in.U32(value_a) && in.U32(value_b) &&
         in.Bytes(bytes, sizeof bytes) && in.Bytes(tail, sizeof tail);
    // The form is looked up only for a level that read whole.
    if (ok) path_form = form_name;
  }
  if (!ok) {
    // A level that is not whole is no level at all: nothing half-read is kept.
    LOG_ERROR_AT("source\\LevelResource", 53, "Incorrect \"%s\" file format", GetName());
    Unload();
    return false;
  }
  return true;
}

bool LevelResource::Unload() {
  cells.clear();
  connections.clear();
  move_lines.clear();
  links.clear();
  path_form.Release();
  value_a = value_b = 0;
  std::memset(bytes, 0, sizeof bytes);
  std::memset(tail, 0, sizeof tail);
  return true;
}

void RegisterLevelResourceKind() {
  cResourceManager* manager = Singletone<cResourceManager>::Instance();
  manager->RegisterType("blf", &LevelResource::Create);
  manager->RegisterExtension("blf", "blf");
}
