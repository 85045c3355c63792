// The campaign's entry to its minigames: the game of a window name, made hidden under the
// window "user".
#pragma once

#include <string>

class GameLogic;
class MGCommon;

// "minigame_0".."minigame_4" make MGCollect, MGRound, MGRememberPictures, MGLock and
// MGPuzzle, linked to logic; any other name makes nothing.
MGCommon* CreateMinigame(const std::string& name, GameLogic* logic);
// The name is one of those five.
bool IsMinigameName(const std::string& name);
