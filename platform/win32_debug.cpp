#include "platform/win32_debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/testing/debug.h"

namespace {
std::mutex g_sink_mutex;
platform_testing::DebugOutputSink g_sink;

// There is no debugger to listen on Linux: the output goes to standard error only when
// BRINDLEMARCH_DEBUG_OUTPUT asks for it.
bool WantedByEnvironment() {
  const char* v = std::getenv("BRINDLEMARCH_DEBUG_OUTPUT");
  return v && *v && std::strcmp(v, "0") != 0;
}
}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  {
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    if (g_sink) {
      g_sink(text);
      return;
    }
  }
  static const bool wanted = WantedByEnvironment();
  if (wanted) std::fputs(text, stderr);
}

BOOL IsDebuggerPresent() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0 ? TRUE : FALSE;
  }
  return FALSE;
}

namespace platform_testing {
void SetDebugOutputSink(DebugOutputSink sink) {
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  g_sink = std::move(sink);
}
}  // namespace platform_testing
