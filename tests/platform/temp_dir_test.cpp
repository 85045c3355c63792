// The tests' temporary folders are gone once the processes that made them have ended,
// whatever way each of them ended.
#include <gtest/gtest.h>
#include <signal.h>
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
#include <vector>

#include "tests/support/crash_child.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
const char* const kEndings[] = {"return", "exit", "_exit", "abort", "segv", "kill"};

void RecordPath(const fs::path& record, const fs::path& made) {
  std::ofstream(record, std::ios::app) << made.string() << "\n";
}

// Ends the calling process the named way ("return" only returns).
void End(const std::string& how) {
  if (how == "exit") std::exit(0);
  if (how == "_exit") _exit(0);
  if (how == "abort") std::abort();
  if (how == "segv") raise(SIGSEGV);
  if (how == "kill") raise(SIGKILL);
}

// The child's side: it makes a folder, forks one child per way of ending that makes a folder
// of its own and ends that way, then ends itself the way the parent asked.
TEST(TempDirChild, DISABLED_Run) {
  const fs::path record = std::getenv("TEMP_DIR_RECORD");
  test_support::TempDir own;
  RecordPath(record, own.path());
  for (const char* ending : kEndings) {
    const pid_t pid = fork();
    if (pid == 0) {
      {
        test_support::TempDir forked;
        RecordPath(record, forked.path());
        End(ending);
      }
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  End(std::getenv("TEMP_DIR_END"));
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool EmptyWithin(const fs::path& folder, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!fs::is_empty(folder)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(TempDir, FoldersAreGoneHoweverTheirProcessesEnd) {
  test_support::TempDir dir;
  for (const char* ending : kEndings) {
    SCOPED_TRACE(ending);
    // The child is a test process of its own, with its temporary directory where this test
    // can watch it.
    const fs::path watched = dir / (std::string("tmp-") + ending);
    const fs::path record = dir / (std::string("record-") + ending);
    fs::create_directories(watched);
    const test_support::ChildResult r = test_support::RunSelfAsChild("TempDirChild.DISABLED_Run",
                                                                     {{"TMPDIR", watched.string()},
                                                                      {test_support::TempRoot::kVariable, ""},
                                                                      {"TEMP_DIR_RECORD", record.string()},
                                                                      {"TEMP_DIR_END", ending}});
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timed_out);

    const std::vector<std::string> made = Lines(record);
    EXPECT_EQ(made.size(), 1 + std::size(kEndings));
    EXPECT_TRUE(EmptyWithin(watched, std::chrono::seconds(10)));
    for (const std::string& path : made) {
      EXPECT_EQ(path.rfind(watched.string() + "/", 0), 0u) << path;
      EXPECT_FALSE(fs::exists(path)) << path;
    }
  }
}

// A forked child that leaves through exit must not take the folders of its parent along.
TEST(TempDir, AForkedChildLeavesItsParentsFoldersAlone) {
  test_support::TempDir dir;
  const pid_t pid = fork();
  if (pid == 0) std::exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(fs::is_directory(dir.path()));
  EXPECT_TRUE(fs::is_directory(test_support::TempRoot::Instance().Path()));
}
}  // namespace
