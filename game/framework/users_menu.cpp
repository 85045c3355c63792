/*
 * Shows the players of the shared profile list as a page of slot windows and turns clicks into
 * changes of that list. Refresh puts the scroll bar at the current profile and calls ShowPage,
 * which fills the slots and notes what it showed; Update compares those notes with the list. New,
 * rename and delete open a box and do their work in the handler of its answer, which looks up the
 * list again. Deleting the last player leads to a forced name box, whose cancel leads to the exit
 * question.
 */
#include "game/framework/users_menu.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/core/text.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/framework/main_menu.h"
#include "game/framework/message_boxes.h"
#include "game/framework/profile.h"

namespace {
using Handler = DelegateHolder<GUIWindow*>;

// Gives an empty string while there is no text manager, so boxes can still be built.
std::u16string Text(const char* id) {
  GUITextManager* texts = GUISystem::Instance()->text_manager;
  return texts ? texts->GetText(id) : std::u16string();
}

// Null until the manager exists and has built its list, so the callers here allow for a null list.
ProfileList* Profiles() { return ProfileManager::instance ? ProfileManager::instance->profiles : nullptr; }

int Count(const ProfileList* list) { return list ? static_cast<int>(list->Count()) : 0; }

// The profile at a position in name order, or null outside the list.
ProfileBase* ProfileAt(const ProfileList* list, int position) {
  if (!list || position < 0 || position >= Count(list)) return nullptr;
  // Map iterators move one step at a time, so this walks from the first name; the range check
  // above keeps it from running past the end.
  return std::next(list->Profiles().begin(), position)->second;
}

int PositionOf(const ProfileList* list, const ProfileBase* profile) {
  if (!list || !profile) return 0;
  // Searches by name, the key of the map. A missing profile counts as position 0, which puts the
  // bar at the start.
  auto found = list->Profiles().find(profile->name);
  return found == list->Profiles().end() ? 0 : static_cast<int>(std::distance(list->Profiles().begin(), found));
}

int IntegerProperty(GUIWindow* w, const char* property) {
  const std::string* text = w ? w->GetProperty(property) : nullptr;
  // atoi stops at the first character that is not part of the number and gives 0 for text without
  // one, the same answer as for a missing property.
  return text ? std::atoi(text->c_str()) : 0;
}

// The text of the box is UTF-8 while profile names are UTF-16. A missing box or property gives an
// empty name, on which the answer handlers do nothing.
std::u16string EnteredName(GUIWindow* box) {
  const std::string* text = box ? box->GetProperty("edit_text") : nullptr;
  std::u16string name;
  if (text) Utf8ToWide(*text, name);
  return name;
}
}  // namespace

GameProfile::GameProfile(GameState* owner, const std::string& layout_name)
    : GameMenuBase("GameProfile", nullptr), return_state(owner) {
  LoadLayout(FormHandle(layout_name));
  auto bind = [this](const char* child, const char* event, void (GameProfile::*handler)(GUIWindow*)) {
    SetChildEventHandler(child, event, Handler(new cMemberDelegate<GameProfile, GUIWindow*>(this, handler)));
  };
  bind("scroll", "on_change", &GameProfile::OnScroll);
  bind("new", "on_click", &GameProfile::OnNew);
  bind("rename", "on_click", &GameProfile::OnRename);
  bind("delete", "on_click", &GameProfile::OnDelete);
  bind("back_to_game", "on_click", &GameProfile::OnBack);
  new_button = FindChild("new");
  scroll = FindChild("scroll");
  for (GUIWindow* child : children)
    if (child->name.compare(0, 6, "frame_") == 0) slots.push_back(child);
  // The order decides which profile a slot shows. Names compare as text, so "frame_10" comes
  // before "frame_2"; numbers of equal width keep the order of counting.
  std::sort(slots.begin(), slots.end(), [](GUIWindow* a, GUIWindow* b) { return a->name < b->name; });
  for (GUIWindow* slot : slots)
    slot->SetEventHandler("on_click",
                          Handler(new cMemberDelegate<GameProfile, GUIWindow*>(this, &GameProfile::OnSlot)));
}

