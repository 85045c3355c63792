#include "platform/win32_debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/internal/hooks.h"

namespace {
// There is no debugger to listen on Linux: the output goes to standard error only when
// BRINDLEMARCH_DEBUG_OUTPUT asks for it.
bool WantedByEnvironment() {
  const char* v = std::getenv("BRINDLEMARCH_DEBUG_OUTPUT");
  return v && *v && std::strcmp(v, "0") != 0;
}
}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  if (const platform::hooks::DebugOutput* hooks = platform::hooks::g_debug_output; hooks && hooks->output(text)) return;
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
