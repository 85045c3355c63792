/*
 * Turns a window name into its minigame object and tells whether a name belongs to one. Both
 * functions spell out the same five names, so a new game has to be entered in both.
 */
#include "game/play/campaign/minigames/minigames.h"

#include "game/play/campaign/minigames/mg_collect.h"
#include "game/play/campaign/minigames/mg_lock.h"
#include "game/play/campaign/minigames/mg_puzzle.h"
#include "game/play/campaign/minigames/mg_remember_pictures.h"
#include "game/play/campaign/minigames/mg_round.h"

MGCommon* CreateMinigame(const std::string& name, GameLogic* logic) {
  MGCommon* game = nullptr;
  if (name == "minigame_0") game = new MGCollect();
  else if (name == "minigame_1") game = new MGRound();
  else if (name == "minigame_2") game = new MGRememberPictures();
  else if (name == "minigame_3") game = new MGLock();
  else if (name == "minigame_4") game = new MGPuzzle();
  // The link is set after construction, so none of the games' constructors receives logic.
  if (game) game->m_logic = logic;
  return game;
}

bool IsMinigameName(const std::string& name) {
  return name == "minigame_0" || name == "minigame_1" || name == "minigame_2" || name == "minigame_3" ||
         name == "minigame_4";
}
