// Bulk memory: what reads as zero when memory comes back, that buffers are whole and
// apart, and how much freed memory is kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/bulk_memory.h"

using platform::AllocateBulk;
using platform::FreeBulk;

namespace {
constexpr size_t KiB = 1024, MiB = 1024 * 1024;

bool AllBytes(const void* p, size_t n, uint8_t value) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != value) return false;
  return true;
}

struct SizeCase {
  const char* kind;
  size_t size;
  bool bulk;  // not from the heap: a freed buffer comes back to the next of its size
};

const SizeCase kSizes[] = {
    {"heap", 1000, false},
    {"smallest class", 256 * KiB, true},
    {"between two classes", 300 * KiB, true},
    {"three-byte class", 768 * KiB, true},
    {"largest class", 1536 * KiB, true},
    {"past the largest class", 1536 * KiB + 1, true},
    {"whole huge pages", 4 * MiB, true},
    {"huge pages and a tail", 3 * MiB + 1, true},
};

class BulkMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::TrimBulkCache(); }
  void TearDown() override { platform::TrimBulkCache(); }
};
}  // namespace

TEST_F(BulkMemoryTest, ZeroedBuffersReadZeroAlsoWhenTheirMemoryComesBackWritten) {
  for (const SizeCase& c : kSizes) {
    void* first = AllocateBulk(c.size, true);
    ASSERT_TRUE(AllBytes(first, c.size, 0)) << c.kind;
    std::memset(first, 0xA5, c.size);
    FreeBulk(first, c.size);
    void* again = AllocateBulk(c.size, true);
    if (c.bulk) {
      EXPECT_EQ(again, first) << c.kind << ": the freed buffer is used again";
    }
    EXPECT_TRUE(AllBytes(again, c.size, 0)) << c.kind;
    FreeBulk(again, c.size);
  }
}

TEST_F(BulkMemoryTest, BuffersAreWholeAndApart) {
  // Several live buffers of each size, each filled with its own byte: a block shorter
  // than its buffer, or two buffers sharing bytes, shows as a wrong byte.
  struct Live {
    uint8_t* p;
    size_t size;
    uint8_t value;
  };
  std::vector<Live> live;
  uint8_t value = 1;
  for (const SizeCase& c : kSizes) {
    for (int i = 0; i < 5; ++i, ++value) {
      auto* p = static_cast<uint8_t*>(AllocateBulk(c.size, false));
      std::memset(p, value, c.size);
      live.push_back({p, c.size, value});
    }
  }
  for (const Live& l : live) EXPECT_TRUE(AllBytes(l.p, l.size, l.value)) << l.size << " bytes";
  for (const Live& l : live) FreeBulk(l.p, l.size);
}

TEST_F(BulkMemoryTest, LargeBuffersStartOnHugePageBoundaries) {
  for (size_t size : {2 * MiB, 3 * MiB + 1, 9 * MiB}) {
    void* p = AllocateBulk(size, false);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (2 * MiB), 0u) << size;
    FreeBulk(p, size);
  }
  // Blocks of a class lie at multiples of their size inside an aligned chunk.
  void* block = AllocateBulk(256 * KiB, false);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (256 * KiB), 0u);
  FreeBulk(block, 256 * KiB);
}

TEST_F(BulkMemoryTest, FewFreedMappingsAreKept) {
  std::vector<void*> buffers;
  for (int i = 0; i < 6; ++i) buffers.push_back(AllocateBulk(4 * MiB, false));
  for (void* p : buffers) FreeBulk(p, 4 * MiB);
  EXPECT_EQ(platform::BulkCache().mappings, 4u) << "at most four";
  EXPECT_EQ(platform::BulkCache().bytes, 16 * MiB);

  // A larger one makes room by giving up the oldest, within 24 MiB in all.
  void* big = AllocateBulk(16 * MiB, false);
  FreeBulk(big, 16 * MiB);
  EXPECT_EQ(platform::BulkCache().mappings, 3u);
  EXPECT_EQ(platform::BulkCache().bytes, 24 * MiB);

  // One larger than the whole allowance is not kept at all.
  void* huge = AllocateBulk(32 * MiB, false);
  FreeBulk(huge, 32 * MiB);
  EXPECT_EQ(platform::BulkCache().bytes, 24 * MiB);

  // A buffer of a kept size takes its mapping; another size maps afresh.
  void* reused = AllocateBulk(16 * MiB, true);
  EXPECT_EQ(reused, big);
  EXPECT_EQ(platform::BulkCache().bytes, 8 * MiB);
  void* other = AllocateBulk(6 * MiB, false);
  EXPECT_EQ(platform::BulkCache().bytes, 8 * MiB);
  FreeBulk(reused, 16 * MiB);
  FreeBulk(other, 6 * MiB);

  platform::TrimBulkCache();
  EXPECT_EQ(platform::BulkCache().mappings, 0u);
  EXPECT_EQ(platform::BulkCache().bytes, 0u);
}
