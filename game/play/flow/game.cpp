#include "game/play/flow/game.h"

#include "engine/core/directory.h"
#include "engine/core/resource_manager.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/help_records.h"
#include "game/framework/main_menu.h"
#include "game/framework/profile.h"
#include "game/play/flow/main_menu.h"
#include "game/play/level/panel/game_panel.h"
#include "game/play/particle_manager.h"

const std::vector<Game::FixedWindow>& Game::FixedWindows() {
  static const std::vector<FixedWindow> kWindows = {
      {"game_logic_window", "user"},
      {"background_window", "game_logic_window"},
      {"connection_window", "game_logic_window"},
      {"cell_window", "game_logic_window"},
      {"dust_window", "game_logic_window"},
      {"chip_window", "game_logic_window"},
      {"hint_window", "game_logic_window"},
      {"explosion_window", "game_logic_window"},
      {"selector_window", "game_logic_window"},
      {"text_window", "game_logic_window"},
      {"game_panel_window", "user"},
      {"game_panel_items_window", "user"},
      {"particles_window", "user"},
      {"blow_out_window", "user"},
  };
  return kWindows;
}

const std::vector<const char*>& Game::ResidentSounds() {
  static const std::vector<const char*> kSounds = {
      "audio\\music\\game_theme_1",    "audio\\music\\game_theme_2",
      "audio\\music\\game_theme_3",    "audio\\music\\menu",
      "audio\\music\\comics",          "audio\\music\\shop",
      "audio\\game\\chip_ice_destroy", "audio\\game\\chip_score",
      "audio\\game\\chip_score_key",   "audio\\game\\chip_select",
      "audio\\game\\chip_swap",        "audio\\game\\chip_tough_destroy",
      "audio\\game\\chip_unswap",      "audio\\game\\coin_finish",
      "audio\\game\\coin_start",       "audio\\game\\combo",
      "audio\\game\\combo_1",          "audio\\game\\combo_2",
      "audio\\game\\combo_3",          "audio\\game\\combo_4",
      "audio\\game\\combo_5",          "audio\\game\\combo_6",
      "audio\\game\\combo_7",          "audio\\game\\combo_8",
      "audio\\game\\crystal_finish",   "audio\\game\\crystal_start",
      "audio\\game\\level_complete",   "audio\\game\\level_lose",
      "audio\\game\\level_start",      "audio\\game\\mana",
      "audio\\game\\no_more_moves",    "audio\\game\\powerup_discard",
      "audio\\game\\powerup_linear",   "audio\\game\\powerup_simple",
      "audio\\game\\time_ending",      "audio\\game\\totem_destroy",
      "audio\\game\\totem_discard",    "audio\\game\\totem_explosion",
      "audio\\game\\totem_ready_0",    "audio\\game\\totem_ready_1",
      "audio\\game\\totem_ready_2",    "audio\\game\\totem_reshuffle",
      "audio\\game\\totem_swap",
  };
  return kSounds;
}

const std::vector<const char*>& Game::ResidentChipForms() {
  // The forms the chips load or whose models they copy by name, kept loaded so that the
  // models are registered whenever a chip manager is made.
  static const std::vector<const char*> kForms = {
      "chips\\chips",
      "chips\\chip_discard_1",
      "chips\\chip_discard_2",
      "chips\\chip_discard_3",
      "chips\\chips_ice_explosive",
      "chips\\chips_key_double_explosive",
      "chips\\crystals_glow",
      "chips\\chips_simple_explosive",
      "chips\\chips_tough_explosive",
      "chips\\chip_explosive_1",
      "chips\\chip_explosive_2",
      "chips\\chip_explosive_3",
      "chips\\chip_linear_1",
      "chips\\chip_linear_2",
      "chips\\chip_linear_3",
      "chips\\chips_2",
  };
  return kForms;
}

Game::Game() { Init(0); }

Game::~Game() {
  current_state = nullptr;
  campaign.Release();
  menu_state.Release();
  sounds.clear();
  chip_forms.clear();
}

void Game::Init(int argument) {
  GameBase::Init(argument);

  // A resident resource that is missing stays an empty handle; start-up goes on.
  for (const char* name : ResidentSounds()) sounds.emplace_back(name);
  for (const char* name : ResidentChipForms()) chip_forms.emplace_back(name);

  // The campaign's configuration, then the score tables and the profile list (both read
  // it); the stored current profile is read here.
  GameLogicConfig::Instance();
  ProfileManager::Instance()->Setup(new GameProfileCreator(user_directory));

  GUIWindowManager* windows = GUIWindowManager::Instance();
  for (const FixedWindow& w : FixedWindows()) {
    auto* window = new GUIWindow(w.name, windows->GetWindow(w.parent));
    windows->windows[w.name] = window;
  }
  // A record place is a trophy like the panel's own awards.
  ZantoroTopScore::award_trophy = [](const std::string& kind, int level) {
    GamePanel::Instance()->AwardTrophy(kind, level);
  };

  // The board's particle systems stay loaded from here to the end of the run.
  ParticleManager::Instance();

  // The two top-level states: the main menu's and the campaign, which returns to it.
  menu_state.Reset(new GameWindowState(GameStateTarget(this), nullptr));
  campaign.Reset(new GameLogic(GameStateTarget(this), menu_state.Get()));
  if (!menu_state->IsReady()) {
    main_menu = new MainMenu(menu_state.Get());
    main_menu->campaign = campaign.Get();
    main_menu->SetEventHandler(
        "on_new_game", DelegateHolder<GUIWindow*>(new cMemberDelegate<Game, GUIWindow*>(this, &Game::OnNewGame)));
    main_menu->SetEventHandler(
        "on_start_game", DelegateHolder<GUIWindow*>(new cMemberDelegate<Game, GUIWindow*>(this, &Game::OnStartGame)));
    menu_state->SetWindow(main_menu);
  }
  SetState(menu_state.Get());

  // The logo opens over the menu, drawn last; a "splash" folder beside the program brings
  // its own resources and the portal logo.
  const bool splash = !DirectoryListing("splash").directories.empty();
  if (splash) cResourceManager::Instance()->AddGroup("splash");
  auto* logo = new GameLogoWindow("logo_window", splash ? "gui\\windows\\logo_window\\logo_window_portal"
                                                        : "gui\\windows\\logo_window\\logo_window_main");
  logo->Open();
  MoveToLast(logo);
}

void Game::Update(float dt) { GameBase::Update(dt); }

void Game::OnNewGame(GUIWindow*) {
  if (main_menu) main_menu->StartFade();
}

void Game::OnStartGame(GUIWindow*) {
  if (campaign.Get()) SetState(campaign.Get());
}
