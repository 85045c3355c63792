/*
 * Turns mouse input into swaps and drives the board until it rests. Update first ages the
 * selection and the delayed sounds, then takes input, then lets ProcessSwapQueue and
 * ProcessPendingCells release cells that have settled; either may call CheckCascade, which scores
 * matches and keeps cascade_pending set while it finds some. After that come the refill of empty
 * cells, the idle timers and the test for a board without moves. The steps talk through shared
 * fields such as cascade_pending, no_moves_due and chain_count, so their order within Update
 * matters.
 */
#include "game/play/level/board/selector.h"

#include <algorithm>
#include <string>

#include "engine/core/input.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_system.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/framework/game_form.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/move_line.h"
#include "game/play/level/panel/game_panel.h"
#include "platform/dinput.h"

namespace {

float FrameSeconds() { return cTimerManager::Instance()->GetFrameTime(); }

const KeyStateTable& Table(int slot) { return InputSystem::Instance()->GetTable(slot); }

// True only in the frame of the press: the entry is set now and differs from the previous table,
// so a button kept down does not count again.
bool WentDown(int slot, int index) {
  const KeyStateTable& t = Table(slot);
  return t.current && t.previous && t.current[index] && t.current[index] != t.previous[index];
}

bool Held(int slot, int index) {
  const KeyStateTable& t = Table(slot);
  return t.current && t.current[index];
}

Vec2 Cursor() {
  float at[2] = {0.0f, 0.0f};
  if (GUISystem* gui = GUISystem::Instance()) gui->GetCursorPosition(at);
  return Vec2(at[0], at[1]);
}

// Switching off only clears the loop flag and starts no other animation; switching on also makes
// the shake the current one.
void SetShake(Cell* cell, bool on) {
  if (!cell || !cell->GetChip()) return;
  auto* chip = static_cast<Chip*>(cell->GetChip());
  chip->SetAnimationLoop("shake", on);
  if (on) chip->SetAnimation("shake");
}

// A cell the player may pick: the common tests of both searches.
bool Pickable(const Cell* cell, const Vec2& cursor, bool ice_allowed, bool stone_allowed) {
  // The order counts: the colour and ice tests below follow the chip pointer without a null test,
  // so cells without an idle chip have to be turned away first.
  if (!cell->IsPlayed() || !cell->HasIdleChip() || !cell->Contains(cursor)) return false;
  const BoardChip* chip = cell->GetChip();
  if (chip->GetColour() == kColourNone) return false;
  if (!stone_allowed && chip->GetColour() == kColourStone) return false;
  if (!ice_allowed && chip->GetAttribute(kAttrIce) != 0) return false;
  return true;
}

}  // namespace

Cell* FindPickableCell() {
  const Vec2 cursor = Cursor();
  for (Cell* cell : CellManager::Instance()->cells)
    if (Pickable(cell, cursor, false, false)) return cell;
  return nullptr;
}

Selector::Selector()
    : level_start_sound("audio\\game\\level_start"),
      swap_sound("audio\\game\\chip_swap"),
      unswap_sound("audio\\game\\chip_unswap"),
      no_moves_sound("audio\\game\\no_more_moves") {
  for (int i = 0; i < kComboSounds; ++i) combo_sounds.emplace_back("audio\\game\\combo_" + std::to_string(i));
  no_moves_form = new GameForm("no more moves", nullptr);
  no_moves_form->LoadLayout(FormHandle("gui\\windows\\no_more_moves_text"));
}

Selector::~Selector() = default;

bool Selector::DeveloperKeysOn() { return Profile::DeveloperMode() && Profile::current && Profile::current->developer; }

