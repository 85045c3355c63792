// Reads the crash dump files of the platform layer (format in platform/dbghelp.h) for tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test_support {
// Parses a crash dump held in memory into plain fields that a test can check. ReadCrashDump reads
// a fixed header, then the number of streams it announces, each a type, a size and a body decoded
// by type. The first mismatch stops the parse with a short reason in error and valid still false,
// though fields read before it stay filled.
struct DumpModule {
  uint64_t base = 0;
  uint64_t size = 0;
  std::string path;
};

struct CrashDump {
  bool valid = false;
  std::string error;
  uint32_t process_id = 0, thread_id = 0;
  bool has_exception = false;
  uint32_t code = 0, signal = 0;
  uint64_t address = 0;
  std::vector<uint64_t> parameters;
  bool has_registers = false;
  uint64_t rsp = 0, rip = 0, rbp = 0;
  uint64_t stack_start = 0;
  std::string stack;
  std::vector<DumpModule> modules;
  std::vector<uint32_t> threads;
  int memory_streams = 0;
};

inline CrashDump ReadCrashDump(const std::string& bytes) {
  CrashDump d;
  size_t at = 0;
  auto take = [&](void* out, size_t n) {
    // Comparing with the bytes left, rather than adding n to at, cannot overflow; a failed take
    // moves nothing.
    if (bytes.size() - at < n) return false;
    std::memcpy(out, bytes.data() + at, n);
    at += n;
    return true;
  };
  auto fail = [&](const char* why) {
    d.error = why;
    return d;
  };
  char magic[8];
  uint32_t version = 0, streams = 0;
  uint64_t time = 0;
  if (!take(magic, 8) || std::memcmp(magic, "BMDUMP\0\0", 8) != 0) return fail("magic");
  if (!take(&version, 4) || version != 1 || !take(&streams, 4) || !take(&d.process_id, 4) || !take(&d.thread_id, 4) ||
      !take(&time, 8))
    return fail("header");
  for (uint32_t i = 0; i < streams; ++i) {
    uint32_t type = 0, reserved = 0;
    uint64_t size = 0;
    // The size must be checked here, because substr would quietly shorten a body that runs past
    // the end.
    if (!take(&type, 4) || !take(&reserved, 4) || !take(&size, 8) || bytes.size() - at < size)
      return fail("stream header");
    const std::string body = bytes.substr(at, size);
    at += size;
    // Offsets count from the start of the body and are not bounds-checked, so each case tests the
    // size before it reads.
    auto u32 = [&](size_t off) {
      uint32_t v = 0;
      std::memcpy(&v, body.data() + off, 4);
      return v;
    };
    auto u64 = [&](size_t off) {
      uint64_t v = 0;
      std::memcpy(&v, body.data() + off, 8);
      return v;
    };
    switch (type) {
      case 1:  // exception
        if (size != 4 + 4 + 8 + 4 + 4 + 4 + 4 + 15 * 8) return fail("exception size");
        d.has_exception = true;
        d.code = u32(0);
        d.address = u64(8);
        d.signal = u32(20);
        // The body always has room for 15 parameters from offset 32; the count at offset 16 says
        // how many are used, and a larger one is capped.
        for (uint32_t p = 0; p < u32(16) && p < 15; ++p) d.parameters.push_back(u64(32 + 8 * p));
        break;
      case 2:  // registers: flags, eflags, 6 segments, reserved, then 17 registers
        if (size != 4 + 4 + 12 + 4 + 17 * 8) return fail("register size");
        d.has_registers = true;
        // The registers start after 24 bytes, 8 bytes each, so index 4 is at offset 56 and index
        // 16 at 152, the last of the 160 bytes.
        d.rsp = u64(24 + 4 * 8);
        d.rbp = u64(24 + 5 * 8);
        d.rip = u64(24 + 16 * 8);
        break;
      case 3:  // stack
        if (size < 8) return fail("stack size");
        d.stack_start = u64(0);
        d.stack = body.substr(8);
        break;
      case 4: {  // modules
        if (size < 4) return fail("module size");
        const uint32_t count = u32(0);
        size_t off = 4;
        for (uint32_t m = 0; m < count; ++m) {
          // An entry is 20 fixed bytes, then a path of the given length without a terminator; off
          // never passes size, so the subtraction cannot wrap.
          if (size - off < 20) return fail("module entry");
          DumpModule mod{u64(off), u64(off + 8), {}};
          const uint32_t length = u32(off + 16);
          off += 20;
          if (size - off < length) return fail("module path");
          mod.path = body.substr(off, length);
          off += length;
          d.modules.push_back(mod);
        }
        break;
      }
      case 5: {  // threads
        // The 64-bit factor matters: in 32 bits a count of 0x40000000 times 4 would wrap to 0 and
        // match a 4-byte body.
        if (size < 4 || size != 4 + 4ull * u32(0)) return fail("thread size");
        for (uint32_t t = 0; t < u32(0); ++t) d.threads.push_back(u32(4 + 4 * t));
        break;
      }
      case 6: ++d.memory_streams; break;
      default: return fail("stream type");
    }
  }
  if (at != bytes.size()) return fail("trailing bytes");
  d.valid = true;
  return d;
}
}  // namespace test_support
