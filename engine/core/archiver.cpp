#include "engine/core/archiver.h"

#include <zlib.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/memory_stream.h"
#include "engine/core/stream.h"

namespace {
// deflate cannot shrink data by more than about 1032:1; a size header beyond that, or
// beyond what any content of this game needs, is a damaged blob and is never allocated.
constexpr uint64_t kMaxRatio = 1032;
constexpr uint64_t kMaxUnpackedSize = 512u << 20;

// The whole stream of that size, from its start, into bytes (their old contents go).
void ReadAllInto(cStream& in, uint32_t size, std::vector<uint8_t>& bytes) {
  in.Seek(0, 0);
  bytes.resize(size);
  bytes.resize(size ? in.Read(bytes.data(), size) : 0);
}

void AppendAll(cStream& out, cStream& in) { out.CopyFrom(in, kCopyAll); }

// Packed entries up to this size are read into a buffer of the thread that keeps its
// capacity, so that reading many small entries of a pack allocates nothing for them.
constexpr uint32_t kReusedSourceBytes = 1u << 20;

const std::vector<uint8_t>& ReadPacked(cStream& in, std::vector<uint8_t>& large) {
  thread_local std::vector<uint8_t> reused;
  const uint32_t size = in.GetSize();
  std::vector<uint8_t>& bytes = size <= kReusedSourceBytes ? reused : large;
  ReadAllInto(in, size, bytes);
  return bytes;
}

// zlib's uncompress, with one inflate state per thread reset for each blob: a pack holds
// many small entries, and setting the state up afresh costs about as much as inflating a
// few KiB. The same results: Z_OK only for a whole stream, the unpacked size in *size.
int Uncompress(Bytef* to, uLongf* size, const Bytef* from, uLong from_size) {
  struct Inflater {
    z_stream stream{};
    bool ready = inflateInit(&stream) == Z_OK;
    ~Inflater() {
      if (ready) inflateEnd(&stream);
    }
  };
  thread_local Inflater inflater;
  if (!inflater.ready) return uncompress(to, size, from, from_size);
  z_stream& z = inflater.stream;
  z.next_in = const_cast<Bytef*>(from);
  z.avail_in = static_cast<uInt>(from_size);
  z.next_out = to;
  z.avail_out = static_cast<uInt>(*size);
  const int rc = inflate(&z, Z_FINISH);
  *size -= z.avail_out;
  inflateReset(&z);
  // Not finished (too little room, or the input ended early) is an error as well.
  return rc == Z_STREAM_END ? Z_OK : rc == Z_OK ? Z_BUF_ERROR : rc;
}
}  // namespace

bool cZlibArchiver::Compress(cStream& in, cStream& out) {
  std::vector<uint8_t> source;
  ReadAllInto(in, in.GetSize(), source);
  const uint32_t n = static_cast<uint32_t>(source.size());
  // compressBound rather than a fixed margin: large incompressible files must fit too.
  uLongf packed_size = compressBound(n);
  std::vector<uint8_t> packed(4 + packed_size);
  int rc = compress(packed.data() + 4, &packed_size, source.data(), n);
  if (rc != Z_OK) {
    LOG_ERROR_AT("source\\Archiver\\cZlibArchiver", 15, "zlib compression failed");
    return false;
  }
  for (int i = 0; i < 4; ++i) packed[i] = static_cast<uint8_t>(n >> (8 * i));
  out.Write(packed.data(), static_cast<uint32_t>(4 + packed_size));
  return true;
}

