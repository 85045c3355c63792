// The sample campaign played through by a scripted player: a new player from the logo and
// the name box through the main menu, the locations' stages won at the first try with the
// board's own moves, their results, the map, the dialogues and comics on the way; the
// campaign's state trail, the files it writes and the log are checked.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <queue>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/text.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/help_records.h"
#include "game/framework/profile.h"
#include "game/minigames/rotation_solver.h"
#include "game/play/campaign/minigames/mg_collect.h"
#include "game/play/campaign/minigames/mg_common.h"
#include "game/play/campaign/minigames/mg_lock.h"
#include "game/play/campaign/minigames/mg_puzzle.h"
#include "game/play/campaign/minigames/mg_remember_pictures.h"
#include "game/play/campaign/minigames/mg_round.h"
#include "game/play/campaign/newspaper_screen.h"
#include "game/play/campaign/shop/shop_goods.h"
#include "game/play/campaign/shop/shop_slot.h"
#include "game/play/level/board/spell.h"
#include "playthrough/playthrough_fixture.h"

namespace playthrough {
namespace {
namespace fs = std::filesystem;

// Screen pixels of the first start's name box and of the menu's start button.
constexpr int kAcceptX = 402, kEntryButtonY = 493;
constexpr int kMenuX = 512, kStartY = 264;
// A point over the middle of the screen, where dialogues and comics take a click.
constexpr int kMiddleX = 512, kMiddleY = 384;
// No screen of the campaign stays this long (a level lasts a few minutes).
constexpr long kStallFrames = 50 * 60 * 8;
// A trial swap's score for each key in the runs it makes.
constexpr int kKeyScore = 50;
// Moves without a key taken before the player looks ahead.
constexpr int kMovesBeforeLookingAhead = 3;
// A looked-ahead board's score for each line where one swap would make a key's run.
constexpr int kKeyWindowScore = 5;
// The moves a look-ahead plays out: the one tried and the player's own choices after it.
constexpr int kPlayOutMoves = 3;

const char* StateName(int s) {
  static const std::map<int, const char*> names = {
      {S::None, "None"},
      {S::Start, "Start"},
      {S::ComicsQueue, "ComicsQueue"},
      {S::StageMap, "StageMap"},
      {S::Shop, "Shop"},
      {S::StageDialog, "StageDialog"},
      {S::FinalDialog, "FinalDialog"},
      {S::ExitToMenu, "ExitToMenu"},
      {S::ReturnToMenu, "ReturnToMenu"},
      {S::Level, "Level"},
      {S::LevelWon, "LevelWon"},
      {S::StageMapIntro, "StageMapIntro"},
      {S::LevelOutro, "LevelOutro"},
      {S::Results, "Results"},
      {S::LeaveLevel, "LeaveLevel"},
      {S::MedalAward, "MedalAward"},
      {S::ComputeResults, "ComputeResults"},
      {S::LevelFailed, "LevelFailed"},
      {S::FinalStage, "FinalStage"},
      {S::FinalComics, "FinalComics"},
      {S::NewTrophy, "NewTrophy"},
      {S::TrophySuspended, "TrophySuspended"},
      {S::TrophyResumed, "TrophyResumed"},
      {S::StartLevel, "StartLevel"},
      {S::HideMap, "HideMap"},
      {S::FadeToLevel, "FadeToLevel"},
      {S::HintShown, "HintShown"},
      {S::ShopHint, "ShopHint"},
      {S::TotemHint, "TotemHint"},
      {S::Minigame, "Minigame"},
      {S::DialogReturn, "DialogReturn"},
      {S::MinigameIntro, "MinigameIntro"},
  };
  auto found = names.find(s);
  return found == names.end() ? "?" : found->second;
}

std::string TrailText(const Trail& t) {
  std::string text;
  for (int s : t) text += std::string(text.empty() ? "" : " ") + StateName(s);
  return text;
}

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CampaignPlaythroughTest : public PlaythroughTest {
 protected:
  // ---- The front end ----
  // The logo runs out, the first start asks for a name, the name is given and the main
  // menu's start fades into the campaign.
  void NewPlayerToTheCampaign() {
    auto* logo = dynamic_cast<GameLogoWindow*>(User()->FindChild("logo_window"));
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !logo->visible; }, 1500)) << "the logo runs out";
    GameEnterName* name_box = EnterNameBoxInstance();
    ASSERT_NE(name_box, nullptr) << "the first start asks for a name";
    ASSERT_TRUE(RunUntil([&] { return name_box->IsWorking(); }, 300));
    platform_testing::PushText(App()->GetWindow(), kPlayerName);
    Run(2);
    Press(kAcceptX, kEntryButtonY);
    ProfileList* list = ProfileManager::instance->profiles;
    ASSERT_NE(list->Current(), nullptr);
    ASSERT_EQ(ToUtf8(list->Current()->name), kPlayerName);
    ASSERT_NE(Profile::current, nullptr);
    GameWindowState* menu_state = theGame::instance->menu_state.Get();
    auto* menu = dynamic_cast<GameForm*>(menu_state->window);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(RunUntil([&] { return menu->IsWorking() && !name_box->visible; }, 300));
    Logic()->trail = &trail;
    GameplayRandom().Reset(kSeed);
    GlobalRandom().Reset(kSeed);
    Press(kMenuX, kStartY);
    ASSERT_TRUE(RunUntil([&] { return theGame::instance->CurrentState() == Logic(); }, 600))
        << "the menu's start enters the campaign";
  }

  // ---- The campaign ----
  // One step of the scripted player: the input the screen on show waits for, or a frame.
  // False when the step found the player lost.
  bool Act() {
    GameLogic* logic = Logic();
    const int state = logic->GetState();
    if (state == S::Level && logic->level_screen) {
      // The swap tutorial: the chips it points at, in its order.
      const int phase = logic->level_screen->phase;
      if (phase == LevelPhase::SwapHintSelect || phase == LevelPhase::SwapHintSwap) {
        Selector* selector = Selector::Instance();
        if (selector->tutorial_target && selector->IsIdle()) {
          PressChip(selector->tutorial_target);
          ++moves;
        } else {
          Frame();
        }
        return true;
      }
    }
    if (GameYesNoBox* box = YesNoBoxInstance(); box && box->visible && state == S::Shop) {
      // The shop's question before a level: play on.
      if (box->IsWorking()) {
        ++questions;
        Use(box->FindChild("yes"));
      } else {
        Frame();
      }
      return true;
    }
    if (logic->IsTrophyScreenShown()) {
      TrophyScreen* room = logic->stage_screen->m_trophy_screen;
      GUIWindow* back = room->FindChild("back_button");
      if (room->IsWorking() && back && back->visible) {
        ++trophies_seen;
        Use(back);
      } else if (room->IsWorking() && ++trophy_frames > 50) {
        // A trophy's presentation waits for a click once it has been shown a while.
        trophy_frames = 0;
        Press(kMiddleX, kMiddleY);
        return true;
      }
      Frame();
      return true;
    }
    if (state == S::TotemHint) {
      // The totem tutorial: the charged totem, then the chip it points at.
      if (++shop_hint_frames > 50) {
        shop_hint_frames = 0;
        if (const Cell* target = Selector::Instance()->tutorial_target) {
          PressChip(target);
          ++spells_cast;
        } else {
          PressTotem(kTotemSwap);
        }
      } else {
        Frame();
      }
      return true;
    }
    if (state == S::ShopHint) {
      // The shop's tutorial leaves only the goods it points at to be bought.
      auto* shop = dynamic_cast<ZantoroShop*>(logic->shop);
      GUIWindow* target = nullptr;
      GoodsItem& scroll = shop->goods[static_cast<size_t>(kGoodsScroll)];
      if (scroll.CanBuy()) target = scroll.buy_button;
      for (GoodsItem& g : shop->goods)
        if (!target && g.CanBuy()) target = g.buy_button;
      // Or the totem bought, to be put into a slot.
      for (int g : {kGoodsTotemDiscard, kGoodsTotemExplosion, kGoodsTotemBomb, kGoodsTotemShuffle, kGoodsTotemTime}) {
        GoodsItem& item = shop->goods[static_cast<size_t>(g)];
        bool slotted = false;
        for (const ZantoroShopSlot& slot : shop->slots) slotted = slotted || slot.goods == g;
        if (!target && !slotted && item.shown_level > 1 && item.main_button && item.main_button->visible &&
            item.main_button->enabled)
          target = item.main_button;
      }
      if (verbose && frame_count % 1000 == 0) {
        std::printf("  shop hint: coins %d help %d box %d hint %d;", Profile::current->coins, shop->help->visible,
                    IsMessageBoxOpen(), logic->IsHintShown());
        for (GoodsItem& g : shop->goods)
          if (g.buy_button) std::printf(" %s:%d%d", g.name.c_str(), g.buy_button->visible, g.buy_button->enabled);
        std::printf("\n");
      }
      if (target && ++shop_hint_frames > 50) {
        shop_hint_frames = 0;
        Use(target);
      } else {
        Frame();
      }
      return true;
    }
    if (logic->IsHintShown()) {
      // A hint takes a click after its first second.
      if (logic->hint_timer < 0.0f || state != S::HintShown) {
        Press(20, 20);
        return true;
      }
      Frame();
      return true;
    }
    if (logic->IsDialogShown()) {
      DialogScreen* d = logic->dialog_screen;
      if (d->IsWorking() && d->AreSpeakersIdle() && !d->finished) {
        ++dialog_lines;
        Press(kMiddleX, kMiddleY);
      } else {
        Frame();
      }
      return true;
    }
    switch (state) {
      case S::ComicsQueue: {
        auto* page = dynamic_cast<ComicsForm*>(logic->overlay);
        if (page && page->prompt_shown && !page->answered) {
          ++comics_pages;
          Press(kMiddleX, kMiddleY);
        } else {
          Frame();
        }
        return true;
      }
      case S::StageMap:
        if (logic->stage_screen->IsWorking() && !logic->stage_screen->m_medal_animating) {
          if (visit_diary && !diary_visited && logic->GetLocationIndex() >= 1 && logic->GetStageIndex() >= 2) {
            VisitDiary();
            return true;
          }
          GUIWindow* play = logic->stage_screen->FindChild("play_button");
          if (!play) return false;
          Use(play);
        }
        Frame();
        return true;
      case S::Shop: {
        auto* shop = dynamic_cast<ZantoroShop*>(logic->shop);
        if (shop && shop->help && shop->help->visible) {
          if (shop->help->IsWorking()) Use(shop->help->FindChild("back_to_game"));
          else Frame();
        } else if (shop && shop->IsWorking() && shop->give_queue.empty() && shop->play_button &&
                   shop->play_button->enabled && !IsMessageBoxOpen()) {
          // One purchase a step (its help page or hint comes next), then the level.
          if (!BuySomething(shop)) Use(shop->play_button);
        } else {
          Frame();
        }
        return true;
      }
      case S::Level: return PlayLevel();
      case S::Results:
        if (logic->complete_screen->IsWorking()) {
          if (GUIWindow* back = logic->complete_screen->FindChild("back_to_game")) Use(back);
        }
        Frame();
        return true;
      case S::LevelOutro: {
        GUIStatic* press = logic->level_screen->press_key;
        if (press && press->visible) Press(kMiddleX, 700);
        else Frame();
        return true;
      }
      case S::LevelFailed: return false;
      case S::Minigame: {
        auto* game = dynamic_cast<MGCommon*>(logic->overlay);
        if (game && game->IsWorking() && !game->m_finished && !minigame_solved[game->name]) {
          minigame_solved[game->name] = true;
          if (!PlayMinigame(game)) {
            ADD_FAILURE() << "the minigame " << game->name << " was not solved";
            return false;
          }
        }
        Frame();
        return true;
      }
      default: Frame(); return true;
    }
  }

  // ---- The diary ----
  // On the map: the first page of the location, its stage shown; back to the page of the
  // stage to play; the newspaper of the progress opened and closed.
  void VisitDiary() {
    diary_visited = true;
    GameLogic* logic = Logic();
    StageScreen* map = logic->stage_screen;
    const int location = logic->GetLocationIndex();
    const int current = logic->GetStageIndex();
    const std::vector<StageInfo>& stages = GameLogicConfig::Instance()->locations[static_cast<size_t>(location)].stages;
    auto shows_stage = [&](int page) {
      GUIWindow* w = map->FindChild(stages[static_cast<size_t>(page)].name);
      return w && w->visible;
    };
    Use(map->m_bookmark_in[0]);
    Run(10);
    EXPECT_EQ(map->m_selected_page, 0) << "the diary's first page";
    EXPECT_EQ(logic->GetStageIndex(), 0);
    EXPECT_TRUE(shows_stage(0));
    EXPECT_FALSE(shows_stage(current));
    Use(map->m_bookmark_in[static_cast<size_t>(current)]);
    Run(10);
    EXPECT_EQ(map->m_selected_page, current) << "back to the stage to play";
    EXPECT_EQ(logic->GetStageIndex(), current);
    EXPECT_TRUE(shows_stage(current));
    Use(map->FindChild("whitepaper"));
    NewspaperScreen* paper = nullptr;
    for (NewspaperScreen* n : map->m_newspapers)
      if (n && n->visible) paper = n;
    ASSERT_NE(paper, nullptr) << "the newspaper opens";
    EXPECT_EQ(paper, map->m_newspapers[static_cast<size_t>(std::min(location, 5))]);
    ASSERT_TRUE(RunUntil([&] { return paper->IsWorking(); }, 200));
    ++newspapers_read;
    Use(paper->FindChild("exit_to_stage_screen"));
    ASSERT_TRUE(RunUntil([&] { return !paper->visible && map->IsWorking(); }, 200)) << "the newspaper closes";
  }

  // A press on the window's model, or its click when it has none to press.
  void Use(GUIWindow* w) {
    if (!w) return;
    if (!PressWindow(w)) w->FireEvent("on_click");
  }

  // ---- The shop ----
  // What the coins won pay for, totems first (each put into a free slot, the first one
  // watched for on the next level's panel), then the rest; false when nothing was bought.
  bool BuySomething(ZantoroShop* shop) {
    static constexpr int kOrder[] = {kGoodsTotemDiscard, kGoodsTotemTime, kGoodsTotemBomb,       kGoodsTotemExplosion,
                                     kGoodsClock,        kGoodsMana,      kGoodsTotemShuffle,    kGoodsCoins,
                                     kGoodsScroll,       kGoodsCrystals,  kGoodsLinearExplosion, kGoodsPointExplosion,
                                     kGoodsColorDiscard};
    for (int g : kOrder) {
      GoodsItem& item = shop->goods[static_cast<size_t>(g)];
      if (!item.CanBuy()) continue;
      const int coins = Profile::current->coins;
      Use(item.buy_button);
      Run(5);
      if (Profile::current->coins >= coins) continue;
      coins_spent += coins - Profile::current->coins;
      ++purchases;
      if (GoodsToTotem(g) < 5) {
        bool free_slot = false;
        for (const ZantoroShopSlot& slot : shop->slots) free_slot = free_slot || (slot.usable && slot.Empty());
        if (free_slot && !Logic()->IsHintShown() && !shop->help->visible) {
          Use(item.main_button);
          Run(5);
          bool placed = false;
          for (const ZantoroShopSlot& slot : shop->slots) placed = placed || slot.goods == g;
          if (placed && totem_type_placed < 0) {
            totem_type_placed = GoodsToTotem(g);
            totem_stage = {Logic()->GetLocationIndex(), Logic()->GetStageIndex()};
          }
        }
      }
      return true;
    }
    return false;
  }
  // The panel of the level in play shows the discard totem's stone.
  static bool PanelShowsTheTotem(int type) {
    GamePanel* panel = GamePanel::instance;
    if (!panel || !panel->totem_owned) return false;
    for (size_t i = 0; i < panel->button_types.size(); ++i)
      if (panel->button_types[i] == type && panel->totem_frames[i] && panel->totem_frames[i]->visible) return true;
    return false;
  }

  // ---- The minigames ----
  // The game on show, solved by the player that suits it; false when it could not be.
  bool PlayMinigame(MGCommon* game) {
    ++minigames_played;
    if (auto* collect = dynamic_cast<MGCollect*>(game)) return PlayCollect(collect);
    if (auto* round = dynamic_cast<MGRound*>(game)) return PlayRound(round);
    if (auto* memory = dynamic_cast<MGRememberPictures*>(game)) return PlayMemory(memory);
    if (auto* lock = dynamic_cast<MGLock*>(game)) return PlayLock(lock);
    if (auto* puzzle = dynamic_cast<MGPuzzle*>(game)) return PlayPuzzle(puzzle);
    return false;
  }
  static Vec3 Centre(GUIWindow* w) { return minigame::BoxCentre(w); }
  // Each tile not yet home is swapped with the tile standing on its home.
  bool PlayCollect(MGCollect* collect) {
    auto tile_at_home_of = [&](int home) {
      for (int i = 0; i < MGCollect::kTiles; ++i) {
        const Vec3 d = Centre(collect->m_frames[i]) - collect->m_home_boxes[home].centre;
        if (d.x * d.x + d.y * d.y < 30.0f) return i;
      }
      return -1;
    };
    for (int swaps = 0; collect->m_phase < 3 && swaps < 20; ++swaps) {
      int tile = -1;
      for (int i = 0; i < MGCollect::kTiles && tile < 0; ++i)
        if (collect->m_frames[i]->visible && !collect->IsTileHome(i)) tile = i;
      if (tile < 0) return false;
      const int other = tile_at_home_of(tile);
      if (other < 0) return false;
      PressAt(Centre(collect->m_frames[tile]));
      PressAt(Centre(collect->m_frames[other]));
      if (!RunUntil([&] { return collect->m_phase != 1 && !collect->m_check_pending; }, 500)) return false;
      if (!RunUntil([&] { return collect->m_phase != 2; }, 500)) return false;
    }
    return collect->m_phase >= 3;
  }
  // The shortest sequence of turns back to the solved grid.
  bool PlayRound(MGRound* round) {
    std::array<int, 9> from{};
    for (int k = 0; k < 9; ++k) from[k] = IndexOfWindow(round->m_chips, round->m_grid[k / 3][k % 3]);
    const std::vector<int> path = minigame_test::SolveRotation(from);
    if (path.empty()) return round->m_complete;
    for (int button : path) {
      PressAt(Centre(round->m_turn_buttons[static_cast<size_t>(button)]));
      if (!RunUntil([&] { return !round->m_turning && !round->m_check_pending; }, 300)) return false;
    }
    return round->m_complete;
  }
  // The cards' pictures, clicked in their order, trial after trial.
  bool PlayMemory(MGRememberPictures* memory) {
    for (int trials = 0; trials < 12; ++trials) {
      if (!RunUntil([&] { return memory->m_trial_phase == 2 || memory->m_trial_phase == 5; }, 1500)) return false;
      if (memory->m_trial_phase == 5) return true;
      const std::vector<int> answers = memory->m_answers;
      if (!RunUntil([&] { return memory->m_trial_phase == 4 || memory->m_trial_phase == 5; }, 1500)) return false;
      for (int n : answers) PressAt(Centre(memory->m_icons[static_cast<size_t>(n)].off));
    }
    return false;
  }
  // The sample lock's way out: the uprights and the cross bar out of the key bar's row,
  // then the key bar out.
  bool PlayLock(MGLock* lock) {
    constexpr float kCell = 70.0f;
    const struct {
      int bar;
      float dx, dy;
    } moves[] = {{4, 0, kCell}, {3, -kCell, 0}, {2, 0, -2 * kCell}, {1, 0, -2 * kCell}, {0, 4 * kCell, 0}};
    if (lock->m_bars.size() != 6) return false;
    for (const auto& m : moves) {
      const Vec3 from = Centre(lock->m_bars[static_cast<size_t>(m.bar)]);
      Drag(from, from + Vec3(m.dx, m.dy, 0.0f), 10);
    }
    return true;
  }
  // Every loose piece dragged onto its place.
  bool PlayPuzzle(MGPuzzle* puzzle) {
    for (int i = 0; i < MGPuzzle::kPieces; ++i) {
      if (puzzle->m_fitted[static_cast<size_t>(i)]) continue;
      const Vec3 from = Centre(puzzle->m_pieces[static_cast<size_t>(i)]);
      const Vec3 to = Centre(puzzle->m_places[static_cast<size_t>(i)]);
      Drag(from, to, 6);
      if (!puzzle->m_fitted[static_cast<size_t>(i)]) return false;
    }
    return true;
  }

  // The level: the board's own first move once the board rests.
  bool PlayLevel() {
    GameScreen* screen = Logic()->level_screen;
    if (totem_type_placed >= 0 && !totem_seen_checked && screen->phase == LevelPhase::Play) {
      totem_seen_checked = true;
      totem_on_panel = PanelShowsTheTotem(totem_type_placed);
    }
    if (screen->phase == LevelPhase::Failed) return false;
    if (screen->phase != LevelPhase::Play) {
      Frame();
      return true;
    }
    if (!BoardAtRest()) {
      Frame();
      return true;
    }
    if (SwapAKeyIn()) return true;
    if (CastASpell()) return true;
    // The board's own search says whether there is a move; of the moves it would accept,
    // the one whose matches take the most keys (then the longest) is played.
    LinkManager::Instance()->NoMovesLeft();
    Connection* move = LinkManager::Instance()->hint_connection;
    if (!move) {
      Frame();
      return true;
    }
    int score = 0;
    move = BestMove(move, &score);
    // Looking ahead costs a copy of the program a move: only when keys wait for a while.
    const int taken = KeysTaken();
    if (taken != keys_at_last_move) moves_without_a_key = 0;
    keys_at_last_move = taken;
    if (look_ahead && score < kKeyScore && ++moves_without_a_key > kMovesBeforeLookingAhead) move = LookAhead(move);
    ++moves;
    PressChip(move->GetCell(0));
    PressChip(move->GetCell(1));
    return true;
  }
  // ---- Looking ahead ----
  // When no move takes a key at once, every move is played out in a forked copy of the
  // program, to the board's rest: the keys its cascade takes count most, then the best
  // move the board it leaves offers (a key within reach next). The copy has only this
  // thread: the program runs without a sound device (no mixer thread to die holding its
  // lock), the sound system's lock is held across the fork and made anew in the copy, and
  // nothing in the copy draws, logs or writes a file (it stops before a level's end).
  Connection* LookAhead(Connection* fallback) {
    std::vector<Connection*> candidates;
    LinkManager* links = LinkManager::Instance();
    FindKeyCells();
    for (Connection* c : ConnectionManager::Instance()->Connections()) {
      if (!Swappable(c)) continue;
      Cell* a = c->GetCell(0);
      Cell* b = c->GetCell(1);
      a->SwapChips(*b);
      const bool run = RunScore(links, a) + RunScore(links, b) > 0;
      a->SwapChips(*b);
      if (run) candidates.push_back(c);
    }
    if (candidates.size() < 2) return fallback;
    ++look_aheads;
    std::vector<int> scores(candidates.size(), -1);
    const size_t batch = std::max<long>(1, sysconf(_SC_NPROCESSORS_ONLN));
    CRITICAL_SECTION* sound_lock = cSoundSystem::Instance()->GetDevice().LockSection();
    for (size_t first = 0; first < candidates.size(); first += batch) {
      std::vector<std::pair<pid_t, int>> children;
      for (size_t i = first; i < std::min(candidates.size(), first + batch); ++i) {
        int ends[2];
        if (pipe(ends) != 0) break;
        std::fflush(nullptr);
        EnterCriticalSection(sound_lock);
        const pid_t pid = fork();
        if (pid == 0) {
          close(ends[0]);
          InitializeCriticalSection(sound_lock);
          cLog::Instance()->enabled = false;
          alarm(60);
          const int result = PlayOut(candidates[i]);
          if (write(ends[1], &result, sizeof result) != sizeof result) _exit(1);
          _exit(0);
        }
        LeaveCriticalSection(sound_lock);
        close(ends[1]);
        if (pid < 0) {
          close(ends[0]);
          break;
        }
        children.emplace_back(pid, ends[0]);
      }
      for (size_t k = 0; k < children.size(); ++k) {
        int result = -1;
        if (read(children[k].second, &result, sizeof result) != sizeof result) {
          result = -1;
          ++failed_look_aheads;
        }
        close(children[k].second);
        int status = 0;
        waitpid(children[k].first, &status, 0);
        scores[first + k] = result;
      }
    }
    Connection* best = fallback;
    int best_score = -1;
    for (size_t i = 0; i < candidates.size(); ++i)
      if (scores[i] > best_score) {
        best_score = scores[i];
        best = candidates[i];
      }
    if (verbose) {
      std::printf("look %d [%ld] %s: %zu candidates, best %d, keys %d:", look_aheads, frame_count, StageName().c_str(),
                  candidates.size(), best_score, GamePanel::instance->keys);
      std::printf(" spell %d tutorial %d phase %d state %s", Selector::Instance()->HasActiveSpell(),
                  Selector::Instance()->tutorial_target != nullptr, Logic()->level_screen->phase, StateName(State()));
      for (int v : scores) std::printf(" %d", v);
      std::printf("\n");
      std::fflush(stdout);
    }
    return best;
  }
  // In the copy: the move played to the board's rest, then the player's own first choices
  // after it (a key a few moves away is found too). A key taken sooner scores more.
  int PlayOut(Connection* move) {
    const int keys = KeysTaken();
    for (int depth = 0; depth < kPlayOutMoves; ++depth) {
      if (depth > 0) {
        move = BestMove(nullptr);
        if (!move) break;
      }
      PressChip(move->GetCell(0));
      PressChip(move->GetCell(1));
      for (int i = 0; i < 50 * 20; ++i) {
        if (KeysTaken() != keys || State() != S::Level || Logic()->level_screen->phase != LevelPhase::Play) break;
        if (BoardAtRest()) break;
        Frame();
      }
      if (KeysTaken() != keys) return 1000 * (kPlayOutMoves - depth) + 100 * (KeysTaken() - keys);
      if (!BoardAtRest()) return 0;
    }
    int next = 0;
    BestMove(nullptr, &next);
    return std::max(next, 0) + kKeyWindowScore * KeyWindows();
  }
  // The windows of three cells along a line that hold a key chip and one more chip of its
  // colour, the third free to take one: a swap into the third makes the key's run.
  static int KeyWindows() {
    int windows = 0;
    for (Link* l : LinkManager::Instance()->Links()) {
      const int n = static_cast<int>(l->cells.size());
      for (int i = 0; i < n; ++i) {
        const Cell* key = l->cells[static_cast<size_t>(i)];
        if (!key->chip || key->chip->GetAttribute(kAttrKey) == 0) continue;
        const int colour = key->chip->GetColour();
        for (int first = std::max(0, i - 2); first <= i && first + 2 < n; ++first) {
          int same = 0;
          bool blocked = false;
          for (int j = first; j < first + 3; ++j) {
            const BoardChip* chip = j == i ? nullptr : l->cells[static_cast<size_t>(j)]->chip;
            if (j == i) continue;
            if (!chip || chip->GetColour() == kColourStone || chip->GetAttribute(kAttrIce) != 0) blocked = true;
            else if (chip->GetColour() == colour) ++same;
          }
          if (!blocked && same == 1) ++windows;
        }
      }
    }
    return windows;
  }
  // The key chips that have left the board (a taken key flies to the panel before it counts).
  static int KeysTaken() {
    const auto& key = ChipManager::Instance()->key;
    return key.total - key.count;
  }
  static bool BoardAtRest() {
    ChipManager* chips = ChipManager::Instance();
    chips->RefreshIdle();
    // A spell in flight strikes the board when it lands.
    return Selector::Instance()->IsIdle() && !Selector::Instance()->HasActiveSpell() && chips->all_idle &&
           CellManager::Instance()->AllSettled() && !CellManager::Instance()->HasEmpty();
  }
  // A gem of one of the five colours with nothing on it: no key, shell or ice.
  static bool PlainGem(const BoardChip* chip) {
    return chip->GetAttribute(kAttrKey) == 0 && chip->GetAttribute(kAttrTough) == 0 &&
           chip->GetAttribute(kAttrIce) == 0 && chip->GetColour() < 5;
  }
  static bool Swappable(Connection* c) {
    Cell* a = c->GetCell(0);
    Cell* b = c->GetCell(1);
    if (c->GetFlag() != 0 || !a || !b || !a->chip || !b->chip) return false;
    if (a->chip->GetAttribute(kAttrIce) != 0 || b->chip->GetAttribute(kAttrIce) != 0) return false;
    return a->chip->GetColour() != kColourStone && b->chip->GetColour() != kColourStone;
  }

  // The moves the any-move search tries, each scored by a trial swap: keys in the runs it
  // makes count far more than their length.
  static Connection* BestMove(Connection* fallback, int* score_out = nullptr) {
    Connection* best = fallback;
    int best_score = -1;
    FindKeyCells();
    FindKeyConnections();
    LinkManager* links = LinkManager::Instance();
    for (Connection* c : ConnectionManager::Instance()->Connections()) {
      if (!Swappable(c)) continue;
      Cell* a = c->GetCell(0);
      Cell* b = c->GetCell(1);
      a->SwapChips(*b);
      int score = RunScore(links, a) + RunScore(links, b);
      // A move that takes no key but sets up a swap that would: worth half a key.
      if (score > 0 && score < kKeyScore) score += SetsUpAKey(links, c) ? 25 : 0;
      a->SwapChips(*b);
      if (score > best_score && score > 0) {
        best_score = score;
        best = c;
      }
    }
    if (score_out) *score_out = best_score;
    return best;
  }
  // Whether one of the swaps at a key chip or beside it makes a run with the key.
  static bool SetsUpAKey(LinkManager* links, Connection* made) {
    for (Connection* c : KeyConnections()) {
      if (c == made) continue;
      if (!Swappable(c)) continue;
      Cell* a = c->GetCell(0);
      Cell* b = c->GetCell(1);
      a->SwapChips(*b);
      const bool key = RunScore(links, a) >= kKeyScore || RunScore(links, b) >= kKeyScore;
      a->SwapChips(*b);
      if (key) return true;
    }
    return false;
  }
  // The swap connections at a key chip's cell or at a cell next to one.
  static std::vector<Connection*>& KeyConnections() {
    static std::vector<Connection*> found;
    return found;
  }
  static void FindKeyConnections() {
    KeyConnections().clear();
    std::vector<const Cell*> near = KeyCells();
    const auto& all = ConnectionManager::Instance()->Connections();
    for (Connection* c : all)
      for (const Cell* k : KeyCells())
        if (c->GetCell(0) == k || c->GetCell(1) == k)
          near.push_back(c->GetCell(0) == k ? c->GetCell(1) : c->GetCell(0));
    for (Connection* c : all) {
      if (c->GetFlag() != 0 || !c->GetCell(0) || !c->GetCell(1)) continue;
      if (std::find(near.begin(), near.end(), c->GetCell(0)) != near.end() ||
          std::find(near.begin(), near.end(), c->GetCell(1)) != near.end())
        KeyConnections().push_back(c);
    }
  }
  static std::vector<const Cell*>& KeyCells() {
    static std::vector<const Cell*> cells;
    return cells;
  }
  static void FindKeyCells() {
    KeyCells().clear();
    for (Link* l : LinkManager::Instance()->Links())
      for (const Cell* c : l->cells)
        if (c->chip && c->chip->GetAttribute(kAttrKey) != 0) KeyCells().push_back(c);
  }
  static int RunScore(LinkManager* links, Cell* at) {
    int score = 0;
    for (Link* l : links->Links()) {
      const int index = l->IndexOf(at);
      if (index < 0 || l->FindMatchAt(at, false) == 0) continue;
      const int colour = at->chip->GetColour();
      const int n = static_cast<int>(l->cells.size());
      auto same = [&](int i) {
        return i >= 0 && i < n && l->cells[i]->chip && l->cells[i]->chip->GetColour() == colour;
      };
      int first = index, last = index;
      while (same(first - 1) && first - 1 != index) --first;
      while (same(last + 1) && last + 1 != index) ++last;
      for (int i = first; i <= last; ++i) {
        const Cell* cell = l->cells[i];
        score += 1;
        if (cell->chip->GetAttribute(kAttrKey) != 0) score += kKeyScore;
        // A run under a key chip lets it fall towards new neighbours.
        for (const Cell* key : KeyCells())
          if (std::abs(key->x - cell->x) < 30.0f && cell->y < key->y) score += 8;
        // A run within two cells of a key chip deals it new neighbours: the way to a key on
        // the bottom row, which never falls.
        for (const Cell* key : KeyCells()) {
          if (key != cell && std::hypot(key->x - cell->x, key->y - cell->y) < 130.0f) {
            score += 4;
            break;
          }
        }
      }
    }
    return score;
  }
  // A charged totem is cast at once: on the plain gem nearest below a key chip (which
  // then falls to new neighbours), the reshuffle and the swap by their own rules.
  bool CastASpell() {
    GamePanel* panel = GamePanel::instance;
    Selector* selector = Selector::Instance();
    if (!panel || selector->HasActiveSpell()) return false;
    const int type = PressTotem(kTotemSwap);
    if (type < 0 || !selector->current_spell) return type >= 0;
    ++spells_cast;
    if (type == kTotemReshuffle) return true;
    // The key chip itself when the spell takes it, else the gem under it.
    FindKeyCells();
    const std::vector<const Cell*> keys = KeyCells();
    for (const Cell* key : keys) {
      if (!key->HasIdleChip()) continue;
      PressChip(key);
      if (!selector->current_spell || selector->current_spell->armed) return true;
    }
    if (const Cell* target = SpellTarget()) PressChip(target);
    return true;
  }
  // When no move takes a key, the swap totem (once charged) trades a key chip into a
  // place where it makes a run.
  bool SwapAKeyIn() {
    GamePanel* panel = GamePanel::instance;
    Selector* selector = Selector::Instance();
    if (!panel || selector->HasActiveSpell()) return false;
    bool charged = false;
    for (size_t i = 0; i < panel->totem_buttons.size() && i < panel->button_types.size(); ++i)
      charged = charged || (panel->button_types[i] == kTotemSwap && panel->totem_buttons[i] &&
                            panel->totem_buttons[i]->visible && panel->totem_buttons[i]->enabled);
    if (!charged) return false;
    int best_score = 0;
    BestMove(nullptr, &best_score);
    if (best_score >= kKeyScore) return false;
    FindKeyCells();
    LinkManager* links = LinkManager::Instance();
    for (const Cell* key_cell : KeyCells()) {
      Cell* key = const_cast<Cell*>(key_cell);
      if (!key->HasIdleChip()) continue;
      for (Cell* other : CellManager::Instance()->cells) {
        if (other == key || !other->IsPlayed() || !other->HasIdleChip()) continue;
        const BoardChip* chip = other->GetChip();
        if (!PlainGem(chip)) continue;
        key->SwapChips(*other);
        bool run = false;
        for (Link* l : links->Links()) run = run || l->FindMatchAt(other, false) != 0;
        key->SwapChips(*other);
        if (!run) continue;
        if (PressTotemOfType(kTotemSwap) && selector->current_spell) {
          ++spells_cast;
          PressChip(key);
          PressChip(other);
        }
        return true;
      }
    }
    return false;
  }
  bool PressTotemOfType(int type) {
    GamePanel* panel = GamePanel::instance;
    for (size_t i = 0; i < panel->totem_buttons.size() && i < panel->button_types.size(); ++i) {
      GUIWindow* button = panel->totem_buttons[i];
      if (panel->button_types[i] != type || !button || !button->visible || !button->enabled) continue;
      ModelInstance* model = button->visual.GetModel();
      if (!model) return false;
      const BoundingBox& box = ModelBox(*model).world;
      PressGui(Vec2((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f));
      return true;
    }
    return false;
  }
  // A press on the first charged totem but one of the type left out; its type, or -1.
  int PressTotem(int left_out) {
    GamePanel* panel = GamePanel::instance;
    if (!panel) return -1;
    for (size_t i = 0; i < panel->totem_buttons.size() && i < panel->button_types.size(); ++i) {
      GUIWindow* button = panel->totem_buttons[i];
      const int type = panel->button_types[i];
      if (!button || !button->visible || !button->enabled || type < 0 || type == left_out) continue;
      ModelInstance* model = button->visual.GetModel();
      if (!model) continue;
      const BoundingBox& box = ModelBox(*model).world;
      PressGui(Vec2((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f));
      return type;
    }
    return -1;
  }
  static const Cell* SpellTarget() {
    FindKeyCells();
    const Cell* best = nullptr;
    float best_distance = 0.0f;
    // A key on the bottom row has nothing below it: then the gem nearest to a key, whose
    // blast may reach it or the stones that wall it in.
    const Cell* nearest = nullptr;
    float nearest_distance = 0.0f;
    std::vector<const Cell*> plain;
    for (const Cell* cell : CellManager::Instance()->cells) {
      if (!cell->IsPlayed() || !cell->HasIdleChip()) continue;
      const BoardChip* chip = cell->GetChip();
      if (!PlainGem(chip)) continue;
      plain.push_back(cell);
      for (const Cell* key : KeyCells()) {
        const float dx = cell->x - key->x, dy = cell->y - key->y;
        const float d = dx * dx + dy * dy;
        if (!nearest || d < nearest_distance) {
          nearest = cell;
          nearest_distance = d;
        }
        if (cell->y >= key->y) continue;
        if (!best || d < best_distance) {
          best = cell;
          best_distance = d;
        }
      }
    }
    if (!best) best = nearest;
    if (!best && !plain.empty()) best = plain[plain.size() / 2];
    return best;
  }
  void PressChip(const Cell* cell) {
    const Vec2 p = cell->GetChip() ? cell->GetChip()->GetPosition() : cell->Position();
    PressGui(p);
  }

  // Plays until the condition holds; a lost level or a stall fails naming the stage.
  template <class Condition>
  void PlayUntil(Condition condition, int frame_limit, const std::string& what) {
    const long start = frame_count;
    long last_change = frame_count;
    int last_state = -1;
    while (!condition()) {
      const int state = State();
      const int phase = Logic()->level_screen ? Logic()->level_screen->phase : -1;
      if (state == S::Level && phase != last_phase && verbose) {
        std::printf("  [%ld]   phase %d\n", frame_count, phase);
      }
      last_phase = phase;
      if (state != last_state) last_change = frame_count;
      if (frame_count - last_change > kStallFrames) {
        FAIL() << what << ": stalled in " << StateName(State()) << " (" << Situation() << ") at location "
               << Logic()->GetLocationIndex() << " stage " << Logic()->GetStageIndex() << "; trail "
               << TrailText(Steps());
      }
      if (Profile::current && Profile::current->won_levels.size() != stages_won) {
        stages_won = Profile::current->won_levels.size();
        if (look_ahead)
          std::printf("playthrough: won %s at frame %ld, %d look-aheads, %.0f s\n", StageName().c_str(), frame_count,
                      look_aheads,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count());
        std::fflush(stdout);
      }
      if (state != last_state) {
        if (verbose)
          std::printf("  [%ld] %s (location %d stage %d)\n", frame_count, StateName(state), Logic()->GetLocationIndex(),
                      Logic()->GetStageIndex());
        last_state = state;
      }
      if (!Act()) {
        FAIL() << "the level of location " << Logic()->GetLocationIndex() << " stage " << Logic()->GetStageIndex()
               << " (" << StageName() << ") was lost: " << Panel();
      }
      if (frame_count - start > frame_limit) {
        FAIL() << what << ": stalled in " << StateName(State()) << " at location " << Logic()->GetLocationIndex()
               << " stage " << Logic()->GetStageIndex() << "; trail " << TrailText(Steps());
      }
      if (Quitting()) FAIL() << what << ": the program quit";
    }
  }
  // What is on show, for a stall's message.
  static std::string Situation() {
    GameLogic* logic = Logic();
    std::ostringstream out;
    out << "level phase " << (logic->level_screen ? logic->level_screen->phase : -1) << ", hint "
        << logic->IsHintShown() << ", dialogue " << logic->IsDialogShown() << ", trophy room "
        << logic->IsTrophyScreenShown() << ", trophy held back " << logic->IsTrophySuspended() << ", box "
        << IsMessageBoxOpen();
    if (logic->stage_screen && logic->stage_screen->m_trophy_screen) {
      TrophyScreen* room = logic->stage_screen->m_trophy_screen;
      GUIWindow* back = room->FindChild("back_button");
      out << ", trophy room state " << room->GetFormState() << " back " << (back ? back->visible : -1)
          << (back ? back->enabled : -1) << ", map " << logic->stage_screen->visible
          << logic->stage_screen->GetFormState() << ", room locked " << room->input_locked << " pending "
          << room->m_pending.size() << " presented " << room->m_presented.size() << " step " << room->m_present_step;
    }
    if (logic->complete_screen) out << ", results " << logic->complete_screen->visible;
    for (GUIWindow* w = User(); w; w = w->captured_child == w ? nullptr : w->captured_child)
      out << " > " << w->name << (w->visible ? "" : " (hidden)") << " "
          << (dynamic_cast<GameForm*>(w) ? dynamic_cast<GameForm*>(w)->GetFormState() : -1);
    if (GamePanel* p = GamePanel::instance)
      out << ", panel popup " << (p->current_popup ? p->current_popup->GetFormState() : -1);
    return out.str();
  }
  // Once a lost level has cleared out its board, every chip has flown out with its key
  // taken off: the key chips are then only in the saved sets, while the count still holds them.
  static std::string Panel() {
    GamePanel* p = GamePanel::instance;
    if (!p) return "no panel";
    int in_cells = 0, shown = 0;
    for (const Cell* c : CellManager::Instance()->cells)
      if (c->chip && c->chip->GetAttribute(kAttrKey) != 0) ++in_cells;
    std::string held;
    for (const Chip* c : ChipManager::Instance()->pool) {
      if (c->shown && c->attributes[kAttrKey] != 0) ++shown;
      if (!c->free && c->attributes[kAttrKey] != 0)
        held += " [state " + std::to_string(c->StateId()) + " shown " + std::to_string(c->shown) + " cell " +
                std::to_string(c->cell != nullptr) + " marked " + std::to_string(c->marked) + " at " +
                std::to_string(c->X()) + "," + std::to_string(c->Y()) + " colour " + std::to_string(c->Colour()) + "]";
    }
    return "keys " + std::to_string(p->keys) + " of " + std::to_string(p->goal) + ", key chips counted " +
           std::to_string(ChipManager::Instance()->key.count) + " (added " +
           std::to_string(ChipManager::Instance()->key.total) + " of " +
           std::to_string(ChipManager::Instance()->key.limit) + "), in cells " + std::to_string(in_cells) + ", shown " +
           std::to_string(shown) + held + ", saved sets " + std::to_string(ChipManager::Instance()->saved_sets.size()) +
           ", refill " + std::to_string(ChipManager::Instance()->refill_enabled) + ", mana " + std::to_string(p->mana) +
           " of " + std::to_string(p->mana_capacity) + ", time " + std::to_string(p->time_limit) + ", totems " +
           std::to_string(Profile::current->chosen_totems.size()) + ", coins " +
           std::to_string(Profile::current->coins);
  }
  std::string StageName() const {
    const StageInfo* s = Logic()->current_stage;
    return s ? s->name : "none";
  }

  // From the map of a stage to the map after it: the level won and left.
  void PlayStage(int location, int stage) {
    SCOPED_TRACE(testing::Message() << "location " << location << " stage " << stage);
    const int won_before = static_cast<int>(Profile::current->won_levels.size());
    PlayUntil([&] { return static_cast<int>(Profile::current->won_levels.size()) > won_before; }, 60 * 50 * 10,
              "playing the stage");
    PlayUntil([&] { return State() == S::StageMap && Logic()->stage_screen->IsWorking(); }, 60 * 50, "back to the map");
  }

  // The profile's file holds the progress made: it reads back to the profile in play.
  static void ExpectStoredProfile(int reached_location, int reached_stage) {
    Profile* player = Profile::current;
    Profile stored;
    stored.name = player->name;
    stored.base_directory = player->base_directory;
    ASSERT_TRUE(stored.Load()) << stored.GetFilePath();
    EXPECT_EQ(stored.reached_location, reached_location);
    EXPECT_EQ(stored.reached_stage, reached_stage);
    EXPECT_EQ(stored.won_levels, player->won_levels);
    EXPECT_EQ(stored.best_medals, player->best_medals);
    EXPECT_EQ(stored.coins, player->coins);
    EXPECT_EQ(stored.trophies, player->trophies);
    EXPECT_EQ(stored.hint_bits, player->hint_bits);
    EXPECT_EQ(stored.dialogs_seen, player->dialogs_seen);
  }

  bool verbose = std::getenv("PLAYTHROUGH_VERBOSE") != nullptr;
  int trophies_seen = 0;
  int dialog_lines = 0;
  int comics_pages = 0;
  int moves = 0;
  int minigames_played = 0;
  int spells_cast = 0;
  int questions = 0;
  int shop_hint_frames = 0;
  int trophy_frames = 0;
  int purchases = 0, totem_type_placed = -1;
  bool totem_seen_checked = false, totem_on_panel = false;
  int coins_spent = 0;
  std::pair<int, int> totem_stage{-1, -1};
  std::map<std::string, bool> minigame_solved;
  int last_phase = -1;
  bool look_ahead = false;
  int look_aheads = 0, failed_look_aheads = 0;
  int keys_at_last_move = -1, moves_without_a_key = 0;
  bool visit_diary = false, diary_visited = false;
  int newspapers_read = 0;
  size_t stages_won = 0;
};

TEST_F(CampaignPlaythroughTest, TheFirstLocationFromTheLogoToTheMapAfterItsLastStage) {
  ASSERT_NO_FATAL_FAILURE(NewPlayerToTheCampaign());
  ASSERT_NO_FATAL_FAILURE(
      PlayUntil([&] { return State() == S::StageMap && Logic()->stage_screen->IsWorking(); }, 50 * 120, "the intro"));
  const GameLogicConfig* config = GameLogicConfig::Instance();
  ASSERT_GE(config->locations.size(), 1u);
  const size_t stages = config->locations[0].stages.size();
  for (size_t s = 0; s + 1 < stages; ++s) {
    ASSERT_NO_FATAL_FAILURE(PlayStage(0, static_cast<int>(s)));
  }
  // The last stage: its medal on the map, then the next location's intro.
  ASSERT_NO_FATAL_FAILURE(PlayUntil([&] { return std::count(trail.begin(), trail.end(), S::ComicsQueue) >= 2; },
                                    60 * 50 * 10, "the last stage"));
  if (verbose) std::printf("trail: %s\n", TrailText(Steps()).c_str());
  Profile* player = Profile::current;
  EXPECT_EQ(player->won_levels.size(), stages);
  EXPECT_EQ(player->reached_stage, 0);
  EXPECT_EQ(player->reached_location, 1);
  // The trail: the intro, then each stage from the map's shop through the level and its
  // results back to the map, the last one on to the next location's pages.
  const Trail steps = Steps();
  const Trail intro{S::StageMap, S::ComicsQueue, S::StageDialog, S::StageMapIntro, S::StageMap};
  ASSERT_GE(steps.size(), intro.size());
  EXPECT_EQ(Trail(steps.begin(), steps.begin() + static_cast<long>(intro.size())), intro) << TrailText(steps);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), S::LevelWon), static_cast<long>(stages));
  EXPECT_EQ(std::count(steps.begin(), steps.end(), S::StartLevel), static_cast<long>(stages));
  EXPECT_EQ(std::count(steps.begin(), steps.end(), S::LevelFailed), 0);
  const Trail ending{S::LevelWon, S::LevelOutro, S::LeaveLevel, S::MedalAward, S::ComicsQueue};
  EXPECT_NE(std::search(steps.begin(), steps.end(), ending.begin(), ending.end()), steps.end()) << TrailText(steps);
  EXPECT_GT(player->coins, 0) << "coins won";
  // The results saved the level won; the next location's opening is saved by the next
  // level's start.
  ExpectStoredProfile(0, static_cast<int>(stages) - 1);
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>());
  // For the packs' test: what this run went through and the profile it wrote.
  if (const char* record = std::getenv("PLAYTHROUGH_RECORD")) {
    std::ofstream out(record, std::ios::binary);
    out << TrailText(steps) << "\n" << frame_count << "\n" << FileBytes(player->GetFilePath());
  }
}

