// The crash reporter: a crashing child leaves its crash block in the log and its dump in the log
// directory, and starts the report program from the "bin" folder beside the program only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/crash/crash_handler.h"
#include "engine/core/log.h"
#include "engine/core/thread.h"
#include "platform/dbghelp.h"
#include "platform/win32_createprocess.h"
#include "tests/support/crash_child.h"
#include "tests/support/crash_dump_reader.h"
#include "tests/support/crash_faults.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// ---- the crashing child ---------------------------------------------------------------

// A thread of the engine's own kind, like the sound refill thread.
class CrashingThread : public cThread {
 public:
  // The fault happens on this thread while the main one sleeps, so the report has to describe a
  // thread other than the main one.
  void Run() override { WriteThroughNull(); }
};

// Runs in the child process. Each known mode is meant to end the process here; an unknown one
// falls through and returns, which the caller turns into a test failure.
void Crash(const std::string& mode) {
  if (mode == "null") WriteThroughNull();
  if (mode == "divide") DivideByZero();
  if (mode == "overflow") Recurse(0);
  if (mode == "throw") ThrowUncaught();
  if (mode == "fatal") LOG_FATAL("the level-3 message");
  if (mode == "stderr_locked") {
    // A thread holds the standard error stream, as one that is writing to it does when
    // another crashes; the report must not wait for it.
    std::thread([] {
      // The lock is taken and never given back: the thread sleeps far longer than the crash needs.
      // It is detached because joining it would wait out the whole minute.
      flockfile(stderr);
      std::this_thread::sleep_for(std::chrono::seconds(60));
    }).detach();
    // Gives the other thread time to take the lock before the fault; a fault that came first would
    // test nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WriteThroughNull();
  }
  if (mode == "thread") {
    CrashingThread thread;
    // The thread runs only once it is resumed.
    thread.Resume();
    // Keeps the process and the thread object alive until the other thread faults. Should it not
    // fault, Crash returns after 30 seconds and the child fails.
    std::this_thread::sleep_for(std::chrono::seconds(30));
  }
}

// The child's entry point, disabled so that an ordinary run of the tests skips it. RunCrash names
// it explicitly and passes the mode and the log directory through the environment.
TEST(CrashReporterChild, DISABLED_Run) {
  const char* mode = std::getenv("CRASH_MODE");
  const char* log_dir = std::getenv("CRASH_LOG_DIR");
  ASSERT_TRUE(mode && log_dir);
  const char* hard_log = std::getenv("CRASH_HARD_LOG");
  // The log is set up directly, without the configuration, so that its directory is the one the
  // parent looks into. The hard_log setting is "true" unless the parent says otherwise.
  Singletone<cLog>::Instance()->InitWith("brindlemarch", "true", hard_log ? hard_log : "true", log_dir);
  ASSERT_TRUE(CrashHandler::Install());  // what the static initialiser runs before main
  // ExpectCrashBlock looks for this line, to prove that the crash block is added to the log and
  // does not replace it.
  LOG_MESSAGE("before the crash");
  Crash(mode);
  // Reached only if Crash returned. The child then ends with a test failure, not with the exit
  // code of a signal.
  FAIL() << "no crash for mode " << mode;
}

// ---- the parent's side ----------------------------------------------------------------

struct CrashRun {
  test_support::ChildResult result;
  std::string log;
  // In the order the directory gives them, which is unspecified; the tests therefore check that
  // there is exactly one before using the first.
  std::vector<fs::path> dumps;
};

// Looks at the folder itself, not below it. A missing folder makes the iterator throw, so the
// folder has to exist beforehand.
std::vector<fs::path> DumpFiles(const fs::path& dir) {
  std::vector<fs::path> dumps;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".dmp") dumps.push_back(e.path());
  return dumps;
}

// Runs the child test in a process of its own, waits for it, then gathers what it left: its exit
// state, its log text and its dump files. The other arguments change which copy of the program
// runs, its current directory, extra environment variables and where its standard error goes.
CrashRun RunCrash(const fs::path& log_dir, const std::string& mode, const std::string& exe = test_support::SelfPath(),
                  const fs::path& cwd = {}, std::vector<std::pair<std::string, std::string>> env = {},
                  const fs::path& stderr_file = {}) {
  // Made before the child starts, because the child logs into it and DumpFiles throws when it is
  // missing.
  fs::create_directories(log_dir);
  // The list was passed by value, so these additions do not reach the caller's copy.
  env.emplace_back("CRASH_MODE", mode);
  env.emplace_back("CRASH_LOG_DIR", log_dir.string());
  CrashRun run;
  run.result = test_support::RunTestChild(exe, "CrashReporterChild.DISABLED_Run", env, cwd, stderr_file);
  run.log = test_support::ReadTextFile(log_dir / "brindlemarch.txt");
  run.dumps = DumpFiles(log_dir);
  return run;
}

