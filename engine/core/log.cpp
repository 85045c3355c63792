#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/win32_debug.h"

cLog::cLog() = default;
cLog::~cLog() = default;

void cLog::Init() {}

void cLog::Printf(const char* format, ...) {
  char buffer[1000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Write(buffer);
}

void cLog::Write(const std::string& message) {
  std::string m;
  switch (level) {
    case 1: m = "Warning: " + message; break;
    case 2: m = std::string(source_file) + "(" + std::to_string(source_line) + "): Error: " + message; break;
    case 3: m = std::string(source_file) + "(" + std::to_string(source_line) + "): PROGRAM ABORTING! " + message; break;
    default: m = message; break;
  }
  OutputDebugStringA((m + "\n").c_str());
  if (level == 3) throw message;
}