void Selector::Reset() {
  delayed_sounds.clear();
  cascade_pending = true;
  cascade_requested = false;
  hovered_cell = nullptr;
  selection.Clear();
  selection.records.clear();
  tutorial_target = nullptr;
  cSoundManager::Instance()->Play(level_start_sound, false);
  swap_queue.clear();
  pending_cells.clear();
  profile = Profile::current;
  // A tutorial that ended with the last level (the totem hint) may have left it off.
  input_enabled = true;
  combo_timer = 0.0f;
  hint_timer = 0.0f;
  // One below zero, so matches found by the check below bring the count to 0 and earn neither a
  // combo sound nor the chain bonus.
  chain_count = -1;
  no_moves_due = false;
  // Has to follow the resets above, because it may set the combo and hint timers, chain_count and
  // no_moves_due itself.
  CheckCascade();
  key_glow_timer = 0.0f;
  wave_timer = 0.0f;
  wrong_swap = false;
  wrong_swap_position = Vec3();
  pending_hint = kHintNone;
}

void Selector::Update() {
  const float dt = FrameSeconds();
  // A selected chip that starts scoring, swapping or flying off is no longer selected, so
  // a click on its neighbour selects the neighbour instead of swapping with it.
  if (selection.selected_cell && !selection.selected_cell->HasIdleChip()) selection.Clear();
  selection.Update(dt);
  for (auto it = delayed_sounds.begin(); it != delayed_sounds.end();) {
    it->seconds -= dt;
    if (it->seconds < 0.0f) {
      if (it->index >= 0 && it->index < kComboSounds)
        cSoundManager::Instance()->Play(combo_sounds[static_cast<size_t>(it->index)], false);
      it = delayed_sounds.erase(it);
    } else {
      ++it;
    }
  }
  if (DeveloperKeysOn()) HandleDeveloperKeys();
  if (WentDown(InputSystem::kMouse, 1)) {
    if (GamePanel::instance) GamePanel::instance->UncheckSelectedTotem();
  }
  if (input_enabled) {
    HandleMouse();
    // Forgetting the hover makes the next HandleMouse treat the cell under the cursor as newly
    // entered and start its shake again.
    if (!pending_cells.empty()) hovered_cell = nullptr;
  }
  ProcessSwapQueue();
  ProcessPendingCells();
  if (input_enabled) UpdateHint();
  // Taken over only here, because a CheckCascade run by the two steps above overwrites
  // cascade_pending; a request held in its own flag survives that and is served in this same
  // update.
  if (cascade_requested) {
    cascade_pending = true;
    cascade_requested = false;
  }
  if (cascade_pending) {
    CheckCascade();
    ChipManager::Instance()->StopShaking(0);
  }
  if (CellManager::Instance()->HasEmpty()) MoveLineManager::Instance()->Update(pending_cells);
  UpdateIdleTimers();
  CheckNoMoves();
}

// Runs only the settling and refill steps of Update, without input, hints or idle timers, so a
// caller can repeat it until the board is full.
bool Selector::RefillStep() {
  ProcessPendingCells();
  if (CellManager::Instance()->HasEmpty()) MoveLineManager::Instance()->Update(pending_cells);
  return pending_cells.empty();
}

Cell* Selector::CellUnderCursor(int level) const {
  if (!WentDown(InputSystem::kMouse, 0)) return nullptr;
  const Vec2 cursor = Cursor();
  for (Cell* cell : CellManager::Instance()->cells)
    if (Pickable(cell, cursor, level > 0, level > 1)) return cell;
  return nullptr;
}

float Selector::GetSpellUpgradeValue(const int& totem_type) const {
  // Type 1 reads upgrade list 0 and type 0 reads list 2; other types have no list and give 0.
  // Negative types are turned away by the list test before they could serve as an index.
  const int list = totem_type == 1 ? 0 : totem_type == 0 ? 2 : -1;
  if (list < 0 || !profile || totem_type >= static_cast<int>(profile->totems.size())) return 0.0f;
  return GameLogicConfig::Instance()->UpgradeValue(list, profile->totems[static_cast<size_t>(totem_type)].second);
}

