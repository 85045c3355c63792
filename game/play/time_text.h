// Minutes and seconds in three text windows, as the results screen and the stage map's
// diary show them: "MM" ":" "SS", each number with at least two digits.
#pragma once

#include <string>

class GUIWindow;

// "07" for 7, "123" for 123; negative or non-finite seconds count as 0.
std::string TwoDigits(int value);

// texts[0] gets the whole minutes, texts[1] ":", texts[2] the seconds modulo 60 (the integer
// part of the time). A null window is skipped.
void ShowTime(GUIWindow* const texts[3], float seconds);
