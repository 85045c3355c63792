/*
 * Starts a child process with an edited environment, talks to it over pipes and reads its CPU time
 * from /proc. Spawn returns a Child holding the read ends of up to two pipes. ReadLine and ReadAll
 * take text from such descriptors, and Finish reaps the process, closes them and resets the Child.
 * Finish therefore comes last: the pid and descriptors mean nothing after it, and a second call
 * returns -1 at once.
 */
#include "bench/process_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

extern char** environ;

namespace {
constexpr int kHookFd = 3;  // the hook's report descriptor in the child
}  // namespace

namespace bench {

double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Child Spawn(const std::vector<std::string>& argv, const EnvChanges& env, const SpawnOptions& options) {
  Child child;
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) vars[std::string(*e, size_t(eq - *e))] = eq + 1;
  }
  for (const auto& [name, value] : env) {
    if (value) vars[name] = *value;
    else vars.erase(name);
  }

  // -1 marks a pipe that was not asked for; the checks against 0 further down rely on it.
  int report[2] = {-1, -1}, output[2] = {-1, -1};
  if (options.preload_hook) {
    if (pipe2(report, O_CLOEXEC) != 0) return child;
    // Set after the caller's changes, so the hook is loaded even when `env` removes LD_PRELOAD.
    vars["LD_PRELOAD"] = FrameHookLibrary();
    vars["BENCH_HOOK_FD"] = std::to_string(kHookFd);
  }
  if (options.capture_output && pipe2(output, O_CLOEXEC) != 0) return child;

  std::vector<std::string> env_strings;
  for (const auto& [name, value] : vars) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp, args;
  // The pointers are taken only once env_strings is complete, because a growing vector would move
  // the strings and leave them dangling.
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings = argv;
  for (std::string& s : arg_strings) args.push_back(s.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output[1] >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (options.quiet_errors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (report[1] >= 0) posix_spawn_file_actions_adddup2(&actions, report[1], kHookFd);
  if (!options.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());

  pid_t pid = -1;
  // posix_spawn returns the error number itself and does not search PATH, so argv[0] has to be a
  // path.
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends: while one stays open, reading never reaches end of file
  // after the child exits.
  if (report[1] >= 0) close(report[1]);
  if (output[1] >= 0) close(output[1]);
  if (failed) {
    if (report[0] >= 0) close(report[0]);
    if (output[0] >= 0) close(output[0]);
    return child;
  }
  child.pid = pid;
  child.report = report[0];
  child.output = output[0];
  return child;
}

// Reads one byte at a time, so whatever follows the newline stays in the pipe for the next call.
// The deadline covers the whole line; a part of a line is dropped on timeout or end of file.
std::optional<std::string> ReadLine(int fd, double timeout) {
  std::string line;
  const double deadline = MonotonicSeconds() + timeout;
  for (;;) {
    const double left = deadline - MonotonicSeconds();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    // Rounded up to a whole millisecond: with 0.4 ms left, poll waits 1 ms instead of spinning on
    // a zero timeout.
    const int ready = poll(&p, 1, int(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char c;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;  // the child is gone
    if (c == '\n') return line;
    line += c;
  }
}

// Has no timeout: it blocks until the write ends are closed. A read error also ends it, with the
// text gathered so far.
std::string ReadAll(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;
    out.append(buffer, size_t(n));
  }
}

int Finish(Child& child, int signal, double timeout) {
  if (child.pid <= 0) return -1;
  if (signal) kill(child.pid, signal);
  int status = 0;
  int result = -1;
  const double deadline = MonotonicSeconds() + timeout;
  for (;;) {
    const pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) {
      // An exit code is passed on as it is; death by a signal gives 128 plus its number, so
      // SIGTERM (15) gives 143.
      result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (MonotonicSeconds() > deadline) {
      kill(child.pid, SIGKILL);
      // SIGKILL cannot be ignored, so this wait may block; it reaps the process so that no zombie
      // remains.
      waitpid(child.pid, &status, 0);
      break;
    }
    usleep(2000);
  }
  if (child.report >= 0) close(child.report);
  if (child.output >= 0) close(child.output);
  child = Child{};
  return result;
}

// Adds up the threads alive at the time of reading; -1 means that the process's task folder could
// not be opened.
double ProcessCpuSeconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return -1;
  double total = 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = tasks + "/" + entry->d_name + "/schedstat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) continue;  // the thread just ended
    unsigned long long on_cpu = 0;
    // The first schedstat field is time on the CPU in nanoseconds: 2500000000 adds 2.5 seconds.
    if (std::fscanf(f, "%llu", &on_cpu) == 1) total += double(on_cpu) * 1e-9;
    std::fclose(f);
  }
  closedir(dir);
  return total;
}

// The bench programs are built beside each other, the game one folder up.
std::string BenchFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  // readlink writes no terminating null, so the length comes from its result.
  std::string exe(path, size_t(n));
  return exe.substr(0, exe.rfind('/'));
}

std::string GameProgram() { return BenchFolder() + "/../brindlemarch"; }
std::string PeerWindowProgram() { return BenchFolder() + "/bench_peer_window"; }
std::string ProbeProgram() { return BenchFolder() + "/bench_probe"; }
std::string FrameHookLibrary() { return BenchFolder() + "/libbench_frame_hook.so"; }

}  // namespace bench
