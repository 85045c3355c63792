/*
 * Drives the campaign's stage map and its diary: location cards and drawings, a row of page
 * bookmarks, medal targets and the journal text. Open calls RefreshProgress, which either rebuilds
 * the map through RefreshCards or starts a medal animation that rebuilds it later in MedalStep.
 * Each choice of a location runs through SelectLocation, which ends in OnBookmark to fill in the
 * page. Both write the choice to the campaign logic, so location comes before stage and stage
 * before the page's data. Trophy and newspaper screens are created here and opened on top.
 */
#include "game/play/campaign/stage_screen.h"

#include <algorithm>

#include "engine/core/config.h"
#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/text.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_window_manager.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/framework/help_records.h"
#include "game/framework/profile.h"
#include "game/play/campaign/newspaper_screen.h"
#include "game/play/campaign/trophy_screen.h"
#include "game/play/flow/game_logic.h"
#include "game/play/level/panel/game_panel.h"
#include "game/play/time_text.h"

namespace {
using Handler = DelegateHolder<GUIWindow*>;

// The position in this list is the location index, shared by the cards and the drawings.
const char* const kLocationPrefixes[StageScreen::kLocations] = {"plane", "damba", "tree", "gate", "temple", "center"};

int LocationCount() { return static_cast<int>(GameLogicConfig::Instance()->locations.size()); }

// The list's window at index, or null outside the list.
GUIWindow* At(const std::vector<GUIWindow*>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

void Show(GUIWindow* w, bool on) {
  if (w) w->SetVisible(on);
}

void ShowAll(const std::vector<GUIWindow*>& list, bool on) {
  for (GUIWindow* w : list) Show(w, on);
}

// Gives -1 for a window that is not in the list, which the click handlers treat as nothing to do.
int IndexOf(const std::vector<GUIWindow*>& list, const GUIWindow* w) {
  auto found = std::find(list.begin(), list.end(), w);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void PlayOnce(const SoundHandle& sound) {
  if (sound) cSoundManager::Instance()->Play(sound, false);
}

void SetText(GUIWindow* w, const char* property, const std::string& value) {
  if (w) w->SetProperty(property, value);
}

// The clock boost's factor on a stage's time: the time upgrade at the owned level, an
// entry of 0 (or none) counting as 1, as on the level panel.
float TimeFactor(const Profile* profile) {
  int level = 0;
  if (profile && kBoostClock < static_cast<int>(profile->boosts.size()))
    level = profile->boosts[static_cast<size_t>(kBoostClock)].second;
  const float value = GameFactors::UpgradeValue(GameLogicConfig::Instance()->time_upgrades, level);
  return value == 0.0f ? 1.0f : value;
}
}  // namespace

StageScreen::StageScreen(GameLogic* logic) : GameFadedWindow("StageScreen", nullptr), m_logic(logic) {
  LoadLayout(FormHandle("gui\\stage_screen\\stage_screen"));
  SetAnimationLoop("working", true);
  SetAnimationLoop("shake", true);
  PlayAnimation("shake");

  // Only direct children marked with level_pic are kept, under their window name. OnBookmark
  // compares that name with the stage's name to pick the picture.
  for (GUIWindow* child : children) {
    auto found = child->properties.find("level_pic");
    if (found != child->properties.end() && found->second.Get() == "true") m_level_pictures[child->name] = child;
  }
  m_journal_text = FindChild("journal_text");
  CollectNumberedChildren("bronze", m_bronze, 0);
  CollectNumberedChildren("silver", m_silver, 0);
  CollectNumberedChildren("gold", m_gold, 0);
  CollectNumberedChildren("medal_stage_spirit_text", m_spirit_counts, 1);
  CollectNumberedChildren("medal_stage_bronze_text", m_bronze_counts, 1);
  CollectNumberedChildren("medal_stage_silver_text", m_silver_counts, 1);
  CollectNumberedChildren("medal_stage_gold_text", m_gold_counts, 1);
  CollectNumberedChildren("corner_bronze", m_corner_bronze, 0);
  CollectNumberedChildren("corner_silver", m_corner_silver, 0);
  CollectNumberedChildren("corner_gold", m_corner_gold, 0);
  CollectNumberedChildren("arrow_stage", m_arrow_stage, 0);
  CollectNumberedChildren("arrow_level", m_arrow_level, 0);
  CollectChildrenByObject(m_diary, "diary");
  m_newspaper_date = FindChild("newspaper_date");
  m_journal_date = FindChild("journal_date");

  m_trophy_screen = new TrophyScreen();
  for (int i = 0; i < 6; ++i) {
    const std::string layout = "gui\\newspaper\\newspaper_" + ToString(i);
    m_newspapers.push_back(new NewspaperScreen(layout.c_str()));
  }
  m_last_location = true;

  for (const char* prefix : kLocationPrefixes) {
    GUIWindow* card = FindChild(std::string(prefix) + "_card");
    // A missing card is stored as null so that the later ones keep their location index. At and
    // Show cope with the null.
    m_cards.push_back(card);
    if (card)
      card->SetEventHandler("on_click",
                            Handler(new cMemberDelegate<StageScreen, GUIWindow*>(this, &StageScreen::OnCard)));
  }
  // The first three windows of each medal row show the time target; the fourth, index 3, shows the
  // coins and is filled in OnBookmark.
  for (int i = 0; i < 3; ++i) {
    m_gold_time[i] = At(m_gold, i);
    m_silver_time[i] = At(m_silver, i);
    m_bronze_time[i] = At(m_bronze, i);
  }
  for (const char* prefix : kLocationPrefixes) {
    GUIWindow* drawing = FindChild(std::string(prefix) + "_draw");
    m_drawings.push_back(drawing);
    if (drawing)
      drawing->SetEventHandler("on_click",
                               Handler(new cMemberDelegate<StageScreen, GUIWindow*>(this, &StageScreen::OnDrawing)));
  }
  CollectNumberedChildren("button_zakladka_out", m_bookmark_out, 0);
  CollectNumberedChildren("button_zakladka_in", m_bookmark_in, 0);
  CollectNumberedChildren("button_zakladka", m_bookmark, 0);
  for (GUIWindow* in : m_bookmark_in) {
    in->SetEventHandler("on_click",
                        Handler(new cMemberDelegate<StageScreen, GUIWindow*>(this, &StageScreen::OnBookmark)));
    in->SetProperty("click_sound", "");
  }
  CollectNumberedChildren("draw_arrow", m_draw_arrows, 0);

  SetChildEventHandler("play_button", "on_click",
                       Handler(new cMemberDelegate<StageScreen, GUIWindow*>(this, &StageScreen::OnPlay)));
  SetChildEventHandler("trophy", "on_click",
                       Handler(new cMemberDelegate<StageScreen, GUIWindow*>(this, &StageScreen::OnTrophyButton)));
  SetChildEventHandler("back_button", "on_click",
                       Handler(new cMemberDelegate<StageScreen, GUIWindow*>(this, &StageScreen::OnBack)));
  SetChildEventHandler("whitepaper", "on_click",
                       Handler(new cMemberDelegate<StageScreen, GUIWindow*>(this, &StageScreen::OnWhitepaper)));
  if (GUIWindow* whitepaper = FindChild("whitepaper"))
    whitepaper->SetProperty("click_sound", "audio\\game\\journal_page");

  m_selected_page = 0;
  m_profile = nullptr;
  m_page_sound = SoundHandle("audio\\game\\journal_page");
  m_medal_sound = SoundHandle("audio\\game\\medal_stage_screen");
  m_arrival_pending = false;
  m_medal_animating = false;
  // Creates the entry up front, because RefreshProgress dereferences the result of GetProperty
  // without a test.
  properties["medal_grant"];
  // Setting the property runs SetLastLocation, which is also how RefreshCards reaches it.
  gui_property::Bind<bool>(properties, "last_location", this, &StageScreen::SetLastLocation);

  // Comes last because it compares the sizes of the lists filled above.
  CheckLayout();
}

StageScreen::~StageScreen() = default;

void StageScreen::CheckLayout() const {
  // The configuration decides how many pages and locations there are; a layout with fewer
  // numbered windows still runs, without the missing ones.
  int pages = 0;
  // The page windows are shared by all locations, so the longest one decides: locations with 5, 7
  // and 6 pages need 7 of each.
  for (int i = 0; i < LocationCount(); ++i) pages = std::max(pages, PageCount(i));
  const int locations = LocationCount();
  const struct {
    const char* name;
    size_t have;
    int need;
  } lists[] = {{"button_zakladka_in", m_bookmark_in.size(), pages},
               {"button_zakladka_out", m_bookmark_out.size(), pages},
               {"button_zakladka", m_bookmark.size(), pages},
               {"corner_bronze", m_corner_bronze.size(), pages},
               {"corner_silver", m_corner_silver.size(), pages},
               {"corner_gold", m_corner_gold.size(), pages},
               {"arrow_level", m_arrow_level.size(), pages},
               {"arrow_stage", m_arrow_stage.size(), locations},
               {"medal_stage_spirit_text", m_spirit_counts.size(), locations},
               {"medal_stage_bronze_text", m_bronze_counts.size(), locations},
               {"medal_stage_silver_text", m_silver_counts.size(), locations},
               {"medal_stage_gold_text", m_gold_counts.size(), locations},
               {"gold", m_gold.size(), 4},
               {"silver", m_silver.size(), 4},
               {"bronze", m_bronze.size(), 4}};
  for (const auto& list : lists)
    if (static_cast<int>(list.have) < list.need)
      LOG_WARNING("StageScreen: the layout has %d \"%s\" windows of the %d the campaign needs; the rest is skipped",
                  static_cast<int>(list.have), list.name, list.need);
  for (int i = 0; i < kLocations && i < locations; ++i)
    if (!At(m_cards, i) || !At(m_drawings, i))
      LOG_WARNING("StageScreen: location %d has no card or drawing in the layout", i);
}

// Ranges from 0 up to and including the number of locations. The top value means that no further
// location is left, so it must be tested before it is used as an index.
int StageScreen::ReachedLocation() {
  const Profile* profile = Profile::current;
  return profile ? std::clamp(profile->reached_location, 0, LocationCount()) : 0;
}

// The diary takes no input from the start of a medal animation until MedalStep has faded it back
// in.
bool StageScreen::HandleInput() {
  if (m_medal_animating) return false;
  return GameForm::HandleInput();
}

bool StageScreen::WorkingStep(float dt) {
  if (m_medal_animating) MedalStep(dt);
  return GameForm::WorkingStep(dt);
}

void StageScreen::Open() {
  GameForm::Open();
  RefreshProgress();
  for (int i = 0; i < LocationCount(); ++i) ShowMedalCounts(i);
}

void StageScreen::RefreshProgress() {
  m_trophy_suspended = false;
  // Another profile starts again at the first page, since the remembered page belonged to the
  // previous one.
  if (Profile::current != m_profile) {
    m_profile = Profile::current;
    m_selected_page = 0;
  }
  int n = ReachedLocation();
  // A location that has only just been reached is held back by one, so the map still shows the
  // stage before it.
  if (m_arrival_pending) n = std::max(n - 1, 0);
  PlayAnimation("stage_" + ToString(n));

  m_medal_animating = false;
  const std::string grant = *GetProperty("medal_grant");
  // Without a grant the cards are rebuilt right away. With one they stay as they are until the
  // diary has faded out in MedalStep, so the change happens unseen.
  if (grant.empty()) {
    RefreshCards();
  } else {
    m_medal_animating = true;
    SetProperty("medal_grant", "");
    const size_t bar = grant.find('_');
    // The part after the first underscore names the clip, so a grant ending in "_gold" plays
    // "give_gold". Without an underscore there is no clip, and the sequence starts in phase 3,
    // waiting for ContinueMedalAnimation.
    m_give_animation = bar == std::string::npos ? std::string() : "give_" + grant.substr(bar + 1);
    m_medal_phase = m_give_animation.empty() ? 3 : 0;
  }
  m_arrival_pending = false;
  // The newspapers run out after the last one: the last stays.
  SetText(m_newspaper_date, "text_id", "newspaper_date_" + ToString(std::min(ReachedLocation(), 5)));
}

// Hides everything and shows only what the progress allows. With location 3 reached, cards 0 to 2
// appear, and drawing 3 if m_last_location is set. While an arrival is pending, drawing 2 is shown
// instead.
void StageScreen::RefreshCards() {
  const int r = ReachedLocation();
  const int d = m_arrival_pending ? std::max(r - 1, 0) : r;
  ShowAll(m_cards, false);
  ShowAll(m_drawings, false);
  for (int i = 0; i < r; ++i) Show(At(m_cards, i), true);
  ShowAll(m_draw_arrows, true);
  ShowAll(m_arrow_stage, false);
  ShowAll(m_arrow_level, false);
  for (auto& [name, picture] : m_level_pictures) Show(picture, false);
  if (m_arrival_pending) Show(At(m_drawings, d), true);
  else if (m_last_location && r < LocationCount()) Show(At(m_drawings, r), true);

  int location = m_logic ? m_logic->GetLocationIndex() : -1;
  // Falls back on the location saved in the profile when the campaign logic has none.
  // SelectLocation clamps whatever comes out, -1 included.
  if (location < 0 && Profile::current) location = Profile::current->current_location;
  SelectLocation(location);
  // At the very start there are no cards, so the first location's drawing has to be visible to
  // give the player something to choose.
  if (r == 0) SetProperty("last_location", "true");
}

// The drawing cannot be switched off while nothing has been reached. Once all locations are
// reached there is no next drawing, and only the flag changes.
void StageScreen::SetLastLocation(const bool& value) {
  const int r = ReachedLocation();
  m_last_location = value || r == 0;
  if (r < LocationCount()) Show(At(m_drawings, r), m_last_location);
}

// Makes a location current in the profile and the campaign logic, rebuilds its bookmark row and
// medal corners, then opens the logic's current stage through OnBookmark. An index out of range is
// clamped, not refused.
void StageScreen::SelectLocation(int location) {
  Profile* profile = Profile::current;
  const int count = LocationCount();
  // An empty configuration must leave here, because the clamp below would otherwise get an upper
  // bound of -1, under its lower one.
  if (!profile || count == 0) return;
  location = std::clamp(location, 0, count - 1);
  // The remembered page belongs to the old location and means nothing in the new one.
  if (profile->current_location != location) m_selected_page = 0;
  profile->current_location = location;

  const int reached = ReachedLocation();
  ShowAll(m_arrow_stage, false);
  // The arrow points the way back to the furthest location while another one is open.
  if (reached != location) Show(At(m_arrow_stage, reached), true);
  if (m_logic) m_logic->SetLocation(location);

  // The bookmark row: the pages played so far open, the rest of the location's pages shown
  // but shut, and no bookmark past its last page.
  const int pages = PageCount(location);
  ShowAll(m_bookmark_out, false);
  ShowAll(m_bookmark_in, false);
  ShowAll(m_bookmark, false);
  // In the furthest location pages open up to the reached stage; elsewhere all are open. With 5
  // pages and stage 2 reached, last is 2 and pages 3 and 4 stay shut. The outer limit keeps a
  // saved stage beyond the last page in range.
  const int last = std::min(reached == location ? profile->reached_stage : pages - 1, pages - 1);
  ShowAll(m_corner_bronze, false);
  ShowAll(m_corner_silver, false);
  ShowAll(m_corner_gold, false);
  for (int p = 0; p < pages; ++p) {
    GUIWindow* in = At(m_bookmark_in, p);
    Show(in, true);
    if (in) in->SetEnable(p <= last);
    Show(At(m_bookmark, p), true);
    if (p > last) continue;
    switch (BestMedal(profile, LevelKey(location, p))) {
      case 3: Show(At(m_corner_gold, p), true); break;
      case 2: Show(At(m_corner_silver, p), true); break;
      case 1: Show(At(m_corner_bronze, p), true); break;
      default: break;
    }
  }

  // Only a visible card or drawing is marked as chosen; a hidden one is left alone.
  if (GUIWindow* card = At(m_cards, location); card && card->visible) card->SetProperty("radio", "true");
  if (GUIWindow* drawing = At(m_drawings, location); drawing && drawing->visible) drawing->SetProperty("radio", "true");
  const int stage = m_logic ? m_logic->GetStageIndex() : 0;
  // Opening the bookmark fills in times, coins, medals and journal for the new location. If the
  // layout lacks that bookmark, the page stays unchanged.
  if (GUIWindow* in = At(m_bookmark_in, stage)) OnBookmark(in);
}

// Opens the last page of the location before the furthest one: with 3 reached, that is location 2.
// The page is also limited by the number of bookmark windows. Nothing happens before the first
// location is completed.
void StageScreen::OpenLastStage() {
  const int reached = ReachedLocation();
  if (reached < 1) return;
  const int location = std::min(reached - 1, LocationCount() - 1);
  SelectLocation(location);
  const int last = std::min(PageCount(location), static_cast<int>(m_bookmark_in.size())) - 1;
  if (GUIWindow* in = At(m_bookmark_in, last)) OnBookmark(in);
  // SelectLocation has just shown the arrow to the furthest location, so it is hidden again here.
  ShowAll(m_arrow_stage, false);
}

// Releases the sequence from phase 3, where MedalStep does nothing by itself. In any other phase
// the call is ignored, so an early or repeated one cannot restart the fade.
void StageScreen::ContinueMedalAnimation() {
  if (m_medal_phase != 3) return;
  m_medal_phase = 4;
  m_medal_timer = kDiaryFade;
}

// Counts the best medals whose key, divided by kLevelKeyStride, gives this location. Medal 0 goes
// to the spirit text, 1 to bronze, 2 to silver and 3 to gold. A count of zero is shown as no text
// at all.
void StageScreen::ShowMedalCounts(int location) {
  const Profile* profile = Profile::current;
  if (!profile) return;
  int counts[Profile::kMaxMedal + 1] = {};
  for (const auto& [key, medal] : profile->best_medals) {
    // A damaged entry (a negative key, a medal outside 0-3) counts nowhere.
    if (key < 0 || key / kLevelKeyStride != location || medal < 0 || medal > Profile::kMaxMedal) continue;
    ++counts[medal];
  }
  auto text = [](int count) { return count == 0 ? std::string() : ToString(count); };
  SetText(At(m_spirit_counts, location), "text", text(counts[0]));
  SetText(At(m_bronze_counts, location), "text", text(counts[1]));
  SetText(At(m_silver_counts, location), "text", text(counts[2]));
  SetText(At(m_gold_counts, location), "text", text(counts[3]));
}

void StageScreen::ShowNewTrophy() {
  if (!m_trophy_screen) return;
  MoveToLast(m_trophy_screen);
  m_trophy_screen->SetProperty("add_trophy", cConfig::Instance()->Get("trophy"));
  m_trophy_screen->Open();
  m_trophy_screen->Update();
  if (GamePanel::instance) GamePanel::instance->ClearEffects();
}

// Hides and parks an open trophy screen and remembers its state for ResumeTrophyScreen. A second
// call finds it invisible and returns, so the remembered state is not overwritten with kParked.
void StageScreen::SuspendTrophyScreen() {
  if (!m_trophy_screen || !m_trophy_screen->visible) return;
  m_trophy_screen->SetVisible(false);
  m_trophy_state = m_trophy_screen->form_state;
  m_trophy_screen->SetFormState(kParked);
  m_trophy_suspended = true;
}

void StageScreen::ResumeTrophyScreen() {
  if (!m_trophy_suspended || !m_trophy_screen) return;
  m_trophy_screen->SetVisible(true);
  // The state comes back as it was, without its entry actions, so that a presentation
  // goes on where it stopped.
  m_trophy_screen->form_state = m_trophy_state;
  m_trophy_suspended = false;
  // The input was handed on while the room waited (the results it waited behind gave it
  // back to the level when they closed): the room takes it again, or no click reaches it.
  m_trophy_screen->TakeCapture();
}

// A click on the location already open is ignored, which keeps the current page.
void StageScreen::OnCard(GUIWindow* window) {
  const int i = IndexOf(m_cards, window);
  if (i < 0 || !Profile::current || i == Profile::current->current_location) return;
  SelectLocation(i);
}

void StageScreen::OnDrawing(GUIWindow* window) {
  const int i = IndexOf(m_drawings, window);
  if (i < 0 || !Profile::current || i == Profile::current->current_location) return;
  SelectLocation(i);
}

// Turns the diary to one page: swaps the bookmarks, tells the campaign logic the stage, then fills
// in targets, medals, picture and journal. SelectLocation and OpenLastStage call it directly as
// well as the click. Without a current stage it stops after the bookmarks.
void StageScreen::OnBookmark(GUIWindow* bookmark) {
  const Profile* profile = Profile::current;
  const int n = IndexOf(m_bookmark_in, bookmark);
  if (n < 0 || !profile) return;
  // The page sound is kept for the working state, so a page set in another state turns silently.
  if (form_state == kWorking) PlayOnce(m_page_sound);

  ShowAll(m_arrow_level, false);
  const int reached = ReachedLocation();
  // In the furthest location an arrow marks the reached stage whenever another page is open.
  if (reached == profile->current_location && n != profile->reached_stage)
    Show(At(m_arrow_level, profile->reached_stage), true);
  const int location = m_logic ? m_logic->GetLocationIndex() : profile->current_location;
  const int medal = BestMedal(profile, LevelKey(location, n));

  // The old page is put back before the new one is taken out. If both are the same page, the later
  // lines win and it ends up open; the other order would leave it shut.
  Show(At(m_bookmark_in, m_selected_page), m_selected_page < PageCount(location));
  Show(At(m_bookmark_out, m_selected_page), false);
  Show(At(m_bookmark_in, n), false);
  Show(At(m_bookmark_out, n), true);
  m_selected_page = n;
  if (m_logic) m_logic->SetStage(n);

  // Read only after SetStage, so that it is the stage of the page just opened.
  const StageInfo* stage = m_logic ? m_logic->current_stage : nullptr;
  if (!stage) return;
  // The clock boost stretches all three targets alike. With 180 seconds and a factor of 1, gold is
  // 60, silver 90 and bronze 120.
  const float limit = stage->time * TimeFactor(profile);
  ShowTime(m_gold_time, limit / 3.0f);
  ShowTime(m_silver_time, limit / 2.0f);
  ShowTime(m_bronze_time, 2.0f * limit / 3.0f);
  SetText(At(m_gold, 3), "text", ToString(stage->coins[3]));
  SetText(At(m_silver, 3), "text", ToString(stage->coins[2]));
  SetText(At(m_bronze, 3), "text", ToString(stage->coins[1]));

  PlayAnimation("clean");
  // Targets below the best medal disappear: a silver medal hides the bronze row, a gold one hides
  // bronze and silver. The gold row always stays.
  for (GUIWindow* w : m_bronze) Show(w, medal <= 1);
  for (GUIWindow* w : m_silver) Show(w, medal <= 2);
  ShowAll(m_gold, true);
  // Indexed by medal. Entry 0 is null and must not be played, hence the range test on the next
  // line.
  static const char* const kMedalClips[] = {nullptr, "bronze", "silver", "gold"};
  if (medal >= 1 && medal <= 3) PlayAnimation(kMedalClips[medal]);

  for (auto& [name, picture] : m_level_pictures) Show(picture, name == stage->name);
  if (m_journal_text) {
    SetText(m_journal_date, "text_id", stage->text_id + "_date");
    SetText(m_journal_text, "text_id", stage->text_id + "_desc");
  }
}

// Leads to the shop state, not straight to the level, and saves the profiles before leaving.
void StageScreen::OnPlay(GUIWindow*) {
  SetInputLocked(true);
  if (ProfileManager::instance) ProfileManager::instance->SaveAll();
  if (m_logic) m_logic->SetState(GameLogicState::Shop);
}

void StageScreen::OnBack(GUIWindow*) {
  SetInputLocked(true);
  if (m_logic) m_logic->SetState(GameLogicState::ExitToMenu);
}

void StageScreen::OnTrophyButton(GUIWindow*) {
  if (!m_trophy_screen) return;
  MoveToLast(m_trophy_screen);
  m_trophy_screen->SetProperty("add_trophy", "");
  m_trophy_screen->Open();
  m_trophy_screen->Update();
}

void StageScreen::OnWhitepaper(GUIWindow*) {
  if (m_newspapers.empty()) return;
  // The reached location picks the paper. Of the six created, 2 reached opens paper 2, and
  // anything past the last one opens paper 5.
  const int i = std::min(static_cast<int>(m_newspapers.size()) - 1, ReachedLocation());
  NewspaperScreen* paper = m_newspapers[static_cast<size_t>(i)];
  paper->Open();
  paper->Update();
  MoveToLast(paper);
}

// An index outside the configuration has 0 pages, so loops over the pages simply do not run.
int StageScreen::PageCount(int location) const {
  const auto& locations = GameLogicConfig::Instance()->locations;
  if (location < 0 || location >= static_cast<int>(locations.size())) return 0;
  return static_cast<int>(locations[static_cast<size_t>(location)].stages.size());
}

// No entry, a damaged entry and medal 0 all give 0, so callers cannot tell them apart.
int StageScreen::BestMedal(const Profile* profile, int key) {
  if (!profile) return 0;
  const auto it = profile->best_medals.find(key);
  if (it == profile->best_medals.end() || it->second < 0 || it->second > Profile::kMaxMedal) return 0;
  return it->second;
}

// Phases 0 and 1 start the clip and wait for its end, and 2 holds for kMedalPause. Phase 3 has no
// case: the sequence rests there until ContinueMedalAnimation moves it on. Phase 4 fades the diary
// out and rebuilds the map, and 5 fades it in again.
void StageScreen::MedalStep(float dt) {
  switch (m_medal_phase) {
    case 0:
      PlayAnimation(m_give_animation);
      // The grant waits for the campaign's fade to go.
      if (m_logic && m_logic->IsFadeShown()) {
        StopAnimation(m_give_animation);
        break;
      }
      if (!m_give_animation.empty()) PlayOnce(m_medal_sound);
      m_medal_phase = 1;
      break;
    case 1:
      if (!IsPlayingAnimation(m_give_animation)) {
        m_medal_timer = kMedalPause;
        m_medal_phase = 2;
      }
      break;
    case 2:
      m_medal_timer -= dt;
      if (m_medal_timer < 0.0f) m_medal_phase = 3;
      break;
    case 4:
      m_medal_timer -= dt;
      // The timer falls from kDiaryFade to 0 and the alpha with it, so half way through the diary
      // is at 0.5. The clamp catches the last step, which goes below zero.
      FadeDiary(std::clamp(m_medal_timer / kDiaryFade, 0.0f, 1.0f));
      if (m_medal_timer < 0.0f) {
        // The diary is out of sight: the map is rebuilt under it, and a location reached
        // just now shows its predecessor until the campaign reveals it.
        m_medal_timer = kDiaryFade;
        m_medal_phase = 5;
        const Profile* profile = Profile::current;
        int n = ReachedLocation();
        // An arrival means the campaign stands at the first stage of its furthest location and the
        // profile is not replaying.
        const bool arrival = profile && !profile->replaying && m_logic && m_logic->GetStageIndex() == 0 &&
                             profile->reached_location == m_logic->GetLocationIndex();
        if (arrival) n = std::max(n - 1, 0);
        PlayAnimation("stage_" + ToString(n));
        // Raised only around the rebuild, because RefreshCards reads it to choose the drawing.
        // Left set, it would hold the map back at the next RefreshProgress.
        m_arrival_pending = arrival;
        RefreshCards();
        Update();
        m_arrival_pending = false;
      }
      break;
    case 5:
      m_medal_timer -= dt;
      // The same timer read the other way round, so the alpha climbs from 0 to 1.
      FadeDiary(std::clamp((kDiaryFade - m_medal_timer) / kDiaryFade, 0.0f, 1.0f));
      // Ends the sequence, and HandleInput lets clicks through again.
      if (m_medal_timer < 0.0f) m_medal_animating = false;
      break;
    default: break;
  }
}

// The diary is never drawn stronger than the screen itself, so it cannot stand out while the whole
// form is fading.
void StageScreen::FadeDiary(float alpha) {
  for (GUIWindow* w : m_diary) {
    const float a = std::min({alpha, GetAlpha(), w->GetAlpha()});
    w->SetColor(Color(1.0f, 1.0f, 1.0f, a), false);
  }
}