GameProfile::~GameProfile() = default;

void GameProfile::Open() {
  GameMenuBase::Open();
  // The list may have changed while the menu was closed, so the slots are filled anew on each
  // opening.
  Refresh();
}

void GameProfile::Close() { GameMenuBase::Close(); }

bool GameProfile::Update() {
  if (visible && form_state == kWorking) {
    const ProfileList* list = Profiles();
    const ProfileBase* current = list ? list->Current() : nullptr;
    // An added or removed player shows in the count, a switch or rename of the current one in the
    // name. Refreshing on a difference only leaves the page the user scrolled to alone in the
    // other frames.
    if (static_cast<size_t>(Count(list)) != m_shown_count || (current ? current->name : u"") != m_shown_current)
      Refresh();
  }
  return GameMenuBase::Update();
}

void GameProfile::Refresh() {
  const ProfileList* list = Profiles();
  const int n = Count(list), s = static_cast<int>(slots.size());
  if (scroll) {
    // Never a range below zero: a negative end would hold the value below the first
    // profile, and a slot would then point before the list.
    m_refreshing = true;
    scroll->SetProperty("min", "0");
    // The last value at which the slots are still full: 12 profiles in 5 slots give a range of 0
    // to 7.
    scroll->SetProperty("max", std::to_string(std::max(n - s, 0)));
    scroll->SetProperty("cur", std::to_string(PositionOf(list, list ? list->Current() : nullptr)));
    scroll->SetVisible(s <= n);
    m_refreshing = false;
  } else if (new_button) {
    // Without a bar, profiles beyond the slots could not be reached, so "new" is disabled once the
    // slots are full.
    new_button->SetEnable(n < s);
  }
  ShowPage();
}

void GameProfile::ShowPage() {
  const ProfileList* list = Profiles();
  const int n = Count(list), s = static_cast<int>(slots.size());
  const int offset = scroll && scroll->visible ? IntegerProperty(scroll, "cur") : 0;
  // Stops the page at the end of the list: with 12 profiles, 5 slots and the bar at 10, the first
  // slot shows position 7 and the last one position 11.
  first_shown = std::max(n >= s ? std::min(offset, n - s) : offset, 0);
  const ProfileBase* current = list ? list->Current() : nullptr;
  // Update compares against these two. They are set on each page shown, or it would refresh every
  // frame.
  m_shown_count = static_cast<size_t>(n);
  m_shown_current = current ? current->name : u"";
  for (int k = 0; k < s; ++k) {
    GUIWindow* slot = slots[static_cast<size_t>(k)];
    if (ProfileBase* profile = ProfileAt(list, first_shown + k)) {
      slot->SetProperty("text", ToUtf8(profile->name));
      slot->SetProperty("menu_select", profile == current ? "true" : "false");
      slot->SetEnable(true);
    } else {
      // Slots beyond the last profile are emptied and disabled, or they would keep the name of a
      // player from an earlier page.
      slot->SetProperty("text", "");
      slot->SetProperty("menu_select", "false");
      slot->SetEnable(false);
    }
  }
}

// Moving the bar shows the page at its value; only Refresh puts it back at the current
// profile, or the bar could never leave the current profile's page.
void GameProfile::OnScroll(GUIWindow*) {
  if (!m_refreshing) ShowPage();
}

void GameProfile::OnSlot(GUIWindow* slot) {
  auto found = std::find(slots.begin(), slots.end(), slot);
  ProfileList* list = Profiles();
  if (found == slots.end() || !list) return;
  // The page the slots show is the one of the last refresh; a slot past the list is empty.
  if (ProfileBase* profile = ProfileAt(list, first_shown + static_cast<int>(found - slots.begin()))) {
    // Noting the new current name here keeps Update from seeing a difference and calling Refresh,
    // which would move the page to the clicked profile.
    const std::u16string name = profile->name;
    // The clicked slot marks itself; the page stays where it is.
    if (list->Select(name)) m_shown_current = name;
  }
}