// Keeps empty lines, which the block check counts, but a newline at the very end adds no extra
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::istringstream in(text); std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The block follows what was logged before, one line per message as the log writes level 0:
// banner, date, modules (the program first), an empty line, the description, six register
// lines, the stack trace; then the report program's line.
void ExpectCrashBlock(const std::string& log, const std::string& exception) {
  const std::vector<std::string> lines = Lines(log);
  // A cursor that each check moves on by one. A failed ASSERT leaves only this helper, so the
  // calling test goes on after it.
  size_t i = 0;
  while (i < lines.size() && lines[i] != "==========CRASH==========") ++i;
  // The shortest possible block: counting from the banner at i, the date is i+1, one module i+2,
  // the empty line i+3, the description i+4, six register lines up to i+10, the stack heading i+11
  // and the report program's line i+12.
  ASSERT_LT(i + 12, lines.size()) << log;
  ASSERT_GT(i, 1u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "before the crash");  // after the log's opening line and its empty line
  // The macro evaluates its condition once, so the increment happens once, and the message after
  // it already prints the line that was checked.
  EXPECT_TRUE(std::regex_match(lines[++i], std::regex("Date: \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"))) << lines[i];
  const std::regex module("   0x[0-9A-F]{16} - /.+");
  // The load address differs from run to run and is skipped: three spaces, "0x" and 16 digits make
  // 21 characters.
  EXPECT_EQ(lines[++i].substr(21), " - " + test_support::SelfPath());
  while (i + 1 < lines.size() && std::regex_match(lines[i + 1], module)) ++i;
  // From the last module line at i, the empty line, the description and six register lines lead to
  // the stack heading at i+9.
  ASSERT_LT(i + 9, lines.size()) << log;
  EXPECT_EQ(lines[++i], "");
  const std::string program = fs::path(test_support::SelfPath()).filename().string();
  // The exception text goes into the pattern as it is, so callers must escape characters such as
  // "+" and "." themselves.
  EXPECT_TRUE(std::regex_search(lines[++i], std::regex("^" + program + " caused an " + exception +
                                                       " in module [^ ]+ at [0-9A-F]{4}:[0-9A-F]{16}")))
      << lines[i];
  EXPECT_EQ(lines[++i].substr(0, 4), "RAX=");
  // Passes over the second to fifth register lines; the increment in the next check then lands on
  // the sixth, which holds the segment registers.
  i += 4;
  EXPECT_EQ(lines[++i].substr(0, 3), "CS=");
  EXPECT_EQ(lines[++i], "Stack trace (DBGHELP.dll):");
  // A frame is its address, four 64-bit words in brackets and the module; the part after the comma
  // is optional because not every address has a symbol.
  const std::regex frame("[0-9A-F]{4}:[0-9A-F]{16} \\(0x[0-9A-F]{16}( 0x[0-9A-F]{16}){3}\\) [^ ]+(, .+)?");
  int frames = 0;
  while (i + 1 < lines.size() && std::regex_match(lines[i + 1], frame)) {
    ++i;
    ++frames;
  }
  // Requires at least three frames, so a walk that stops at the faulting function or at its caller
  // does not pass.
  EXPECT_GT(frames, 2) << log;
  ASSERT_LT(i + 1, lines.size()) << log;
  // Compares the whole path. It holds as long as no report program stands in a "bin" folder beside
  // the test program itself.
  EXPECT_EQ(lines[++i], "No crash report program at " + fs::path(test_support::SelfPath()).parent_path().string() +
                            "/bin/" + CrashHandler::kReportProgram);
}

struct ReportCase {
  const char* mode;
  // A piece of a regular expression, not plain text, which is why the cases below escape their
  // plus signs and full stops.
  const char* exception;
  int signal;
  // The child's hard_log setting; the crash block has to reach the file with either value.
  const char* hard_log;
};

// Google Test finds this by the type of its argument and prints the mode in place of the raw bytes
// of the struct.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.mode; }

class CrashReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CrashReport, LeavesTheCrashBlockAndTheDumpAndFails) {
  const ReportCase& k = GetParam();
  test_support::TempDir dir;
  const CrashRun run = RunCrash(dir / "logs", k.mode, test_support::SelfPath(), {}, {{"CRASH_HARD_LOG", k.hard_log}});
  ASSERT_TRUE(run.result.started);
  EXPECT_FALSE(run.result.timed_out);
  // The handler ends the process with an ordinary exit using the shell's convention for signals:
  // for SIGSEGV, which is 11 on Linux, the code is 139.
  EXPECT_EQ(run.result.exit_code, 128 + k.signal) << run.log;

  ExpectCrashBlock(run.log, k.exception);
  ASSERT_EQ(run.dumps.size(), 1u) << run.log;
  const std::string name = run.dumps[0].filename().string();
  std::smatch m;
  // The name is date, time, process id and thread id. The last two are captured as groups 3 and 4
  // and compared with the ids stored inside the dump.
  ASSERT_TRUE(std::regex_match(name, m, std::regex("(\\d{8})-(\\d{6})-(\\d+)-(\\d+)\\.dmp"))) << name;
  const test_support::CrashDump d = test_support::ReadCrashDump(test_support::ReadTextFile(run.dumps[0]));
  ASSERT_TRUE(d.valid) << d.error;
  EXPECT_EQ(std::to_string(d.process_id), m[3].str());
  EXPECT_EQ(std::to_string(d.thread_id), m[4].str());
  EXPECT_TRUE(d.has_registers);
  EXPECT_FALSE(d.stack.empty());
  // Has to be an ASSERT, since the next line reads the first element.
  ASSERT_FALSE(d.modules.empty());
  EXPECT_EQ(d.modules[0].path, test_support::SelfPath());
}

// "fatal" expects the same description and signal as "throw", because a fatal log message ends as
// an uncaught C++ exception. The mode also becomes the name of each generated test, so modes must
// be unique and made of characters allowed there.
INSTANTIATE_TEST_SUITE_P(
    Faults, CrashReport,
    ::testing::Values(ReportCase{"null", "EXCEPTION_ACCESS_VIOLATION", SIGSEGV, "true"},
                      ReportCase{"divide", "EXCEPTION_INT_DIVIDE_BY_ZERO", SIGFPE, "true"},
                      ReportCase{"overflow", "EXCEPTION_STACK_OVERFLOW", SIGSEGV, "true"},
                      ReportCase{"throw", "A C\\+\\+ exception was thrown and not caught\\.", SIGABRT, "true"},
                      ReportCase{"fatal", "A C\\+\\+ exception was thrown and not caught\\.", SIGABRT, "false"},
                      ReportCase{"thread", "EXCEPTION_ACCESS_VIOLATION", SIGSEGV, "false"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.mode); });

// ---- the game itself ------------------------------------------------------------------

fs::path GameUserDir(const test_support::TempDir& dir) { return dir / "xdg" / "Pellomar games" / "brindlemarch"; }

// The game, started headless on a per-user folder of its own, with the sanitizers leaving
// the fatal signals to its crash handler.
pid_t StartGame(const test_support::TempDir& dir) {
  // Graphics and sound libraries may look for a private runtime folder; giving the game one of its
  // own keeps it away from that of the user's session.
  const fs::path runtime = dir / "runtime";
  fs::create_directories(runtime);
  // Replaces the permissions, not just adds to them, since the runtime directory must be open to
  // its owner alone and the umask may have left more.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  return test_support::StartChild({BRINDLEMARCH_EXE},
                                  {{"XDG_DATA_HOME", (dir / "xdg").string()},
                                   {"XDG_RUNTIME_DIR", runtime.string()},
                                   {"SDL_VIDEODRIVER", "offscreen"},
                                   {"SDL_AUDIODRIVER", "dummy"},
                                   {"ASAN_OPTIONS", test_support::CrashChildSanitizerOptions()}},
                                  dir.path(), dir / "game_output.txt", dir / "game_errors.txt");
}

