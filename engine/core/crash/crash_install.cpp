// A program that refers to CrashHandler::installed gets the reporter installed by a static
// initialiser, before its entry point runs. The game calls CrashHandler::Install at the start
// of its entry point instead: a static library member that nothing names is never linked in.
#include "engine/core/crash/crash_handler.h"

const bool CrashHandler::installed = CrashHandler::Install();
