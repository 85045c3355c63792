/*
 * Runs Windows-style file, directory, search and shell-folder calls on real files in a temporary
 * directory and checks the results through std::filesystem, streams and POSIX calls. A test
 * typically prepares files with WriteText, makes the call under test with a relative backslash
 * name, then compares the return value, GetLastError and the bytes on disk. Relative names and
 * paths built from temp must mean the same place, so the temporary directory has to be the current
 * one when a test starts. The last error is one shared value that later calls may replace, so it
 * is read straight after the call it belongs to.
 */
#include "platform/win32_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/win32_error.h"
#include "platform/win32_handle.h"
#include "platform/win32_shell.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
// Makes the parent folders first, because an ofstream does not create them. The stream is a
// temporary, so it is flushed and closed by the end of the statement and the next call already
// sees the bytes.
void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, just
// as an empty file does.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads from the handle's current pointer, not from the start, so a caller that has written or
// read before must seek back first. It stops at a successful read of 0 bytes; a failed read ends
// it in the same way.
std::string ReadAll(HANDLE h) {
  std::string out;
  char buf[64];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  return out;
}

// Returns the names in the order the search delivers them, or nothing when the search cannot
// start. Flags are appended to is_dir, so a caller reusing the vector clears it first.
std::vector<std::string> List(const char* pattern, std::vector<bool>* is_dir = nullptr) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern, &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileA has already filled data with the first entry, hence the test at the bottom of
  // the loop.
  do {
    names.push_back(data.cFileName);
    if (is_dir) is_dir->push_back((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileA(h, &data));
  // A false return ends the loop whatever its cause; this code tells an exhausted listing from an
  // error. It is read before FindClose can change it.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  return names;
}

// GoogleTest builds a new fixture object for each test, so each gets its own temp and names may
// repeat between tests.
class FileTest : public ::testing::Test {
 protected:
  test_support::TempDir temp;
};

TEST_F(FileTest, CreationDispositions) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    // Expected even when the open succeeds: CREATE_ALWAYS and OPEN_ALWAYS on an existing file
    // return a handle and still report ERROR_ALREADY_EXISTS, whereas CREATE_NEW fails with
    // ERROR_FILE_EXISTS.
    DWORD error;
    const char* content_after;  // what the file holds afterwards; null when it must not exist
  };
  const Case cases[] = {
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    // The increment comes after the trace, so row 2 is traced as 2 and uses "f2". A name per row
    // keeps one row's file from deciding the next row's outcome.
    const std::string name = "f" + std::to_string(i++);
    if (c.exists) WriteText(temp / name, "old");
    HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (c.content_after) EXPECT_EQ(ReadText(temp / name), c.content_after);
    else EXPECT_FALSE(fs::exists(temp / name));
  }
}

