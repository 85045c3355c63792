// The campaign map between the levels: six locations drawn as cards (played) and drawings
// (the one to play next), a diary with one page per stage of the selected location, the
// medal counts of each location, the trophy room and the six newspapers. The campaign
// (GameLogic) creates it once, opens and closes it and reads the public state below.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/resource_handle.h"
#include "game/framework/game_menu.h"

class GameLogic;
class GUIWindow;
class NewspaperScreen;
class Profile;
class TrophyScreen;

class StageScreen : public GameFadedWindow {
 public:
  static constexpr int kLocations = 6;
  // Level keys in the profile's best-medal map: location * kLevelKeyStride + stage.
  static constexpr int kLevelKeyStride = 1000;
  static constexpr float kMedalPause = 0.5f;
  static constexpr float kDiaryFade = 0.75f;
  // The trophy room's form state while the map keeps it parked around a level: no step of
  // the form machine moves it.
  static constexpr int kParked = 5;

  explicit StageScreen(GameLogic* logic);
  ~StageScreen() override;

  bool HandleInput() override;
  bool WorkingStep(float dt) override;
  // Opens, then starts the map for the current profile and writes every location's counts.
  void Open() override;

  // Takes over the profile and a pending "medal_grant", plays the location's "stage_N".
  void RefreshProgress();
  // Cards of the played locations, the drawing of the next one, and the current location.
  void RefreshCards();
  // The setter of the property "last_location".
  void SetLastLocation(const bool& value);
  // Makes the location current and rebuilds its bookmark row; the campaign's stage opens.
  void SelectLocation(int location);
  // The last page of the location before the reached one, without the location arrows.
  void OpenLastStage();
  // Phase 3 of the medal grant (waiting for the campaign) goes on to the diary fade.
  void ContinueMedalAnimation();
  // The four medal counts of one location.
  void ShowMedalCounts(int location);

  // The trophy room: present the configuration's "trophy", park it around a level, and
  // bring it back.
  void ShowNewTrophy();
  void SuspendTrophyScreen();
  void ResumeTrophyScreen();

  void OnCard(GUIWindow* window);
  void OnDrawing(GUIWindow* window);
  // Opens the page of the bookmark (a window of the "button_zakladka_in" row).
  void OnBookmark(GUIWindow* bookmark);
  void OnPlay(GUIWindow* window);
  void OnBack(GUIWindow* window);
  void OnTrophyButton(GUIWindow* window);
  // Opens the newspaper of the player's progress.
  void OnWhitepaper(GUIWindow* window);

  // Pages of a location: its stage count in the configuration (0 outside the list).
  int PageCount(int location) const;
  // The best medal of a level key without recording one: 0 when there is none.
  // A value outside 0-3 (a damaged file) counts as none.
  static int BestMedal(const Profile* profile, int key);
  static int LevelKey(int location, int stage) { return location * kLevelKeyStride + stage; }
  // The profile's reached location, within 0 and the configuration's location count.
  static int ReachedLocation();

  GameLogic* m_logic = nullptr;  // not owned
  bool m_last_location = true;
  int m_selected_page = 0;
  std::vector<GUIWindow*> m_corner_bronze, m_corner_silver, m_corner_gold;
  std::vector<GUIWindow*> m_bronze, m_silver, m_gold;
  std::vector<GUIWindow*> m_spirit_counts, m_bronze_counts, m_silver_counts, m_gold_counts;
  std::map<std::string, GUIWindow*> m_level_pictures;
  SoundHandle m_page_sound;
  SoundHandle m_medal_sound;
  GUIWindow* m_journal_text = nullptr;
  GUIWindow* m_newspaper_date = nullptr;
  GUIWindow* m_journal_date = nullptr;
  GUIWindow* m_gold_time[3] = {};
  GUIWindow* m_silver_time[3] = {};
  GUIWindow* m_bronze_time[3] = {};
  std::vector<GUIWindow*> m_diary;
  std::vector<GUIWindow*> m_cards;
  std::vector<GUIWindow*> m_drawings;
  std::vector<GUIWindow*> m_arrow_stage, m_arrow_level;
  std::vector<GUIWindow*> m_bookmark_out, m_bookmark, m_bookmark_in;
  std::vector<GUIWindow*> m_draw_arrows;
  // Set by the campaign while a newly reached location is not revealed yet: the map then
  // shows the previous location's state.
  bool m_arrival_pending = false;
  const Profile* m_profile = nullptr;  // seen by the last Open; not owned
  int m_trophy_state = 0;
  TrophyScreen* m_trophy_screen = nullptr;         // owned by the window tree
  std::vector<NewspaperScreen*> m_newspapers;      // owned by the window tree
  bool m_trophy_suspended = false;
  bool m_medal_animating = false;
  std::string m_give_animation;
  float m_medal_timer = 0.0f;
  int m_medal_phase = 0;

 private:
  void CheckLayout() const;
  void MedalStep(float dt);
  void FadeDiary(float alpha);
};
