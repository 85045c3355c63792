// Test capture of the debugger output; an empty sink restores standard error.
#pragma once

#include <functional>
#include <string>

namespace platform_testing {
using DebugOutputSink = std::function<void(const char*)>;
void SetDebugOutputSink(DebugOutputSink sink);
}  // namespace platform_testing
