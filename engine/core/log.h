// The engine's one diagnostic channel: every message goes to the log file in the per-user
// log directory and to the debugger output. Levels: 0 message, 1 warning, 2 error with
// source file and line, 3 fatal (written, then a std::string with the message is thrown).
#pragma once

#include <string>

#include "engine/core/singleton.h"
#include "engine/core/smart_pointers.h"

class cFileStream;

class cLog : public Singletone<cLog> {
 public:
  cLog();
  // Writes the closing line when logging is on, then closes the file.
  ~cLog() override;

  // Reads "short_name", "log", "hard_log" and "log_directory" from the configuration
  // store (which must be loaded), creates the log directory and truncates the file.
  // Logging is on only when "log" is exactly "1" or "true"; the same for "hard_log".
  // Messages before Init reach only the debugger output.
  void Init();
  // The same with the settings given directly (tests, tools): "log" and "hard_log" texts
  // are true only when exactly "1" or "true".
  void InitWith(const std::string& short_name_, const std::string& log_text, const std::string& hard_log_text,
                const std::string& log_directory);

  // Formats at most 999 characters (a longer text is cut) and passes them to Write.
  // The format must be the caller's own fixed text, never outside input.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Decorates by the pending level, writes the file and the debugger output; level 3
  // then throws the undecorated message as a std::string.
  void Write(const std::string& message);

  std::string short_name;
  bool enabled = false;
  bool hard_log = false;
  std::string path;
  OwnedPtr<cFileStream> file;  // null when logging is off, and between messages with hard_log

  // Pending fields of the next message; they keep their values, so callers always set level.
  int level = 0;
  const char* source_file = "";
  int source_line = 0;

 private:
  void OpenForAppend();
  void WriteToFile(const std::string& text);

  // Set while the log works on its own file: a report made meanwhile (the file layer
  // reporting that the log file cannot be opened) goes to the debugger output only,
  // instead of re-entering the file writing without end.
  bool m_busy = false;
};

// "Www Mmm dd hh:mm:ss yyyy" in local time, English names, day of month zero-padded.
std::string LogTimeText();

#define LOG_AT_LEVEL_(lvl, ...)                \
  do {                                         \
    cLog* log_ = Singletone<cLog>::Instance(); \
    log_->level = (lvl);                       \
    log_->source_file = __FILE__;              \
    log_->source_line = __LINE__;              \
    log_->Printf(__VA_ARGS__);                 \
  } while (0)

// For reports whose source text and line are fixed (they appear in logs that tools and
// people read), rather than taken from this build's own file and line.
#define LOG_ERROR_AT(file, line, ...)          \
  do {                                         \
    cLog* log_ = Singletone<cLog>::Instance(); \
    log_->level = 2;                           \
    log_->source_file = (file);                \
    log_->source_line = (line);                \
    log_->Printf(__VA_ARGS__);                 \
  } while (0)

#define LOG_MESSAGE(...) LOG_AT_LEVEL_(0, __VA_ARGS__)
#define LOG_WARNING(...) LOG_AT_LEVEL_(1, __VA_ARGS__)
#define LOG_ERROR(...) LOG_AT_LEVEL_(2, __VA_ARGS__)
#define LOG_FATAL(...) LOG_AT_LEVEL_(3, __VA_ARGS__)
