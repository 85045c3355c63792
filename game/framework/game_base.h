// The root of the game framework: the base of the game object, which reads the start-up
// resource and runs the current game state, and the two-level state machine every screen
// hangs on.
#pragma once

#include <map>
#include <string>

#include "engine/core/delegate.h"

class GameForm;
class GameState;
class XmlNode;

namespace GameFramework {

class GameBase {
 public:
  // Font ids from the start-up resource are slots of the GUI font list; larger ones are
  // refused rather than growing the list without bound.
  static constexpr int kMaxFontId = 4095;

  // Creates the engine directory, copies the per-user folder and makes sure a language
  // is current.
  GameBase();
  virtual ~GameBase();
  GameBase(const GameBase&) = delete;
  GameBase& operator=(const GameBase&) = delete;

  // GUI space 1024 x 768, then "game_init\game_init" (language, fonts), then the text
  // table named by the language code. The argument is passed on by the game object.
  virtual void Init(int argument);
  virtual void Update(float dt);
  virtual void SetState(GameState* state);

  void LoadFontSection(XmlNode* element);

  GameState* CurrentState() const { return current_state; }

  std::map<std::string, DelegateHolder<XmlNode*>> section_handlers;
  int next_font_id = 0;
  GameState* current_state = nullptr;  // not owned
  std::string engine_directory;
  std::string user_directory;  // the folder of the configuration file
  // The start-up resource Init reads.
  std::string startup_resource = "game_init\\game_init";
};

}  // namespace GameFramework

// Where a state, or a window on its behalf, switches to another state: the game for a
// top-level state, the parent state for a sub-state.
class GameStateTarget {
 public:
  explicit GameStateTarget(GameFramework::GameBase* game_) : game(game_) {}
  explicit GameStateTarget(GameState* parent_) : parent(parent_) {}

  void SwitchTo(GameState* state) const;

  GameFramework::GameBase* game = nullptr;
  GameState* parent = nullptr;
};

class GameState {
 public:
  explicit GameState(const GameStateTarget& owner_) : owner(owner_) {}
  virtual bool IsReady() { return true; }
  virtual ~GameState() = default;
  // The current sub-state's update.
  virtual void Update(float dt);
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  virtual void SetWindow(GameForm*) {}
  // Leaves the old sub-state; the state itself as argument means "back to me" and leaves
  // no sub-state.
  virtual void SetSubState(GameState* state);

  GameStateTarget owner;
  GameState* sub_state = nullptr;  // not owned
};

// A state bound to one form: entering opens it, leaving closes it, and a next state the
// form asks for is followed.
class GameWindowState : public GameState {
 public:
  GameWindowState(const GameStateTarget& owner_, GameForm* window_);
  bool IsReady() override { return window != nullptr; }
  ~GameWindowState() override = default;
  void Update(float dt) override;
  void Enter() override;
  void Leave() override;
  // Stores the window and hides it.
  void SetWindow(GameForm* window_) override;

  GameForm* window = nullptr;  // owned by the window tree
};
