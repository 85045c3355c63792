/*
 * Checks how ShowTime splits seconds into minutes and seconds and writes them, with a colon
 * between, into the text property of three windows. One test runs a table of times, the other
 * leaves windows out.
 */
#include "game/play/time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/gui/gui_window.h"

namespace {

TEST(TimeText, ShowsMinutesAndSecondsWithTwoDigits) {
  struct Case {
    float seconds;
    const char* minutes;
    const char* rest;
  };
  // Seconds are cut, not rounded, and minutes run past an hour: 3725 is 62 * 60 + 5. Negative and
  // non-finite times show as zero.
  const Case cases[] = {
      {0.0f, "00", "00"},
      {7.9f, "00", "07"},
      {30.0f, "00", "30"},
      {90.0f, "01", "30"},
      {599.5f, "09", "59"},
      {3725.0f, "62", "05"},
      {-4.0f, "00", "00"},
      {std::numeric_limits<float>::quiet_NaN(), "00", "00"},
      {std::numeric_limits<float>::infinity(), "00", "00"},
  };
  for (const Case& c : cases) {
    GUIWindow root("root", nullptr);
    GUIWindow* texts[3] = {new GUIWindow("m", &root), new GUIWindow("c", &root), new GUIWindow("s", &root)};
    ShowTime(texts, c.seconds);
    EXPECT_EQ(*texts[0]->GetProperty("text"), c.minutes) << c.seconds;
    EXPECT_EQ(*texts[1]->GetProperty("text"), ":") << c.seconds;
    EXPECT_EQ(*texts[2]->GetProperty("text"), c.rest) << c.seconds;
  }
}

TEST(TimeText, SkipsMissingWindows) {
  GUIWindow root("root", nullptr);
  GUIWindow* texts[3] = {nullptr, nullptr, new GUIWindow("s", &root)};
  ShowTime(texts, 61.0f);
  EXPECT_EQ(*texts[2]->GetProperty("text"), "01");
}

}  // namespace
