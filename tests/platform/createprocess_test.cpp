// CreateProcessA: the named file is started with the argv the command line gives, never
// through a shell, and failures are reported by the call itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32_createprocess.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"
#include "tests/support/crash_child.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// A program that writes its arguments, one per line, then its directory and a test of fd 37.
fs::path WriteStub(const fs::path& where) {
  const fs::path stub = where / "stub";
  // The quoted "$@" keeps each argument whole, so an empty one still gives a line of its own and
  // one with spaces stays on one line. The loop's > truncates the file and creates it even without
  // arguments, so a second run with the same path starts afresh; the later lines append. The
  // descriptor test looks at the shell's own open files.
  std::ofstream(stub) << "#!/bin/sh\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$STUB_OUT\"\n"
                         "printf 'cwd=%s\\n' \"$(pwd)\" >> \"$STUB_OUT\"\n"
                         "if [ -e /proc/self/fd/37 ]; then echo fd37=open; else echo fd37=closed; fi >> \"$STUB_OUT\"\n"
                         "printf 'marker=%s\\n' \"$MARKER\" >> \"$STUB_OUT\"\n";
  // The temporary stream has closed by now, so the whole script is on disk before anything runs
  // it. The execute bit set here is what lets it be started directly.
  fs::permissions(stub, fs::perms::owner_all);
  return stub;
}

// Starts the program and waits for it; the lines it wrote.
std::vector<std::string> RunAndCollect(const fs::path& program, const std::string& command_line, const fs::path& out,
                                       BOOL inherit = FALSE, const char* directory = nullptr,
                                       std::string* environment = nullptr) {
  // This reaches the program through the inherited environment. A caller that passes its own block
  // has to put STUB_OUT in it, because the block replaces the inherited variables.
  setenv("STUB_OUT", out.c_str(), 1);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessA takes the command line as a writable buffer, so it gets a copy. An empty string
  // is passed on as null, which leaves the program without extra arguments.
  std::string line = command_line;
  const BOOL ok = CreateProcessA(program.c_str(), line.empty() ? nullptr : line.data(), nullptr, nullptr, inherit, 0,
                                 environment ? environment->data() : nullptr, directory, &si, &pi);
  EXPECT_TRUE(ok) << GetLastError();
  if (!ok) return {};
  int status = 0;
  // The process id is used as a plain pid of a direct child. Waiting for it before opening the
  // file ensures that the script has finished writing; its exit status is not checked.
  EXPECT_EQ(waitpid(static_cast<pid_t>(pi.dwProcessId), &status, 0), static_cast<pid_t>(pi.dwProcessId));
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  std::vector<std::string> lines;
  std::ifstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(CreateProcess, SplitsTheCommandLineByTheWindowsRules) {
  test_support::TempDir dir;
  const fs::path stub = WriteStub(dir.path());
  // Backslashes count as escapes only in front of a quote. In the fourth case, once the C++
  // escapes are read, four backslashes stand before a quote: they halve to two and the quote still
  // opens a quoted part, giving two backslashes and then x y. In the third, the doubled backslash
  // before b stays doubled.
  const struct {
    const char* line;
    std::vector<std::string> args;  // after argv[0]
  } cases[] = {
      {"stub a b", {"a", "b"}},
      {"stub \"two words\"   spaced\t\ttabs", {"two words", "spaced", "tabs"}},
      {"stub a\\\\b \\\"q\\\" \"in\\\"side\"", {"a\\\\b", "\"q\"", "in\"side"}},
      {"stub \\\\\\\\\"x y\"", {"\\\\x y"}},
      {"stub \"\"", {""}},
      {"stub", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = RunAndCollect(stub, c.line, dir / "out.txt");
    // The last three lines do not depend on the arguments. For the bare "stub" the size is exactly
    // 3, and cutting those off leaves the expected empty list.
    ASSERT_GE(lines.size(), 3u) << c.line;
    lines.resize(lines.size() - 3);  // cwd, fd and marker lines
    EXPECT_EQ(lines, c.args) << c.line;
  }
}

TEST(CreateProcess, PassesShellTextThroughUntouched) {
  test_support::TempDir dir;
  const fs::path stub = WriteStub(dir.path());
  const std::vector<std::string> lines = RunAndCollect(
      stub, "stub \"$(touch injected)\" ;touch injected2 `touch injected3` |x", dir / "out.txt");
  ASSERT_GE(lines.size(), 5u);
  // Only spaces outside quotes split the text, so the quoted part arrives with its space, while
  // ";touch" and "injected2" become separate plain arguments.
  EXPECT_EQ(lines[0], "$(touch injected)");
  EXPECT_EQ(lines[1], ";touch");
  EXPECT_EQ(lines[2], "injected2");
  EXPECT_FALSE(fs::exists(dir / "injected"));
  EXPECT_FALSE(fs::exists(dir / "injected2"));
  EXPECT_FALSE(fs::exists(dir / "injected3"));
}

TEST(CreateProcess, StartsInTheGivenDirectoryWithTheGivenEnvironment) {
  test_support::TempDir dir;
  const fs::path stub = WriteStub(dir.path());
  fs::create_directories(dir / "elsewhere");
  // The block is a run of null-terminated strings closed by one more null. The nulls are appended
  // as characters because a string literal would stop at the first one.
  std::string environment = "MARKER=given";
  environment += '\0';
  environment += "STUB_OUT=" + (dir / "out.txt").string();
  environment += '\0';
  environment += '\0';
  const std::vector<std::string> lines = RunAndCollect(stub, "", dir / "out.txt", FALSE, (dir / "elsewhere").c_str(),
                                                       &environment);
  // Without arguments the output is just the directory, descriptor and marker lines, at indexes 0,
  // 1 and 2.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "cwd=" + (dir / "elsewhere").string());
  EXPECT_EQ(lines[2], "marker=given");
}

TEST(CreateProcess, InheritsDescriptorsOnlyWhenAsked) {
  test_support::TempDir dir;
  const fs::path stub = WriteStub(dir.path());
  const int fd = open("/dev/null", O_RDONLY);  // not close-on-exec
  ASSERT_GE(fd, 0);
  // dup2 leaves close-on-exec off on the new descriptor, so 37 would survive into the child unless
  // the call under test keeps it out.
  ASSERT_EQ(dup2(fd, 37), 37);
  close(fd);
  EXPECT_EQ(RunAndCollect(stub, "", dir / "out.txt", FALSE).at(1), "fd37=closed");
  EXPECT_EQ(RunAndCollect(stub, "", dir / "out.txt", TRUE).at(1), "fd37=open");
  close(37);
}

TEST(CreateProcess, FailsForMissingOrNotExecutableFilesAndWithoutAName) {
  test_support::TempDir dir;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  char line[] = "x";
  EXPECT_FALSE(CreateProcessA((dir / "missing").c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The content is a valid script and only the execute permission is missing, which separates the
  // access error from the missing file above.
  std::ofstream(dir / "plain") << "#!/bin/sh\n";
  fs::permissions(dir / "plain", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(CreateProcessA((dir / "plain").c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Without an application name Windows would search for the command line's first word.
  char search[] = "sh -c true";
  EXPECT_FALSE(CreateProcessA(nullptr, search, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CreateProcess, ReadsBackslashesInThePathAsSeparators) {
  test_support::TempDir dir;
  WriteStub(dir.path());
  // On POSIX a backslash is an ordinary file name character, so without the conversion this would
  // name a file that does not exist.
  std::string windows_path = dir.path().string() + "\\stub";
  const std::vector<std::string> lines = RunAndCollect(windows_path, "stub ok", dir / "out.txt");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "ok");
}
}  // namespace