bool cZlibArchiver::Decompress(cStream& in, cStream& out) {
  std::vector<uint8_t> large;
  const std::vector<uint8_t>& source = ReadPacked(in, large);
  auto fail = [] {
    LOG_ERROR_AT("source\\Archiver\\cZlibArchiver", 31, "zlib uncompression failed");
    return false;
  };
  if (source.size() < 4) return fail();
  const uint32_t n = uint32_t(source[0]) | uint32_t(source[1]) << 8 | uint32_t(source[2]) << 16 |
                     uint32_t(source[3]) << 24;
  const uint64_t packed = source.size() - 4;
  if (n > kMaxUnpackedSize || n > packed * kMaxRatio) return fail();
  // Going on at the end of a memory stream (a resource's bytes, as a rule), the data are
  // inflated straight into its buffer: they are not copied again after inflating.
  auto* memory = dynamic_cast<cMemoryStream*>(&out);
  const uint64_t end = memory ? uint64_t{memory->size} + n : 0;
  if (n && memory && memory->position == memory->size && end <= 0xFFFFFFFFu) {
    const uint32_t old_size = memory->size;
    memory->SetSize(static_cast<uint32_t>(end));
    if (memory->size == end) {
      uLongf unpacked_size = n;
      int rc = Uncompress(memory->buffer + old_size, &unpacked_size, source.data() + 4, static_cast<uLong>(packed));
      if (rc != Z_OK || unpacked_size != n) {
        memory->SetSize(old_size);
        return fail();
      }
      memory->position = static_cast<uint32_t>(end);
      return true;
    }
  }
  std::vector<uint8_t> unpacked(n);
  uLongf unpacked_size = n;
  // uncompress needs a valid pointer even for an empty result.
  Bytef empty = 0;
  int rc = Uncompress(n ? unpacked.data() : &empty, &unpacked_size, source.data() + 4, static_cast<uLong>(packed));
  // A header that promises more than the stream holds is as damaged as a bad stream.
  if (rc != Z_OK || unpacked_size != n) return fail();
  if (n) out.Write(unpacked.data(), n);
  return true;
}

cArchiver::cArchiver() { Register(new cZlibArchiver); }

bool cArchiver::Register(cArchiverBase* archiver) {
  std::string name = archiver->GetName();
  if (m_methods.empty()) m_default_method = name;
  m_methods[name] = SmartPtr<cArchiverBase>(archiver);
  return true;
}

void cArchiver::GetMethodNames(std::vector<std::string>& out) {
  out.push_back("");
  for (const auto& [name, method] : m_methods) out.push_back(name);
}

bool cArchiver::Compress(cStream& in, cStream& out, int mode, std::string& method) {
  method.clear();
  if (mode == kArchiveDefaultMethod) {
    auto it = m_methods.find(m_default_method);
    cMemoryStream packed;
    if (it != m_methods.end() && it->second->Compress(in, packed)) {
      method = m_default_method;
      AppendAll(out, packed);
    } else {
      AppendAll(out, in);
    }
  } else if (mode == kArchiveSmallest) {
    auto best = std::make_unique<cMemoryStream>(in);
    std::string best_name;
    for (const auto& [name, archiver] : m_methods) {
      auto candidate = std::make_unique<cMemoryStream>();
      if (archiver->Compress(in, *candidate) && candidate->GetSize() < best->GetSize()) {
        best = std::move(candidate);
        best_name = name;
      }
    }
    AppendAll(out, *best);
    method = best_name;
  } else {
    AppendAll(out, in);
  }
  return true;
}

bool cArchiver::Decompress(cStream& in, cStream& out, const std::string& method) {
  if (method.empty()) {
    AppendAll(out, in);
    return true;
  }
  auto it = m_methods.find(method);
  if (it == m_methods.end()) {
    LOG_ERROR_AT("source\\Archiver\\cArchiver", 70, "archiver method not found ");
    return false;
  }
  // An empty memory stream is what a method is given to fill: a caller's own empty one is
  // passed on as it is, so the unpacked bytes are not copied once more.
  auto* memory = dynamic_cast<cMemoryStream*>(&out);
  if (memory && memory->size == 0) {
    if (it->second->Decompress(in, out)) return true;
    memory->SetSize(0);
    return false;
  }
  cMemoryStream unpacked;
  if (!it->second->Decompress(in, unpacked)) return false;
  AppendAll(out, unpacked);
  return true;
}
