// Shared pieces of the libFuzzer targets: the process set-up every target needs, streams
// over the fuzzer's bytes, and "touching" what a reader produced, so that a record the
// reader left out of range or half-built is read in full under the sanitizers.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/memory_stream.h"

namespace fuzz {

inline volatile uint32_t g_touch_sink;

// Every byte is read (out-of-range bytes show under AddressSanitizer) and decides a branch
// (so that a byte nobody wrote shows under Valgrind's memcheck in the replay builds). Not
// instrumented for coverage, nor inlined into code that is: the loop teaches the fuzzer
// nothing, and tracing each byte's comparison made touching a large mesh or picture the
// slowest part of a run.
__attribute__((no_sanitize("coverage"), noinline)) inline void Touch(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i)
    if (p[i] == 0x5A) g_touch_sink = g_touch_sink + 1;
}
inline void Touch(const std::string& s) { Touch(s.data(), s.size()); }
// A list of strings by their characters: a string object's own bytes (its unused inline
// buffer) are never written and would show as uninitialised.
inline void Touch(const std::vector<std::string>& v) {
  for (const std::string& s : v) Touch(s);
}
template <class T, class Allocator>
inline void Touch(const std::vector<T, Allocator>& v) {
  static_assert(std::is_trivially_copyable_v<T>, "touch a list of objects by their members");
  Touch(v.data(), v.size() * sizeof(T));
}

// A memory stream holding the bytes, rewound.
inline cMemoryStream* NewMemoryStream(const uint8_t* data, size_t size) {
  auto* s = new cMemoryStream();
  if (size) s->Write(data, static_cast<uint32_t>(size));
  s->Seek(0, 0);
  return s;
}

// One private folder per process, also XDG_DATA_HOME, so that what a reader opens or
// writes stays away from the user's files. The working directory is left alone: the
// fuzzer reads and writes its corpus and findings relative to it.
inline const std::filesystem::path& WorkDirectory() {
  // Never destroyed: the exit handler below still needs it after static destruction.
  static const std::filesystem::path& dir = *new std::filesystem::path([] {
    std::string pattern = (std::filesystem::temp_directory_path() / "brindlemarch-fuzz-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (!made) {
      std::perror("fuzz: no private temporary folder");
      std::abort();
    }
    const std::filesystem::path p = made;
    std::filesystem::create_directories(p / "xdg");
    setenv("XDG_DATA_HOME", (p / "xdg").c_str(), 1);
    // Removed when the fuzzer exits normally; a crash leaves it for inspection.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(WorkDirectory(), ec);
    });
    return p;
  }());
  return dir;
}

// Writes the bytes as a whole file (replacing it).
inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
