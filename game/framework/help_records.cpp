/*
 * Builds the help and records windows, whose buttons only note the state to return to. The window
 * state that owns the form finds this request in its next update and switches, and leaving that
 * state closes the form.
 */
#include "game/framework/help_records.h"

#include <algorithm>

GameHelp::GameHelp(GameState* owner) : GameMenuBase("GameHelp", nullptr), return_state(owner) {
  LoadLayout(FormHandle("gui\\windows\\help"));
  SetChildEventHandler(
      "return_btn", "on_click",
      DelegateHolder<GUIWindow*>(new cMemberDelegate<GameHelp, GUIWindow*>(this, &GameHelp::OnReturn)));
}

GameHelp::~GameHelp() = default;

void GameHelp::OnReturn(GUIWindow*) { next_state = return_state; }

GameRecords::GameRecords(GameState* owner) : GameMenuBase("GameRecords", nullptr), return_state(owner) {
  events["on_return"];
  LoadLayout(FormHandle("gui\\windows\\high_scores"));
  SetChildEventHandler(
      "ok", "on_click",
      DelegateHolder<GUIWindow*>(new cMemberDelegate<GameRecords, GUIWindow*>(this, &GameRecords::OnOk)));
}

GameRecords::~GameRecords() = default;

void GameRecords::OnOk(GUIWindow*) { next_state = return_state; }

void GameRecords::Open() {
  GameMenuBase::Open();
  MoveToLast(this);
}

void GameRecords::Close() {
  GameMenuBase::Close();
  // Fired after the base has closed, so a listener finds the input capture already handed back.
  FireEvent("on_return");
}

void MoveToLast(GUIWindow* window) {
  GUIWindow* parent = window ? window->parent : nullptr;
  if (!parent) return;
  auto& siblings = parent->children;
  auto found = std::find(siblings.begin(), siblings.end(), window);
  // A window that is not in the list or is already last changes nothing, so children_changed is
  // set only for a real reorder.
  if (found == siblings.end() || found + 1 == siblings.end()) return;
  siblings.erase(found);
  siblings.push_back(window);
  parent->children_changed = true;
}
