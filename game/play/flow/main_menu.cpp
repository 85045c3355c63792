/*
 * Extends the stock main menu with work done frame by frame in Update. StartFade locks the input
 * and raises fading; Update then waits for the fade's animation to end and invokes the start
 * handler. While the menu is visible and not fading, Update instead blinks the eyes, follows the
 * hover trick and deletes a closed credits page. RefreshRecords keeps a copy of the table last
 * shown, and Open uses its result to decide whether to show the new-record message.
 */
#include "game/play/flow/main_menu.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/model_instance.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/game_base.h"
#include "game/framework/help_records.h"
#include "game/framework/message_boxes.h"
#include "game/framework/options_window.h"
#include "game/play/flow/game_logic.h"
#include "game/play/flow/help_window.h"

namespace {
using Handler = DelegateHolder<GUIWindow*>;

std::u16string Text(const char* id) {
  GUITextManager* texts = GUISystem::Instance()->text_manager;
  return texts ? texts->GetText(id) : std::u16string();
}

float FrameTime() {
  cTimerManager* timers = cTimerManager::instance;
  return timers ? timers->GetFrameTime() : 0.0f;
}

// A key went down or up since the last frame: the keyboard table scanned whole, so a key
// released while another stays held counts as well.
bool AnyKeyChanged() {
  if (!InputSystem::instance) return false;
  const KeyStateTable& keys = InputSystem::instance->GetTable(InputSystem::kKeyboard);
  if (!keys.current || !keys.previous) return false;
  for (int i = 0; i < 256; ++i)
    if ((keys.current[i] != 0) != (keys.previous[i] != 0)) return true;
  return false;
}

bool ClickedOrKeyed() {
  if (!InputSystem::instance) return false;
  const KeyStateTable& mouse = InputSystem::instance->GetTable(InputSystem::kMouse);
  // A click counts just on the frame where the button goes down, while a key counts on press and
  // on release.
  const bool click = mouse.current && mouse.previous && mouse.current[0] && !mouse.previous[0];
  return click || AnyKeyChanged();
}

// The credits page: its layout plays in, its working clip rolls the credits, and a click or
// a key closes it and gives the input back to whoever held it before.
class CreditsPage : public GameForm {
 public:
  explicit CreditsPage(const std::string& form_name) : GameForm("credits", nullptr) {
    LoadLayout(FormHandle(form_name));
  }
  void Open() override {
    GameForm::Open();
    // Read before CaptureInput, which replaces the parent's captured child with this page.
    previous_capture = parent ? parent->captured_child : nullptr;
    CaptureInput();
  }
  void Close() override {
    GameForm::Close();
    // Restored only while this page still holds the capture. MakeCreditsForm closes the page
    // before its first Open, when previous_capture is still null; without the test that would wipe
    // out another window's capture.
    if (parent && parent->captured_child == this) parent->SetCapture(previous_capture);
  }
  bool WorkingStep(float) override { return false; }
  bool HandleInput() override {
    // Clicks and keys before the working state do not close the page, so the input that was under
    // way when it opened cannot dismiss it at once.
    if (visible && form_state == kWorking && ClickedOrKeyed()) {
      Close();
      return true;
    }
    return GameForm::HandleInput();
  }

 private:
  GUIWindow* previous_capture = nullptr;
};
}  // namespace

MainMenu::MainMenu(GameState* owner_) : GameMainMenu(owner_) {
  // The entry's address is kept, not its handler, so a handler assigned to the entry later is
  // still found when the fade ends.
  start_handler = &events["on_start_game"];
  eyes = FindChild("eyes");
  help_window = new HelpWindow();
  if (records_window)
    records_window->SetEventHandler(
        "on_return", Handler(new cMemberDelegate<MainMenu, GUIWindow*>(this, &MainMenu::OnRecordsReturn)));
  if (options_window)
    options_window->SetChildEventHandler("help_button", "on_click",
                                         Handler(new cMemberDelegate<MainMenu, GUIWindow*>(this, &MainMenu::OnHelp)));
  // A missing button is stored as null instead of being left out: HoverIndex returns positions in
  // this list, and the trick relies on them matching kMenuButtons.
  for (const char* name : kMenuButtons) menu_buttons.push_back(FindChild(name));
  fade = new GameMenuBase("fade", nullptr);
  fade->LoadLayout(FormHandle("gui\\windows\\fade"));
  // The table as it is at start-up counts as shown: the first opening has no message.
  RefreshRecords();
}

MainMenu::~MainMenu() = default;

void MainMenu::Open() {
  GameMainMenu::Open();
  fading = false;
  // An unchanged or absent table ends the opening here, with no message and no profile save.
  if (!RefreshRecords()) return;
  ShowOkBoxWithHandler(Text("new_record_title"), Text("new_record_text"),
                       Handler(new cMemberDelegate<MainMenu, GUIWindow*>(this, &MainMenu::OnNewRecordClosed)));
  if (ZantoroTopScore::current && Profile::current) ZantoroTopScore::current->CheckRecords(Profile::current->name);
  if (Profile::current) Profile::current->SaveFile();
}