// Runs this executable's test of that name in a child process with the environment given;
// true when it passed.
bool RunTestInChild(const char* test, const std::vector<std::pair<const char*, std::string>>& environment) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // An empty value takes the variable away.
    for (const auto& [name, value] : environment) {
      if (value.empty()) unsetenv(name);
      else setenv(name, value.c_str(), 1);
    }
    setenv("BRINDLEMARCH_TEST_ONE_PROCESS", "1", 1);
    const std::string filter = std::string("--gtest_filter=") + test;
    execl("/proc/self/exe", "test_playthrough", "--gtest_also_run_disabled_tests", filter.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The packed content plays the same game: the packs "-pack" writes of the build's content
// folders, alone beside the program, give the first location the same trail, frames and
// profile bytes as the folders do.
TEST_F(CampaignPlaythroughTest, TheFirstLocationPlaysTheSameFromThePacks) {
  // "-pack" writes the groups beside the program: a copy of it, beside links to the folders.
  const fs::path packing = Home() / "packing";
  const fs::path packed = Home() / "packed";
  fs::create_directories(packing);
  fs::create_directories(packed);
  fs::copy_file(BRINDLEMARCH_EXE, packing / "brindlemarch");
  for (const char* group : {"data", "localization"})
    fs::create_directory_symlink(BuiltContent() / group, packing / group);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("XDG_DATA_HOME", (Home() / "packing_data").c_str(), 1);
    execl((packing / "brindlemarch").c_str(), "brindlemarch", "-pack", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "brindlemarch -pack failed";
  fs::rename(packing / "my_data", packed / "data");
  fs::rename(packing / "my_localization", packed / "localization");

  std::string records[2];
  for (int from_packs = 0; from_packs < 2; ++from_packs) {
    const fs::path record = Home() / ("first_location_" + std::to_string(from_packs));
    ASSERT_TRUE(RunTestInChild("CampaignPlaythroughTest.TheFirstLocationFromTheLogoToTheMapAfterItsLastStage",
                               {{"BRINDLEMARCH_TEST_CONTENT", (from_packs ? packed : BuiltContent()).string()},
                                {"PLAYTHROUGH_RECORD", record.string()}}))
        << "the first location from the " << (from_packs ? "packs" : "folders");
    records[from_packs] = FileBytes(record);
    ASSERT_FALSE(records[from_packs].empty());
  }
  EXPECT_EQ(records[0].substr(0, records[0].find('\n')), records[1].substr(0, records[1].find('\n'))) << "the trails";
  EXPECT_TRUE(records[0] == records[1]) << "the frame counts or the profiles written differ";
}

// The stretch from the logo to the second level in play, drawn every frame or only at its
// end (PLAYTHROUGH_DRAW); its trail, its frame count and its last picture go to the file
// PLAYTHROUGH_STRETCH_OUT names. Run by the test below, once each way.
TEST_F(CampaignPlaythroughTest, DISABLED_Stretch) {
  const char* out_path = std::getenv("PLAYTHROUGH_STRETCH_OUT");
  ASSERT_NE(out_path, nullptr);
  ASSERT_NO_FATAL_FAILURE(NewPlayerToTheCampaign());
  ASSERT_NO_FATAL_FAILURE(PlayUntil(
      [&] {
        return std::count(trail.begin(), trail.end(), S::StartLevel) >= 2 && State() == S::Level &&
               Logic()->level_screen->phase == LevelPhase::Play;
      },
      50 * 60 * 20, "the stretch"));
  Run(100);
  const game_test::Picture picture = Checkpoint();
  std::ofstream out(out_path, std::ios::binary);
  out << TrailText(Steps()) << "\n" << frame_count << "\n" << picture.width << " " << picture.height << "\n";
  out.write(reinterpret_cast<const char*>(picture.rgba.data()), static_cast<std::streamsize>(picture.rgba.size()));
}

TEST_F(CampaignPlaythroughTest, AStretchDrawnEveryFrameEndsAsTheSameStretchDrawnOnlyAtItsEnd) {
  std::string results[2];
  for (int drawn = 0; drawn < 2; ++drawn) {
    const fs::path out = fs::path(Home()) / ("stretch_" + std::to_string(drawn));
    ASSERT_TRUE(RunTestInChild("CampaignPlaythroughTest.DISABLED_Stretch",
                               {{"PLAYTHROUGH_STRETCH_OUT", out.string()}, {"PLAYTHROUGH_DRAW", drawn ? "1" : ""}}))
        << (drawn ? "drawn" : "undrawn") << " stretch failed";
    results[drawn] = FileBytes(out);
    ASSERT_FALSE(results[drawn].empty());
  }
  const size_t header = results[0].find('\n');
  EXPECT_EQ(results[0].substr(0, header), results[1].substr(0, results[1].find('\n'))) << "the trails";
  EXPECT_TRUE(results[0] == results[1]) << "the frame counts or the last pictures differ";
}

// The whole campaign: every stage won at its first try (the player looks ahead when keys
// wait), the shop, the totems and spells, the minigames, the diary, the trophies, the final
// pages and credits, the score table, and the program left through its exit question.
class WholeCampaignTest : public CampaignPlaythroughTest {
 protected:
  // No sound device: the player's look-ahead forks the program, and a copy must not
  // inherit the audio thread's mixer lock (the first location's test plays with sound).
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "none", 1);
    CampaignPlaythroughTest::SetUpTestSuite();
  }
  void SetUp() override {
    CampaignPlaythroughTest::SetUp();
    look_ahead = true;
    visit_diary = true;
  }

  // Back on the main menu: the trophy the record place wins, the box of the new record and
  // the records it opens, then the exit question answered yes.
  void LeaveThroughTheExitQuestion() {
    GameOkBox* record = OkBoxInstance();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(RunUntil([&] { return record->visible && record->IsWorking(); }, 600)) << "the new record's box";
    EXPECT_EQ(TextOf(record->FindChild("title_text_0")), UiText("new_record_title"));
    GameWindowState* menu_state = theGame::instance->menu_state.Get();
    auto* menu = dynamic_cast<MainMenu*>(menu_state->window);
    ASSERT_NE(menu, nullptr);
    bool records_seen = false;
    for (long start = frame_count; !(menu->IsWorking() && !record->visible && !Logic()->IsTrophyScreenShown() &&
                                     !menu->records_window->visible);) {
      ASSERT_LT(frame_count - start, 3000) << "the menu after the campaign: " << Situation();
      // The trophy room opens over the box and holds the input until it closes.
      if (Logic()->IsTrophyScreenShown()) {
        Act();
      } else if (record->visible && record->IsWorking()) {
        Use(record->FindChild("ok"));
      } else if (menu->records_window->IsWorking()) {
        records_seen = true;
        Use(menu->records_window->FindChild("ok"));
      } else {
        Frame();
      }
    }
    EXPECT_TRUE(records_seen) << "the records after the new record's box";
    Use(menu->FindChild("exit_btn"));
    GameYesNoBox* question = YesNoBoxInstance();
    ASSERT_TRUE(RunUntil([&] { return question->visible && question->IsWorking(); }, 300)) << "the exit question";
    EXPECT_EQ(TextOf(question->FindChild("title_text_0")), UiText("EXIT_TITLE"));
    Use(question->FindChild("yes"));
    ASSERT_TRUE(RunUntil([&] { return Quitting(); }, 300)) << "yes ends the program";
    // What the program does once its loop has ended: the players' files and the settings.
    program::RunAndShutDown();
  }

  static std::string UiText(const char* id) { return ToUtf8(GUISystem::Instance()->text_manager->GetText(id)); }
  static std::string TextOf(GUIWindow* w) {
    const std::string* text = w ? w->GetProperty("text") : nullptr;
    return text ? *text : std::string("<none>");
  }

  // The score table's file holds the player's campaign score among the records.
  static void ExpectStoredRecord(const std::u16string& name, int score) {
    TopScoreList stored(ProfileManager::instance->creator);
    ASSERT_FALSE(stored.tables.empty());
    auto* table = dynamic_cast<ZantoroTopScore*>(stored.tables.front());
    ASSERT_NE(table, nullptr);
    bool found = false;
    for (const auto& [points, holder] : table->records) found = found || (holder == name && points == score);
    EXPECT_TRUE(found) << "the record of " << ToUtf8(name) << " with " << score;
  }
};

