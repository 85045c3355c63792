#include "platform/win32_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32_error.h"
#include "platform/win32_file.h"
#include "platform/win32_handle.h"
#include "platform/win32_window.h"
#include "tests/support/long_path.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// Each test gets a private runtime folder, so mutex names never meet another test's.
class NamedMutex : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    m_had_old = old != nullptr;
    if (old) m_old = old;
    m_runtime = m_temp / "runtime";
    fs::create_directories(m_runtime);
    chmod(m_runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
  }
  void TearDown() override {
    if (m_had_old) setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }

  // Creates the mutex in a fresh process: 0 first holder, 1 already exists, 2 failed.
  static int CreateInChild(const char* name) {
    pid_t pid = fork();
    if (pid == 0) {
      HANDLE h = CreateMutexA(nullptr, TRUE, name);
      _exit(!h ? 2 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts a process that holds the mutex until it is killed.
  static pid_t HoldInChild(const char* name) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      HANDLE h = CreateMutexA(nullptr, TRUE, name);
      char ok = h && GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(3);
      for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    if (read(ready[0], &ok, 1) != 1 || ok != 'y') pid = -1;
    close(ready[0]);
    return pid;
  }

  test_support::TempDir m_temp;
  fs::path m_runtime;

 private:
  std::string m_old;
  bool m_had_old = false;
};

TEST_F(NamedMutex, TheFirstCreatorHoldsTheNameAndLaterOnesSeeItExists) {
  SetLastError(1234);
  HANDLE first = CreateMutexA(nullptr, TRUE, "Brindlemarchmy_project");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE again = CreateMutexA(nullptr, TRUE, "Brindlemarchmy_project");
  ASSERT_NE(again, nullptr) << "like Windows, a handle even when it exists";
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(CreateInChild("Brindlemarchmy_project"), 1) << "seen from another process";
  EXPECT_EQ(CreateInChild("Othermy_project"), 0) << "another name is free";
  CloseHandle(again);
  CloseHandle(first);
  EXPECT_EQ(CreateInChild("Brindlemarchmy_project"), 0) << "closing the holder frees the name";
}

TEST_F(NamedMutex, AKilledHolderReleasesTheName) {
  pid_t holder = HoldInChild("Brindlemarchmy_project");
  ASSERT_GT(holder, 0);
  HANDLE h = CreateMutexA(nullptr, TRUE, "Brindlemarchmy_project");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(h);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  h = CreateMutexA(nullptr, TRUE, "Brindlemarchmy_project");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(h);
}

TEST_F(NamedMutex, NamesThatDifferOnlyInUnusualCharactersStayApart) {
  const char* names[] = {"a/b", "a%2fb", "a\\b", "..", ".", "Global\\Brindlemarch"};
  HANDLE held[std::size(names)];
  for (size_t i = 0; i < std::size(names); ++i) {
    held[i] = CreateMutexA(nullptr, TRUE, names[i]);
    ASSERT_NE(held[i], nullptr) << names[i];
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << names[i];
  }
  for (const fs::directory_entry& e : fs::directory_iterator(m_runtime)) EXPECT_TRUE(e.is_regular_file()) << e.path();
  for (HANDLE h : held) CloseHandle(h);
}

TEST_F(NamedMutex, UnnamedMutexesArePrivate) {
  HANDLE a = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE b = CreateMutexA(nullptr, FALSE, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_NE(a, b);
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(NamedMutex, AnUnsafeRuntimeFolderIsNotUsed) {
  // A folder that others may write to could hold a planted lock: the private fallback
  // under /tmp is used instead.
  fs::path open_folder = m_temp / "open";
  fs::create_directories(open_folder);
  chmod(open_folder.c_str(), 0777);
  setenv("XDG_RUNTIME_DIR", open_folder.c_str(), 1);
  std::string name = "brindlemarch-test-" + std::to_string(getpid());
  HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(fs::is_empty(open_folder));
  fs::path fallback = "/tmp/brindlemarch-" + std::to_string(getuid());
  EXPECT_TRUE(fs::exists(fallback / ("mutex-" + name + ".lock")));
  struct stat st {};
  ASSERT_EQ(stat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  CloseHandle(h);
  fs::remove(fallback / ("mutex-" + name + ".lock"));
}

// The folder's lock is shared by whoever uses the folder, whatever runtime folder each
// process was given, and a folder of its own keeps a process apart.
TEST_F(NamedMutex, AMutexInAFolderIsSharedByTheProcessesUsingTheFolder) {
  fs::path shared = m_temp / "shared";
  fs::path own = m_temp / "own";
  fs::create_directories(shared);
  fs::create_directories(own);
  const std::string shared_path = platform::EnginePath(shared.string());
  HANDLE held = platform::CreateMutexInFolder(shared_path.c_str(), "Brindlemarchmy_project");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(fs::exists(shared / "mutex-Brindlemarchmy_project.lock"));
  EXPECT_TRUE(fs::is_empty(m_runtime));

  // 0 first holder, 1 already exists, 2 failed.
  auto in_child = [](const fs::path& folder, const char* runtime) {
    pid_t pid = fork();
    if (pid == 0) {
      if (runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
      else unsetenv("XDG_RUNTIME_DIR");
      HANDLE h = platform::CreateMutexInFolder(platform::EnginePath(folder.string()).c_str(), "Brindlemarchmy_project");
      _exit(!h ? 2 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  fs::path other_runtime = m_temp / "other-runtime";
  fs::create_directories(other_runtime);
  chmod(other_runtime.c_str(), 0700);
  EXPECT_EQ(in_child(shared, other_runtime.c_str()), 1);
  EXPECT_EQ(in_child(shared, nullptr), 1);
  EXPECT_EQ(in_child(own, m_runtime.c_str()), 0);
  EXPECT_EQ(CreateInChild("Brindlemarchmy_project"), 0) << "the runtime folder's mutex is another one";

  SetLastError(0);
  const std::string missing = platform::EnginePath((m_temp / "missing").string());
  EXPECT_EQ(platform::CreateMutexInFolder(missing.c_str(), "Brindlemarchmy_project"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  CloseHandle(held);
  EXPECT_EQ(in_child(shared, nullptr), 0) << "closing the holder frees the name";
}

TEST(ModuleFileName, IsTheProgramInBackslashForm) {
  char expected[4096];
  ssize_t n = readlink("/proc/self/exe", expected, sizeof expected - 1);
  ASSERT_GT(n, 0);
  std::string path(expected, static_cast<size_t>(n));
  for (char& c : path)
    if (c == '/') c = '\\';
  char buffer[2000];
  DWORD got = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  EXPECT_EQ(got, path.size());
  EXPECT_EQ(std::string(buffer), path);
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, sizeof buffer), path.size());

  char small[5];
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), path.substr(0, 4));
}

// The calls that copy a path into the caller's buffer, with a current folder of more than
// 2,000 characters: a buffer that fits gets the whole path and its length; one that does
// not (the terminator counts) gets the last error ERROR_INSUFFICIENT_BUFFER and the
// return value of its Windows convention, never a shorter path as if it were whole.
TEST(PathCalls, ATooSmallBufferIsReportedAsWindowsDoes) {
  test_support::TempDir temp;
  const fs::path deep = test_support::FolderOfLength(temp.path(), 2100);
  fs::current_path(deep);
  char link[8192];
  const ssize_t n = readlink("/proc/self/exe", link, sizeof link);
  ASSERT_GT(n, 0);

  struct Call {
    const char* name;
    std::function<DWORD(DWORD, char*)> call;
    std::string path;
    // Too small: GetCurrentDirectoryA answers the size needed with the terminator and
    // leaves the buffer undefined; GetModuleFileNameA answers the buffer's size and
    // fills it with the cut, terminated path.
    bool answers_size_needed;
  } calls[] = {
      {"GetCurrentDirectoryA", [](DWORD size, char* buffer) { return GetCurrentDirectoryA(size, buffer); },
       platform::EnginePath(deep.string()), true},
      {"GetModuleFileNameA", [](DWORD size, char* buffer) { return GetModuleFileNameA(nullptr, buffer, size); },
       platform::EnginePath(std::string(link, static_cast<size_t>(n))), false},
  };
  for (const Call& c : calls) {
    const DWORD length = static_cast<DWORD>(c.path.size());
    for (DWORD size : {DWORD(0), DWORD(1), DWORD(MAX_PATH), length - 1, length, length + 1, length + 100}) {
      SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(size) + " for " + std::to_string(length));
      std::vector<char> buffer(size + 1, 'x');
      SetLastError(ERROR_SUCCESS);
      const DWORD got = c.call(size, size ? buffer.data() : nullptr);
      if (size > length) {
        EXPECT_EQ(got, length);
        EXPECT_EQ(std::string(buffer.data()), c.path);
        continue;
      }
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      if (c.answers_size_needed) {
        EXPECT_EQ(got, length + 1);
      } else {
        EXPECT_EQ(got, size);
        if (size) {
          EXPECT_EQ(std::string(buffer.data()), c.path.substr(0, size - 1));
        }
      }
    }
  }
}

class QuitSignal : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignal, BecomesWmQuitInTheQueueAndTheProcessLives) {
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);  // the queue is in use from here on
  ASSERT_EQ(raise(GetParam()), 0);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "one quit per signal";
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, ::testing::Values(SIGTERM, SIGINT));
}  // namespace
