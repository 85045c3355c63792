// The program's side of start-up and shut-down, the frame callbacks and the exit question,
// apart from main so that the game tests start the same program.
#pragma once

#include <string>

#include "engine/core/singleton.h"
#include "game/play/flow/game.h"

class GUIWindow;

// The game object as the program holds it: created once by the start-up, destroyed with the
// other singletons at exit.
class theGame : public Game, public Singletone<theGame> {
 public:
  theGame();
  ~theGame() override;
  static bool alive;
};

namespace program {

struct StartOptions {
  // The folder holding the "data" and "localization" groups; empty: the program's folder.
  std::string content_directory;
};

// What the start-up ended in: the loop is to run, or the process ends with exit_code.
struct StartResult {
  bool run = false;
  int exit_code = 0;
};

// Everything up to the main loop: identity and configuration, the log, the window, the
// engine services, the content (packed and left with "-pack"), the GUI and the game.
StartResult StartUp(int argc, char** argv, const StartOptions& options = StartOptions());
// The main loop, then the configuration is saved; the process's exit code.
int RunAndShutDown();

bool UpdateFrame(float dt);
void RenderFrame();
// Every close request of the window: the exit question, unless the loop is ending already
// or the question is showing.
void OnCloseRequest(bool quitting);
void OnExitConfirmed(GUIWindow* button);

}  // namespace program
