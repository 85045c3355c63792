// The reporter is installed by a static initialiser, before the program's entry point runs,
// and removed again at process exit. The program refers to CrashHandler::installed so that
// this file is linked in.
#include "engine/core/crash/crash_handler.h"

namespace {
struct RemoveAtExit {
  ~RemoveAtExit() { CrashHandler::SetFilter(nullptr); }
} g_remove_at_exit;
}  // namespace

const bool CrashHandler::installed = CrashHandler::Install();