void GameProfile::AskNewName(bool forced) {
  ShowEnterNameBox(
      Text("NEW_PROFILE_TITLE"), Text("ENTER_YOUR_NAME"), u"",
      Handler(new cMemberDelegate<GameProfile, GUIWindow*>(this, &GameProfile::OnNewName)),
      forced ? Handler(new cMemberDelegate<GameProfile, GUIWindow*>(this, &GameProfile::OnForcedCancel)) : Handler());
}

void GameProfile::OnNew(GUIWindow*) { AskNewName(false); }

void GameProfile::OnNewName(GUIWindow* box) {
  ProfileList* list = Profiles();
  const std::u16string name = EnteredName(box);
  if (!list || name.empty()) return;
  // Select comes before Add because Add refuses a name that exists: a known name switches to that
  // player and a new one is added, then selected.
  if (list->Select(name)) {
    // The player of that name already existed; they are now the current one.
    ShowOkBox(Text("profile_name_conflict_title"), Text("profile_name_conflict_text_0") + u" " +
                                                       Text("profile_name_conflict_text_1") + u" " +
                                                       Text("profile_name_conflict_text_2"));
  } else if (list->Add(name)) {
    list->Select(name);
  }
  Refresh();
}

void GameProfile::OnRename(GUIWindow*) {
  const ProfileList* list = Profiles();
  const ProfileBase* current = list ? list->Current() : nullptr;
  if (!current) return;
  ShowEnterNameBox(Text("RENAME_PROFILE_TITLE"), Text("ENTER_YOUR_NAME"), current->name,
                   Handler(new cMemberDelegate<GameProfile, GUIWindow*>(this, &GameProfile::OnRenameName)), Handler());
}

void GameProfile::OnRenameName(GUIWindow* box) {
  ProfileList* list = Profiles();
  const ProfileBase* current = list ? list->Current() : nullptr;
  const std::u16string name = EnteredName(box);
  // An unchanged name ends here; otherwise it would be found in the list below and reported as a
  // conflict with itself.
  if (!current || name.empty() || name == current->name) return;
  // A copy, because the rename changes the profile's own name while the old one is still needed as
  // the key.
  const std::u16string old_name = current->name;
  if (list->Rename(old_name, name)) {
    Refresh();
  } else if (list->Profiles().count(name)) {
    ShowOkBox(Text("PROFILE_NAME_CONFLICT_TITLE"), Text("PROFILE_NAME_CONFLICT_TEXT_0") + u" " +
                                                       Text("PROFILE_NAME_CONFLICT_TEXT_1") + u" " +
                                                       Text("PROFILE_NAME_CONFLICT_TEXT_2"));
  }
}

void GameProfile::OnDelete(GUIWindow*) {
  const ProfileList* list = Profiles();
  const ProfileBase* current = list ? list->Current() : nullptr;
  if (!current) return;
  const std::u16string text = Text("DELETE_PROFILE_TEXT_0") + u" " + Text("DELETE_PROFILE_TEXT_1") + u" \"" +
                              current->name + u"\"" + Text("DELETE_PROFILE_TEXT_3");
  ShowYesNoBox(Text("DELETE_PROFILE_TITLE"), text,
               Handler(new cMemberDelegate<GameProfile, GUIWindow*>(this, &GameProfile::OnDeleteYes)), Handler());
}

void GameProfile::OnDeleteYes(GUIWindow*) {
  ProfileList* list = Profiles();
  const ProfileBase* current = list ? list->Current() : nullptr;
  if (!current) return;
  // Copied so that the name does not depend on the profile living through Remove.
  const std::u16string name = current->name;
  list->Remove(name);
  Refresh();
  if (list->Count() == 0) AskNewName(true);
}

void GameProfile::OnForcedCancel(GUIWindow*) {
  AskExitQuestion(Handler(new cMemberDelegate<GameProfile, GUIWindow*>(this, &GameProfile::OnExitNo)));
}

void GameProfile::OnExitNo(GUIWindow*) {
  const ProfileList* list = Profiles();
  // "No" to the exit question brings the name box back, but only while there is still no player.
  if (Count(list) == 0) AskNewName(true);
}

// Only names the state to go to; no profile is saved or changed here.
void GameProfile::OnBack(GUIWindow*) { next_state = return_state; }