TEST_F(WholeCampaignTest, TheWholeCampaignFromTheLogoToTheExitQuestion) {
  ASSERT_NO_FATAL_FAILURE(NewPlayerToTheCampaign());
  const GameLogicConfig* config = GameLogicConfig::Instance();
  size_t all_stages = 0;
  for (const LocationInfo& l : config->locations) all_stages += l.stages.size();
  ASSERT_NO_FATAL_FAILURE(
      PlayUntil([&] { return theGame::instance->CurrentState() != Logic(); }, 50 * 60 * 60 * 3, "the campaign"));
  const Trail steps = Steps();
  if (verbose) std::printf("trail: %s\n", TrailText(steps).c_str());
  Profile* player = Profile::current;
  EXPECT_EQ(player->won_levels.size(), all_stages);
  EXPECT_EQ(player->reached_location, static_cast<int>(config->locations.size()) - 1);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), S::LevelWon), static_cast<long>(all_stages));
  EXPECT_EQ(std::count(steps.begin(), steps.end(), S::LevelFailed), 0);
  EXPECT_EQ(minigames_played, 5);
  for (const char* name : {"minigame_0", "minigame_1", "minigame_2", "minigame_3", "minigame_4"})
    EXPECT_TRUE(player->minigames_done[name]) << name;
  EXPECT_GT(purchases, 0) << "goods bought with the coins won";
  EXPECT_GE(totem_type_placed, 0) << "a totem put into a slot";
  EXPECT_TRUE(totem_on_panel) << "the totem bought shows on the next level's panel";
  EXPECT_GT(trophies_seen, 0);
  const Trail ending{S::FinalStage, S::FinalDialog, S::FinalComics, S::ComicsQueue, S::ExitToMenu, S::ReturnToMenu};
  EXPECT_NE(std::search(steps.begin(), steps.end(), ending.begin(), ending.end()), steps.end()) << TrailText(steps);
  EXPECT_GT(spells_cast, 0);
  EXPECT_EQ(newspapers_read, 1) << "the diary visited";
  const int score = player->total_score;
  EXPECT_GT(score, 0);
  ASSERT_NO_FATAL_FAILURE(LeaveThroughTheExitQuestion());
  ExpectStoredRecord(player->name, score);
  ExpectStoredProfile(player->reached_location, player->reached_stage);
  std::printf("playthrough: %d look-aheads (%d copies failed)\n", look_aheads, failed_look_aheads);
  std::printf("playthrough: %d moves, %d spells, %d dialogue lines, %d comics pages, %d trophies, %d coins spent\n",
              moves, spells_cast, dialog_lines, comics_pages, trophies_seen, coins_spent);
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>());
}

}  // namespace
}  // namespace playthrough
