// The story told between levels: the dialogue's speakers slide in over the host screen,
// each line shows beside its speaker, a click shows the next one, and after the last line
// the speakers slide out. The dialogue's name is the property "dialog_id", read by Open.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/data/game_logic_config.h"
#include "game/framework/game_menu.h"

class DialogScreen : public GameMenuBase {
 public:
  // The speakers, in the order their forms are made.
  static constexpr const char* kSpeakers[] = {"hero", "old_man", "shaman", "guide", "chief"};
  static constexpr float kLinePause = 0.1f;

  // The host's children "skip_button" and "text_backa" move into the dialogue screen;
  // either may be missing (null host too).
  explicit DialogScreen(GUIWindow* host);
  DialogScreen(GUIWindow* skip_button, GUIWindow* text_back);
  ~DialogScreen() override;

  bool HandleInput() override;
  bool DisappearStep(float dt) override;
  bool WorkingStep(float dt) override;
  void Open() override;
  void Close() override;

  // The pause has run out and no visible speaker animates.
  bool AreSpeakersIdle();

  std::map<std::string, GameForm*> speakers;  // owned by the window tree
  std::vector<DialogLine>::const_iterator current_line;
  std::vector<DialogLine>::const_iterator end;
  std::string current_speaker;
  float pause = 0.0f;
  bool line_pending = false;
  bool finished = false;
  GUIWindow* skip_button = nullptr;
  GUIWindow* text_back = nullptr;

 private:
  // Moves past lines whose speaker has no form; true when a line is left.
  bool SkipUnknownSpeakers();
  void OnSkip(GUIWindow*);

  std::vector<DialogLine> no_lines;  // the iterators' home when no dialogue is open
};

// Every child of window gets the property "animation" = name.
void SetChildrenAnimation(GUIWindow* window, const std::string& name);