void Selector::HandleMouse() {
  Cell* cell = FindPickableCell();
  // Shakes change only when the hover does, so a resting cursor does not restart the animation
  // each frame. The selection marker shakes only while the hovered cell is the selected one.
  if (cell != hovered_cell) {
    SetShake(hovered_cell, false);
    hovered_cell = cell;
    SetShake(cell, true);
    if (selection.selected_cell) selection.SetShake(selection.selected_cell == hovered_cell);
  }
  // While a tutorial target is set, presses and drags elsewhere do nothing; the hover shake above
  // still follows the cursor.
  if (tutorial_target && tutorial_target != hovered_cell) return;
  if (WentDown(InputSystem::kMouse, 1)) {
    selection.Select(nullptr, false);
  } else if (WentDown(InputSystem::kMouse, 0)) {
    ClickCell(false);
    if (selection.selected_cell) selection.SetShake(selection.selected_cell == hovered_cell);
  } else if (Held(InputSystem::kMouse, 0) && selection.selected_cell && hovered_cell) {
    ClickCell(true);
  }
}

bool Selector::ClickCell(bool drag) {
  Cell* selected = selection.selected_cell;
  // Both chips must rest in their cells: a chip that is scoring or moving never swaps.
  if (selected && hovered_cell && (!selected->HasIdleChip() || !hovered_cell->HasIdleChip())) {
    selection.Clear();
    selected = nullptr;
  }
  if (!selection.Select(hovered_cell, drag)) return false;
  selected = selection.selected_cell;
  Cell* hovered = hovered_cell;
  const bool neighbour = std::find(selected->neighbours.begin(), selected->neighbours.end(), hovered) !=
                         selected->neighbours.end();
  // The chips trade places first so that the links can be checked on the board as it would become.
  // Without a match the second SwapChips below puts them back, and only the animation shows the
  // attempt.
  if (neighbour && selected->SwapChips(*hovered)) {
    LinkManager* links = LinkManager::Instance();
    const int matches = links->CheckAtCell(selected, false) + links->CheckAtCell(hovered, false);
    Connection* connection = ConnectionManager::Instance()->Find(selected, hovered);
    // Queued for a failed swap as well, so ProcessSwapQueue watches both cells until their chips
    // rest again.
    swap_queue.emplace_back(selected, hovered);
    if (matches > 0) {
      cSoundManager::Instance()->Play(swap_sound, false);
      if (connection) selected->StartSwap(*connection);
    } else {
      wrong_swap = true;
      // Read before the chips are swapped back, so it is the position of the chip that came from
      // the hovered cell.
      const Vec2 at = selected->GetChip()->GetPosition();
      wrong_swap_position = Vec3(at.x, at.y, 0.0f);
      selected->SwapChips(*hovered);
      cSoundManager::Instance()->Play(unswap_sound, false);
      if (connection) selected->StartUnswap(*connection);
    }
  }
  // Lets go of the first cell in either case. A neighbour then leads to a cascade check, while a
  // cell further off becomes the new selection: clicking A and then a distant B leaves B selected.
  selection.Select(nullptr, drag);
  bool result = false;
  if (neighbour) cascade_pending = true;
  else result = selection.Select(hovered, drag);
  selection.previous_click = hovered;
  return result;
}

void Selector::ProcessSwapQueue() {
  bool removed = false;
  for (size_t i = 0; i < swap_queue.size();) {
    auto [first, second] = swap_queue[i];
    const bool done = first->HasIdleChip() && second->HasIdleChip();
    // A cell that lost its chip (a scored chip) never settles: the pair goes.
    const bool lost = !first->GetChip() || !second->GetChip();
    if (done || lost) {
      first->swapped = false;
      second->swapped = false;
      swap_queue.erase(swap_queue.begin() + static_cast<long>(i));
      removed = true;
    } else {
      ++i;
    }
  }
  // Once after the loop, so several pairs that settle in the same frame make one step of the
  // chain, not one each.
  if (removed) CheckCascade();
}

