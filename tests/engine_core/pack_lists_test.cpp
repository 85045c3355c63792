// Wide strings, string lists, the small formatter and the list search.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/format.h"
#include "engine/core/memory_stream.h"
#include "engine/core/string_list.h"
#include "engine/core/string_readers.h"
#include "tests/support/byte_writer.h"
#include "tests/support/stream_bytes.h"

namespace {
using test_support::BytesStream;
using test_support::ByteWriter;

TEST(ReadWStringTest, ReadsUtf16Units) {
  ByteWriter w;
  // The count 3 is in 16-bit units, low byte first, so six bytes follow: 68 00, 69 00 and AC 20,
  // the last being U+20AC. The explicit length 6 keeps the literal from ending at its first zero
  // byte.
  w.I32(3).Raw(std::string("h\0i\0\xAC\x20", 6));
  BytesStream s(w.bytes());
  std::u16string text = u"old text";
  EXPECT_TRUE(ReadWString(s, text));
  EXPECT_EQ(text, u"hi\u20AC");
}

TEST(ReadWStringTest, EmptyAndDamagedCounts) {
  struct Case {
    const char* what;
    int32_t count;
    size_t units_present;
    bool ok;
  } cases[] = {
      {"zero", 0, 0, true},
      {"one more than present", 3, 2, false},
      {"negative", -1, 4, false},
      {"huge", 0x7FFFFFFF, 4, false},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    // Two bytes per unit: count 3 with two units present leaves 4 bytes where 6 are needed. A
    // refused count must also empty the string, which starts as "x".
    w.I32(c.count).Raw(std::string(c.units_present * 2, 'a'));
    BytesStream s(w.bytes());
    std::u16string text = u"x";
    EXPECT_EQ(ReadWString(s, text), c.ok) << c.what;
    EXPECT_EQ(text.size(), c.ok ? static_cast<size_t>(c.count) : 0u) << c.what;
  }
}

TEST(VectorStringTest, RoundTripKeepsEmptyStringsAndOrder) {
  const std::vector<std::string> list = {"", "Zlib", "with space", std::string("nul\0byte", 8)};
  cMemoryStream s;
  WriteVectorString(s, list);
  // One count, four lengths, then the characters: 4 + 16 + 0 + 4 + 10 + 8 = 42. No terminators are
  // stored, and the zero byte inside the last string counts like any other.
  EXPECT_EQ(s.GetSize(), 4u + 4 * 4 + 0 + 4 + 10 + 8);
  s.Seek(0, 0);
  std::vector<std::string> read = {"to be replaced"};
  EXPECT_TRUE(ReadVectorString(s, read));
  EXPECT_EQ(read, list);
}

TEST(VectorStringTest, DamagedListsAreBounded) {
  struct Case {
    const char* what;
    std::string bytes;
    // Strings left in the list afterwards. Count 3 needs at least 12 bytes of lengths but only 10
    // bytes follow, so nothing is kept; count 2 with 8 bytes left can still fit, so the first
    // string stays when the second fails.
    size_t kept;
    bool ok;
  } cases[] = {
      {"count cut short counts as zero", std::string("\x01\x00", 2), 0, true},
      {"huge count", ByteWriter().U32(0xFFFFFFFF).Str("a").bytes(), 0, false},
      {"more strings than the stream can hold", ByteWriter().U32(3).Str("a").Str("b").bytes(), 0, false},
      {"second string longer than the rest", ByteWriter().U32(2).Str("a").U32(0x7FFFFFF0).Raw("bc").bytes(), 1, false},
      {"last length cut short", ByteWriter().U32(2).Str("ab").Raw(std::string("\x02\x00", 2)).bytes(), 1, false},
  };
  for (const Case& c : cases) {
    BytesStream s(c.bytes);
    std::vector<std::string> list = {"x", "y", "z"};
    EXPECT_EQ(ReadVectorString(s, list), c.ok) << c.what;
    EXPECT_EQ(list.size(), c.kept) << c.what;
  }
}

TEST(FormatStringSmallTest, CutsAt199AndTerminates) {
  // The limit of 200 bytes, terminator included, is the formatter's own; the 8 extra bytes reveal
  // an overrun. It returns the length kept, 199, not the 300 asked for.
  char buffer[200 + 8];
  std::memset(buffer, 'X', sizeof buffer);
  std::string long_text(300, 'a');
  EXPECT_EQ(FormatStringSmall(buffer, "%s", long_text.c_str()), 199);
  EXPECT_EQ(buffer[199], '\0');
  EXPECT_EQ(buffer[200], 'X');  // nothing written past the 200 characters
  EXPECT_EQ(FormatStringSmall(buffer, "%d %.1f", 12, 0.5), 6);
  EXPECT_STREQ(buffer, "12 0.5");
}

TEST(IndexOfStringTest, FirstExactMatch) {
  // -1 means absent. An empty string is an ordinary entry, so it is missing here but found at 0 in
  // {"", "Zlib"}.
  EXPECT_EQ(IndexOfString({}, ""), -1);
  EXPECT_EQ(IndexOfString({"a", "b", "a"}, "a"), 0);
  EXPECT_EQ(IndexOfString({"a", "b", "a"}, "b"), 1);
  EXPECT_EQ(IndexOfString({"", "Zlib"}, ""), 0);
  EXPECT_EQ(IndexOfString({"Zlib"}, "zlib"), -1);
  EXPECT_EQ(IndexOfString({"ab"}, "a"), -1);
}
}  // namespace
