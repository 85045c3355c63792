// Process-level services: named mutexes that are seen by every process of the user,
// the program's own file name, and the shut-down signals.
#pragma once

#include <string>

#include "platform/win32_types.h"

// A named mutex is a lock file in the per-user runtime folder ($XDG_RUNTIME_DIR, else a
// private folder under /tmp), held with flock. The first process to create a name holds
// it; a later CreateMutexA of the same name, in any process of the user, returns a handle
// with the last error ERROR_ALREADY_EXISTS. The lock goes with the last handle or with the
// process, however it ends. An unnamed mutex is private to the process.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name);

// The program file's full path in backslash form, like every path on the engine side,
// and its length. Only the program itself (module null) is known. A too small buffer (the
// terminator counts) gets the truncated, terminated path, the return value is the size
// and the last error ERROR_INSUFFICIENT_BUFFER. 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size);

HINSTANCE GetModuleHandleA(LPCSTR module_name);

namespace platform {
// A named mutex as CreateMutexA makes it, with the same results, but with its lock file in
// `folder` (an engine path to an existing folder) rather than in the runtime folder. Copies
// of a program that share a folder of files put their lock among those files, so any two
// that would write the same files see each other, whatever their environment says about
// runtime folders; copies with folders of their own do not.
HANDLE CreateMutexInFolder(LPCSTR folder, LPCSTR name);

// The program file's full path in backslash form, whatever its length; empty, with the
// last error set, when the system does not tell it.
std::string ProgramPath();
// SIGTERM and SIGINT do not end the process: the message queue turns them into WM_QUIT, so
// the normal shut-down runs. The queue installs the handlers when it is first used.
void InstallQuitSignalHandlers();
}  // namespace platform
