/*
 * Runs the main menu and the timed logo screen. The menu creates its further windows, wraps them
 * in sub-states of the owner, and its buttons switch between these, which opens and closes the
 * forms. While the profile list is empty, the menu keeps asking for a first name, and the answers
 * of the boxes come back to its handlers. The logo takes its timing from the animation of its
 * background window and closes when that stops.
 */
#include "game/framework/main_menu.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/text.h"
#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/model_instance.h"
#include "game/framework/game_base.h"
#include "game/framework/help_records.h"
#include "game/framework/message_boxes.h"
#include "game/framework/options_window.h"
#include "game/framework/profile.h"
#include "game/framework/users_menu.h"

namespace {
std::u16string Text(const char* id) {
  GUITextManager* texts = GUISystem::Instance()->text_manager;
  return texts ? texts->GetText(id) : std::u16string();
}

void SetCursorNamed(const char* name) {
  if (GUICursor* cursor = GUISystem::Instance()->cursor) cursor->SetCursor(name);
}

void QuitProgram(GUIWindow*) { cApplication::Instance()->Quit(); }

ProfileList* Profiles() { return ProfileManager::instance ? ProfileManager::instance->profiles : nullptr; }

bool AnyBoxVisible() {
  GameEnterName* name_box = EnterNameBoxInstance();
  return IsMessageBoxOpen() || (name_box && name_box->visible);
}

ModelInstance* MainModel(GUIWindow* w) { return w ? w->visual.GetModel() : nullptr; }

// The end frame of the model's current clip.
float ClipEnd(const ModelInstance& model) {
  auto found = model.animation.clips.find(model.animation.current);
  return found == model.animation.clips.end() ? 0.0f : static_cast<float>(found->second.end);
}
}  // namespace

GameMainMenu::GameMainMenu(GameState* owner_) : GameMenuBase("MainMenu", nullptr), owner(owner_) {
  // Has to come before the Bind calls, which look for the buttons among the children created here.
  LoadLayout(FormHandle("gui\\windows\\main_menu"));
  menu_music = SoundHandle("audio\\music\\menu");
  // This state is created before its window exists; SetWindow then hides the window, as the
  // constructor does for the states that get theirs directly.
  users_state.Reset(new GameWindowState(GameStateTarget(owner), nullptr));
  users_window = new GameProfile(owner);
  users_state->SetWindow(users_window);
  options_window = new GameOptions("gui\\windows\\options", owner);
  records_window = new GameRecords(owner);
  options_state.Reset(new GameWindowState(GameStateTarget(owner), options_window));
  records_state.Reset(new GameWindowState(GameStateTarget(owner), records_window));
  help_state.Reset(new GameWindowState(GameStateTarget(owner), new GameHelp(owner)));

  Bind("start_game_btn", &GameMainMenu::OnStartGame);
  Bind("profile_btn", &GameMainMenu::OnProfile);
  Bind("options_btn", &GameMainMenu::OnOptions);
  Bind("records_btn", &GameMainMenu::OnRecords);
  Bind("help_btn", &GameMainMenu::OnHelp);
  Bind("exit_btn", &GameMainMenu::OnExit);
  if (GUIWindow* profile = FindChild("profile_btn")) profile->SetProperty("never_select", "true");
}

// The sub-states go with their counted pointers; their windows belong to the window tree.
// The owner state may be gone already (the game drops it before the window tree).
GameMainMenu::~GameMainMenu() = default;

void GameMainMenu::Bind(const char* child, void (GameMainMenu::*handler)(GUIWindow*)) {
  GUIWindow* w = FindChild(child);
  if (!w) {
    LOG_WARNING("The main menu has no \"%s\"; that button does nothing", child);
    return;
  }
  w->SetEventHandler("on_click",
                     DelegateHolder<GUIWindow*>(new cMemberDelegate<GameMainMenu, GUIWindow*>(this, handler)));
}