void Selector::ProcessPendingCells() {
  const size_t before = pending_cells.size();
  pending_cells.erase(
      std::remove_if(pending_cells.begin(), pending_cells.end(),
                     [](Cell* c) { return !c->GetChip() || c->GetChip()->GetStateId() != kChipMoving; }),
      pending_cells.end());
  // A smaller list means some cell settled or lost its chip. The check does not wait for the
  // remaining cells, so matches can score while others still move.
  if (pending_cells.size() != before) CheckCascade();
}

void Selector::CheckCascade() {
  const GameLogicConfig& config = *GameLogicConfig::Instance();
  const int n = LinkManager::Instance()->CheckAll(true);
  // Stays set after a match, so the next update checks again; the first check without matches ends
  // the cascade.
  cascade_pending = n != 0;
  if (n != 0) {
    LinkManager::Instance()->ScoreMarked();
    // Uses the count before this step is added: 1 plays sound 2, 7 plays sound 8, and 8 wraps
    // round to sound 1. The first step of a chain, at 0, is silent.
    if (chain_count > 0) delayed_sounds.push_back({std::min(chain_count % 8 + 1, 8), config.lightning_time});
    combo_timer = config.chain_reaction_time;
    ++chain_count;
    // Tested after the increment: counted from 0, the third step reaches 3 and pays the bonus, and
    // so does each later step.
    if (chain_count > 2 && GamePanel::instance) {
      const Vec3 origin;
      GamePanel::instance->AddScore(kChainBonusPoints, &origin);
    }
    for (Cell* cell : CellManager::Instance()->cells) cell->swapped = false;
  } else {
    no_moves_due = true;
  }
  // Restarted by a check with or without matches, so the hint waits its full time after the last
  // change on the board.
  hint_timer = config.hint_time;
}

void Selector::UpdateIdleTimers() {
  ChipManager* chips = ChipManager::Instance();
  const bool was_idle = chips->all_idle;
  chips->RefreshIdle();
  if (!chips->all_idle) return;
  const float dt = FrameSeconds();
  // On the frame the board comes to rest both timers start from zero, so time gathered in an
  // earlier pause does not set off an effect at once.
  if (!was_idle) {
    key_glow_timer = 0.0f;
    wave_timer = 0.0f;
  }
  wave_timer += dt;
  if (wave_timer > kWaveSeconds) {
    wave_timer = 0.0f;
    chips->StartWave();
  }
  if (GamePanel* panel = GamePanel::instance) {
    // The cast also rules out a surplus: goal 10 with 6 keys leaves 4 and glows, while 12 keys
    // give -2, which wraps to a huge number and fails the test.
    if (static_cast<unsigned>(panel->goal - panel->keys) <= kKeyGlowGoals) {
      key_glow_timer += dt;
      if (key_glow_timer > kKeyGlowSeconds) {
        key_glow_timer = 0.0f;
        chips->StartKeyGlow();
      }
    }
  }
  // Reached only while all chips are idle, so the chain's time does not run out during a long
  // fall.
  UpdateComboTimer();
}

void Selector::UpdateComboTimer() {
  // Below zero means the timer is spent; the crossing under zero is handled once, and the chain
  // then starts again from 0.
  if (combo_timer < 0.0f) return;
  combo_timer -= FrameSeconds();
  if (combo_timer >= 0.0f) return;
  if (chain_count > 3 && input_enabled && GamePanel::instance) GamePanel::instance->ShowCombo(chain_count);
  chain_count = 0;
}

void Selector::UpdateHint() {
  if (!input_enabled) return;
  hint_timer -= FrameSeconds();
  if (hint_timer > 0.0f) return;
  hint_timer = GameLogicConfig::Instance()->hint_time;
  LinkManager* links = LinkManager::Instance();
  // The answer is not used here; the call comes before hint_connection is read from the same
  // manager.
  links->NoMovesLeft();
  Connection* c = links->hint_connection;
  if (c && c->GetCell(0)->GetChip() && c->GetCell(1)->GetChip()) ChipManager::Instance()->ShowSwapHint(c);
}

