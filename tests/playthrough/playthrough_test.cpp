// The sample campaign played through by a scripted player: a new player from the logo and
// the name box through the main menu, the locations' stages won at the first try with the
// board's own moves, their results, the map, the dialogues and comics on the way; the
// campaign's state trail, the files it writes and the log are checked.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "engine/core/text.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/profile.h"
#include "playthrough/playthrough_fixture.h"

namespace playthrough {
namespace {
namespace fs = std::filesystem;

// Screen pixels of the first start's name box and of the menu's start button.
constexpr int kAcceptX = 402, kEntryButtonY = 493;
constexpr int kMenuX = 512, kStartY = 264;
// A point over the middle of the screen, where dialogues and comics take a click.
constexpr int kMiddleX = 512, kMiddleY = 384;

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

[[maybe_unused]] std::string FileBytes(const fs::path& p) {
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
    if (logic->IsHintShown()) {
      // A hint takes a click after its first second.
      if (logic->hint_timer < 0.0f || state != S::HintShown) {
        Press(20, 20);
        return true;
      }
      Frame();
      return true;
    }
    if (logic->IsTrophyScreenShown()) {
      TrophyScreen* room = logic->stage_screen->m_trophy_screen;
      if (room->IsWorking()) {
        ++trophies_seen;
        room->FindChild("back_button")->FireEvent("on_click");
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
          GUIWindow* play = logic->stage_screen->FindChild("play_button");
          if (!play) return false;
          play->FireEvent("on_click");
        }
        Frame();
        return true;
      case S::Shop: {
        auto* shop = dynamic_cast<ZantoroShop*>(logic->shop);
        if (shop && shop->help && shop->help->visible && shop->help->IsWorking()) {
          shop->help->FindChild("back_to_game")->FireEvent("on_click");
        } else if (shop && shop->IsWorking() && shop->give_queue.empty() && shop->play_button) {
          shop->play_button->FireEvent("on_click");
        }
        Frame();
        return true;
      }
      case S::Level: return PlayLevel();
      case S::Results:
        if (logic->complete_screen->IsWorking()) {
          if (GUIWindow* back = logic->complete_screen->FindChild("back_to_game")) back->FireEvent("on_click");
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
      default: Frame(); return true;
    }
  }

  // The level: the board's own first move once the board rests.
  bool PlayLevel() {
    GameScreen* screen = Logic()->level_screen;
    if (screen->phase == LevelPhase::Failed) return false;
    if (screen->phase != LevelPhase::Play) {
      Frame();
      return true;
    }
    ChipManager* chips = ChipManager::Instance();
    chips->RefreshIdle();
    if (!Selector::Instance()->IsIdle() || !chips->all_idle || !CellManager::Instance()->AllSettled() ||
        CellManager::Instance()->HasEmpty()) {
      Frame();
      return true;
    }
    // The board's own search says whether there is a move; of the moves it would accept,
    // the one whose matches take the most keys (then the longest) is played.
    LinkManager::Instance()->NoMovesLeft();
    Connection* move = LinkManager::Instance()->hint_connection;
    if (!move) {
      Frame();
      return true;
    }
    move = BestMove(move);
    ++moves;
    PressChip(move->GetCell(0));
    PressChip(move->GetCell(1));
    return true;
  }
  // The moves the any-move search tries, each scored by a trial swap: keys in the runs it
  // makes count far more than their length.
  static Connection* BestMove(Connection* fallback) {
    Connection* best = fallback;
    int best_score = -1;
    FindKeyCells();
    LinkManager* links = LinkManager::Instance();
    for (Connection* c : ConnectionManager::Instance()->Connections()) {
      Cell* a = c->GetCell(0);
      Cell* b = c->GetCell(1);
      if (c->GetFlag() != 0 || !a || !b || !a->chip || !b->chip) continue;
      if (a->chip->GetAttribute(kAttrIce) != 0 || b->chip->GetAttribute(kAttrIce) != 0) continue;
      if (a->chip->GetColour() == kColourStone || b->chip->GetColour() == kColourStone) continue;
      a->SwapChips(*b);
      const int score = RunScore(links, a) + RunScore(links, b);
      a->SwapChips(*b);
      if (score > best_score && score > 0) {
        best_score = score;
        best = c;
      }
    }
    return best;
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
        if (cell->chip->GetAttribute(kAttrKey) != 0) score += 50;
        // A run under a key chip lets it fall towards new neighbours.
        for (const Cell* key : KeyCells())
          if (std::abs(key->x - cell->x) < 30.0f && cell->y < key->y) score += 8;
      }
    }
    return score;
  }
  void PressChip(const Cell* cell) {
    const Vec2 p = cell->GetChip() ? cell->GetChip()->GetPosition() : cell->Position();
    PressGui(p);
  }

  // Plays until the condition holds; a lost level or a stall fails naming the stage.
  template <class Condition>
  void PlayUntil(Condition condition, int frame_limit, const std::string& what) {
    const long start = frame_count;
    int last_state = -1;
    while (!condition()) {
      const int state = State();
      const int phase = Logic()->level_screen ? Logic()->level_screen->phase : -1;
      if (state == S::Level && phase != last_phase && verbose) {
        std::printf("  [%ld]   phase %d\n", frame_count, phase);
      }
      last_phase = phase;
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
  static std::string Panel() {
    GamePanel* p = GamePanel::instance;
    if (!p) return "no panel";
    return "keys " + std::to_string(p->keys) + " of " + std::to_string(p->goal) + ", key chips on the board " +
           std::to_string(ChipManager::Instance()->key.count) + ", mana " + std::to_string(p->mana);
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
  int last_phase = -1;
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
}

}  // namespace
}  // namespace playthrough
