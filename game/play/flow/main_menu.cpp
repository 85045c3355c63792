#include "game/play/flow/main_menu.h"

#include "engine/core/log.h"

MainMenu::MainMenu(GameState* owner_) : GameMainMenu(owner_) { LOG_WARNING("MainMenu: not built yet"); }
MainMenu::~MainMenu() = default;
void MainMenu::Open() { GameMainMenu::Open(); }
bool MainMenu::Update() { return GameMainMenu::Update(); }
void MainMenu::StartFade() {}
void MainMenu::OnHelp(GUIWindow*) {}
void MainMenu::OnRecordsReturn(GUIWindow*) {}
void MainMenu::OnNewRecordClosed(GUIWindow*) {}
bool MainMenu::RefreshRecords() { return false; }
int MainMenu::HoverIndex() { return last_hovered; }
GameForm* MakeCreditsForm(const std::string&, int) { return nullptr; }