// Waits until the game has opened its log (what a crash block is appended to) and has gone
// on a little beyond it; false when it ended before or took too long.
bool WaitUntilLogging(pid_t game, const fs::path& log) {
  // Uses the steady clock, so a change of the system time can neither cut the wait short nor
  // prolong it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code ec;
  while (!fs::exists(log, ec) || fs::file_size(log, ec) == 0) {
    // With WNOHANG, waitpid gives 0 while the game runs. Any other answer means that it has ended
    // or cannot be waited for, and more waiting would be useless.
    if (std::chrono::steady_clock::now() > deadline || waitpid(game, nullptr, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Asks once more, because the game may have ended during the half second just slept.
  return waitpid(game, nullptr, WNOHANG) == 0;
}

struct GameSignalCase {
  int signal;
  // As in ReportCase, a piece of a regular expression.
  const char* exception;  // as the fault description names it
  DWORD code;
};

// A fatal signal sent to the running game from outside is reported like a fault of its own:
// the game's entry point installs the crash handler before anything else.
TEST(GameCrash, AFatalSignalLeavesTheDumpAndTheCrashBlockInTheLog) {
  // The same signals read differently when sent from outside. SIGABRT without a C++ exception is
  // an abort request, and SIGFPE without a division is reported as an invalid floating-point
  // operation, not as a division by zero.
  const GameSignalCase cases[] = {
      {SIGSEGV, "EXCEPTION_ACCESS_VIOLATION", EXCEPTION_ACCESS_VIOLATION},
      {SIGABRT, "The program requested abnormal termination \\(abort\\)\\.", EXCEPTION_FATAL_APP_EXIT},
      {SIGFPE, "EXCEPTION_FLT_INVALID_OPERATION", EXCEPTION_FLT_INVALID_OPERATION},
  };
  for (const GameSignalCase& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    test_support::TempDir dir;
    const fs::path log = GameUserDir(dir) / "brindlemarch.txt";
    const pid_t game = StartGame(dir);
    ASSERT_GT(game, 0);
    const bool running = WaitUntilLogging(game, log);
    // Skipped when the wait failed, since the process may already have been collected and its id
    // could by then belong to another one.
    if (running) kill(game, c.signal);
    // Waits before the ASSERT on `running`: a failed ASSERT leaves the test at once and would
    // leave the child uncollected.
    const test_support::ChildResult r = test_support::WaitChild(game, 60);
    ASSERT_TRUE(running) << test_support::ReadTextFile(dir / "game_errors.txt");
    EXPECT_FALSE(r.timed_out);
    // Zero here means that the game was not killed by the signal but left through the handler's
    // own exit, which gives the code checked next.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 128 + c.signal) << test_support::ReadTextFile(dir / "game_errors.txt");

    const std::string text = test_support::ReadTextFile(log);
    // Includes the line breaks around the banner and the start of the date line, so a mention of
    // the banner inside another message does not match.
    const size_t block = text.find("\n==========CRASH==========\nDate: ");
    ASSERT_NE(block, std::string::npos) << text;
    const std::string crash = text.substr(block);
    EXPECT_TRUE(std::regex_search(crash, std::regex("\nbrindlemarch caused an " + std::string(c.exception) +
                                                    " in module [^ ]+ at [0-9A-F]{4}:[0-9A-F]{16}")))
        << crash;
    EXPECT_NE(crash.find("\nRAX="), std::string::npos) << crash;
    EXPECT_NE(crash.find("\nStack trace (DBGHELP.dll):\n"), std::string::npos) << crash;
    EXPECT_NE(crash.find("\nNo crash report program at " + fs::path(BRINDLEMARCH_EXE).parent_path().string() + "/bin/" +
                         CrashHandler::kReportProgram),
              std::string::npos)
        << crash;

    const std::vector<fs::path> dumps = DumpFiles(GameUserDir(dir));
    ASSERT_EQ(dumps.size(), 1u) << crash;
    const test_support::CrashDump d = test_support::ReadCrashDump(test_support::ReadTextFile(dumps[0]));
    ASSERT_TRUE(d.valid) << d.error;
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.process_id, static_cast<uint32_t>(game));
    ASSERT_FALSE(d.modules.empty());
    // The module list holds the resolved path, so the expected one is made canonical too, in case
    // the build path goes through a symbolic link.
    EXPECT_EQ(d.modules[0].path, fs::canonical(BRINDLEMARCH_EXE).string());
  }
}

TEST(CrashReportDetails, NullWriteNamesTheFunctionAndItsCallersAndTheDumpMatches) {
  test_support::TempDir dir;
  const CrashRun run = RunCrash(dir / "logs", "null");
  const std::string program = fs::path(test_support::SelfPath()).filename().string();
  // 0033 is the code segment selector that 64-bit Linux gives to user programs on x86-64.
  EXPECT_NE(run.log.find(" caused an EXCEPTION_ACCESS_VIOLATION in module " + program + " at 0033:"), std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find(", (anonymous namespace)::WriteThroughNull()+"), std::string::npos) << run.log;
  // The symbol is printed without parameter types, so Crash appears with empty brackets although
  // it takes a string. The offset into it is filled up to four digits.
  EXPECT_TRUE(std::regex_search(
      run.log, std::regex(program + ", \\(anonymous namespace\\)::Crash\\(\\)\\+\\d{4} byte\\(s\\)\n")))
      << run.log;
  ASSERT_EQ(run.dumps.size(), 1u);
  const test_support::CrashDump d = test_support::ReadCrashDump(test_support::ReadTextFile(run.dumps[0]));
  ASSERT_TRUE(d.valid);
  EXPECT_EQ(d.code, EXCEPTION_ACCESS_VIOLATION);
  char rip[32];
  // Formats the dump's instruction pointer just as the log does, with 16 upper-case digits and
  // leading zeros, so a plain search shows that both describe the same moment.
  std::snprintf(rip, sizeof rip, "RIP=%016llX", static_cast<unsigned long long>(d.rip));
  EXPECT_NE(run.log.find(rip), std::string::npos) << run.log;
}

TEST(CrashReportDetails, StackOverflowIsAnnouncedOnTheDebuggerOutputBeforeTheBlock) {
  test_support::TempDir dir;
  const fs::path err = dir / "stderr.txt";
  RunCrash(dir / "logs", "overflow", test_support::SelfPath(), {}, {}, err);
  const std::string debugger = test_support::ReadTextFile(err);
  const size_t banner = debugger.find(
      "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\nEXCEPTION_STACK_OVERFLOW occurred\n!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
  // The position is compared in the next check, which shows that the announcement came before the
  // crash block and not merely along with it.
  ASSERT_NE(banner, std::string::npos) << debugger;
  EXPECT_GT(debugger.find("==========CRASH==========\n"), banner) << debugger;
  EXPECT_NE(debugger.find("Stack trace (DBGHELP.dll):\n"), std::string::npos) << debugger;
}

// The crash path takes no lock that a running thread may hold: here the standard error stream
// (the debugger output's), locked by another thread when the fault happens.
TEST(CrashReportDetails, AStreamLockedByAnotherThreadDoesNotStopTheReport) {
  test_support::TempDir dir;
  const fs::path err = dir / "stderr.txt";
  const CrashRun run = RunCrash(dir / "logs", "stderr_locked", test_support::SelfPath(), {}, {}, err);
  // A report that waited for the locked stream would still hang when the child's time ran out, and
  // this exit code would not appear.
  EXPECT_EQ(run.result.exit_code, 128 + SIGSEGV) << run.log;
  ExpectCrashBlock(run.log, "EXCEPTION_ACCESS_VIOLATION");
  EXPECT_EQ(run.dumps.size(), 1u);
  const std::string debugger = test_support::ReadTextFile(err);
  // The text still reaches standard error although the stream is locked, so it must be written
  // without going through the stream's lock.
  EXPECT_NE(debugger.find("==========CRASH==========\n"), std::string::npos) << debugger;
  EXPECT_NE(debugger.find("\nNo crash report program at "), std::string::npos) << debugger;
}

// A log directory just short of the longest the reporter keeps leaves the dump its whole name
// (with its extension) beside the log, not a cut one.
TEST(CrashReportDetails, ADumpInALongLogDirectoryKeepsItsWholeName) {
  test_support::TempDir dir;
  // The loop below adds folders until the path has at least 3900 characters. Each name is at most
  // 200 long, within the usual limit of 255 for one name; from 3750, for example, a separator and
  // 150 letters give 3901.
  fs::path logs = dir / "logs";
  while (logs.string().size() < 3900) logs /= std::string(std::min<size_t>(200, 3900 - logs.string().size()), 'd');
  const CrashRun run = RunCrash(logs, "null");
  ASSERT_TRUE(run.result.started);
  ExpectCrashBlock(run.log, "EXCEPTION_ACCESS_VIOLATION");
  // Collected for the failure message only, where a dump with a cut extension would show up
  // although DumpFiles passes over it.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(logs)) names.push_back(e.path().filename().string());
  ASSERT_EQ(run.dumps.size(), 1u) << ::testing::PrintToString(names);
  EXPECT_TRUE(std::regex_match(run.dumps[0].filename().string(), std::regex("\\d{8}-\\d{6}-\\d+-\\d+\\.dmp")));
}

// ---- the report program ---------------------------------------------------------------

// The program linked into its own folder, so that its "bin" is a folder of the test's.
fs::path PlaceProgram(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path program = folder / fs::path(test_support::SelfPath()).filename();
  // A hard link gives the program a second path without copying its bytes, but cannot cross file
  // systems. The error code keeps that failure from throwing, and the program is copied instead.
  std::error_code ec;
  fs::create_hard_link(test_support::SelfPath(), program, ec);
  if (ec) fs::copy_file(test_support::SelfPath(), program);
  return program;
}

void PlaceStub(const fs::path& where) {
  fs::create_directories(where.parent_path());
  std::ofstream(where) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$CRASH_STUB_OUT\"\n";
  // Without the execute permission the script could not be started. The stream above is already
  // closed, as its statement has ended.
  fs::permissions(where, fs::perms::owner_all);
}

// The report program runs on its own and may still be busy after the crashed process has ended, so
// its output is polled for.
bool WaitForFile(const fs::path& path, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    // An existing file is not enough: the shell creates it empty when it sets up the redirection,
    // before anything is printed.
    if (fs::exists(path) && fs::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, for a file that was completed during the final sleep.
  return fs::exists(path) && fs::file_size(path) > 0;
}

// Also from a folder whose path is longer than the 260 characters of the module records:
// the program's path is taken whole, never cut to an ancestor folder.
TEST(CrashReportProgram, IsStartedFromBinBesideTheProgramWithTheDumpPath) {
  // The second folder is 150 + 1 + 150 = 301 characters long, above 260 before the temporary
  // folder is even counted. It is split in two because a single name may not exceed 255.
  for (const std::string& folder : {std::string("game"), std::string(150, 'g') + "/" + std::string(150, 'h')}) {
    SCOPED_TRACE(folder.size());
    test_support::TempDir dir;
    const fs::path program = PlaceProgram(dir / folder);
    ASSERT_GT(program.string().size(), folder.size());
    PlaceStub(dir / folder / "bin" / CrashHandler::kReportProgram);
    const fs::path out = dir / "stub_out.txt";
    // The variable goes to the crashing child, and the script can use it only because the report
    // program inherits the child's environment.
    const CrashRun run = RunCrash(dir / "logs", "null", program.string(), {}, {{"CRASH_STUB_OUT", out.string()}});
    EXPECT_EQ(run.result.exit_code, 128 + SIGSEGV);
    ASSERT_TRUE(WaitForFile(out, std::chrono::seconds(10))) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    // One line means that the dump's full path is the only argument, and that it arrived in one
    // piece.
    EXPECT_EQ(test_support::ReadTextFile(out), run.dumps[0].string() + "\n");
    EXPECT_EQ(run.log.find("No crash report program"), std::string::npos) << run.log;
    // The module list names the program whole too, in the log and in the dump.
    EXPECT_NE(run.log.find(" - " + program.string() + "\n"), std::string::npos) << run.log;
    const test_support::CrashDump d = test_support::ReadCrashDump(test_support::ReadTextFile(run.dumps[0]));
    ASSERT_TRUE(d.valid) << d.error;
    ASSERT_FALSE(d.modules.empty());
    EXPECT_EQ(d.modules[0].path, program.string());
  }
}

TEST(CrashReportProgram, OneInTheCurrentDirectoryIsNeverStarted) {
  test_support::TempDir dir;
  const fs::path program = PlaceProgram(dir / "game");
  const fs::path cwd = dir / "elsewhere";
  PlaceStub(cwd / "bin" / CrashHandler::kReportProgram);
  PlaceStub(cwd / CrashHandler::kReportProgram);
  const fs::path out = dir / "stub_out.txt";
  const CrashRun run = RunCrash(dir / "logs", "null", program.string(), cwd, {{"CRASH_STUB_OUT", out.string()}});
  EXPECT_EQ(run.result.exit_code, 128 + SIGSEGV);
  // Showing that nothing was started takes the full 1.5 seconds, since the script could also write
  // after the child has ended.
  EXPECT_FALSE(WaitForFile(out, std::chrono::milliseconds(1500)));
  EXPECT_NE(
      run.log.find("No crash report program at " + (dir / "game" / "bin" / CrashHandler::kReportProgram).string()),
      std::string::npos)
      << run.log;
  EXPECT_EQ(run.dumps.size(), 1u);
}

// ---- the text functions in this process ------------------------------------------------

__attribute__((noinline)) int KnownFunction(int x) { return x + 1; }

// Calls the text functions without any crash, on an exception record and a context filled in by
// hand. The symbol functions need SymInitialize before and SymCleanup after each test.
class CrashTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    SymInitialize(nullptr, "", TRUE);
    // Starts from zeros, so a test sets only the fields it is about and the others print as zeros.
    std::memset(&record, 0, sizeof record);
    std::memset(&context, 0, sizeof context);
    context.SegCs = 0x33;
  }
  void TearDown() override { SymCleanup(nullptr); }
  EXCEPTION_RECORD record;
  CONTEXT context;
  EXCEPTION_POINTERS pointers{&record, &context};
};

TEST_F(CrashTexts, DescriptionNamesProgramExceptionModuleAddressAndSymbol) {
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  // Four bytes into the function, which the description must turn back into its name and "+0004
  // byte(s)".
  const auto address = reinterpret_cast<uintptr_t>(&KnownFunction) + 4;
  record.ExceptionAddress = reinterpret_cast<PVOID>(address);
  const std::string program = fs::path(test_support::SelfPath()).filename().string();
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "%s caused an EXCEPTION_ACCESS_VIOLATION in module %s at 0033:%016llX, "
                "(anonymous namespace)::KnownFunction()+0004 byte(s)",
                program.c_str(), program.c_str(), static_cast<unsigned long long>(address));
  EXPECT_STREQ(CrashHandler::FaultDescription(&pointers), expected);
}

TEST_F(CrashTexts, DescriptionOfAnUnknownPlaceEndsAfterTheAddressAndUnknownCodesUseTheMessageText) {
  record.ExceptionCode = EXCEPTION_FATAL_APP_EXIT;
  // Address 16 lies in no module, so the module is shown as <UNKNOWN>, no symbol follows, and the
  // address prints in hexadecimal as ...0010.
  record.ExceptionAddress = reinterpret_cast<PVOID>(16);
  const std::string program = fs::path(test_support::SelfPath()).filename().string();
  EXPECT_EQ(std::string(CrashHandler::FaultDescription(&pointers)),
            program +
                " caused an The program requested abnormal termination (abort). in module <UNKNOWN> at "
                "0033:0000000000000010");
}

TEST_F(CrashTexts, UnreadablePointersGiveNoText) {
  EXPECT_EQ(CrashHandler::FaultDescription(nullptr), nullptr);
  EXPECT_EQ(CrashHandler::RegisterDump(nullptr), nullptr);
  EXPECT_EQ(CrashHandler::FirstStackFrame(15, nullptr), nullptr);
  // Not null, yet not readable: a comparison with null alone would let it through, so the
  // functions have to probe the memory before reading it.
  EXCEPTION_POINTERS dangling{reinterpret_cast<EXCEPTION_RECORD*>(16), &context};
  EXPECT_EQ(CrashHandler::FaultDescription(&dangling), nullptr);
  EXPECT_EQ(CrashHandler::NextStackFrame(15, &dangling), nullptr);
}

TEST_F(CrashTexts, RegistersInTheirOrder) {
  context.Rax = 0x1;
  context.Rbx = 0x2;
  // Uses all 16 digits, so a value cut to 32 bits would show, while the small values above show
  // the leading zeros.
  context.R15 = 0xFEDCBA9876543210ull;
  context.Rip = 0xABC;
  context.EFlags = 0x246;
  context.SegSs = 0x2B;
  const std::string dump = CrashHandler::RegisterDump(&pointers);
  // Searching backwards from position 0 can match only at the start, so this tests how the text
  // begins.
  EXPECT_EQ(dump.rfind("RAX=0000000000000001  RBX=0000000000000002  RCX=", 0), 0u) << dump;
  EXPECT_NE(dump.find("R15=FEDCBA9876543210\nRIP=0000000000000ABC  FLG=00000246\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("CS=0033   DS=0000  SS=002B  ES=0000   FS=0000  GS=0000"), std::string::npos) << dump;
}

// Walks its own stack while still active, so the frames it reads are live. It must not be inlined,
// or it would have no frame of its own to be named first.
__attribute__((noinline)) std::string FirstFrameHere() {
  ucontext_t uc;
  // Fills the structure with the registers as they are here; the walk needs the instruction, stack
  // and frame pointers from it.
  getcontext(&uc);
  CONTEXT context{};
  context.Rip = static_cast<DWORD64>(uc.uc_mcontext.gregs[REG_RIP]);
  context.Rsp = static_cast<DWORD64>(uc.uc_mcontext.gregs[REG_RSP]);
  context.Rbp = static_cast<DWORD64>(uc.uc_mcontext.gregs[REG_RBP]);
  context.SegCs = 0x33;
  EXCEPTION_RECORD record{};
  EXCEPTION_POINTERS pointers{&record, &context};
  const char* first = CrashHandler::FirstStackFrame(15, &pointers);
  // Copied before the next call, so the text does not depend on the returned pointer staying good.
  std::string text = first ? first : "";
  // Carries on the walk begun by FirstStackFrame, so the two have to be called in this order.
  const char* second = CrashHandler::NextStackFrame(15, &pointers);
  return text + "\n" + (second ? second : "");
}

TEST_F(CrashTexts, StackFramesShowAddressWordsModuleAndSymbol) {
  const std::string frames = FirstFrameHere();
  const std::string program = fs::path(test_support::SelfPath()).filename().string();
  EXPECT_TRUE(
      std::regex_search(frames, std::regex("^0033:[0-9A-F]{16} \\(0x[0-9A-F]{16}( 0x[0-9A-F]{16}){3}\\) " + program +
                                           ", \\(anonymous namespace\\)::FirstFrameHere\\(\\)\\+\\d{4} "
                                           "byte\\(s\\)\n")))
      << frames;
  // The second frame must be the caller, which is this test's body under the class name that the
  // TEST_F macro builds.
  EXPECT_NE(frames.find("::CrashTexts_StackFramesShowAddressWordsModuleAndSymbol_Test::TestBody()+"), std::string::npos)
      << frames;
}

TEST(CrashHandlerModules, ListAndNames) {
  HMODULE modules[256];
  DWORD count = 0;
  ASSERT_TRUE(CrashHandler::GetModuleList(GetCurrentProcessId(), 256, modules, &count));
  EXPECT_GT(count, 1u);
  char name[MAX_PATH];
  // The process id itself, cast to a handle, is passed here, not a handle that was opened.
  EXPECT_GT(CrashHandler::ModuleBaseName(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentProcessId())),
                                         modules[0], name, sizeof name),
            0);
  EXPECT_EQ(std::string(name), fs::path(test_support::SelfPath()).filename().string());
  // With room for just one of several modules the call fails, but still reports the one entry that
  // fitted.
  EXPECT_FALSE(CrashHandler::GetModuleList(GetCurrentProcessId(), 1, modules, &count));
  EXPECT_EQ(count, 1u);
}

TEST(CrashHandlerNames, TableAndUnknownCodes) {
  EXPECT_STREQ(CrashHandler::ExceptionName(0xC0000005u), "EXCEPTION_ACCESS_VIOLATION");
  EXPECT_STREQ(CrashHandler::ExceptionName(0xC00000FDu), "EXCEPTION_STACK_OVERFLOW");
  EXPECT_STREQ(CrashHandler::ExceptionName(0x80000003u), "EXCEPTION_BREAKPOINT");
  // A C++ exception has no entry in the table. The null result tells the caller to find another
  // text, as the description does for codes without a name.
  EXPECT_EQ(CrashHandler::ExceptionName(EXCEPTION_CPP_EXCEPTION), nullptr);
}

TEST(CrashHandlerInstall, SymbolPathIsTheCurrentDirectoryAndDbg) {
  test_support::TempDir dir;
  ASSERT_TRUE(CrashHandler::Install());
  // Rests on the temporary folder being the current directory while `dir` exists. The slashes are
  // then turned into backslashes, the form in which the symbol path is kept.
  std::string expected = dir.path().string() + "/dbg";
  for (char& c : expected)
    if (c == '/') c = '\\';
  EXPECT_EQ(std::string(CrashHandler::SymbolPath()), expected);
  // Moves the whole process to the root. Install works out the symbol path anew on each call, so
  // the second call has to see the new directory.
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_TRUE(CrashHandler::Install());
  EXPECT_STREQ(CrashHandler::SymbolPath(), "\\dbg");  // the root already ends with a separator
  // Null is accepted and means no filter, while the next check expects an address that holds no
  // code to be refused.
  EXPECT_TRUE(CrashHandler::SetFilter(nullptr));
  EXPECT_FALSE(CrashHandler::SetFilter(reinterpret_cast<CrashHandler::Callback>(16)));
}
}  // namespace
