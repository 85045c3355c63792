// Reading every entry of a pack: the engine opens the pack as a resource group and loads
// every resource (a "data" resource unpacks its "Zlib" blob into memory through the pack's
// sub-stream and the archiver), then unloads it; the peer reads the same blobs from the
// same file with pread and unpacks each with zlib's uncompress. Two packs: 50 MB of
// 256 KiB entries, and 8 MB of 4 KiB entries, where the cost per entry shows.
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
// Content that zlib shrinks about 2:1, like the textures and sounds of a game: runs and
// a small alphabet from a fixed generator.
std::string EntryData(uint32_t seed, size_t bytes) {
  std::string data(bytes, '\0');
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
Pack MakePack(const std::string& file, size_t pack_bytes, size_t entry_bytes) {
  formats::PackSpec spec;
  spec.types = {"data"};
  size_t stored = 0;
  for (uint32_t i = 0; stored < pack_bytes; ++i) {
    spec.names.push_back("bench\\" + file + "_" + std::to_string(i));
    spec.table.push_back({0, 0, 0, i, 1});
    spec.blobs.push_back(formats::ZlibBlob(EntryData(i, entry_bytes)));
    stored += spec.blobs.back().size();
  }
  Pack p;
  p.path = (std::filesystem::current_path() / file).string();
  const std::string bytes = formats::EncodePack(spec);
  test_support::WriteWholeFile(p.path, bytes);
  formats::PackContents contents;
  std::string error;
  formats::ReadPack(bytes, contents, error);
  p.entries = contents.table;
  p.unpacked = spec.blobs.size() * entry_bytes;
  return p;
}

const Pack& LargeEntries() {
  static const Pack pack = MakePack("bench_pack_256k", 50u << 20, 256u << 10);
  return pack;
}

const Pack& SmallEntries() {
  static const Pack pack = MakePack("bench_pack_4k", 8u << 20, 4u << 10);
  return pack;
}

void EngineReadAll(benchmark::State& state, const Pack& pack) {
  ResourceGroup group(pack.path);
  if (group.Resources().size() != pack.entries.size()) return state.SkipWithError("the pack did not open");
  for (auto _ : state) {
    for (cResource* resource : group.Resources()) {
      resource->AddRef();
      benchmark::DoNotOptimize(static_cast<cDataResource*>(resource)->Stream().buffer);
      resource->Release();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pack.unpacked));
}

void PeerUncompress(benchmark::State& state, const Pack& pack) {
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
  const auto goal = bench::Goal::AtMost(1.05);
  bench::RegisterPair(
      "pack_read_4k", "pack entries of 4 KiB vs pread + uncompress", goal, 0,
      [](benchmark::State& s) { EngineReadAll(s, SmallEntries()); },
      [](benchmark::State& s) { PeerUncompress(s, SmallEntries()); });
  bench::RegisterPair(
      "pack_read_256k", "pack entries of 256 KiB vs pread + uncompress", goal, 0,
      [](benchmark::State& s) { EngineReadAll(s, LargeEntries()); },
      [](benchmark::State& s) { PeerUncompress(s, LargeEntries()); });
});
}  // namespace
