// The entry of every test executable. Tests run headless, whatever the caller's environment
// says, and each test runs in a process of its own: the engine's singletons, its window class
// and its main loop last as long as the process, as in the program, so a second engine test
// in one process would meet the first one's engine.
//
// CTest starts every test by itself. Run by hand with more than one test selected, the
// executable lists the selected tests and starts itself once for each of them, one after the
// other, with the same arguments; it prints each child's output when the test fails, and a
// summary. BRINDLEMARCH_TEST_ONE_PROCESS=1 runs the selected tests in this process instead
// (the children get it too).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kOneProcess = "BRINDLEMARCH_TEST_ONE_PROCESS";

struct ChildRun {
  bool started = false;
  int status = 0;
  std::string output;  // standard output and error together
};

// Runs this executable with args, its standard output caught, and its standard error too
// unless keep_errors leaves that on ours.
ChildRun RunSelf(const std::vector<std::string>& args, bool keep_errors = false) {
  ChildRun run;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return run;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(ends[0]);
    close(ends[1]);
    return run;
  }
  if (pid == 0) {
    dup2(ends[1], STDOUT_FILENO);
    if (!keep_errors) dup2(ends[1], STDERR_FILENO);
    setenv(kOneProcess, "1", 1);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(ends[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got > 0) {
      run.output.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(ends[0]);
  while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
  }
  run.started = true;
  return run;
}

// The full names of the tests the arguments select, as --gtest_list_tests prints them:
// "Suite." lines, then the suite's tests indented by two spaces, either perhaps followed by
// a comment on its parameter.
std::vector<std::string> SelectedTests(std::vector<std::string> args, bool& ok) {
  args.push_back("--gtest_list_tests");
  const ChildRun run = RunSelf(args, true);
  ok = run.started && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
  std::vector<std::string> names;
  std::string suite;
  size_t at = 0;
  while (ok && at < run.output.size()) {
    size_t end = run.output.find('\n', at);
    if (end == std::string::npos) end = run.output.size();
    std::string line = run.output.substr(at, end - at);
    at = end + 1;
    const bool indented = line.rfind("  ", 0) == 0;
    line.erase(0, line.find_first_not_of(' '));
    line = line.substr(0, line.find(' '));
    if (line.empty()) continue;
    if (!indented) {
      suite = line;
    } else if (!suite.empty()) {
      names.push_back(suite + line);
    }
  }
  return names;
}

// One process per selected test; the exit status of the whole run.
int RunEachInItsOwnProcess(const std::vector<std::string>& args, const std::vector<std::string>& names) {
  std::vector<std::string> failed;
  int skipped = 0;
  std::printf("[==========] Running %zu tests, each in a process of its own.\n", names.size());
  for (const std::string& name : names) {
    std::printf("[ RUN      ] %s\n", name.c_str());
    std::fflush(stdout);
    std::vector<std::string> child = args;
    child.push_back("--gtest_filter=" + name);
    const auto start = std::chrono::steady_clock::now();
    const ChildRun run = RunSelf(child);
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const bool passed = run.started && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
    if (passed) {
      const bool skip = run.output.find("[  SKIPPED ] " + name) != std::string::npos;
      skipped += skip ? 1 : 0;
      std::printf("[ %s ] %s (%lld ms)\n", skip ? " SKIPPED" : "      OK", name.c_str(), ms);
      continue;
    }
    std::fwrite(run.output.data(), 1, run.output.size(), stdout);
    if (!run.started) {
      std::printf("(the test's process could not be started)\n");
    } else if (WIFSIGNALED(run.status)) {
      std::printf("(the test's process ended by signal %d)\n", WTERMSIG(run.status));
    }
    std::printf("[  FAILED  ] %s (%lld ms)\n", name.c_str(), ms);
    failed.push_back(name);
  }
  std::printf("[==========] %zu tests ran.\n", names.size());
  std::printf("[  PASSED  ] %zu tests.\n", names.size() - failed.size() - static_cast<size_t>(skipped));
  if (skipped) std::printf("[  SKIPPED ] %d tests.\n", skipped);
  if (!failed.empty()) {
    std::printf("[  FAILED  ] %zu tests, listed below:\n", failed.size());
    for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
  }
  return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::vector<std::string> args(argv, argv + argc);
  ::testing::InitGoogleTest(&argc, argv);

  // A filter without patterns or lists names one test at most, as CTest's do: it runs here.
  const std::string filter = GTEST_FLAG_GET(filter);
  const bool one_test = filter.find_first_of("*?:-") == std::string::npos;
  const char* one = std::getenv(kOneProcess);
  if ((!one || std::strcmp(one, "1") != 0) && !GTEST_FLAG_GET(list_tests) && !one_test) {
    bool listed = false;
    const std::vector<std::string> names = SelectedTests(args, listed);
    if (listed && names.size() > 1) return RunEachInItsOwnProcess(args, names);
  }
  return RUN_ALL_TESTS();
}
