/*
 * Checks the stream classes over memory, files and windows of another stream, and the string
 * readers built on them. Most tests fill a memory stream with known bytes, move or read through
 * the class under test, and compare the position, the size and the remaining contents. The steps
 * within a test usually build on the position the step before left behind, so their order matters.
 * File tests work in a temporary directory that is the working directory, and read results back
 * with the standard library so that the classes do not vouch for themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/file_stream.h"
#include "engine/core/memory_stream.h"
#include "engine/core/stream.h"
#include "engine/core/string_readers.h"
#include "engine/core/sub_stream.h"
#include "platform/testing/debug.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
// Reads from the start whatever the position was, and leaves the stream behind the bytes read. The
// result is cut to what Read delivered, so a stream that claims more than it has yields only its
// real bytes.
std::string Contents(cStream& s) {
  std::string out(s.GetSize(), '\0');
  s.Seek(0, kSeekBegin);
  out.resize(s.Read(out.data(), static_cast<uint32_t>(out.size())));
  return out;
}

// Emptying first matters: a write only overwrites, so a shorter text would otherwise keep the tail
// of the longer one before it.
void Fill(cMemoryStream& m, const std::string& bytes) {
  m.SetSize(0);
  m.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  m.Seek(0, kSeekBegin);
}

// A missing file gives an empty string, the same as an empty one.
std::string ReadFileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Claims more bytes than it delivers and counts how often it is touched.
class ShortSource : public cStream {
 public:
  ShortSource(uint32_t claimed, std::string data) : m_claimed(claimed), m_data(std::move(data)) {}
  uint32_t GetSize() override { return m_claimed; }
  void SetSize(uint32_t) override {}
  uint32_t Read(void* buffer, uint32_t count) override {
    ++reads;
    // The inner minimum keeps the subtraction from wrapping when the position lies past the data:
    // with 3 bytes and position 1000 it gives 3 - 3 = 0.
    uint32_t n = std::min<uint32_t>(count,
                                    static_cast<uint32_t>(m_data.size()) - std::min<uint32_t>(m_pos, m_data.size()));
    std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  // Does not clamp, and counts from the claimed size when seeking from the end, so a caller that
  // trusts GetSize can land behind the real data.
  uint32_t Seek(int32_t offset, int origin) override {
    ++seeks;
    if (origin == kSeekBegin) m_pos = offset;
    else if (origin == kSeekCurrent) m_pos += offset;
    else m_pos = m_claimed + offset;
    return m_pos;
  }
  // Let a test prove that the source was not touched at all.
  int reads = 0;
  int seeks = 0;

 private:
  uint32_t m_claimed;
  std::string m_data;
  uint32_t m_pos = 0;
};

// Collects the debugger output (every log line goes there) while it lives.
class DebugCapture {
 public:
  DebugCapture() {
    // The sink keeps a pointer to this object, so the destructor has to remove it before the lines
    // are gone.
    platform_testing::SetDebugOutputSink([this](const char* text) { lines.push_back(text); });
  }
  ~DebugCapture() { platform_testing::SetDebugOutputSink(nullptr); }
  // Counts lines, not occurrences: a line that holds the text twice still counts once.
  int Count(const std::string& needle) const {
    int n = 0;
    for (const std::string& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
};

TEST(MemoryStreamTest, SeekClampsToTheData) {
  cMemoryStream m;
  Fill(m, "0123456789");
  struct Case {
    int32_t offset;
    int origin;
    uint32_t expected;
  };
  // The cases run in sequence on one stream. The -2 from the current position gives 5 only because
  // the case before it left the position at 7.
  const Case cases[] = {{-5, kSeekBegin, 0},   {20, kSeekBegin, 10},    {0, kSeekEnd, 10}, {-3, kSeekEnd, 7},
                        {-2, kSeekCurrent, 5}, {100, kSeekCurrent, 10}, {4, 9, 10},        {4, kSeekBegin, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(m.Seek(c.offset, c.origin), c.expected) << c.offset << "," << c.origin;
    // Seeking by 0 from the current position reads the position without changing it.
    EXPECT_EQ(m.Seek(0, kSeekCurrent), c.expected);
  }
}

TEST(MemoryStreamTest, ReadWriteAndExactSize) {
  cMemoryStream m;
  EXPECT_TRUE(m.IsEOF());
  EXPECT_EQ(m.Write("abcdef", 6), 6u);
  EXPECT_EQ(m.GetSize(), 6u);
  EXPECT_TRUE(m.IsEOF());
  // Writing 3 bytes at position 4 of 6 overwrites two and adds one, so the size becomes 4 + 3 = 7.
  m.Seek(4, kSeekBegin);
  EXPECT_EQ(m.Write("XYZ", 3), 3u);  // runs past the end: grows to position + count
  EXPECT_EQ(m.GetSize(), 7u);
  EXPECT_EQ(Contents(m), "abcdXYZ");

  char buf[8] = {};
  m.Seek(5, kSeekBegin);
  // Two of the seven bytes lie after position 5; a second read at the end returns 0 and is no
  // error.
  EXPECT_EQ(m.Read(buf, 8), 2u);
  EXPECT_EQ(m.Read(buf, 8), 0u);

  m.Seek(6, kSeekBegin);
  m.SetSize(3);  // below the position: the position follows
  EXPECT_EQ(m.Seek(0, kSeekCurrent), 3u);
  EXPECT_EQ(Contents(m), "abc");
  m.SetSize(0);
  // Size 0 also gives the memory back, leaving no empty allocation.
  EXPECT_EQ(m.buffer, nullptr);
  EXPECT_EQ(m.GetSize(), 0u);
}

TEST(MemoryStreamTest, CopyFromCountRules) {
  cMemoryStream source;
  Fill(source, "0123456789");
  source.Seek(6, kSeekBegin);

  cMemoryStream all;
  all.CopyFrom(source, kCopyAll);  // whole source even from the middle
  EXPECT_EQ(Contents(all), "0123456789");

  // The copy before this one moved the source, so its position has to be set again.
  source.Seek(6, kSeekBegin);
  cMemoryStream rest;
  rest.Write("ab", 2);
  rest.CopyFrom(source, 100);  // cut to the bytes after the position; appended
  EXPECT_EQ(Contents(rest), "ab6789");

  source.Seek(2, kSeekBegin);
  cMemoryStream few;
  few.CopyFrom(source, 3);
  EXPECT_EQ(Contents(few), "234");
  few.Seek(0, kSeekEnd);
  // A count of 0 copies nothing; it is not another way to ask for the whole source.
  few.CopyFrom(source, 0);
  EXPECT_EQ(few.GetSize(), 3u);
}

// The copy must end up with the 3 bytes delivered and not the 1000 claimed, or its tail would be
// made up. CopyFrom leaves the position behind the data, whereas the constructor rewinds to 0.
TEST(MemoryStreamTest, ShortReadsCountOnlyDeliveredBytes) {
  ShortSource source(1000, "abc");
  cMemoryStream copy;
  copy.CopyFrom(source, kCopyAll);
  EXPECT_EQ(copy.GetSize(), 3u);
  EXPECT_EQ(copy.Seek(0, kSeekCurrent), 3u);
  EXPECT_EQ(Contents(copy), "abc");

  ShortSource again(1000, "xyz");
  cMemoryStream loaded(again);
  EXPECT_EQ(loaded.GetSize(), 3u);
  EXPECT_EQ(loaded.Seek(0, kSeekCurrent), 0u);
}

TEST(MemoryStreamTest, BuiltFromAStreamLeavesSourceAtItsEnd) {
  cMemoryStream source;
  Fill(source, "hello");
  source.Seek(3, kSeekBegin);
  cMemoryStream copy(source);
  EXPECT_EQ(Contents(copy), "hello");
  EXPECT_TRUE(source.IsEOF());
  copy.Seek(0, kSeekBegin);
  Fill(source, "other text");
  // LoadFrom replaces the old contents and rewinds, unlike CopyFrom, which writes at the current
  // position.
  copy.LoadFrom(source);
  EXPECT_EQ(copy.Seek(0, kSeekCurrent), 0u);
  EXPECT_EQ(Contents(copy), "other text");
}

TEST(StreamTest, BaseCopyFromMovesEverythingInChunks) {
  test_support::TempDir temp;
  // 17 bytes more than 2 MiB, so copying in pieces of 1 MiB takes two full ones and a short
  // remainder.
  std::string big(0x100000 * 2 + 17, '\0');
  // The pattern runs through all 256 byte values before it repeats, so a lost or doubled byte
  // shifts everything after it.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  cMemoryStream source;
  Fill(source, big);
  {
    // The inner block closes the file before its contents are read back below.
    cFileStream out("big.bin", kFileCreateAlways, kFileReadWrite, kFileShareRead);
    source.Seek(100, kSeekBegin);
    out.CopyFrom(source, kCopyAll);
    EXPECT_EQ(out.GetSize(), big.size());
    source.Seek(static_cast<int32_t>(big.size() - 5), kSeekBegin);
    out.CopyFrom(source, 1000);  // only the five bytes left
    EXPECT_EQ(out.GetSize(), big.size() + 5);
  }
  EXPECT_EQ(ReadFileText(temp / "big.bin"), big + big.substr(big.size() - 5));
}

TEST(SubStreamTest, ReadsItsWindowOnly) {
  cMemoryStream source;
  Fill(source, "0123456789");
  // The window starts at offset 3 and is 4 bytes long, so it covers "3456". It is read-only and of
  // fixed size: Write returns 0 and SetSize changes nothing.
  cSubStream sub(&source, 3, 4);
  EXPECT_EQ(sub.GetSize(), 4u);
  EXPECT_EQ(Contents(sub), "3456");
  EXPECT_TRUE(sub.IsEOF());
  char c;
  EXPECT_EQ(sub.Read(&c, 1), 0u);
  EXPECT_EQ(sub.Write("x", 1), 0u);
  sub.SetSize(100);
  EXPECT_EQ(sub.GetSize(), 4u);
  // Positions count from the window's start and are clamped to it: 4 - 9 gives 0, and 2 past the
  // end gives 4.
  EXPECT_EQ(sub.Seek(-9, kSeekCurrent), 0u);
  EXPECT_EQ(sub.Seek(2, kSeekEnd), 4u);

  // A range that runs past the end of the source reads short.
  cSubStream beyond(&source, 8, 10);
  EXPECT_EQ(Contents(beyond), "89");
  cSubStream outside(&source, 50, 10);
  EXPECT_EQ(Contents(outside), "");
}

TEST(SubStreamTest, EmptyWindowNeverTouchesItsSource) {
  ShortSource source(10, "0123456789");
  cSubStream sub(&source, 2, 0);
  char buf[4];
  EXPECT_EQ(sub.Read(buf, 4), 0u);
  EXPECT_EQ(sub.Seek(3, kSeekBegin), 0u);
  EXPECT_EQ(source.reads, 0);
  EXPECT_EQ(source.seeks, 0);
}

TEST(SubStreamTest, InterleavedWindowsOverOneSource) {
  cMemoryStream source;
  Fill(source, "aaaaabbbbb");
  // Both windows share the source's single position, so each has to seek to its own place before
  // every read; otherwise the alternating reads would mix the letters.
  cSubStream a(&source, 0, 5), b(&source, 5, 5);
  std::string ra, rb;
  char c;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(a.Read(&c, 1), 1u);
    ra += c;
    ASSERT_EQ(b.Read(&c, 1), 1u);
    rb += c;
  }
  EXPECT_EQ(ra, "aaaaa");
  EXPECT_EQ(rb, "bbbbb");
}

// Seeking and reading the shared file must be one step as seen by the other thread. If the other
// thread moved the file in between, a reader would receive the wrong letter. Each thread makes its
// own windows, so the file is the only stream they share.
TEST(SubStreamTest, TwoThreadsReadWindowsOfOneFile) {
  test_support::TempDir temp;
  const uint32_t kHalf = 64 * 1024;
  {
    std::string data(kHalf, 'a');
    data += std::string(kHalf, 'b');
    std::ofstream(temp / "pack.bin", std::ios::binary) << data;
  }
  cFileStream file("pack.bin", kFileOpenExisting, kFileRead, kFileShareRead);
  ASSERT_TRUE(file.IsOpen());
  std::atomic<int> wrong{0};
  auto reader = [&](uint32_t offset, char expected) {
    for (int round = 0; round < 40; ++round) {
      cSubStream sub(&file, offset, kHalf);
      // 97 does not divide the 65536 bytes of a half, so the last read is cut to 61 bytes; without
      // the cut the first reader would run into the other half.
      char buf[97];
      uint32_t got;
      while ((got = sub.Read(buf, sizeof buf)) > 0)
        for (uint32_t i = 0; i < got; ++i) wrong += buf[i] != expected;
    }
  };
  std::thread t1(reader, 0, 'a'), t2(reader, kHalf, 'b');
  t1.join();
  t2.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(FileStreamTest, ReadWriteSeekAndSetSize) {
  test_support::TempDir temp;
  {
    cFileStream f("out.bin", kFileOpenAlways, kFileReadWrite, kFileShareRead);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.Write("hello world", 11), 11u);
    EXPECT_EQ(f.GetSize(), 11u);
    EXPECT_EQ(f.Seek(6, kSeekBegin), 6u);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 5u);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Seek(-5, kSeekEnd), 6u);
    EXPECT_EQ(f.Seek(-1, 7), 10u);              // any other origin counts from the end
    // Unlike the memory stream, which clamps to 0, the file stream rejects a seek to before the
    // start.
    EXPECT_EQ(f.Seek(-50, kSeekCurrent), 10u);  // refused: the position stays
    f.SetSize(5);
    EXPECT_EQ(f.GetSize(), 5u);
    // The position was 10 before the file shrank. The write after this must land at 0, since the
    // file is expected to hold just "abc" without a gap in front.
    f.SetSize(0);
    EXPECT_EQ(f.GetSize(), 0u);
    f.Write("abc", 3);
  }
  EXPECT_EQ(ReadFileText(temp / "out.bin"), "abc");
  {
    // The different case still finds the same file, since names are matched without regard to
    // case.
    cFileStream again("OUT.BIN", kFileOpenAlways, kFileReadWrite, kFileShareRead);
    EXPECT_EQ(again.GetSize(), 3u);  // "open always" keeps the contents
    cFileStream replaced("out.bin", kFileCreateAlways, kFileReadWrite, kFileShareRead);
    EXPECT_EQ(replaced.GetSize(), 0u);
  }
}

TEST(FileStreamTest, MissingFileLogsOnceAndIsInert) {
  test_support::TempDir temp;
  DebugCapture capture;
  // The directory is missing here, which gives error 3; a missing file in an existing directory
  // gives error 2 further down.
  cFileStream f("nothing\\here.bin", kFileOpenExisting, kFileRead, kFileShareRead);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.Count("sources\\win32\\cWin32File(21): Error: Could not open file: nothing\\here.bin error: 3"), 1);
  char buf[4];
  EXPECT_EQ(f.GetSize(), 0u);
  EXPECT_EQ(f.Read(buf, 4), 0u);
  EXPECT_EQ(f.Write("x", 1), 0u);
  EXPECT_EQ(f.Seek(2, kSeekBegin), 0u);
  // A stream that failed to open must not create anything on disk when it is resized.
  f.SetSize(10);
  EXPECT_FALSE(fs::exists(temp / "nothing"));

  cFileStream g("absent.bin", kFileOpenExisting, kFileRead, kFileShareRead);
  EXPECT_EQ(capture.Count("Could not open file: absent.bin error: 2"), 1);
  cFileStream h("absent.bin", kFileCreateNew, kFileReadWrite, kFileShareRead);
  // "Create new" refuses an existing file, and the stream before this one has just made it.
  cFileStream i("absent.bin", kFileCreateNew, kFileReadWrite, kFileShareRead);
  EXPECT_TRUE(h.IsOpen());
  EXPECT_FALSE(i.IsOpen());
  EXPECT_EQ(capture.Count("Could not open file: absent.bin error: 50"), 1);
}

TEST(SafeFileStreamTest, CommitReplacesTheOldFileWhole) {
  test_support::TempDir temp;
  std::ofstream(temp / "settings.xml") << "old contents";
  {
    cSafeFileStream out("settings.xml");
    ASSERT_TRUE(out.IsOpen());
    out.Write("new", 3);
    // Until the commit the old file is untouched and the new text sits beside it.
    EXPECT_EQ(ReadFileText(temp / "settings.xml"), "old contents");
    EXPECT_EQ(ReadFileText(temp / "settings.xml.tmp"), "new");
    // Only the commit puts the new text in place of the old file, and it leaves no temporary file
    // behind.
    EXPECT_TRUE(out.Commit());
  }
  EXPECT_EQ(ReadFileText(temp / "settings.xml"), "new");
  EXPECT_FALSE(fs::exists(temp / "settings.xml.tmp"));
}

TEST(SafeFileStreamTest, AbandonedOrFailedWriteKeepsTheOldFile) {
  test_support::TempDir temp;
  std::ofstream(temp / "settings.xml") << "old contents";
  {
    cSafeFileStream out("settings.xml");
    // Leaving the block without a commit makes the destructor discard the temporary file.
    out.Write("half", 4);
  }  // no commit, as after a failure part-way
  EXPECT_EQ(ReadFileText(temp / "settings.xml"), "old contents");
  EXPECT_FALSE(fs::exists(temp / "settings.xml.tmp"));

  DebugCapture capture;
  // Missing directories are not created. The stream stays closed, and Commit reports the failure
  // so that a caller does not take the settings as saved.
  cSafeFileStream nowhere("no\\dir\\settings.xml");
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_EQ(nowhere.Write("x", 1), 0u);
  EXPECT_FALSE(nowhere.Commit());
  EXPECT_EQ(capture.Count("Could not write file: no\\dir\\settings.xml"), 1);
}

TEST(StringReaderTest, ReadStringAndItsBounds) {
  cMemoryStream m;
  // A string is a 32-bit length, low byte first, followed by its bytes. The total of 4 + 3 + 4 =
  // 11 is given explicitly because the data contain zero bytes, at which the constructor would
  // otherwise stop.
  Fill(m, std::string("\x03\x00\x00\x00"
                      "abc"
                      "\x00\x00\x00\x00",
                      11));
  std::string s = "stale";
  EXPECT_EQ(ReadString(m, s), 3u);
  EXPECT_EQ(s, "abc");
  // An empty string is a valid result. The checked form can tell it from a failure, while
  // ReadString returns 0 for both.
  EXPECT_TRUE(ReadStringChecked(m, s));
  EXPECT_EQ(s, "");
  EXPECT_EQ(ReadString(m, s), 0u);  // nothing left for a length: length 0
  EXPECT_EQ(s, "");

  DebugCapture capture;
  // A length of 4 GiB in a 9-byte stream: nothing allocated, the stream moves to its end.
  Fill(m, std::string("\xFF\xFF\xFF\xFF"
                      "abcde",
                      9));
  s = "stale";
  EXPECT_EQ(ReadString(m, s), 0u);
  EXPECT_EQ(s, "");
  EXPECT_TRUE(m.IsEOF());
  EXPECT_EQ(capture.Count("Warning: String of 4294967295 bytes is longer than the 5 bytes left"), 1);
  // One byte too many: 6 claimed with 5 left.
  Fill(m, std::string("\x06\x00\x00\x00"
                      "abcde",
                      9));
  EXPECT_FALSE(ReadStringChecked(m, s));
  // Exactly the bytes left is fine.
  Fill(m, std::string("\x05\x00\x00\x00"
                      "abcde",
                      9));
  EXPECT_TRUE(ReadStringChecked(m, s));
  EXPECT_EQ(s, "abcde");
}

TEST(StringReaderTest, ReadShortStringEndsAtZero) {
  cMemoryStream m;
  // Here the length is a single byte. The literals are split because a hex escape takes in every
  // hex digit that follows, so "\x03a" would be one character.
  Fill(m, std::string("\x03"
                      "a\0b"
                      "\x02"
                      "xy"
                      "\x09"
                      "short",
                      1 + 3 + 1 + 2 + 1 + 5));
  EXPECT_EQ(ReadShortString(m), "a");
  // The text ends at the zero, but all 3 claimed bytes are consumed. The position is therefore 1 +
  // 3 = 4 and the next string starts in the right place.
  EXPECT_EQ(m.Seek(0, kSeekCurrent), 4u);
  EXPECT_EQ(ReadShortString(m), "xy");
  DebugCapture capture;
  EXPECT_EQ(ReadShortString(m), "");  // 9 claimed, 5 left
  EXPECT_TRUE(m.IsEOF());
  EXPECT_EQ(ReadShortString(m), "");
}

TEST(StreamTest, CountFitsGuardsAllocations) {
  cMemoryStream m;
  Fill(m, std::string(12, 'x'));
  m.Seek(4, kSeekBegin);
  EXPECT_EQ(BytesLeft(m), 8u);
  // 8 bytes are left, so 2 items of 4 bytes just fit and 3 do not.
  EXPECT_TRUE(CountFits(m, 2, 4));
  EXPECT_FALSE(CountFits(m, 3, 4));
  // 0x80000000 * 2 is 2^32, which would become 0 in 32 bits and seem to fit.
  EXPECT_FALSE(CountFits(m, 0x80000000u, 2));  // no 32-bit wrap-around
}
}  // namespace
