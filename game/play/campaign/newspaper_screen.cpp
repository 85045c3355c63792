/*
 * Loads the page layout it is given and routes the click of the layout's exit button to Close
 * through a member delegate.
 */
#include "game/play/campaign/newspaper_screen.h"

#include "engine/core/delegate.h"

NewspaperScreen::NewspaperScreen(const char* layout) : GameFadedMenu("newspaper", nullptr) {
  LoadLayout(FormHandle(layout));
  SetChildEventHandler(
      "exit_to_stage_screen", "on_click",
      DelegateHolder<GUIWindow*>(new cMemberDelegate<NewspaperScreen, GUIWindow*>(this, &NewspaperScreen::OnExit)));
}

NewspaperScreen::~NewspaperScreen() = default;

void NewspaperScreen::OnExit(GUIWindow*) { Close(); }
