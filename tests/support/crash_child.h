// Runs this test executable again as a child process, so that a test can crash it on purpose.
// The child runs one (usually DISABLED_) test case, chosen by a gtest filter, with the given
// environment added; its standard output is discarded, its standard error is kept.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace test_support {
struct ChildResult {
  bool started = false;
  bool timed_out = false;
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
};

// The sanitizers install fatal-signal handlers of their own; the child leaves those signals to
// the crash handlers under test. A crashed child ends through _exit, so no leak check runs.
inline std::string CrashChildSanitizerOptions() {
  const char* old = std::getenv("ASAN_OPTIONS");
  std::string options = old ? old : "";
  if (!options.empty()) options += ":";
  options +=
      "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:handle_sigtrap=0:"
      "detect_leaks=0";
  return options;
}

// Starts a program with args (args[0] is its path) and the environment of this process with
// overrides; its standard output goes to stdout_file (or /dev/null), its standard error to
// stderr_file when one is given. The process id, or -1 when it could not be started.
inline pid_t StartChild(std::vector<std::string> args,
                        const std::vector<std::pair<std::string, std::string>>& overrides,
                        const std::filesystem::path& working_directory = {},
                        const std::filesystem::path& stdout_file = {}, const std::filesystem::path& stderr_file = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [key, value] : overrides) replaced |= entry.rfind(key + "=", 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [key, value] : overrides) env.push_back(key + "=" + value);

  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_file.empty()) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  else posix_spawn_file_actions_addopen(&actions, 1, stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!stderr_file.empty())
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!working_directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for a started child; one that is still running after timeout_seconds is killed.
inline ChildResult WaitChild(pid_t pid, int timeout_seconds = 60) {
  ChildResult result;
  if (pid <= 0) return result;
  result.started = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timed_out = true;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// Runs program (a copy or link of this test executable) with one test case.
// Its standard error goes to stderr_file when one is given.
inline ChildResult RunTestChild(const std::string& exe, const std::string& test_name,
                                const std::vector<std::pair<std::string, std::string>>& extra_env,
                                const std::filesystem::path& working_directory = {},
                                const std::filesystem::path& stderr_file = {}, int timeout_seconds = 60) {
  std::vector<std::pair<std::string, std::string>> overrides = extra_env;
  overrides.emplace_back("ASAN_OPTIONS", CrashChildSanitizerOptions());
  // The child's debugger output is read from its standard error.
  overrides.emplace_back("BRINDLEMARCH_DEBUG_OUTPUT", "1");
  const pid_t pid = StartChild(
      {exe, "--gtest_filter=" + test_name, "--gtest_also_run_disabled_tests", "--gtest_catch_exceptions=0"}, overrides,
      working_directory, {}, stderr_file);
  return WaitChild(pid, timeout_seconds);
}

inline std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

inline ChildResult RunSelfAsChild(const std::string& test_name,
                                  const std::vector<std::pair<std::string, std::string>>& extra_env,
                                  const std::filesystem::path& working_directory = {}, int timeout_seconds = 60) {
  return RunTestChild(SelfPath(), test_name, extra_env, working_directory, {}, timeout_seconds);
}

inline std::string ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace test_support
