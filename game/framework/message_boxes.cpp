/*
 * Shows one of three reusable dialogs and routes a button press to the handler its caller
 * supplied. A Show function fetches its box, gives up if that box is still visible, and otherwise
 * binds the handlers it was given, opens the box and fills in the texts. A press is looked up in
 * the box's own button table, which names the event whose handler is to run. File-level pointers
 * remember the boxes, and the base destructor resets them, so the next Show call after a box is
 * destroyed builds a new one.
 */
#include "game/framework/message_boxes.h"

#include "engine/core/input.h"
#include "engine/core/property.h"
#include "engine/core/text.h"
#include "engine/gui/gui_edit_box.h"

namespace {
GameYesNoBox* g_yes_no = nullptr;
GameOkBox* g_ok = nullptr;
GameEnterName* g_enter_name = nullptr;

// The window tree owns the boxes: one that was destroyed with it is made again.
template <class Box>
Box* Single(Box*& box) {
  if (!box) box = new Box();
  return box;
}

void SetChildText(GUIWindow* box, const char* child, const std::u16string& text) {
  if (GUIWindow* w = box->FindChild(child)) w->SetProperty("text", ToUtf8(text));
}

// Covers tab (9), line breaks (10 and 13) and space (32); a no-break space, 160, counts as part of
// the name.
bool IsControlOrSpace(char16_t c) { return c <= 32; }
}  // namespace

GameMessageBox::GameMessageBox(const std::string& name, const std::string& layout_name) : GameMenuBase(name, nullptr) {
  LoadLayout(FormHandle(layout_name));
}

GameMessageBox::~GameMessageBox() {
  // Only addresses are compared, because the derived part of the box is already destroyed here.
  // Without the reset, Single would hand out a dangling pointer.
  if (static_cast<GUIWindow*>(g_yes_no) == this) g_yes_no = nullptr;
  if (static_cast<GUIWindow*>(g_ok) == this) g_ok = nullptr;
  if (static_cast<GUIWindow*>(g_enter_name) == this) g_enter_name = nullptr;
}

void GameMessageBox::AddButton(const std::string& button, const std::string& event, bool pass_button) {
  // Indexing creates an empty entry, so the event exists even when the layout lacks the button.
  events[event];
  GUIWindow* w = FindChild(button);
  if (!w) return;
  m_buttons.push_back({w, event, pass_button});
  w->SetEventHandler("on_click",
                     BoxHandler(new cMemberDelegate<GameMessageBox, GUIWindow*>(this, &GameMessageBox::OnButtonClick)));
}

void GameMessageBox::OnButtonClick(GUIWindow* button) { Press(button); }

void GameMessageBox::Press(GUIWindow* button) {
  // A window that is not in the table does nothing, not even close the box.
  for (const ButtonEvent& b : m_buttons) {
    if (b.button != button) continue;
    Close();
    auto found = events.find(b.event);
    if (found == events.end() || found->second.IsEmpty()) return;
    // A copy keeps the handler alive while it runs, even when it binds another one.
    BoxHandler handler = found->second;
    // "yes" and "no" pass the button; the OK and name boxes pass themselves, so an accept handler
    // can read the entered name from its argument.
    handler.Invoke(b.pass_button ? button : this);
    return;
  }
}

void GameMessageBox::Bind(const std::string& event, const BoxHandler& handler) { SetEventHandler(event, handler); }

void GameMessageBox::SetTexts(const std::u16string& title, const std::u16string& text) {
  // The box is reused, so lines filled for an earlier, longer message would otherwise remain under
  // a shorter one.
  for (GUIWindow* child : children) {
    std::string* link = child->GetProperty("link");
    if (link && *link == "true") child->SetProperty("text", "");
  }
  SetChildText(this, "title_text_0", title);
  SetChildText(this, "main_text_0", text);
}

GameYesNoBox::GameYesNoBox() : GameMessageBox("message_box", "gui\\windows\\yes_no_small_window") {
  AddButton("yes", "on_yes", true);
  AddButton("no", "on_no", true);
}
GameYesNoBox::~GameYesNoBox() = default;

GameOkBox::GameOkBox() : GameMessageBox("message_box", "gui\\windows\\ok_small_window") {
  AddButton("ok", "on_ok", false);
}
GameOkBox::~GameOkBox() = default;

