// Work that must grow linearly with the number of items, measured at two sizes ten times
// apart: the row is the cost per item at the larger size over the cost per item at the
// smaller one, so 1 is linear and 10 is quadratic.
//
// - Device objects: after a device loss or a mode change the render system releases every
//   device object and restores it again; here the objects do nothing themselves, so only
//   the registry's walk is timed.
// - "-pack": a group directory of N small files scanned, written as a pack file and let go
//   again, as the "-pack" command does for the game's groups.
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/bench_pairs.h"
#include "bench/process_util.h"
#include "engine/core/archiver.h"
#include "engine/core/file_stream.h"
#include "engine/core/resource_group.h"
#include "engine/core/resource_manager.h"
#include "engine/render/device_object.h"

namespace {
using bench::Measurement;

double PerItemRatio(const Measurement& large, const Measurement& small) {
  return (large.real_ms / large.counters.at("items")) / (small.real_ms / small.counters.at("items"));
}

// ---- Device objects ----
struct IdleDeviceObject final : DeviceObject {
  void Release() override { ++released; }
  void Restore() override { ++restored; }
  int released = 0;
  int restored = 0;
};

Measurement ReleaseRestore(size_t count) {
  Measurement m;
  if (!DeviceObjects().empty()) {
    m.error = "other device objects exist";
    return m;
  }
  std::vector<std::unique_ptr<IdleDeviceObject>> objects;
  objects.reserve(count);
  for (size_t i = 0; i < count; ++i) objects.push_back(std::make_unique<IdleDeviceObject>());
  // Short walks are repeated until the time is long enough to read well.
  int walks = 0;
  const double start = bench::MonotonicSeconds();
  double elapsed = 0;
  do {
    ReleaseDeviceObjects();
    RestoreDeviceObjects();
    ++walks;
    elapsed = bench::MonotonicSeconds() - start;
  } while (elapsed < 0.2);
  if (objects.front()->released != walks || objects.back()->restored != walks) m.error = "an object was skipped";
  m.real_ms = m.cpu_ms = elapsed * 1000 / walks;
  m.counters["items"] = double(count);
  // Newest first: the cheapest order for a list that searches from the front.
  while (!objects.empty()) objects.pop_back();
  return m;
}

// ---- "-pack" ----
// A group tree of `entries` files of 256 to 1024 bytes, 100 to a folder, made once.
std::string GroupTree(size_t entries) {
  // Relative, as the game names its groups.
  const std::filesystem::path root = "pack_group_" + std::to_string(entries);
  const std::filesystem::path complete = root.string() + ".complete";  // outside the group
  if (std::filesystem::exists(complete)) return root.string();
  uint32_t x = 12345;
  for (size_t i = 0; i < entries; ++i) {
    const std::filesystem::path folder = root / ("folder_" + std::to_string(i / 100));
    if (i % 100 == 0) std::filesystem::create_directories(folder);
    std::ofstream out(folder / ("entry_" + std::to_string(i) + ".dat"), std::ios::binary);
    x = x * 1664525u + 1013904223u;
    const size_t size = 256 + (x >> 21) % 768;
    std::string data(size, ' ');
    for (size_t k = 0; k < size; ++k) {
      x = x * 1664525u + 1013904223u;
      data[k] = char('a' + (x >> 28));
    }
    out << data;
  }
  std::ofstream(complete) << "";
  return root.string();
}

Measurement WritePack(size_t entries) {
  Measurement m;
  const std::string tree = GroupTree(entries);
  const std::string pack = tree + ".pack";
  const double start = bench::MonotonicSeconds();
  size_t found = 0;
  bool written = false;
  {
    ResourceGroup group(tree);
    found = group.Resources().size();
    cSafeFileStream out(pack);
    group.WritePack(out, kArchiveDefaultMethod);
    written = out.Commit();
  }
  const double elapsed = bench::MonotonicSeconds() - start;
  if (found != entries) m.error = "the group has " + std::to_string(found) + " entries";
  if (!written) m.error = "the pack was not written";
  m.real_ms = m.cpu_ms = elapsed * 1000;
  m.counters["items"] = double(entries);
  return m;
}

const bench::PairRegistration registration([] {
  // The resource manager registers the "xml" and "data" kinds that the scan creates.
  Singletone<cResourceManager>::Instance();

  bench::Pair objects;
  objects.name = "device_objects";
  objects.engine = [] { return ReleaseRestore(100000); };
  objects.peer = [] { return ReleaseRestore(10000); };
  objects.rows.push_back(
      {"device objects release+restore, per object at 100,000 vs 10,000", "x", bench::Goal::AtMost(1.3), PerItemRatio});
  bench::AddPair(std::move(objects));

  bench::Pair pack;
  pack.name = "pack_command";
  // Sizes where a cost that grows with the square of the entries outweighs the reading and
  // compressing of each entry at the larger one.
  pack.engine = [] { return WritePack(40000); };
  pack.peer = [] { return WritePack(4000); };
  pack.rows.push_back({"-pack, per entry at 40,000 vs 4,000", "x", bench::Goal::AtMost(1.3), PerItemRatio});
  bench::AddPair(std::move(pack));
});
}  // namespace
