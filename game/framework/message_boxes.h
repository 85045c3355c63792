// The game's three modal dialogs, each created once under "user" on first use and kept:
// a yes/no question, an OK message and the entry of a player name. Handlers are bound to
// the box's own events and run after the box has started closing.
#pragma once

#include <string>

#include "engine/core/delegate.h"
#include "game/framework/game_menu.h"

using BoxHandler = DelegateHolder<GUIWindow*>;

// A box whose layout gives its buttons; a press closes the box, then fires the box's own
// event of that button.
class GameMessageBox : public GameMenuBase {
 public:
  GameMessageBox(const std::string& name, const std::string& layout_name);
  ~GameMessageBox() override;

  // Clears the texts of the linked overflow lines, then sets title and body where those
  // children exist.
  void SetTexts(const std::u16string& title, const std::u16string& text);
  void Bind(const std::string& event, const BoxHandler& handler);

 protected:
  // The button's press fires event with the button itself, or with the box.
  void AddButton(const std::string& button, const std::string& event, bool pass_button);
  void Press(GUIWindow* button);

 private:
  struct ButtonEvent {
    GUIWindow* button;
    std::string event;
    bool pass_button;
  };
  void OnButtonClick(GUIWindow* button);
  std::vector<ButtonEvent> m_buttons;
};

class GameYesNoBox : public GameMessageBox {
 public:
  GameYesNoBox();
  ~GameYesNoBox() override;
};

class GameOkBox : public GameMessageBox {
 public:
  GameOkBox();
  ~GameOkBox() override;
};

class GameEnterName : public GameMessageBox {
 public:
  GameEnterName();
  ~GameEnterName() override;
  bool HandleInput() override;

  // The edit box's text without the characters of code 32 or less at either end.
  std::u16string TrimmedName() const;
  // Enables "ok_btn" exactly when the trimmed name is not empty.
  void RefreshAccept();

 private:
  void OnNameChange(GUIWindow*);
  void ReadEditText(const std::string& out);
};

void ShowYesNoBox(const std::u16string& title, const std::u16string& text, const BoxHandler& on_yes,
                  const BoxHandler& on_no);
void ShowOkBox(const std::u16string& title, const std::u16string& text);
void ShowOkBoxWithHandler(const std::u16string& title, const std::u16string& text, const BoxHandler& on_ok);
void ShowEnterNameBox(const std::u16string& title, const std::u16string& prompt, const std::u16string& name,
                      const BoxHandler& on_accept, const BoxHandler& on_cancel);
// A yes/no or OK box is showing (also while it fades out); the name box does not count.
bool IsMessageBoxOpen();

// The single boxes, null until first shown (tests and screens that look at them).
GameYesNoBox* YesNoBoxInstance();
GameOkBox* OkBoxInstance();
GameEnterName* EnterNameBoxInstance();