void GameMainMenu::SetEventHandler(const std::string& event, const DelegateHolder<GUIWindow*>& handler) {
  // Kept in a member of its own because OnStartGame tests and invokes it directly; other events go
  // to the window's usual handling.
  if (event == "on_new_game") on_new_game = handler;
  else GUIWindow::SetEventHandler(event, handler);
}

void AskExitQuestion(const BoxHandler& on_no) {
  const std::u16string body = Text("EXIT_TEXT_0") + u" " + Text("EXIT_TEXT_1") + u" " + Text("EXIT_TEXT_2");
  ShowYesNoBox(Text("EXIT_TITLE"), body, BoxHandler(new cStaticDelegate<GUIWindow*>(&QuitProgram)), on_no);
}

void GameMainMenu::Open() {
  GameMenuBase::Open();
  cSoundSystem::Instance()->PlayMusic(menu_music);
  // The default WorkingStep makes a form disappear once its working clip stops, so the clip has to
  // loop for the menu to stay.
  SetAnimationLoop("working", true);
  const ProfileList* list = Profiles();
  // Asked last, when the base Open has already taken the input; the other way round, the menu
  // would take it after the box was requested.
  if (list && list->Count() == 0) AskFirstName();
}

bool GameMainMenu::Update() {
  if (visible) {
    UpdateGreeting();
    // A request to show the name box is ignored while the box still fades out (a "no"
    // answered quickly after a cancel, or the last profile deleted meanwhile): the menu
    // asks again as soon as nothing is showing. Only while working: the update nested in
    // Open's state change comes before Open takes the input.
    const ProfileList* list = Profiles();
    if (form_state == kWorking && list && list->Count() == 0 && !AnyBoxVisible()) AskFirstName();
  }
  return GameMenuBase::Update();
}

void GameMainMenu::UpdateGreeting() {
  const ProfileList* list = Profiles();
  ProfileBase* current = list ? list->Current() : nullptr;
  // The name is compared as well as the pointer, because a renamed profile can keep its address.
  // No player now and none shown before counts as unchanged.
  const bool same = current == shown_profile && !(current && list->Count() > 0 && current->name != welcome_name);
  if (same) return;
  // Stored even when null, so that a player chosen later differs from it and gets a new greeting.
  shown_profile = current;
  // With no player left the last greeting stays.
  if (!current) return;
  welcome_name = current->name;
  if (GUIWindow* greeting = FindChild("profile"))
    greeting->SetProperty("text", ToUtf8(Text("profile_welcome") + u" " + welcome_name + u"!"));
}

void GameMainMenu::AskFirstName() {
  ShowEnterNameBox(Text("NEW_PROFILE_TITLE"), Text("ENTER_YOUR_NAME"), u"",
                   BoxHandler(new cMemberDelegate<GameMainMenu, GUIWindow*>(this, &GameMainMenu::OnFirstName)),
                   BoxHandler(new cMemberDelegate<GameMainMenu, GUIWindow*>(this, &GameMainMenu::OnFirstNameCancel)));
}

void GameMainMenu::OnFirstName(GUIWindow* box) {
  ProfileList* list = Profiles();
  const std::string* text = box ? box->GetProperty("edit_text") : nullptr;
  if (!list || !text) return;
  std::u16string name;
  Utf8ToWide(*text, name);
  // The box is requested while the list is empty, so the name has to be added before it can be
  // selected.
  list->Add(name);
  list->Select(name);
}

void GameMainMenu::OnFirstNameCancel(GUIWindow*) {
  // Cancelling leaves the game without a player, so it offers to quit. A "no" goes through
  // OnExitNo, which asks for the name again as long as the list is still empty.
  AskExitQuestion(BoxHandler(new cMemberDelegate<GameMainMenu, GUIWindow*>(this, &GameMainMenu::OnExitNo)));
}

void GameMainMenu::OnExitNo(GUIWindow*) {
  const ProfileList* list = Profiles();
  if (list && list->Count() == 0) AskFirstName();
}

