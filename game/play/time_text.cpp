/*
 * Splits a time into whole minutes and leftover seconds, pads both and writes them to text
 * windows.
 */
#include "game/play/time_text.h"

#include <cmath>

#include "engine/gui/gui_window.h"

std::string TwoDigits(int value) {
  if (value < 0) value = 0;
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

void ShowTime(GUIWindow* const texts[3], float seconds) {
  // A damaged or missing time shows as 00:00 rather than a garbage conversion.
  const double total = std::isfinite(seconds) && seconds > 0.0f ? std::floor(seconds) : 0.0;
  // 125.9 seconds floors to 125, giving 2 minutes and 5 seconds: "02", ":", "05".
  const double minutes = std::floor(total / 60.0);
  // Capped before the cast, because converting a double beyond int's range is undefined.
  const int whole_minutes = minutes > 1e6 ? 1000000 : static_cast<int>(minutes);
  const int rest = static_cast<int>(std::fmod(total, 60.0));
  const std::string values[3] = {TwoDigits(whole_minutes), ":", TwoDigits(rest)};
  for (int i = 0; i < 3; ++i)
    if (texts[i]) texts[i]->SetProperty("text", values[i]);
}
