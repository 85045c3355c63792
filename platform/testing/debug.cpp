/*
 * Passes debug text to a sink chosen by a test; one mutex is held during both the call and the
 * swap, so a sink must not set another from inside itself.
 */
#include "platform/testing/debug.h"

#include <mutex>

#include "platform/internal/hooks.h"

namespace {
std::mutex g_sink_mutex;
platform_testing::DebugOutputSink g_sink;

bool Output(const char* text) {
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  if (!g_sink) return false;
  g_sink(text);
  return true;
}

constexpr platform::hooks::DebugOutput kHooks{&Output};
[[maybe_unused]] const bool g_installed = (platform::hooks::g_debug_output = &kHooks, true);
}  // namespace

namespace platform_testing {
void SetDebugOutputSink(DebugOutputSink sink) {
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  g_sink = std::move(sink);
}
}  // namespace platform_testing