void Selector::CheckNoMoves() {
  if (!no_moves_due || !ChipManager::Instance()->all_idle || !CellManager::Instance()->AllSettled()) return;
  // The check stays due until it could really run: a moveless board found while input
  // is off (a tutorial hint) is reshuffled once input is back.
  if (!input_enabled) return;
  if (LinkManager::Instance()->NoMovesLeft()) {
    if (no_moves_form && !no_moves_form->visible) no_moves_form->Open();
    cSoundManager::Instance()->Play(no_moves_sound, false);
    ChipManager::Instance()->Reshuffle(1);
    // Both flags are needed: a CheckCascade early in the next update may clear the pending one,
    // and the request then sets it again.
    cascade_pending = true;
    cascade_requested = true;
  }
  // Cleared after a reshuffle too; the next check without matches sets it again, so the new board
  // is tested for moves as well.
  no_moves_due = false;
}

void Selector::HandleDeveloperKeys() {
  const int kReshuffles[3][2] = {{DIK_Z, 1}, {DIK_X, 3}, {DIK_C, 2}};
  bool acted = false;
  // At most one reshuffle per frame, and it also holds back the F3 and F4 actions below.
  for (const auto& [key, mode] : kReshuffles) {
    if (WentDown(InputSystem::kKeyboard, key)) {
      ChipManager::Instance()->Reshuffle(mode);
      cascade_pending = cascade_requested = true;
      acted = true;
      break;
    }
  }
  GamePanel* panel = GamePanel::instance;
  if (!acted && panel && WentDown(InputSystem::kKeyboard, DIK_F4)) {
    panel->AddMana(0, nullptr, 25.0f);
  } else if (!acted && panel && WentDown(InputSystem::kKeyboard, DIK_F3)) {
    if (profile) std::fill(profile->trophies.begin(), profile->trophies.end(), 0);
    panel->AwardTrophy("mana", 1);
    panel->AwardTrophy("coins", 3);
    panel->AwardTrophy("combo", 2);
  }
  Cell* cell = selection.selected_cell;
  if (!cell || !cell->GetChip() || Held(InputSystem::kKeySummary, 2)) return;
  auto* chip = static_cast<Chip*>(cell->GetChip());
  auto change = [&](int attribute, int value) {
    chip->SetAttribute(attribute, value);
    chip->Refresh();
  };
  // F5 steps through colours 0 to 4, then stone, then 0 again, and leaves a chip of another colour
  // alone. Bomb and key run from 0 to 3 and wrap; tough and ice toggle between 0 and 1.
  const int colour = chip->GetAttribute(kAttrColour);
  if (WentDown(InputSystem::kKeyboard, DIK_F5)) {
    if (colour >= 0 && colour <= 3) change(kAttrColour, colour + 1);
    else if (colour == 4) change(kAttrColour, kColourStone);
    else if (colour == kColourStone) change(kAttrColour, 0);
  } else if (WentDown(InputSystem::kKeyboard, DIK_F6)) {
    change(kAttrBomb, (chip->GetAttribute(kAttrBomb) + 1) % 4);
  } else if (WentDown(InputSystem::kKeyboard, DIK_F7)) {
    change(kAttrKey, (chip->GetAttribute(kAttrKey) + 1) % 4);
  } else if (WentDown(InputSystem::kKeyboard, DIK_F8)) {
    change(kAttrTough, chip->GetAttribute(kAttrTough) ? 0 : 1);
  } else if (WentDown(InputSystem::kKeyboard, DIK_F9)) {
    change(kAttrIce, chip->GetAttribute(kAttrIce) ? 0 : 1);
  }
}
