// Deliberate faults for the crash tests' child processes. They live in an anonymous
// namespace on purpose: the tests look for their names in stack traces exactly as
// "(anonymous namespace)::WriteThroughNull".
#pragma once

#include <stdexcept>

#define CRASH_FUNCTION __attribute__((noinline, no_sanitize("address", "undefined")))

namespace {
volatile bool g_keep_going = true;

CRASH_FUNCTION void WriteThroughNull() {
  int* volatile p = nullptr;
  *p = 42;
}
CRASH_FUNCTION int DivideByZero() {
  volatile int zero = 0;
  return 7 / zero;
}
// Overflows the stack; each frame keeps a live pad so the compiler cannot fold the recursion.
CRASH_FUNCTION int Recurse(int depth) {
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  if (!g_keep_going) return 0;
  return Recurse(depth + 1) + pad[0];
}
CRASH_FUNCTION void ThrowUncaught() { throw std::runtime_error("nobody catches this"); }
}  // namespace
