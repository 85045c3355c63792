// Collects what the engine writes to the debugger output (every log line goes there)
// while the object lives.
#pragma once

#include <string>

#include "platform/testing_debug.h"

namespace test_support {
class CapturedLog {
 public:
  CapturedLog() {
    platform_testing::SetDebugOutputSink([this](const char* text) { m_text += text; });
  }
  ~CapturedLog() { platform_testing::SetDebugOutputSink(nullptr); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  const std::string& Text() const { return m_text; }
  bool Contains(const std::string& part) const { return m_text.find(part) != std::string::npos; }
  void Clear() { m_text.clear(); }

 private:
  std::string m_text;
};
}  // namespace test_support
