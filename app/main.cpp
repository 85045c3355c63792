// Program entry: the crash handler and the signals first, then the start-up, the main loop
// and the shut-down of app/program.cpp.
#include "app/program.h"
#include "engine/core/crash/crash_handler.h"
#include "platform/win32_process.h"

int main(int argc, char** argv) {
  // First of all, so that every later fault of the start-up is reported too.
  CrashHandler::Install();
  // A SIGTERM during start-up waits for the loop, which ends normally and saves.
  platform::InstallQuitSignalHandlers();
  const program::StartResult started = program::StartUp(argc, argv);
  if (!started.run) return started.exit_code;
  return program::RunAndShutDown();
}
