/*
 * Writes messages to an optional text file and to the debugger output. The pending level and
 * source position, set before Write, choose the wording; level 3 ends by throwing. In the hard_log
 * mode the file is open only during each write, otherwise it stays open from InitWith to the
 * destructor. While the log works on its file, m_busy keeps any report made meanwhile out of the
 * file, which stops recursion.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "engine/core/config.h"
#include "engine/core/directory.h"
#include "engine/core/file_stream.h"
#include "engine/core/text.h"
#include "platform/win32_debug.h"

std::string LogTimeText() {
  // Built by hand rather than with strftime, so a language's time locale never changes it.
  static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  return text;
}

cLog::cLog() = default;

cLog::~cLog() {
  if (!enabled) return;
  m_busy = true;
  // In this mode no file is open between writes, so it is reopened for the closing line.
  if (hard_log) OpenForAppend();
  if (file) {
    const std::string closing = "\n======== " + short_name + " Log end: " + LogTimeText() + " ========\n";
    file->Write(closing.data(), static_cast<uint32_t>(closing.size()));
  }
  file.Reset();
  m_busy = false;
}

void cLog::Init() {
  cConfig* config = Singletone<cConfig>::Instance();
  // Copies: the texts live in the store's map.
  const std::string name = config->Get("short_name");
  const std::string log_text = config->Get("log");
  const std::string hard_log_text = config->Get("hard_log");
  const std::string directory = config->Get("log_directory");
  InitWith(name, log_text, hard_log_text, directory);
}

void cLog::InitWith(const std::string& short_name_, const std::string& log_text, const std::string& hard_log_text,
                    const std::string& log_directory) {
  // Closes a former log first; its handle shares reading only, so opening the same path again for
  // writing would fail.
  file.Reset();
  short_name = short_name_;
  enabled = ParseBool(log_text);
  hard_log = ParseBool(hard_log_text);
  m_busy = true;
  CreateDirectories(log_directory);
  path = short_name;
  if (enabled) {
    path = log_directory + "\\" + short_name + ".txt";
    file.Reset(new cFileStream(path, kFileOpenAlways, kFileReadWrite, kFileShareRead));
    if (!file->IsOpen()) file.Reset();
    if (file) {
      // kFileOpenAlways keeps the old contents, so they are cut here, which also puts the position
      // at the start.
      file->SetSize(0);
      const std::string opening = "======== " + short_name + " Log: " + LogTimeText() + " ========\n\n";
      file->Write(opening.data(), static_cast<uint32_t>(opening.size()));
    }
    // From here on each write reopens the file by its path.
    if (hard_log) file.Reset();
  }
  m_busy = false;
}

void cLog::Printf(const char* format, ...) {
  char buffer[1000];
  va_list args;
  va_start(args, format);
  // A text longer than 999 characters is cut to fit the buffer with its terminating zero.
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) buffer[0] = '\0';
  Write(buffer);
}

void cLog::Write(const std::string& message) {
  const int message_level = level;
  std::string m;
  std::string file_text;
  switch (message_level) {
    case 0:
      m = message;
      file_text = m + "\n";
      break;
    case 1:
      m = "Warning: " + message;
      file_text = "\n" + m + "!\n\n";
      break;
    case 2:
      m = std::string(source_file ? source_file : "") + "(" + std::to_string(source_line) + "): Error: " + message;
      file_text = "\n" + m + "!\n\n";
      break;
    case 3:
      m = std::string(source_file ? source_file : "") + "(" + std::to_string(source_line) + "): PROGRAM ABORTING! " +
          message;
      file_text = m + "\n";
      break;
    // Other levels leave file_text empty, so the message reaches only the debugger output.
    default: m = message; break;
  }
  if (!m_busy) {
    // A report made while the file is being written must not change the caller's
    // pending fields.
    const char* pending_file = source_file;
    const int pending_line = source_line;
    m_busy = true;
    WriteToFile(file_text);
    m_busy = false;
    // Opening the file can itself report an error and set these fields, so the caller's values are
    // put back.
    level = message_level;
    source_file = pending_file;
    source_line = pending_line;
  }
  OutputDebugStringA((m + "\n").c_str());
  // Thrown last, once the text has been put out; what is thrown is the bare message as a
  // std::string, without the prefix.
  if (message_level == 3) throw message;
}

void cLog::OpenForAppend() {
  file.Reset(new cFileStream(path, kFileOpenAlways, kFileReadWrite, kFileShareRead));
  if (!file->IsOpen()) {
    file.Reset();
    return;
  }
  // Opening puts the position at 0, where a write would overwrite the log's beginning.
  file->Seek(0, kSeekEnd);
}

void cLog::WriteToFile(const std::string& text) {
  if (!enabled) return;
  if (hard_log) OpenForAppend();
  if (file && !text.empty()) file->Write(text.data(), static_cast<uint32_t>(text.size()));
  // Closing after each message means that no log file stays open if the program dies later.
  if (hard_log) file.Reset();
}