TEST_F(FileTest, OpenFailuresGiveWindowsCodes) {
  fs::create_directories(temp / "dir");
  // OPEN_ALWAYS may create the file but not its folder, so the missing folder is what gets
  // reported.
  EXPECT_EQ(CreateFileA("missing\\x.txt", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // The name exists but is a directory, which gives "access denied" rather than "not found".
  EXPECT_EQ(CreateFileA("dir", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateFileA("", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(FileTest, AccessIsEnforcedPerHandle) {
  WriteText(temp / "a.txt", "abc");
  HANDLE r = CreateFileA("a.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  // Starts at a value no one-byte write could give, so the 0 checked below must come from the
  // refused call itself.
  DWORD n = 99;
  EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(n, 0u);
  // Changing the length needs write access as well.
  EXPECT_FALSE(SetEndOfFile(r));
  CloseHandle(r);

  HANDLE w = CreateFileA("a.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  char c;
  EXPECT_FALSE(ReadFile(w, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(w);
  // Neither refused call touched the contents, and opening for writing with OPEN_EXISTING does not
  // truncate.
  EXPECT_EQ(ReadText(temp / "a.txt"), "abc");

  // Read-only access with "create always" still truncates, as on Windows.
  HANDLE t = CreateFileA("a.txt", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(t, INVALID_HANDLE_VALUE);
  CloseHandle(t);
  EXPECT_EQ(ReadText(temp / "a.txt"), "");
}

TEST_F(FileTest, ReadWriteSeekAndSize) {
  HANDLE h = CreateFileA("data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);
  // Preset to non-zero to show that the call stores the upper half of the size.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);

  char buf[16] = {};
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end: success, 0 bytes
  EXPECT_EQ(n, 0u);

  // The three origins in turn: 2 from the start, 2 + 3 = 5 from the current place, 10 - 1 = 9 from
  // the end.
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_CURRENT), 5u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 9u);
  // 9 - 20 would land before the start of the file.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 9u);  // a refused seek moves nothing

  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  // The new length is wherever the pointer stands: at 4, "0123" remains.
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 4u);
  // Seeking past the end does not grow the file by itself; SetEndOfFile then takes it from 4 to 6
  // bytes.
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  ASSERT_TRUE(SetEndOfFile(h));  // extends with zeros
  EXPECT_EQ(GetFileSize(h, nullptr), 6u);
  EXPECT_TRUE(FlushFileBuffers(h));
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  // The explicit length is needed, since a string built from the bare literal would stop at the
  // first zero byte.
  EXPECT_EQ(ReadAll(h), std::string("0123\0\0", 6));
  CloseHandle(h);

  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Reads and writes move the handle's own pointer; a write past the end leaves zeros
// between, and a second handle on the file keeps a pointer of its own.
TEST_F(FileTest, PointerFollowsReadsAndWritesPerHandle) {
  // Both opens pass both share flags, because the second handle is opened while this one still has
  // write access.
  HANDLE h = CreateFileA("ptr.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "abcdef", 6, &n, nullptr));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 6u);
  SetFilePointer(h, 1, nullptr, FILE_BEGIN);
  char buf[8] = {};
  ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "bcd");
  // Three bytes read from offset 1 leave the pointer at 4.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 4u);
  ASSERT_TRUE(ReadFile(h, buf, 8, &n, nullptr));  // a short read at the end moves to the end
  EXPECT_EQ(std::string(buf, n), "ef");
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 6u);
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 8u);  // past the end
  // Written at offset 8 of a 6-byte file: offsets 6 and 7 become zeros and the size 9.
  ASSERT_TRUE(WriteFile(h, "Z", 1, &n, nullptr));
  EXPECT_EQ(GetFileSize(h, nullptr), 9u);

  HANDLE other = CreateFileA("ptr.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(other), std::string("abcdef\0\0Z", 9));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 9u);  // untouched by the other handle's reads
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  ASSERT_TRUE(WriteFile(h, "A", 1, &n, nullptr));
  // ReadAll left this handle at the end, so it is rewound. It then sees the "A" written through
  // the other handle while both are still open.
  SetFilePointer(other, 0, nullptr, FILE_BEGIN);
  ASSERT_TRUE(ReadFile(other, buf, 2, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "Ab");
  CloseHandle(other);
  CloseHandle(h);
}

TEST_F(FileTest, BackslashPathsAndCaseInsensitiveLookup) {
  WriteText(temp / "Data" / "Gui" / "Main.XML", "content");
  HANDLE h = CreateFileA("data\\gui\\main.xml", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(h), "content");
  CloseHandle(h);

  // A new file in a differently-cased existing directory lands in that directory.
  h = CreateFileA("DATA\\GUI\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(fs::exists(temp / "Data" / "Gui" / "new.txt"));
  // An existing file is found whatever case the new name has.
  EXPECT_EQ(CreateFileA("data\\gui\\MAIN.xml", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  // An exact match wins over a case-insensitive one.
  WriteText(temp / "twin" / "a", "lower");
  // Needs a case-sensitive file system, where "a" and "A" are two files.
  WriteText(temp / "twin" / "A", "upper");
  EXPECT_EQ(platform::ResolvePath("twin\\A"), "twin/A");
  // Matching goes part by part: "TWIN" falls back to the differently cased "twin", then "a"
  // matches exactly.
  EXPECT_EQ(platform::ResolvePath("TWIN\\a"), "twin/a");

  const std::string absolute = platform::EnginePath((temp / "data" / "gui" / "main.xml").string());
  EXPECT_EQ(platform::ResolvePath(absolute.c_str()), (temp / "Data" / "Gui" / "Main.XML").string());
  // Parts that match nothing keep the case they were given; only the separators change.
  EXPECT_EQ(platform::ResolvePath("missing\\Deeper\\x"), "missing/Deeper/x");
}

TEST_F(FileTest, ListingOrderAndPatterns) {
  for (const char* name : {"b", "A", "_x", "a1", "C.dat", "readme"}) WriteText(temp / "d" / name, "");
  fs::create_directories(temp / "d" / "sub");

  std::vector<bool> is_dir;
  const std::vector<std::string> all = List("d\\*.*", &is_dir);
  // Order is as if names were compared in upper case: "_" sorts after "Z" but before "a", so "_x"
  // comes last here and would precede "A" if lower case were compared. "A" precedes "a1" as the
  // shorter of two names with the same beginning.
  const std::vector<std::string> expected = {".", "..", "A", "a1", "b", "C.dat", "readme", "sub", "_x"};
  EXPECT_EQ(all, expected);
  ASSERT_EQ(is_dir.size(), expected.size());
  // Positions 0, 1 and 7 are ".", ".." and "sub"; 2 and 8 are the plain files "A" and "_x".
  EXPECT_TRUE(is_dir[0] && is_dir[1] && is_dir[7]);
  EXPECT_FALSE(is_dir[2] || is_dir[8]);

  EXPECT_EQ(List("D\\*"), expected);
  EXPECT_EQ(List("d\\*.DAT"), std::vector<std::string>{"C.dat"});
  EXPECT_EQ(List("d\\?1"), std::vector<std::string>{"a1"});
  EXPECT_EQ(List("d\\readme.*"), std::vector<std::string>{"readme"});  // "x.*" also matches "x"

  // Without wildcards the entry itself, spelt as the file system spells it.
  is_dir.clear();
  EXPECT_EQ(List("D\\SUB", &is_dir), std::vector<std::string>{"sub"});
  EXPECT_EQ(is_dir, std::vector<bool>{true});
  EXPECT_EQ(List("d\\c.DAT"), std::vector<std::string>{"C.dat"});

  WIN32_FIND_DATAA data;
  // An existing folder with no match reports a missing file, while a missing folder reports a
  // missing path.
  EXPECT_EQ(FindFirstFileA("d\\zz*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA("nowhere\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA("d\\nothing", &data), INVALID_HANDLE_VALUE);
}

TEST_F(FileTest, DirectoriesDeleteMoveAndAttributes) {
  EXPECT_TRUE(CreateDirectoryA("one", nullptr));
  EXPECT_FALSE(CreateDirectoryA("ONE", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last part is created, so the parent must already exist.
  EXPECT_FALSE(CreateDirectoryA("x\\y", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA("One"), FILE_ATTRIBUTE_DIRECTORY);

  WriteText(temp / "one" / "f.txt", "new");
  WriteText(temp / "one" / "g.txt", "old");
  // Just the directory bit is tested, leaving open which other attributes a file reports.
  EXPECT_EQ(GetFileAttributesA("one\\F.TXT") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(MoveFileExA("one\\f.txt", "one\\g.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // "G.txt" resolves to the existing "g.txt", which is replaced and keeps its spelling on disk, as
  // the next check reads it.
  EXPECT_TRUE(MoveFileExA("one\\f.txt", "one\\G.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadText(temp / "one" / "g.txt"), "new");
  EXPECT_FALSE(fs::exists(temp / "one" / "f.txt"));

  EXPECT_FALSE(DeleteFileA("one"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DeleteFileA("one\\g.TXT"));
  EXPECT_FALSE(DeleteFileA("one\\g.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA("one\\g.txt"), INVALID_FILE_ATTRIBUTES);
}

// A pipe or a socket is neither a file nor a directory, and opening one never waits: a
// pipe without a writer would hold the caller for ever. Should an open wait all the same,
// the other end is opened after some seconds, so the test fails on the time, not hangs.
TEST_F(FileTest, PipesAndSocketsAreDevicesThatDoNotOpen) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sock_path = (temp / "sock").string();
  // Strictly less, because strcpy also writes the terminating zero into this fixed-size array.
  ASSERT_LT(sock_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, sock_path.c_str());
  // Binding is what creates the socket's entry in the directory.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  std::atomic<bool> done{false};
  std::thread other_end([&] {
    while (!done) {
      // Thirty naps of 100 ms make about 3 seconds, longer than the 2 seconds allowed below, so a
      // waiting open is released only once it has failed the limit. Checking done between naps
      // keeps the join short.
      for (int i = 0; i < 30 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Opening for both directions supplies a reader and a writer at once, so either kind of
      // waiting open is released.
      if (!done) close(open("pipe", O_RDWR | O_NONBLOCK));
    }
  });
  struct Case {
    const char* name;
    DWORD access;
    DWORD disposition;
  } cases[] = {
      {"pipe", GENERIC_READ, OPEN_EXISTING},
      {"pipe", GENERIC_WRITE, OPEN_EXISTING},
      {"pipe", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
      {"PIPE", GENERIC_WRITE, CREATE_ALWAYS},
      {"sock", GENERIC_READ, OPEN_EXISTING},
  };
  // The loop uses EXPECT, not ASSERT: returning early would destroy a thread that is still
  // joinable, which terminates the program.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.access) + " " + std::to_string(c.disposition));
    const auto start = std::chrono::steady_clock::now();
    HANDLE h = CreateFileA(c.name, c.access, FILE_SHARE_READ, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // Must be set before the join, or the thread would loop for ever.
  done = true;
  other_end.join();
  // Closing the socket leaves its directory entry, which the listing below still needs.
  close(sock);

  // Alone and in a wildcard listing.
  std::map<std::string, DWORD> listed;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA("*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do listed[data.cFileName] = data.dwFileAttributes;
  while (FindNextFileA(find, &data));
  FindClose(find);
  for (const char* name : {"pipe", "sock"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetFileAttributesA(name), FILE_ATTRIBUTE_DEVICE);
    find = FindFirstFileA(name, &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DEVICE);
    FindClose(find);
    EXPECT_EQ(listed[name], FILE_ATTRIBUTE_DEVICE);
  }
  // This test does not create "xdg" itself; the fixture's directory must hold it. It shows that an
  // ordinary folder in the same listing keeps its own attribute.
  EXPECT_EQ(listed["xdg"], FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileTest, CurrentDirectoryInBackslashForm) {
  fs::create_directories(temp / "Work");
  ASSERT_TRUE(SetCurrentDirectoryA("work"));
  char buf[2000];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf), platform::EnginePath((temp / "Work").string()));
  EXPECT_EQ(n, std::string(buf).size());
  EXPECT_NE(buf[n - 1], '\\');
  char tiny[2];
  // A buffer that fits returns the length without the terminating zero; one too small returns the
  // size including it, hence n + 1.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof tiny, tiny), n + 1);  // the size needed

  ASSERT_TRUE(SetCurrentDirectoryA("\\"));
  GetCurrentDirectoryA(sizeof buf, buf);
  // The root is the one path that ends in a backslash.
  EXPECT_STREQ(buf, "\\");
  EXPECT_FALSE(SetCurrentDirectoryA("\\no\\such\\place"));
}

TEST_F(FileTest, AppDataFolderFollowsXdgDataHome) {
  char path[MAX_PATH];
  const std::string xdg = (temp / "xdg").string();
  // Works without the create flag only if XDG_DATA_HOME already names an existing temp / "xdg",
  // which this test expects to find set.
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::string(path), platform::EnginePath(xdg));

  const std::string fresh = (temp / "fresh" / "data").string();
  setenv("XDG_DATA_HOME", fresh.c_str(), 1);
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path), E_FAIL);  // missing, no create flag
  // The flag creates the missing parent "fresh" along with "data".
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_TRUE(fs::is_directory(fresh));

  // Unset or relative: the default under the home folder.
  setenv("HOME", (temp / "home").string().c_str(), 1);
  // Both passes must give the same folder: a relative value counts as no value at all. The first
  // pass creates it and the second finds it there.
  for (bool relative : {false, true}) {
    if (relative) setenv("XDG_DATA_HOME", "relative/dir", 1);
    else unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), platform::EnginePath((temp / "home" / ".local" / "share").string()));
  }
  EXPECT_TRUE(fs::is_directory(temp / "home" / ".local" / "share"));
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0005, nullptr, 0, path), E_INVALIDARG);
}
}  // namespace