void GameMainMenu::OnStartGame(GUIWindow*) {
  // Only a showing options window is closed: closing a hidden one would hand the input to
  // the holder it remembered from its last opening.
  if (options_window && options_window->visible && options_window->GetFormState() != GameForm::kHidden)
    options_window->Close();
  if (!on_new_game.IsEmpty()) {
    // Invoked through a copy, so a handler that sets a new on_new_game does not replace the holder
    // it is running from.
    DelegateHolder<GUIWindow*> handler = on_new_game;
    handler.Invoke(this);
  }
}

void GameMainMenu::OnProfile(GUIWindow*) {
  // Only the switch is made here: SetSubState leaves the old sub-state, which closes its form, and
  // entering the new one opens the users window. A click while that sub-state is already current
  // is ignored. The three handlers below work the same way.
  if (owner) owner->SetSubState(users_state.Get());
}
void GameMainMenu::OnOptions(GUIWindow*) {
  if (owner) owner->SetSubState(options_state.Get());
}
void GameMainMenu::OnRecords(GUIWindow*) {
  if (owner) owner->SetSubState(records_state.Get());
}
void GameMainMenu::OnHelp(GUIWindow*) {
  if (owner) owner->SetSubState(help_state.Get());
}

// The empty handler means that a "no" needs no follow-up: the menu simply stays.
void GameMainMenu::OnExit(GUIWindow*) { AskExitQuestion(BoxHandler()); }

GameLogoWindow::GameLogoWindow(const std::string& name, const std::string& layout_name) : GameMenuBase(name, nullptr) {
  LoadLayout(FormHandle(layout_name));
  GUIWindow* white = FindChild("white_background");
  // Without a main model there is no animation to time the logo by: it ends at once.
  background = MainModel(white) ? white : nullptr;
  SetCursorNamed("empty");
}

GameLogoWindow::~GameLogoWindow() = default;

float GameLogoWindow::SkipTarget(float t) {
  // base is the start of the segment that holds t. A click at base + 4 leads to base + 34, one at
  // base + 12 to base + 30, and from base + 30 on the time is left as it is.
  const float base = kSegmentFrames * std::floor(t / kSegmentFrames);
  if (t < base + 10.0f) return t + 30.0f;
  if (t < base + 30.0f) return base + 30.0f;
  return t;
}

bool GameLogoWindow::WorkingStep(float) {
  ModelInstance* model = MainModel(background);
  if (!model) {
    SetCursorNamed("cursor");
    Close();
    return true;
  }
  float t = AnimationPosition(*model);
  const float length = ClipEnd(*model);
  const KeyStateTable& mouse = InputSystem::Instance()->GetTable(InputSystem::kMouse);
  // Down now and up in the previous state, so a button that is held skips once and not on each
  // frame.
  const bool clicked = mouse.current && mouse.previous && mouse.current[0] && !mouse.previous[0];
  if (clicked) {
    t = SkipTarget(t);
    // The children with a model are set to the same time, which keeps them in step with the
    // background that times the logo.
    for (GUIWindow* child : children)
      if (ModelInstance* m = MainModel(child)) m->animation.SetTime(t);
  }
  // Brings the cursor back shortly before the end: with a clip ending at 300, as soon as t passes
  // 290. t already includes a skip made above. Without a current clip the length is 0 and the
  // cursor shows at once.
  if (length < t + 10.0f) SetCursorNamed("cursor");
  // Answering true would only start the disappearing state; Close also hands the input back and
  // restores the cursor, so it is called here and the step answers false.
  if (!animation_found || !IsAnimating()) Close();
  return false;
}

void GameLogoWindow::Close() {
  GameMenuBase::Close();
  // The constructor chose the empty cursor, so it is restored here for a logo closed from outside,
  // before its last frames, as well.
  SetCursorNamed("cursor");
}
