// Reading every entry of a 50 MB pack: the engine opens the pack as a resource group
// and loads every resource (a "data" resource unpacks its "Zlib" blob into memory
// through the pack's sub-stream and the archiver), then unloads it; the peer reads the
// same blobs from the same file with pread and unpacks each with zlib's uncompress.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bench/bench_pairs.h"
#include "engine/core/resource_group.h"
#include "engine/core/resource_manager.h"
#include "tests/support/byte_writer.h"
#include "tools/formats/pack.h"

namespace {
constexpr size_t kPackBytes = 50u << 20;
constexpr size_t kEntryBytes = 256u << 10;  // unpacked

// Content that zlib shrinks about 2:1, like the textures and sounds of a game: runs and
// a small alphabet from a fixed generator.
std::string EntryData(uint32_t seed) {
  std::string data(kEntryBytes, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < data.size();) {
    x = x * 1664525u + 1013904223u;
    const size_t run = 1 + (x >> 29);
    const char c = static_cast<char>('a' + ((x >> 16) % 23));
    for (size_t k = 0; k < run && i < data.size(); ++k) data[i++] = c;
  }
  return data;
}

struct Pack {
  std::string path;
  std::vector<formats::PackFileEntry> entries;
  size_t unpacked = 0;
};

// Written once per run into the working directory (scripts/bench runs in a scratch one).
const Pack& BenchPack() {
  static const Pack pack = [] {
    formats::PackSpec spec;
    spec.types = {"data"};
    size_t stored = 0;
    for (uint32_t i = 0; stored < kPackBytes; ++i) {
      spec.names.push_back("bench\\entry_" + std::to_string(i));
      spec.table.push_back({0, 0, 0, i, 1});
      spec.blobs.push_back(formats::ZlibBlob(EntryData(i)));
      stored += spec.blobs.back().size();
    }
    Pack p;
    p.path = (std::filesystem::current_path() / "bench_pack").string();
    const std::string bytes = formats::EncodePack(spec);
    test_support::WriteWholeFile(p.path, bytes);
    formats::PackContents contents;
    std::string error;
    formats::ReadPack(bytes, contents, error);
    p.entries = contents.table;
    p.unpacked = spec.blobs.size() * kEntryBytes;
    return p;
  }();
  return pack;
}

void EngineReadAll(benchmark::State& state) {
  ResourceGroup group(BenchPack().path);
  if (group.Resources().size() != BenchPack().entries.size()) return state.SkipWithError("the pack did not open");
  for (auto _ : state) {
    for (cResource* resource : group.Resources()) {
      resource->AddRef();
      benchmark::DoNotOptimize(static_cast<cDataResource*>(resource)->Stream().buffer);
      resource->Release();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BenchPack().unpacked));
}

void PeerUncompress(benchmark::State& state) {
  const Pack& pack = BenchPack();
  const int fd = open(pack.path.c_str(), O_RDONLY);
  if (fd < 0) return state.SkipWithError("the pack did not open");
  std::vector<uint8_t> blob, unpacked;
  for (auto _ : state) {
    for (const auto& e : pack.entries) {
      blob.resize(e.size);
      if (pread(fd, blob.data(), e.size, e.offset) != static_cast<ssize_t>(e.size)) {
        state.SkipWithError("short read");
        break;
      }
      uLongf n = blob[0] | blob[1] << 8 | blob[2] << 16 | uLongf{blob[3]} << 24;
      unpacked.resize(n);
      if (uncompress(unpacked.data(), &n, blob.data() + 4, e.size - 4) != Z_OK) {
        state.SkipWithError("uncompress failed");
        break;
      }
      benchmark::DoNotOptimize(unpacked.data());
    }
  }
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pack.unpacked));
}

const bench::PairRegistration registration([] {
  bench::RegisterPair("pack_read", 0, EngineReadAll, PeerUncompress);
});
}  // namespace
