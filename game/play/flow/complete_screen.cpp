#include "game/play/flow/complete_screen.h"

#include "engine/core/log.h"

CompleteScreen::CompleteScreen() : GameMenuBase("CompleteScreen", nullptr) {
  LOG_WARNING("CompleteScreen: not built yet");
}
CompleteScreen::~CompleteScreen() = default;
void CompleteScreen::Open() { GameMenuBase::Open(); }
bool CompleteScreen::Update() { return GameMenuBase::Update(); }
bool CompleteScreen::HandleInput() { return GameMenuBase::HandleInput(); }
void CompleteScreen::OnBackToGame(GUIWindow*) { Close(); }
void CompleteScreen::StepStage() {}
