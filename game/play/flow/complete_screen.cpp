/*
 * Shows the result of a finished level: times, medal, best values, and the bonuses for leftover
 * time and mana counted up on screen. Open does the bookkeeping at once: it works out the bonuses,
 * adds score and coins to the panel, updates the top scores and the profile and saves. After that
 * Update calls StepStage each frame, which walks stage through the clips while the panel's clock
 * and flask run out for show. A click in HandleInput jumps to kLastStage, which writes the final
 * amounts, so skipping the count does not change the reward.
 */
#include "game/play/flow/complete_screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/input.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/text.h"
#include "engine/core/timer.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/profile.h"
#include "game/play/level/panel/game_panel.h"
#include "game/play/time_text.h"

namespace {
const char* const kMedals[3] = {"medal_bronze", "medal_silver", "medal_gold"};

float FrameTime() {
  cTimerManager* timers = cTimerManager::instance;
  return timers ? timers->GetFrameTime() : 0.0f;
}

std::string Property(GUIWindow* w, const char* name) {
  const std::string* value = w->GetProperty(name);
  return value ? *value : std::string();
}

// Decimal text to an int, held to the int range; anything else is 0.
int IntOf(const std::string& text) {
  // The clamp comes before the cast, since a value outside the int range would not survive it:
  // "3000000000" becomes INT_MAX.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

float FloatOf(const std::string& text) {
  const float v = std::strtof(text.c_str(), nullptr);
  return std::isfinite(v) ? v : 0.0f;
}

// The integer part of a shown amount, held to the int range (a bonus is never negative).
int Whole(float v) {
  // Written as a negation so that NaN gives 0 as well.
  if (!(v > 0.0f)) return 0;
  // 2147483520 is the largest float below 2^31; the next one up no longer fits an int, and casting
  // it would be undefined.
  return v >= 2147483520.0f ? INT_MAX : static_cast<int>(v);
}

void SetNumber(GUIWindow* w, int value) {
  if (w) w->SetProperty("text", ToString(value));
}

void PlaySound(const SoundHandle& sound, bool loop = false) {
  if (sound) cSoundManager::Instance()->Play(sound, loop);
}

void StopSound(const SoundHandle& sound) {
  if (sound) cSoundManager::Instance()->Stop(sound);
}

// share x points, 0 when the whole is not a positive amount (a stage without a time limit or
// a flask would otherwise divide by zero).
float Share(float part, float whole) {
  if (!(whole > 0.0f) || !std::isfinite(part)) return 0.0f;
  // With 30 of 120 seconds left this is a quarter of kBonusPoints; a negative part counts as 0.
  return CompleteScreen::kBonusPoints * std::max(part, 0.0f) / whole;
}
}  // namespace

CompleteScreen::CompleteScreen() : GameMenuBase("CompleteScreen", nullptr) {
  LoadLayout(FormHandle("gui\\windows\\end_level_window"));
  SetChildEventHandler(
      "back_to_game", "on_click",
      DelegateHolder<GUIWindow*>(new cMemberDelegate<CompleteScreen, GUIWindow*>(this, &CompleteScreen::OnBackToGame)));
  for (int i = 0; i < 3; ++i) {
    const std::string n = ToString(i);
    medal_windows[i] = FindChild(kMedals[i]);
    user_time_windows[i] = FindChild("user_time_" + n);
    level_time_windows[i] = FindChild("level_time_" + n);
    best_time_windows[i] = FindChild("best_time_" + n);
  }
  level_score_text = FindChild("level_score");
  coins_text = FindChild("bonus_coins");
  time_bonus_text = FindChild("time_bonus");
  mana_bonus_text = FindChild("mana_bonus");
  best_score_text = FindChild("best_score");
  best_score_holder = FindChild("best_score_user");
  best_time_holder = FindChild("best_time_user");
  count_sound = SoundHandle("audio\\game\\score_count");
  medal_sound = SoundHandle("audio\\game\\medal_complete");
  show_sound = SoundHandle("audio\\game\\score_show");
}

CompleteScreen::~CompleteScreen() {
  // The counting sound loops, so it could play on if the screen went away in the middle of a
  // count.
  StopSound(count_sound);
  count_sound.Release();
  medal_sound.Release();
  show_sound.Release();
}

void CompleteScreen::OnBackToGame(GUIWindow*) { Close(); }

void CompleteScreen::Open() {
  GamePanel* panel = GamePanel::Instance();
  Profile* profile = Profile::current;

  stage = 0;
  const int level_score = IntOf(Property(this, "score"));
  SetNumber(level_score_text, level_score);

  // The player's time in its own triple, the level's limit in the other.
  const float user_time = FloatOf(Property(this, "user_time"));
  ShowTime(user_time_windows, user_time);
  ShowTime(level_time_windows, FloatOf(Property(this, "level_time")));

  const std::string medal = Property(this, "medal");
  for (GUIWindow* w : medal_windows)
    if (w) w->SetVisible(w->name == medal);

  coin_reward = static_cast<float>(std::max(IntOf(Property(this, "coins")), 0));
  SetNumber(coins_text, 0);
  SetNumber(time_bonus_text, 0);
  SetNumber(mana_bonus_text, 0);

  // Both shares are taken now, because stages 2 and 3 use up the panel's time and mana.
  time_bonus = Share(panel->time_limit - panel->elapsed, panel->time_limit);
  mana_bonus = Share(panel->mana, panel->mana_capacity);
  const Vec3 origin;
  // Each bonus is cut to its integer part before adding, to match the numbers shown: 10.6 and 5.7
  // add 10 + 5 = 15, not 16.
  panel->AddScore(Whole(mana_bonus) + Whole(time_bonus), &origin);
  // The real reward: none adds nothing to the collected coins.
  const Vec3 no_flight(-1000.0f, -1000.0f, 0.0f);
  panel->AddCoins(&no_flight, static_cast<int>(coin_reward), 0.0f, false);

  const int level_id = IntOf(Property(this, "level_id"));
  if (ZantoroTopScore* table = ZantoroTopScore::current) {
    // Updated before the lookup, so the best values shown take this run into account.
    table->UpdateStage(level_id, profile ? profile->name : std::u16string(), level_score, user_time);
    auto found = table->stages.find(level_id);
    if (found != table->stages.end()) {
      const StageBest& best = found->second;
      SetNumber(best_score_text, best.best_score);
      if (best_score_holder) best_score_holder->SetProperty("text", ToUtf8(best.score_holder));
      if (best_time_holder) best_time_holder->SetProperty("text", ToUtf8(best.time_holder));
      ShowTime(best_time_windows, best.best_time);
    }
  }

  if (GUIWindow* back = FindChild("back_to_game")) back->SetVisible(false);
  PlayAnimation("appear_1");
  GameMenuBase::Open();
  count_time = 0.0f;
  shown_mana_bonus = 0.0f;
  stage = 0;
  Update();

  if (profile) {
    // The panel's score has both bonuses from AddScore above, so this has to come after that call
    // and before SaveAll.
    profile->total_score = panel->score;
    profile->coins = panel->coins + static_cast<int32_t>(coin_reward);
  }
  // The starting points of the two counts: stage 2 spreads remaining_time over a second, stage 3
  // measures the drained mana against mana_at_opening.
  mana_at_opening = panel->mana;
  remaining_time = std::max(panel->time_limit - panel->elapsed, 0.0f);

  // "medal_gold" is cut after the underscore to "gold" and can give the text id "gold_bonus";
  // without an underscore the text is "no_bonus".
  const size_t cut = medal.find('_');
  const std::string kind = cut == std::string::npos ? std::string() : medal.substr(cut + 1);
  const bool bonus = !kind.empty() && Property(this, "bonus") != "false";
  if (GUIWindow* text = FindChild("medal_bonus_text"))
    text->SetProperty("text_id", bonus ? kind + "_bonus" : "no_bonus");

  if (ProfileManager::instance) ProfileManager::instance->SaveAll();
  counting_sound_on = false;

  if (panel->IsLastStage() && profile) {
    int worst = Profile::kMaxMedal;
    // The weakest medal sets the trophy's grade: medals 3, 2, 3 award grade 2, and a single 0
    // awards none.
    for (const auto& [level, value] : profile->best_medals) worst = std::min(worst, value);
    if (worst > 0) panel->AwardTrophy("complete", worst);
  }
}

bool CompleteScreen::Update() {
  if (visible) StepStage();
  return GameMenuBase::Update();
}

bool CompleteScreen::HandleInput() {
  if (visible && stage != kLastStage && InputSystem::instance) {
    const KeyStateTable& mouse = InputSystem::instance->GetTable(InputSystem::kMouse);
    if (mouse.current && mouse.previous && mouse.current[0] && !mouse.previous[0]) {
      PlayAnimation("complete");
      stage = kLastStage;
    }
  }
  return GameMenuBase::HandleInput();
}

void CompleteScreen::StepStage() {
  GamePanel* panel = GamePanel::Instance();
  const float dt = FrameTime();
  auto finished = [this](const char* clip) { return !IsPlayingAnimation(clip); };
  // Starts the next clip and moves stage on, so each following case waits for the clip that the
  // case before it started.
  auto next = [this](const char* clip) {
    PlaySound(show_sound);
    PlayAnimation(clip);
    ++stage;
  };
  auto counting = [this] {
    if (counting_sound_on) return;
    PlaySound(count_sound, true);
    counting_sound_on = true;
  };
  switch (stage) {
    case 0:
      if (finished("appear_1")) next("appear_2");
      break;
    case 1:
      if (finished("appear_2")) next("appear_3");
      break;
    case 2:
      if (!finished("appear_3")) break;
      counting();
      count_time += dt;
      // The clock runs to its limit in one second.
      panel->AddElapsedTime(remaining_time * dt);
      SetNumber(time_bonus_text, Whole(time_bonus * std::min(count_time, 1.0f)));
      // Rounding in the frame steps can leave the shown number a little short, so the full bonus
      // is written when the clock arrives. With no time left this holds in the first counting
      // frame.
      if (panel->elapsed >= panel->time_limit) {
        SetNumber(time_bonus_text, Whole(time_bonus));
        StopSound(count_sound);
        panel->DrainMana(panel->mana);
        next("appear_4");
        counting_sound_on = false;
      }
      break;
    case 3: {
      if (!finished("appear_4")) break;
      counting();
      const float d = panel->DrainMana(0.0f);
      // With 80 mana at opening, 20 still undrained and a bonus of 400 this shows (80 - 20) * 400
      // / 80 = 300.
      shown_mana_bonus = mana_at_opening > 0.0f ? (mana_at_opening - d) * mana_bonus / mana_at_opening : 0.0f;
      SetNumber(mana_bonus_text, Whole(shown_mana_bonus));
      if (d <= 0.0001f) {
        SetNumber(mana_bonus_text, Whole(mana_bonus));
        StopSound(count_sound);
        counting_sound_on = false;
        next("appear_5");
      }
      break;
    }
    case 4:
      if (finished("appear_5")) next("appear_6");
      break;
    case 5:
      if (finished("appear_6")) {
        coin_timer = kCoinSeconds;
        PlaySound(medal_sound);
        next("appear_7");
      }
      break;
    case 6: {
      coin_timer -= dt;
      // The share stays 0 until coin_timer falls below kCoinCountSeconds and reaches 1 at zero;
      // halfway, a reward of 40 shows 20.
      const float share = std::clamp((kCoinCountSeconds - coin_timer) / kCoinCountSeconds, 0.0f, 1.0f);
      SetNumber(coins_text, Whole(coin_reward * share));
      if (finished("appear_7") && coin_timer < 0.0f) {
        PlayAnimation("appear_8");
        stage = kLastStage;
      }
      break;
    }
    default:
      // A click in mid-count also leads here, so the looping sound may still be on.
      if (counting_sound_on) {
        StopSound(count_sound);
        counting_sound_on = false;
      }
      // The flask's animations back at their first frame: it shows empty; the mana it
      // stands for is spent already.
      panel->DrainMana(-1000000.0f);
      panel->mana = 0.0f;
      // The clock at its limit (also from a level won at its very start).
      panel->AddElapsedTime(panel->time_limit);
      // The full amounts again, as a click may have skipped some or all of the counts.
      SetNumber(coins_text, Whole(coin_reward));
      SetNumber(mana_bonus_text, Whole(mana_bonus));
      SetNumber(time_bonus_text, Whole(time_bonus));
      if (GUIWindow* back = FindChild("back_to_game")) back->SetVisible(true);
      break;
  }
}
