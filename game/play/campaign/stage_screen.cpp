#include "game/play/campaign/stage_screen.h"

#include "engine/core/log.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/play/campaign/newspaper_screen.h"

StageScreen::StageScreen(GameLogic* logic) : GameFadedWindow("StageScreen", nullptr), m_logic(logic) {
  LOG_WARNING("StageScreen: not built yet");
}

StageScreen::~StageScreen() = default;

bool StageScreen::HandleInput() { return !m_medal_animating && GameForm::HandleInput(); }

bool StageScreen::WorkingStep(float dt) { return GameForm::WorkingStep(dt); }

void StageScreen::Open() { GameForm::Open(); }

void StageScreen::RefreshProgress() {}
void StageScreen::RefreshCards() {}
void StageScreen::SetLastLocation(const bool& value) { m_last_location = value; }
void StageScreen::SelectLocation(int) {}
void StageScreen::OpenLastStage() {}

void StageScreen::ContinueMedalAnimation() {
  if (m_medal_phase != 3) return;
  m_medal_phase = 4;
  m_medal_timer = kDiaryFade;
}

void StageScreen::ShowMedalCounts(int) {}
void StageScreen::ShowNewTrophy() {}
void StageScreen::SuspendTrophyScreen() {}
void StageScreen::ResumeTrophyScreen() {}
void StageScreen::OnCard(GUIWindow*) {}
void StageScreen::OnDrawing(GUIWindow*) {}
void StageScreen::OnBookmark(GUIWindow*) {}
void StageScreen::OnPlay(GUIWindow*) {}
void StageScreen::OnBack(GUIWindow*) {}
void StageScreen::OnTrophyButton(GUIWindow*) {}
void StageScreen::OnWhitepaper(GUIWindow*) {}

int StageScreen::PageCount(int location) const {
  const auto& locations = GameLogicConfig::Instance()->locations;
  if (location < 0 || location >= static_cast<int>(locations.size())) return 0;
  return static_cast<int>(locations[static_cast<size_t>(location)].stages.size());
}

int StageScreen::BestMedal(const Profile* profile, int key) {
  if (!profile) return 0;
  const auto it = profile->best_medals.find(key);
  return it == profile->best_medals.end() ? 0 : it->second;
}

void StageScreen::MedalStep(float) {}
void StageScreen::FadeDiary(float) {}
