// Collects what the log sends to the debugger output while the object lives.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/testing/debug.h"

namespace test_support {
class LogCapture {
 public:
  LogCapture() {
    // The sink holds this object's address, which is why the class can't be copied and the
    // destructor takes the sink out. The lock lets text arrive from another thread while a test
    // reads.
    platform_testing::SetDebugOutputSink([this](const char* text) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_text += text;
    });
  }
  ~LogCapture() { platform_testing::SetDebugOutputSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Text() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
  }
  // Text() takes the mutex, so it must not be held here.
  bool Contains(const std::string& part) { return Text().find(part) != std::string::npos; }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text.clear();
  }

 private:
  std::mutex m_mutex;
  std::string m_text;
};
}  // namespace test_support