GameEnterName::GameEnterName() : GameMessageBox("GameEnterName", "gui\\windows\\profile_small_window") {
  AddButton("ok_btn", "on_accept", false);
  AddButton("cancel_btn", "on_cancel", false);
  if (GUIWindow* edit = FindChild("edit_box_name"))
    edit->SetEventHandler(
        "on_change", BoxHandler(new cMemberDelegate<GameEnterName, GUIWindow*>(this, &GameEnterName::OnNameChange)));
  // Reading "edit_text" goes through ReadEditText, so it gives the trimmed name; the second
  // delegate is left empty.
  AddStringPropertyFunctions(properties, "edit_text",
                             DelegateHolder<std::string const&>(new cMemberDelegate<GameEnterName, std::string const&>(
                                 this, &GameEnterName::ReadEditText)),
                             DelegateHolder<std::string const&>());
}
GameEnterName::~GameEnterName() = default;

std::u16string GameEnterName::TrimmedName() const {
  auto* edit = dynamic_cast<GUIEditBox*>(FindChild("edit_box_name"));
  if (!edit) return std::u16string();
  const std::u16string& s = edit->text;
  // For " Al " first stops at 1 and last at 3, giving the two characters "Al". For blanks alone
  // first reaches last, the second loop does not run and the result is empty.
  size_t first = 0, last = s.size();
  while (first < last && IsControlOrSpace(s[first])) ++first;
  while (last > first && IsControlOrSpace(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// The result travels back through the const reference that the delegate type demands, so the
// argument must refer to a string that is not itself const.
void GameEnterName::ReadEditText(const std::string& out) { const_cast<std::string&>(out) = ToUtf8(TrimmedName()); }

void GameEnterName::RefreshAccept() {
  if (GUIWindow* ok = FindChild("ok_btn")) ok->SetEnable(!TrimmedName().empty());
}

void GameEnterName::OnNameChange(GUIWindow*) { RefreshAccept(); }

bool GameEnterName::HandleInput() {
  // Enter counts only while the box is working: a second Enter during the fade-out must not
  // accept the name again.
  if (IsWorking()) {
    const KeyStateTable& keys = InputSystem::Instance()->GetTable(InputSystem::kKeySummary);
    // A change from 0 to 1 counts as a press; 1 followed by 1 is a held key and does not.
    const bool enter_went_down = keys.current && keys.previous && keys.current[0] &&
                                 keys.current[0] != keys.previous[0];
    GUIWindow* ok = FindChild("ok_btn");
    if (enter_went_down && ok && ok->enabled) {
      Press(ok);
      return true;
    }
  }
  return GameMessageBox::HandleInput();
}

void ShowYesNoBox(const std::u16string& title, const std::u16string& text, const BoxHandler& on_yes,
                  const BoxHandler& on_no) {
  GameYesNoBox* box = Single(g_yes_no);
  // A second request during the fade-out is dropped too: the box keeps its present handlers and
  // texts, and the caller is not told.
  if (box->visible) return;
  box->Bind("on_yes", on_yes);
  box->Bind("on_no", on_no);
  box->SetTexts(title, text);
  box->Open();
  box->MoveToFront(false);
}

void ShowOkBox(const std::u16string& title, const std::u16string& text) {
  GameOkBox* box = Single(g_ok);
  if (box->visible) return;
  box->Open();
  box->SetTexts(title, text);
  box->MoveToFront(false);
}

void ShowOkBoxWithHandler(const std::u16string& title, const std::u16string& text, const BoxHandler& on_ok) {
  GameOkBox* box = Single(g_ok);
  if (box->visible) return;
  box->Bind("on_ok", on_ok);
  box->Open();
  box->SetTexts(title, text);
  box->MoveToFront(false);
}

void ShowEnterNameBox(const std::u16string& title, const std::u16string& prompt, const std::u16string& name,
                      const BoxHandler& on_accept, const BoxHandler& on_cancel) {
  GameEnterName* box = Single(g_enter_name);
  if (box->visible) return;
  box->Bind("on_accept", on_accept);
  box->Bind("on_cancel", on_cancel);
  box->Open();
  box->SetTexts(title, prompt);
  if (auto* edit = dynamic_cast<GUIEditBox*>(box->FindChild("edit_box_name"))) edit->SetText(name);
  // Sets the button for the starting name without relying on SetText to raise "on_change"; an
  // empty name starts with it disabled.
  box->RefreshAccept();
}

bool IsMessageBoxOpen() { return (g_yes_no && g_yes_no->visible) || (g_ok && g_ok->visible); }

GameYesNoBox* YesNoBoxInstance() { return g_yes_no; }
GameOkBox* OkBoxInstance() { return g_ok; }
GameEnterName* EnterNameBoxInstance() { return g_enter_name; }
