/*
 * Checks the engine's text helpers: formatting into a fixed buffer, conversion between numbers and
 * text, ASCII lower-casing, and conversion between UTF-8 and 16-bit text. Most of the tests run
 * inputs and expected results through one function at a time. Outputs often start with leftover
 * contents, so a helper that appended to its output or left it untouched would fail.
 */
#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/format.h"

namespace {
TEST(FormatStringTest, LongOutputIsCutAndTerminated) {
  // The 8 extra bytes belong to the test, so a write past the formatter's limit lands on an 'X'
  // that can be checked.
  char buffer[kFormatStringSize + 8];
  std::memset(buffer, 'X', sizeof buffer);
  std::string long_text(400, 'a');
  int n = FormatString(buffer, "%s", long_text.c_str());
  // Counts the characters kept: 255 of the 400, with the 256th place taken by the terminating
  // zero.
  EXPECT_EQ(n, 255);
  EXPECT_EQ(std::strlen(buffer), 255u);
  EXPECT_EQ(buffer[kFormatStringSize], 'X');  // nothing written past the 256 characters

  EXPECT_EQ(FormatString(buffer, "%i-%s", 7, "x"), 3);
  EXPECT_STREQ(buffer, "7-x");
}

TEST(ToStringTest, NumberFormats) {
  std::string s;
  ToString(1.0f, s);
  EXPECT_EQ(s, "1.000000");
  ToString(0.5f, s);
  EXPECT_EQ(s, "0.500000");
  ToString(-3.0f, s);
  EXPECT_EQ(s, "-3.000000");
  ToString(0.7f, s);
  EXPECT_EQ(s, "0.700000");
  // 39 integer digits, the point and six decimals make 46 characters.
  ToString(3.4028235e38f, s);  // the longest float text still fits
  EXPECT_EQ(s.size(), 46u);
  EXPECT_EQ(s.substr(s.size() - 7), ".000000");

  EXPECT_EQ(ToString(-5), "-5");
  EXPECT_EQ(ToString(INT_MIN), "-2147483648");
  EXPECT_EQ(ToString(static_cast<unsigned short>(65535)), "65535");
  EXPECT_EQ(ToString(4294967295u), "4294967295");
  ToString(12, s);
  EXPECT_EQ(s, "12");
}

TEST(ToStringTest, FloatTextIgnoresNumericLocale) {
  // A language locale with a decimal comma must not change saved settings.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string that old points to.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  std::string s;
  ToString(0.25f, s);
  // The locale is process-wide, so it is restored before the check; the skip above needs no
  // restore because a failed setlocale changes nothing.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(s, "0.250000");
}

TEST(ToLowerTest, AsciiOnly) {
  EXPECT_EQ(ToLower("GUI\\Windows"), "gui\\windows");
  EXPECT_EQ(ToLowerCopy("MAIN.Menu"), "main.menu");
  // UTF-8 bytes (here a capital Cyrillic letter, D0 90) are never rewritten.
  const std::string cyrillic = "\xD0\x90Z";
  EXPECT_EQ(ToLowerCopy(cyrillic), "\xD0\x90z");
  // In Latin-1 these two bytes are capital letters, which a locale-aware tolower could change.
  EXPECT_EQ(ToLower(std::string("\xC0\xDE", 2)), std::string("\xC0\xDE", 2));
}

TEST(Utf8Test, WideToUtf8UnitByUnit) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  // U+07FF is the last two-byte code. U+1F600 is stored as the units D83D DE00, which give ED A0
  // BD and ED B8 80.
  const Case cases[] = {
      {u"abc", "abc"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\u07FF", "\xDF\xBF"},
      // A surrogate pair is not combined: each unit becomes three bytes.
      {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    WideToUtf8(c.in, out);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(ToUtf8(c.in), c.out);
  }
}

TEST(Utf8Test, Utf8ToWideDecodesAndExpandsLineBreaks) {
  struct Case {
    const char* what;
    std::string in;
    std::u16string out;
  };
  // In the second case the text holds two backslashes and an n: the first backslash stays and the
  // second forms the line break with the n. The truncated sequence gives one U+FFFD for each of
  // its two bytes.
  const Case cases[] = {
      {"escape between words", "one\\ntwo", u"one\ntwo"},
      {"backslash does not protect", "a\\\\nb", u"a\\\nb"},
      {"escape at the end", "end\\n", u"end\n"},
      {"lone backslash", "a\\b\\", u"a\\b\\"},
      {"cyrillic word", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", u"\u043F\u0440\u0438\u0432\u0435\u0442"},
      {"four-byte sequence gives a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"invalid byte",
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {"truncated sequence", "a\xE2\x82", u"a\uFFFD\uFFFD"},
      {"embedded zero ends the text", std::string("ab\0cd", 5), u"ab"},
      {"empty", "", u""},
  };
  for (const Case& c : cases) {
    std::u16string out = u"stale";
    Utf8ToWide(c.in, out);
    EXPECT_EQ(out, c.out) << c.what;
  }
}

TEST(Utf8Test, RoundTripOfBasicPlaneText) {
  const std::u16string text = u"Caf\u00E9 \u20AC \u043C\u0438\u0440 \u65E5\u672C";
  std::u16string back;
  Utf8ToWide(ToUtf8(text), back);
  EXPECT_EQ(back, text);
}
}  // namespace

namespace {
TEST(ParseNumberTest, CLibraryPrefixRulesWithoutLocale) {
  struct IntCase {
    const char* text;
    int value;
  };
  // Values beyond int saturate at its limits, and a sign counts only when a digit follows it
  // directly, so "- 3" gives 0.
  const IntCase ints[] = {{" 42abc", 42},
                          {"abc", 0},
                          {"", 0},
                          {"-17", -17},
                          {"+5", 5},
                          {"\t\n 9", 9},
                          {"2147483647", 2147483647},
                          {"99999999999", 2147483647},
                          {"-99999999999", INT_MIN},
                          {"- 3", 0},
                          {"3.9", 3}};
  for (const IntCase& c : ints) EXPECT_EQ(ParseInt(c.text), c.value) << c.text;

  struct FloatCase {
    const char* text;
    float value;
  };
  const FloatCase floats[] = {{"0.700000", 0.7f}, {" 2.5xyz", 2.5f}, {"abc", 0.0f}, {"-1e3", -1000.0f},
                              {"+.5", 0.5f},      {"1,5", 1.0f},     {"", 0.0f},    {"--1", 0.0f}};
  for (const FloatCase& c : floats) EXPECT_FLOAT_EQ(ParseFloat(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(ParseFloat("1e999")));

  const std::string pair = " 1.5\t-2 rest";
  // pos carries over from call to call: the first stops after 1.5, the second skips the tab and
  // reads -2, the third meets "rest" and fails.
  size_t pos = 0;
  float a = 0, b = 0, c = 0;
  EXPECT_TRUE(ParseFloatAt(pair, pos, a));
  EXPECT_TRUE(ParseFloatAt(pair, pos, b));
  EXPECT_FALSE(ParseFloatAt(pair, pos, c));
  EXPECT_FLOAT_EQ(a, 1.5f);
  EXPECT_FLOAT_EQ(b, -2.0f);
}

// Numbers beyond a double's range: too small is zero, too large infinity, as the C library
// gives them, whether the size comes from the digits or from the exponent, and whatever
// follows the number in the text.
TEST(ParseNumberTest, OutOfRangeBecomesZeroOrInfinity) {
  const std::string zeros(400, '0');
  struct Case {
    std::string text;
    float value;      // 0 or infinity, with its sign
    size_t consumed;  // where the parse stops
  };
  const float inf = INFINITY;
  // consumed is the length of the number's text: "0.", 400 zeros and "1" make 403. With e-800 the
  // value is 1e400 * 1e-800 = 1e-400, which is below a double's range and so becomes 0.
  const Case cases[] = {
      {"0." + zeros + "1", 0.0f, 403},
      {"-0." + zeros + "1", -0.0f, 404},
      {"." + zeros + "1 2e-5", 0.0f, 402},
      {"1" + zeros, inf, 401},
      {"-1" + zeros, -inf, 402},
      {"1" + zeros + " 2e-5", inf, 401},  // a later exponent belongs to the next number
      {"1e-400", 0.0f, 6},
      {"1e400", inf, 5},
      {"1" + zeros + "e-800", 0.0f, 406},
      {"0." + zeros + "1e-5", 0.0f, 406},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    float value = 1.0f;
    ASSERT_TRUE(ParseFloatAt(c.text, pos, value)) << c.text.size();
    EXPECT_EQ(value, c.value) << c.text.substr(0, 8) << "... (" << c.text.size() << " characters)";
    // -0.0f compares equal to 0.0f, so the sign needs its own check.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text.substr(0, 8);
    EXPECT_EQ(pos, c.consumed) << c.text.substr(0, 8);
  }
}
}  // namespace
