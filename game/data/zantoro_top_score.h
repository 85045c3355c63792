// The game's score table: the ten best campaign scores with their players, and the best
// score and best time of every level. Shared by all profiles, stored in
// "usersdata\topscores.hsf". The table built last is the current one.
#pragma once

#include <cfloat>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "game/framework/profile.h"

class XmlNode;

struct StageBest {
  float best_time = FLT_MAX;  // seconds; FLT_MAX while unset
  std::u16string time_holder;
  int32_t best_score = 0;
  std::u16string score_holder;
};

class ZantoroTopScore : public TopScore {
 public:
  static constexpr size_t kMaxRecords = 10;
  // The smallest stored table: the raw value, an empty name, the score and two empty
  // lists. A file's table count is refused when the bytes after its header cannot hold
  // that many (the product taken in 64 bits), so a hostile count fails at once; a larger
  // size would refuse tables the program writes itself.
  static constexpr uint32_t kMinTableBytes = 8 + 4 + 4 + 4 + 4;
  // The holder of the ten records a new table starts with, and their scores.
  static const std::u16string kDefaultHolder;
  static constexpr int32_t kDefaultScores[kMaxRecords] = {1000000, 500000, 100000, 50000, 10000,
                                                          5000,    1000,   500,    100,   10};

  // How a top-three place is rewarded: the game gives the level panel's trophy award
  // (kind "records", level 3 for the first place to 1 for the third). Unset, nothing is
  // awarded.
  using TrophyAward = std::function<void(const std::string& kind, int level)>;
  static TrophyAward award_trophy;

  // The table built last; null when there is none.
  static ZantoroTopScore* current;

  // The defaults: a best per stage of "game_config\stages" under the text "expert", and
  // the ten default records. Becomes the current table.
  ZantoroTopScore();
  // The same with the stages read from `stages_root` (the document element).
  explicit ZantoroTopScore(XmlNode* stages_root);
  ~ZantoroTopScore() override;

  void Save(cStream& out) override;
  // Replaces the records and the stage bests. False when the table does not read whole.
  bool Load(cStream& in) override;

  // Grants "records" for the first place among the best three that `name` holds.
  virtual void CheckRecords(const std::u16string& name);
  // Inserts after equal scores, then drops the lowest (the oldest of equal lowest ones)
  // while more than kMaxRecords are held.
  virtual void AddRecord(const std::u16string& name, int score);
  // Score and time are kept apart: a higher score, and a lower time, replace their own.
  virtual void UpdateStage(int level, const std::u16string& name, int score, float time);

  // Ascending by score; equal scores in insertion order.
  std::multimap<int32_t, std::u16string> records;
  std::map<int32_t, StageBest> stages;  // by level key

 private:
  void BuildDefaults(XmlNode* stages_root);
};
