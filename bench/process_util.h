// Starting the programs the process benchmarks measure, reading what the frame hook
// reports, and the CPU time a process has used.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

double MonotonicSeconds();

// Environment changes for a child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

struct Child {
  pid_t pid = -1;
  int report = -1;  // read end of the descriptor the child knows as BENCH_HOOK_FD
  int output = -1;  // read end of the child's standard output, when captured
};

struct SpawnOptions {
  bool preload_hook = false;    // LD_PRELOAD the frame hook; BENCH_HOOK_FD is set
  bool capture_output = false;  // otherwise the output goes to /dev/null
  bool quiet_errors = true;     // standard error to /dev/null
  std::string directory;        // working directory; empty: the current one
};

// Starts argv[0] with the current environment changed by `env`. pid is -1 on failure.
Child Spawn(const std::vector<std::string>& argv, const EnvChanges& env, const SpawnOptions& options);

// The next line from fd (without its newline) within `timeout` seconds.
std::optional<std::string> ReadLine(int fd, double timeout);
// Everything until end of file.
std::string ReadAll(int fd);

// Sends `signal` (when not 0), waits up to `timeout` seconds for the exit, then kills.
// The exit status, or -1 when it had to be killed.
int Finish(Child& child, int signal, double timeout);

// CPU time of every thread of the process, in seconds (precise to the nanosecond).
double ProcessCpuSeconds(pid_t pid);

// Paths of the programs built beside the benchmarks.
std::string GameProgram();
std::string PeerWindowProgram();
std::string ProbeProgram();
std::string FrameHookLibrary();

}  // namespace bench
