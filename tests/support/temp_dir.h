// A fresh temporary folder for one test: the working directory and XDG_DATA_HOME point
// into it while the object lives, so no test touches the user's home or another test.
//
// A test process's folders, and those of every process it forks or starts, lie inside one
// session folder ("brindlemarch-test-XXXXXX" in the temporary directory) that the test
// process makes when it starts. A child cannot be trusted to remove its own (a death-test
// child leaves through exit, a crash child through _exit or a signal), so the session folder
// goes as a whole: when the test process ends normally, and otherwise through a small reaper
// process that waits for the test process and the children it forked to be gone.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {
class TempRoot {
 public:
  // Children find their session folder in this variable; an empty value makes a new one.
  static constexpr const char* kVariable = "BRINDLEMARCH_TEST_TEMP_ROOT";

  static TempRoot& Instance() {
    static TempRoot root;
    return root;
  }

  // The session folder, or the temporary directory when none could be made.
  std::filesystem::path Path() const { return m_path.empty() ? std::filesystem::temp_directory_path() : m_path; }

  ~TempRoot() {
    // A forked child runs this too when it leaves through exit: only the maker removes.
    if (m_owner != getpid()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

 private:
  TempRoot() {
    const char* inherited = std::getenv(kVariable);
    std::error_code ec;
    if (inherited && *inherited && std::filesystem::is_directory(inherited, ec)) {
      m_path = inherited;
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "brindlemarch-test-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return;
    m_path = pattern;
    m_owner = getpid();
    setenv(kVariable, m_path.c_str(), 1);
    StartReaper();
  }

  // The reaper holds the read end of a pipe whose write end stays open in this process and
  // in every child forked from it (a started program does not keep it: it is close-on-exec).
  // When the last holder is gone, however it ended, the read sees the end and the reaper
  // removes the session folder.
  void StartReaper() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t pid = fork();
    if (pid < 0) {
      close(ends[0]);
      close(ends[1]);
      return;
    }
    if (pid == 0) {
      close(ends[1]);
      // Off the test's own output, which whoever runs the test reads to its end.
      const int null = open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
      setpgid(0, 0);  // a signal to the test's process group does not end the reaper first
      char byte;
      while (read(ends[0], &byte, 1) < 0 && errno == EINTR) {
      }
      execl("/bin/rm", "rm", "-rf", "--", m_path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[0]);  // the write end stays open until this process and its forks are gone
  }

  std::filesystem::path m_path;
  pid_t m_owner = 0;
};

namespace detail {
// Made when the test program starts, before any test can fork.
inline TempRoot& g_temp_root = TempRoot::Instance();
}  // namespace detail

class TempDir {
 public:
  TempDir() {
    std::string pattern = (TempRoot::Instance().Path() / "brindlemarch-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made) m_path = made;
    m_old_cwd = std::filesystem::current_path();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    m_had_xdg = xdg != nullptr;
    if (xdg) m_old_xdg = xdg;
    std::filesystem::create_directories(m_path / "xdg");
    setenv("XDG_DATA_HOME", (m_path / "xdg").c_str(), 1);
    std::filesystem::current_path(m_path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(m_old_cwd, ec);
    if (m_had_xdg) setenv("XDG_DATA_HOME", m_old_xdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& rel) const { return m_path / rel; }

 private:
  std::filesystem::path m_path;
  std::filesystem::path m_old_cwd;
  std::string m_old_xdg;
  bool m_had_xdg = false;
};
}  // namespace test_support
