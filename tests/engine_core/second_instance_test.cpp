// The single-instance rule with real processes: the built game and this test program take
// turns as the first and the second copy.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "platform/testing/debug.h"
#include "platform/win32_process.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every file under a folder with its size, modification time and content.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    std::ostringstream d;
    d << st.st_mode << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
    if (entry.is_regular_file()) {
      std::ifstream f(entry.path(), std::ios::binary);
      d << ' ' << std::string(std::istreambuf_iterator<char>(f), {});
    }
    out[fs::relative(entry.path(), root).string()] = d.str();
  }
  return out;
}

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class SecondInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    m_runtime = m_temp / "runtime";
    fs::create_directories(m_runtime);
    chmod(m_runtime.c_str(), 0700);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) m_old_runtime = old;
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    char pattern[] = "/tmp/brindlemarch-child-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_output_dir = pattern;
    // What a running first copy has on disk.
    WriteFile(m_files / "brindlemarch.xml", "<config><config/></config>");
    WriteFile(m_files / "brindlemarch.txt", "first copy's log\n");
    WriteFile(m_temp / "brindlemarch.txt", "log beside the program\n");
    // This process takes the first copy's part with the game's own names, as its entry
    // point sets them before the claim.
    Singletone<cConfig>::Instance()->SetProperty("short_name", "brindlemarch");
  }
  void TearDown() override {
    if (m_child > 0) {
      kill(m_child, SIGKILL);
      waitpid(m_child, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(m_output_dir, ec);
    if (m_old_runtime.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", m_old_runtime.c_str(), 1);
  }

  // Starts the game headless in the temporary folder, with this folder's data and runtime
  // folders unless `changes` says otherwise (no value: the variable is unset); its output
  // goes to a file outside the folder.
  void StartGame(const std::map<std::string, std::optional<std::string>>& changes = {}) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      const char* eq = std::strchr(*e, '=');
      if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    env["XDG_DATA_HOME"] = (m_temp / "xdg").string();
    env["XDG_RUNTIME_DIR"] = m_runtime.string();
    env["HOME"] = (m_temp / "xdg").string();
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["SDL_AUDIODRIVER"] = "dummy";
    for (const auto& [key, value] : changes) {
      if (value) env[key] = *value;
      else env.erase(key);
    }
    std::vector<std::string> strings;
    for (auto& [k, v] : env) strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = BRINDLEMARCH_EXE;
    std::string out = (m_output_dir / "output.txt").string();
    std::string cwd = m_temp.path().string();
    char* argv[] = {exe.data(), nullptr};
    m_child = fork();
    ASSERT_GE(m_child, 0);
    if (m_child == 0) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      if (chdir(cwd.c_str()) != 0) _exit(126);
      execve(exe.c_str(), argv, envp.data());
      _exit(127);
    }
  }

  // The child's exit code, or -1 when it was still running after the timeout.
  int WaitForGame(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      pid_t r = waitpid(m_child, &status, WNOHANG);
      if (r == m_child) {
        m_child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  // True once the game holds a file lock, read from the kernel's lock table so that the
  // probe itself never takes the lock.
  bool GameHoldsTheLock() {
    std::ifstream locks("/proc/locks");
    std::string line;
    std::string pid = " " + std::to_string(m_child) + " ";
    while (std::getline(locks, line))
      if (line.find("FLOCK") != std::string::npos && line.find(pid) != std::string::npos) return true;
    return false;
  }

  std::string GameOutput() const { return ReadFile(m_output_dir / "output.txt"); }

  test_support::TempDir m_temp;
  // Where the game keeps its settings and its log under this folder's data folder.
  fs::path m_files = m_temp / "xdg" / "Pellomar games" / "brindlemarch";
  fs::path m_runtime;
  fs::path m_output_dir;
  pid_t m_child = -1;

 private:
  std::string m_old_runtime;
};

TEST_F(SecondInstance, TheGameStartedSecondExitsZeroAndTouchesNothing) {
  cApplication* app = Singletone<cApplication>::Instance();
  StartupParameters p;
  p.instance = GetModuleHandleA(nullptr);
  ASSERT_TRUE(app->Create(p, "Brindlemarch", "Brindlemarch"));
  auto before = Snapshot(m_temp.path());
  std::this_thread::sleep_for(20ms);  // a later write would show in the times

  StartGame();
  EXPECT_EQ(WaitForGame(60s), 0) << GameOutput();
  EXPECT_EQ(Snapshot(m_temp.path()), before);
  EXPECT_EQ(GameOutput(), "") << "no window, no message, no log line";
}

TEST_F(SecondInstance, CreateFailsSilentlyWhileTheGameRunsAndTheGameEndsNormallyOnSigterm) {
  StartGame();
  auto end = std::chrono::steady_clock::now() + 60s;
  while (!GameHoldsTheLock() && std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(waitpid(m_child, nullptr, WNOHANG), 0) << "the game ended early: " << GameOutput();
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(GameHoldsTheLock()) << GameOutput();

  std::string log;
  platform_testing::SetDebugOutputSink([&](const char* text) { log += text; });
  cApplication* app = Singletone<cApplication>::Instance();
  StartupParameters p;
  p.instance = GetModuleHandleA(nullptr);
  EXPECT_FALSE(app->Create(p, "Brindlemarch", "Brindlemarch"));
  EXPECT_EQ(app->GetWindow(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "no window was even prepared";
  platform_testing::SetDebugOutputSink(nullptr);
  EXPECT_EQ(log, "");

  // The first copy's loop turns the signal into its ordinary end.
  kill(m_child, SIGTERM);
  EXPECT_EQ(WaitForGame(60s), 0) << GameOutput();
}

// The lock lives with the files: a second copy sharing the data folder is refused whatever
// its runtime folder (another one, none at all, one others may write to), and a copy with
// a data folder of its own runs beside the first.
struct SecondCopyCase {
  const char* name;
  const char* runtime;  // "same", "other", "unset" or "open"
  bool same_data;
  bool runs;
};

void PrintTo(const SecondCopyCase& c, std::ostream* os) { *os << c.name; }

class SecondCopy : public SecondInstance, public ::testing::WithParamInterface<SecondCopyCase> {};

TEST_P(SecondCopy, IsRefusedExactlyWhenItSharesTheDataFolder) {
  const SecondCopyCase& c = GetParam();
  cApplication* app = Singletone<cApplication>::Instance();
  StartupParameters p;
  p.instance = GetModuleHandleA(nullptr);
  ASSERT_TRUE(app->Create(p, "Brindlemarch", "Brindlemarch"));
  auto before = Snapshot(m_temp.path());
  std::this_thread::sleep_for(20ms);  // a later write would show in the times

  std::map<std::string, std::optional<std::string>> changes;
  const std::string runtime = c.runtime;
  if (runtime == "unset") {
    changes["XDG_RUNTIME_DIR"] = std::nullopt;
  } else if (runtime != "same") {
    fs::path folder = m_output_dir / runtime;
    fs::create_directories(folder);
    chmod(folder.c_str(), runtime == "open" ? 0777 : 0700);
    changes["XDG_RUNTIME_DIR"] = folder.string();
  }
  if (!c.same_data) {
    changes["XDG_DATA_HOME"] = (m_output_dir / "xdg").string();
    changes["HOME"] = (m_output_dir / "xdg").string();
  }
  StartGame(changes);
  if (!c.runs) {
    EXPECT_EQ(WaitForGame(60s), 0) << GameOutput();
    EXPECT_EQ(Snapshot(m_temp.path()), before) << "no file of the first copy is touched";
    return;
  }
  auto end = std::chrono::steady_clock::now() + 60s;
  while (!GameHoldsTheLock() && std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(waitpid(m_child, nullptr, WNOHANG), 0) << "the game was refused: " << GameOutput();
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(GameHoldsTheLock());
  kill(m_child, SIGTERM);
  EXPECT_EQ(WaitForGame(60s), 0) << GameOutput();
  EXPECT_TRUE(fs::exists(m_output_dir / "xdg" / "Pellomar games" / "brindlemarch" / "brindlemarch.xml"));
}

INSTANTIATE_TEST_SUITE_P(Table, SecondCopy,
                         ::testing::Values(SecondCopyCase{"SameDataSameRuntime", "same", true, false},
                                           SecondCopyCase{"SameDataOtherRuntime", "other", true, false},
                                           SecondCopyCase{"SameDataNoRuntime", "unset", true, false},
                                           SecondCopyCase{"SameDataRuntimeOthersMayWrite", "open", true, false},
                                           SecondCopyCase{"OwnDataSameRuntime", "same", false, true},
                                           SecondCopyCase{"OwnDataOtherRuntime", "other", false, true}),
                         [](const ::testing::TestParamInfo<SecondCopyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SecondInstance, TheLockLivesInTheFolderOfTheSettingsAndTheLog) {
  cConfig* config = Singletone<cConfig>::Instance();
  cApplication* app = Singletone<cApplication>::Instance();
  ASSERT_TRUE(app->ClaimSingleInstance("Brindlemarch"));
  EXPECT_TRUE(fs::exists(m_files / "mutex-Brindlemarchmy_project.lock"));
  EXPECT_TRUE(fs::is_empty(m_runtime));
  // The store derives the same folder when it loads.
  config->Load();
  std::string file = config->FilePath();
  for (char& ch : file)
    if (ch == '\\') ch = '/';
  EXPECT_EQ(fs::path(file).parent_path(), m_files);
}
}  // namespace