bool MainMenu::Update() {
  if (fading) {
    if (fade && !fade->IsAnimating()) {
      // Once only: the menu goes on updating while it closes.
      fading = false;
      if (start_handler && !start_handler->IsEmpty()) {
        Handler handler = *start_handler;
        handler.Invoke(this);
      }
      MoveToLast(fade);
      fade->Close();
    }
  } else if (visible) {
    eyes_timer -= FrameTime();
    if (eyes_timer < 0.0f) {
      bool shown = false;
      // Without an eyes window shown stays false, and the timer simply reloads with the hidden
      // time.
      if (eyes) {
        eyes->SetVisible(!eyes->visible);
        shown = eyes->visible;
      }
      eyes_timer = shown ? kEyesShownSeconds : static_cast<float>(kEyesHiddenSeconds + Random() % kEyesHiddenSpread);
    }

    // The trick waits while the credits show.
    if (!credits_form) {
      // Any key change restarts the trick from nothing, so it has to be done with the cursor
      // alone.
      if (AnyKeyChanged()) trick_rounds = trick_position = last_hovered = 0;
      const int b = HoverIndex();
      if (b != last_hovered) {
        last_hovered = b;
        // From the start state, hovering 1, 2, 3 completes a round on button 3; the next round
        // begins at 0, since (3 + 1) % 4 is 0. Crossing a gap between buttons changes nothing,
        // because HoverIndex then returns last_hovered.
        if (b == (trick_position + 1) % 4) {
          trick_position = b;
          if (b == 3) ++trick_rounds;
          if (trick_rounds >= kTrickRounds) {
            trick_rounds = trick_position = last_hovered = 0;
            credits_form = MakeCreditsForm("gui\\credits\\credits", 0);
            credits_form->Open();
            credits_form->Update();
          }
        } else {
          // A wrong button clears last_hovered too, so the button under the cursor is judged
          // afresh next frame. Jumping from 3 to 1 resets, then counts 1 as the first step of a
          // new attempt.
          trick_rounds = trick_position = last_hovered = 0;
        }
      }
    }
    // The page closes from within its own HandleInput, so it is deleted here, once it is no longer
    // visible. Clearing the pointer lets the trick run again.
    if (credits_form && !credits_form->visible) {
      delete credits_form;
      credits_form = nullptr;
    }
  }
  return GameMainMenu::Update();
}

void MainMenu::StartFade() {
  SetInputLocked(true);
  // From here Update takes its fading branch, which stops the eyes and the trick.
  fading = true;
  if (fade) {
    fade->SetVisible(true);
    fade->Open();
  }
}

void MainMenu::OnHelp(GUIWindow*) {
  if (help_window) help_window->Open();
}

void MainMenu::OnRecordsReturn(GUIWindow*) {
  if (campaign && campaign->IsTrophySuspended()) campaign->ShowNewTrophy();
}

void MainMenu::OnNewRecordClosed(GUIWindow*) {
  if (owner) owner->SetSubState(records_state.Get());
}

bool MainMenu::RefreshRecords() {
  const ZantoroTopScore* table = ZantoroTopScore::current;
  // The whole table is compared, names included, so a changed name at the same score counts as a
  // change.
  if (!table || shown_records == table->records) return false;
  std::vector<GUIWindow*> names, scores;
  if (records_window) {
    records_window->CollectNumberedChildren("record", names, 0);
    records_window->CollectNumberedChildren("score", scores, 0);
  }
  size_t i = 0;
  // The multimap is ordered by ascending score, so walking it backwards puts the highest score in
  // row 0. The loop ends with the shortest of table, names and scores; rows past the end of the
  // table keep their text.
  for (auto it = table->records.rbegin(); it != table->records.rend() && i < names.size() && i < scores.size();
       ++it, ++i) {
    names[i]->SetProperty("text", ToUtf8(it->second));
    scores[i]->SetProperty("text", ToString(static_cast<int>(it->first)));
  }
  // Copied even when there is no records window, so one change is reported once.
  shown_records = table->records;
  return true;
}

int MainMenu::HoverIndex() {
  const GUICursor* cursor = GUISystem::Instance()->cursor;
  if (!cursor) return last_hovered;
  for (size_t i = 0; i < menu_buttons.size(); ++i) {
    ModelInstance* model = menu_buttons[i] ? menu_buttons[i]->visual.GetModel() : nullptr;
    if (!model) {
      // A layout without the button (or its model) leaves it out of the trick.
      if (!missing_button_logged) {
        LOG_WARNING("The main menu has no \"%s\" with a model; the credits trick skips it", kMenuButtons[i]);
        missing_button_logged = true;
      }
      continue;
    }
    const BoundingBox& box = model->bounds.world;
    // The edges count as inside, and where boxes overlap the lower index wins.
    if (cursor->x >= box.min.x && cursor->x <= box.max.x && cursor->y >= box.min.y && cursor->y <= box.max.y)
      return static_cast<int>(i);
  }
  return last_hovered;
}

GameForm* MakeCreditsForm(const std::string& form_name, int) {
  auto* page = new CreditsPage(form_name);
  page->Close();
  MoveToLast(page);
  return page;
}
