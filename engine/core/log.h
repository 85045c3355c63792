// The engine's diagnostic channel. Stand-in until the file-backed log lands: same
// interface and decoration, written to the debugger output only.
#pragma once

#include <string>

#include "engine/core/singleton.h"

class cLog : public Singletone<cLog> {
 public:
  cLog();
  ~cLog() override;

  void Init();
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Write(const std::string& message);

  std::string short_name;
  bool enabled = false;
  bool hard_log = false;
  std::string path;

  // Pending fields of the next message; callers always set level themselves.
  int level = 0;
  const char* source_file = "";
  int source_line = 0;
};

#define LOG_AT_LEVEL_(lvl, ...)                      \
  do {                                               \
    cLog* log_ = Singletone<cLog>::Instance();       \
    log_->level = (lvl);                             \
    log_->source_file = __FILE__;                    \
    log_->source_line = __LINE__;                    \
    log_->Printf(__VA_ARGS__);                       \
  } while (0)

// For reports whose source text and line are fixed (they appear in logs that tools and
// people read), rather than taken from this build's own file and line.
#define LOG_ERROR_AT(file, line, ...)                \
  do {                                               \
    cLog* log_ = Singletone<cLog>::Instance();       \
    log_->level = 2;                                 \
    log_->source_file = (file);                      \
    log_->source_line = (line);                      \
    log_->Printf(__VA_ARGS__);                       \
  } while (0)

#define LOG_MESSAGE(...) LOG_AT_LEVEL_(0, __VA_ARGS__)
#define LOG_WARNING(...) LOG_AT_LEVEL_(1, __VA_ARGS__)
#define LOG_ERROR(...) LOG_AT_LEVEL_(2, __VA_ARGS__)
#define LOG_FATAL(...) LOG_AT_LEVEL_(3, __VA_ARGS__)
