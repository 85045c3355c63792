/*
 * Keeps the ranked campaign scores and each level's best score and time, and turns a high place
 * into a trophy. A new table is seeded from the stage document and the default scores through the
 * same AddRecord and UpdateStage that later results use. Load replaces that seed with the stored
 * content, in the order Save wrote it. CheckRecords looks only at records already held, so a new
 * score has to be added before it can earn anything.
 */
#include "game/data/zantoro_top_score.h"

#include <cstdlib>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "engine/core/stream.h"
#include "engine/core/string_readers.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/data/game_logic_config.h"
#include "game/framework/profile_streams.h"

using namespace ProfileStreams;

const std::u16string ZantoroTopScore::kDefaultHolder = u"Pellomar games";
ZantoroTopScore::TrophyAward ZantoroTopScore::award_trophy;
ZantoroTopScore* ZantoroTopScore::current = nullptr;

namespace {
// The smallest stored record (a score and an empty name) and stage best (key, score, time
// and two empty names).
constexpr uint32_t kMinRecordBytes = 8;
constexpr uint32_t kMinStageBytes = 20;

// Both parts must match: another player's 1000 is not a default record, nor is a score of 1234
// under the default holder's name.
bool IsDefaultRecord(int32_t score, const std::u16string& name) {
  if (name != ZantoroTopScore::kDefaultHolder) return false;
  for (int32_t s : ZantoroTopScore::kDefaultScores)
    if (s == score) return true;
  return false;
}
}  // namespace

ZantoroTopScore::ZantoroTopScore() {
  XmlHandle stages_resource("game_config\\stages");
  // The handle lives until the constructor ends, so the document stays held while BuildDefaults
  // walks it. Without the resource only the ten default records are made.
  BuildDefaults(stages_resource ? &static_cast<cXmlResource*>(stages_resource.Get())->Document().root : nullptr);
}

ZantoroTopScore::ZantoroTopScore(XmlNode* stages_root) { BuildDefaults(stages_root); }

ZantoroTopScore::~ZantoroTopScore() {
  if (current == this) current = nullptr;
}

// Keys come from position alone: the third stage of the second location gets 1 * 1000 + 2 = 1002.
// Reordering the stage document therefore moves stored bests to other stages.
void ZantoroTopScore::BuildDefaults(XmlNode* stages_root) {
  GUITextManager* texts = GUISystem::Instance()->text_manager;
  const std::u16string expert = texts ? texts->GetText("expert") : std::u16string();
  int location = 0;
  for (XmlNode* l = stages_root ? stages_root->first_child : nullptr; l; l = l->next, ++location) {
    int stage = 0;
    for (XmlNode* s = l->first_child; s; s = s->next, ++stage) {
      XmlNode* score = s->FindAttribute("bestscore");
      // std::atoi gives 0 for text that is not a number; 0 does not beat the initial best score,
      // so such a stage starts with no score holder.
      UpdateStage(GameConfigData::LevelKey(location, stage), expert, score ? std::atoi(score->value.c_str()) : 100,
                  ReadFloatAttribute(s, "besttime", 100.0f));
    }
  }
  for (int32_t score : kDefaultScores) AddRecord(kDefaultHolder, score);
  current = this;
}

void ZantoroTopScore::Save(cStream& out) {
  TopScore::Save(out);
  WriteU32(out, static_cast<uint32_t>(records.size()));
  // Records go out in ascending order with equal scores in insertion order, and Load's inserts
  // rebuild that same order.
  for (const auto& [score, name] : records) {
    WriteI32(out, score);
    WriteWString(out, name);
  }
  WriteU32(out, static_cast<uint32_t>(stages.size()));
  for (const auto& [level, best] : stages) {
    WriteI32(out, level);
    WriteI32(out, best.best_score);
    WriteF32(out, best.best_time);
    WriteWString(out, best.score_holder);
    WriteWString(out, best.time_holder);
  }
}

bool ZantoroTopScore::Load(cStream& in) {
  // The seeded defaults go before anything is read, so after a false return the table holds only
  // what was read up to the failure.
  records.clear();
  stages.clear();
  if (!TopScore::Load(in)) return false;
  uint32_t count = 0;
  if (!ReadU32(in, count) || !CountFits(in, count, kMinRecordBytes)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t score = 0;
    std::u16string name;
    if (!ReadI32(in, score) || !ReadWString(in, name)) return false;
    records.emplace(score, std::move(name));
  }
  if (records.size() > kMaxRecords) {
    LOG_WARNING("The score table holds %zu records; the best %zu are kept", records.size(), kMaxRecords);
    while (records.size() > kMaxRecords) records.erase(records.begin());
  }
  if (!ReadU32(in, count) || !CountFits(in, count, kMinStageBytes)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t level = 0;
    StageBest best;
    if (!ReadI32(in, level) || !ReadI32(in, best.best_score) || !ReadF32(in, best.best_time) ||
        !ReadWString(in, best.score_holder) || !ReadWString(in, best.time_holder))
      return false;
    // If a level key occurs twice, the first entry stays, because emplace does not replace an
    // existing key.
    stages.emplace(level, std::move(best));
  }
  return true;
}

// With ten records held and a lowest score of 10, adding 5 puts it in front and drops it at once,
// while adding another 10 drops the older one.
void ZantoroTopScore::AddRecord(const std::u16string& name, int score) {
  // A multimap inserts after the equal keys it holds.
  records.emplace(score, name);
  while (records.size() > kMaxRecords) records.erase(records.begin());
}

void ZantoroTopScore::UpdateStage(int level, const std::u16string& name, int score, float time) {
  // Creates the entry for a level not seen before, with score 0 and time FLT_MAX. Both comparisons
  // are strict, so a tie keeps the earlier holder.
  StageBest& best = stages[level];
  if (score > best.best_score) {
    best.best_score = score;
    best.score_holder = name;
  }
  if (time < best.best_time) {
    best.best_time = time;
    best.time_holder = name;
  }
}

void ZantoroTopScore::CheckRecords(const std::u16string& name) {
  int place = 0;
  // Walking backwards starts at the highest score; among equal scores the newest comes first.
  for (auto it = records.rbegin(); it != records.rend() && place < 3; ++it, ++place) {
    // Skipped records still use up a place. If a default record leads and the player is second,
    // place is 1 and the award level is 3 - 1 = 2.
    if (it->second != name) continue;
    // The records a table starts with belong to nobody who plays.
    if (IsDefaultRecord(it->first, it->second)) continue;
    if (award_trophy) award_trophy("records", 3 - place);
    return;
  }
}
