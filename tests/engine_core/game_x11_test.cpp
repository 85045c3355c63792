// The game under a real X server: a run that ends normally ends with status 0, with the leak
// check of the test build on (the system's D-Bus library, which SDL uses there, keeps a buffer
// for ever; the test build's suppressions leave it out and nothing else).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/crash_child.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
// A virtual X server on the first free display, for as long as the object lives.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ends[2];
    if (pipe(ends) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(ends[0]);
      dup2(ends[1], 3);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    // Xvfb writes the display number, then a line feed, once it accepts connections; the
    // pipe stays open until both are read, or the second write would end it.
    std::string number;
    for (char c; number.find('\n') == std::string::npos;) {
      const ssize_t n = read(ends[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      number.push_back(c);
    }
    close(ends[0]);
    if (number.size() > 1 && number.back() == '\n') m_display = ":" + number.substr(0, number.size() - 1);
  }
  ~VirtualDisplay() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  const std::string& Name() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

bool HaveXvfb() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (access((std::string(dir) + "/Xvfb").c_str(), X_OK) == 0) return true;
  return false;
}

TEST(GameUnderX11, EndsCleanlyWithTheLeakCheckOn) {
  if (!HaveXvfb()) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  test_support::TempDir dir;
  const fs::path runtime = dir / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const char* asan = std::getenv("ASAN_OPTIONS");
  const pid_t game = test_support::StartChild(
      {BRINDLEMARCH_EXE},
      {{"DISPLAY", display.Name()},
       {"SDL_VIDEODRIVER", "x11"},
       {"SDL_AUDIODRIVER", "dummy"},
       {"XDG_DATA_HOME", (dir / "xdg").string()},
       {"XDG_RUNTIME_DIR", runtime.string()},
       {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=1"}},
      dir.path(), dir / "game_output.txt", dir / "game_errors.txt");
  ASSERT_GT(game, 0);

  // Once the log is open the window is being made; let it run a moment, then ask it to end.
  const fs::path log = dir / "xdg" / "Pellomar games" / "brindlemarch" / "brindlemarch.txt";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code ec;
  while ((!fs::exists(log, ec) || fs::file_size(log, ec) == 0) && std::chrono::steady_clock::now() < deadline &&
         waitpid(game, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  kill(game, SIGTERM);
  const test_support::ChildResult r = test_support::WaitChild(game, 60);
  const std::string errors = test_support::ReadTextFile(dir / "game_errors.txt");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0) << errors;
  EXPECT_EQ(r.exit_code, 0) << errors;
  EXPECT_EQ(errors.find("LeakSanitizer"), std::string::npos) << errors;
}
}  // namespace
