// The game configuration: the sample campaign as the game loads it, bad values logged and
// made safe, repeated attributes, and the reading rules of the four files.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/text.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/data/game_logic_config.h"
#include "support/game_fixture.h"
#include "support/log_capture.h"

namespace {

// The document element of an XML text.
class Xml {
 public:
  // Loads the text through a memory stream. Text that does not parse fails the expectation and is
  // printed, but the object is still built and the test runs on.
  explicit Xml(const std::string& text) {
    cMemoryStream s;
    s.Write(text.data(), static_cast<uint32_t>(text.size()));
    // The stream is rewound so that the load starts at the first byte written.
    s.Seek(0, kSeekBegin);
    EXPECT_TRUE(doc.Load(s)) << text;
  }
  // The pointer leads into the doc member, so the Xml object must outlive every read from its
  // root. That is why the tests keep their documents in named locals.
  XmlNode* Root() { return &doc.root; }

 private:
  XmlDocument doc;
};

// Pastes the attributes in unchanged. The document holds one location with one stage, which is why
// messages place it at "location 0, stage 0" and checks read locations[0].stages[0].
std::string Stage(const std::string& attributes) {
  return "<stages><location><stage " + attributes + "/></location></stages>";
}

// The baseline of good stage attributes. Each test case changes one thing in it, so it must load
// without a message. Keep the form name="value" with one space between pairs: the cutting helper
// in the bad-value test counts on it.
const char* kFullStage =
    "back=\"b\" name=\"n\" text_id=\"t\" dialog=\"d\" time=\"100\" mana=\"50\" coins_0=\"1\" coins_1=\"2\" "
    "coins_2=\"3\" coins_3=\"4\" keys_count=\"5\" ice=\"1\" tough=\"2\" stone=\"3\" music=\"m\"";

// Besides time and mana the upgrade element needs four more lists, whatever their element names,
// or the reader logs the number it found. Empty lists are accepted silently.
const char* kGoodFactors =
    "<game_factors><chip_factors chip_speed=\"400\" chip_acceleration=\"0\" chip_swap_time=\"0.2\"/>"
    "<connection_factors lightning_height=\"20\" lightning_time=\"0.3\"/>"
    "<upgrade><time upgrade_1=\"1\"/><mana upgrade_1=\"1\"/><a/><b/><c/><d/></upgrade></game_factors>";

// Five colours are the full number. The last has a blue of 51, which reads as 51 / 255 = 0.2.
const char* kGoodColors =
    "<colors><key_colors><c color=\"1 2 3\"/><c color=\"1 2 3\"/><c color=\"1 2 3\"/><c color=\"1 2 3\"/>"
    "<c color=\"255 0 51\"/></key_colors></colors>";

// Even tests that fill a GameConfigData of their own need the running game, because stage titles
// and dialog lines are looked up in its text manager.
class ConfigTest : public game_test::GameFixture {};

TEST_F(ConfigTest, TheSampleCampaignLoadsWhole) {
  GameLogicConfig* config = GameLogicConfig::Instance();
  ASSERT_NE(config, nullptr);
  ASSERT_EQ(config->locations.size(), 6u);
  // Stages per location. They add up to 55, the number checked both as the stage count and as the
  // number of different stage names.
  const std::vector<size_t> counts = {4, 6, 9, 9, 13, 14};
  EXPECT_EQ(config->StageCount(), 55);

  // Used in both directions: every line must be spoken by one of these, and at the end each of
  // them must have spoken somewhere.
  const std::set<std::string> speakers = {"hero", "old_man", "shaman", "guide", "chief"};
  // The goods without their level digit. A grant is one of these names plus one last character, so
  // "clock3" is looked up as "clock".
  const std::set<std::string> goods = {"crystals",   "scroll",           "coins",           "mana",
                                       "clock",      "linear_explosion", "point_explosion", "color_discard",
                                       "totem_time", "totem_shuffle",    "totem_discard",   "totem_explosion",
                                       "totem_bomb"};
  std::set<std::string> heard;
  // The assertions inside return from the lambda only, so a missing or empty dialog is reported
  // under its name and the remaining dialogs are still checked.
  auto check_dialog = [&](const std::string& name) {
    SCOPED_TRACE(name);
    auto found = config->dialogs.find(name);
    ASSERT_NE(found, config->dialogs.end());
    ASSERT_FALSE(found->second.lines.empty());
    for (const DialogLine& line : found->second.lines) {
      EXPECT_TRUE(speakers.count(line.hero)) << line.hero;
      EXPECT_FALSE(line.text.empty()) << "a line without its text";
      heard.insert(line.hero);
    }
  };

  std::set<std::string> levels;
  for (size_t l = 0; l < config->locations.size(); ++l) {
    const LocationInfo& location = config->locations[l];
    ASSERT_EQ(location.stages.size(), counts[l]) << "location " << l;
    ASSERT_FALSE(location.start.empty());
    EXPECT_EQ(location.start[0], "comics\\location_" + std::to_string(l) + "_page_1");
    // The first location has no minigame. The numbering therefore runs one behind the location:
    // location 3 names "minigame_2" and needs both "dialog_b_minigame_2" and "dialog_minigame_2".
    if (l == 0) {
      EXPECT_EQ(location.minigame, "");
    } else {
      EXPECT_EQ(location.minigame, "minigame_" + std::to_string(l - 1));
      check_dialog("dialog_b_" + location.minigame);
      check_dialog("dialog_" + location.minigame);
    }
    for (size_t s = 0; s < location.stages.size(); ++s) {
      const StageInfo& stage = location.stages[s];
      SCOPED_TRACE(stage.name);
      char level[32];
      // Stage numbers start at 1 and have two digits while locations start at 0 and are not
      // padded, so the first stage of location 2 is "level_2_01".
      std::snprintf(level, sizeof level, "level_%zu_%02zu", l, s + 1);
      EXPECT_EQ(stage.name, level);
      levels.insert(stage.name);
      EXPECT_EQ(stage.back, "back_" + std::to_string(l));
      EXPECT_GT(stage.time, 0.0f);
      EXPECT_GT(stage.mana, 0.0f);
      EXPECT_GT(stage.keys_count, 0) << "every level has a goal";
      EXPECT_FALSE(stage.title.empty());
      EXPECT_TRUE(stage.music == "game_theme_1" || stage.music == "game_theme_2" || stage.music == "game_theme_3");
      EXPECT_GT(stage.coins[3], stage.coins[1]);
      for (const std::string& grant : stage.enable_goods)
        EXPECT_TRUE(goods.count(grant.substr(0, grant.size() - 1))) << grant;
      check_dialog(stage.dialog);
    }
  }
  // The set merges equal names, so a smaller size would mean a repeated stage name.
  EXPECT_EQ(levels.size(), 55u);
  check_dialog("dialog_shop");
  check_dialog("dialog_66");
  // Must come after the last check_dialog call, since each call adds the speakers it meets.
  EXPECT_EQ(heard, speakers);
  EXPECT_FALSE(GUISystem::Instance()->text_manager->GetText("expert").empty());

  // The campaign grows harder: more keys and less time per key from location to location.
  for (size_t l = 1; l < config->locations.size(); ++l) {
    // Only the first stages of neighbouring locations are compared, so the difficulty may vary
    // freely inside a location.
    const StageInfo& before = config->locations[l - 1].stages.front();
    const StageInfo& now = config->locations[l].stages.front();
    EXPECT_GT(now.keys_count, before.keys_count);
    EXPECT_LT(now.time / now.keys_count, before.time / before.keys_count);
  }

  EXPECT_GT(config->chip_speed, 0.0f);
  EXPECT_GT(config->chip_swap_time, 0.0f);
  EXPECT_GT(config->lightning_height, 0.0f);
  EXPECT_EQ(config->time_upgrades.size(), 5u);
  EXPECT_EQ(config->mana_upgrades.size(), 5u);
  EXPECT_EQ(config->GetUpgradeLists().size(), 4u);
  EXPECT_EQ(config->GetKeyColors().size(), 5u);
}

// Each bad value is logged with its place and replaced; the stage stays where it was.
TEST_F(ConfigTest, BadValuesAreLoggedAndMadeSafe) {
  // One row of the table: three whole documents, of which normally one is bad, a piece of the
  // message that must be logged, and a check of what the configuration then holds.
  struct Case {
    const char* what;
    std::string stages, factors, colors;
    const char* logged;
    std::function<void(const GameConfigData&)> check;
  };
  const std::string full = kFullStage;
  // Cuts one attribute out of the baseline, up to its closing quote and the space after it. For
  // "ice" that is the eight characters of ice="1" and its space. The first match is taken, so the
  // name must occur in the baseline and must not be the tail of an earlier name.
  auto without = [&](const std::string& attribute) {
    std::string s = full;
    const size_t at = s.find(attribute + "=\"");
    s.erase(at, s.find('"', s.find('"', at) + 1) + 2 - at);
    return s;
  };
  // Cases with a bad time or mana first cut the good value, so that the attribute is not given
  // twice. The value 1e40 lies beyond the largest float, about 3.4e38, and so reads as infinity.
  const Case cases[] = {
      {"time 0", Stage(without("time") + " time=\"0\""), kGoodFactors, kGoodColors,
       "location 0, stage 0: \"time\" is 0",
       [](const GameConfigData& c) { EXPECT_EQ(c.locations[0].stages[0].time, GameConfigData::kSafeStageTime); }},
      {"mana -1", Stage(without("mana") + " mana=\"-1\""), kGoodFactors, kGoodColors, "\"mana\" is -1",
       [](const GameConfigData& c) { EXPECT_EQ(c.locations[0].stages[0].mana, GameConfigData::kSafeStageMana); }},
      // A clock of no end would never run down (and divides every share to 0).
      {"time inf", Stage(without("time") + " time=\"1e40\""), kGoodFactors, kGoodColors, "\"time\" is inf",
       [](const GameConfigData& c) { EXPECT_EQ(c.locations[0].stages[0].time, GameConfigData::kSafeStageTime); }},
      {"time missing", Stage(without("time")), kGoodFactors, kGoodColors, "stage 0: no \"time\"",
       [](const GameConfigData& c) { EXPECT_EQ(c.locations[0].stages[0].time, GameConfigData::kSafeStageTime); }},
      {"ice missing", Stage(without("ice")), kGoodFactors, kGoodColors, "no \"ice\"; 0 is used",
       [](const GameConfigData& c) { EXPECT_EQ(c.locations[0].stages[0].ice, 0); }},
      {"grant digit 7", Stage(full + " enable_goods=\"clock7\" enable_goods=\"mana2\""), kGoodFactors, kGoodColors,
       "the goods grant \"clock7\"",
       [](const GameConfigData& c) {
         // Only the bad grant is dropped. The good one after it is kept, although both come from
         // the same repeated attribute.
         EXPECT_EQ(c.locations[0].stages[0].enable_goods, std::vector<std::string>{"mana2"});
       }},
      {"minigame on the first location",
       "<stages><location minigame=\"minigame_0\"><stage " + full + "/></location></stages>", kGoodFactors, kGoodColors,
       "location 0 names the minigame \"minigame_0\"",
       [](const GameConfigData& c) { EXPECT_EQ(c.locations[0].minigame, ""); }},
      {"3 key colours", Stage(full), kGoodFactors,
       "<colors><key_colors><c color=\"10 20 30\"/><c color=\"1 2 3\"/><c/></key_colors></colors>",
       "3 key colours, not 5",
       [](const GameConfigData& c) {
         // The size is asserted first because the checks below index up to the last colour. The
         // two colours that the document lacks are filled in, and the filler is opaque.
         ASSERT_EQ(c.key_colors.size(), 5u);
         EXPECT_FLOAT_EQ(c.key_colors[0].g, 20 / 255.0f);
         EXPECT_EQ(c.key_colors[4].a, 1.0f);
       }},
      {"no key colours", Stage(full), kGoodFactors, "<colors/>", "has no \"key_colors\"",
       [](const GameConfigData& c) { EXPECT_EQ(c.key_colors.size(), 5u); }},
      {"2 upgrade lists", Stage(full),
       "<game_factors><upgrade><time/><point upgrade_1=\"7\"/></upgrade></game_factors>", kGoodColors,
       "holds 1 lists besides",
       [](const GameConfigData& c) {
         // The "point" element becomes list 0 and the other three lists are filled with zeros. The
         // attribute upgrade_1 stands at index 2, which is why level 2 reads 7. The absent mana
         // list becomes five zeros.
         ASSERT_EQ(c.upgrade_lists.size(), 4u);
         EXPECT_EQ(c.UpgradeValue(0, 2), 7.0f);
         EXPECT_EQ(c.UpgradeValue(3, 4), 0.0f);
         EXPECT_EQ(c.mana_upgrades, std::vector<float>(5, 0.0f));
       }},
      {"swap time 0", Stage(full), "<game_factors><chip_factors chip_speed=\"0\"/></game_factors>", kGoodColors,
       "\"chip_swap_time\" is 0",
       [](const GameConfigData& c) {
         // An explicit 0, an attribute left out and a whole element left out all end at the safe
         // constants. The absent swap time is logged as 0.
         EXPECT_EQ(c.chip_speed, GameConfigData::kSafeChipSpeed);
         EXPECT_EQ(c.chip_swap_time, GameConfigData::kSafeChipSwapTime);
         EXPECT_EQ(c.lightning_height, GameConfigData::kSafeLightningHeight);
         EXPECT_EQ(c.lightning_time, GameConfigData::kSafeLightningTime);
       }},
      {"sand that never settles", Stage(full),
       "<game_factors><sand_factors column_count=\"1\" max_diff=\"0\"/></game_factors>", kGoodColors,
       "\"max_diff\" is 0",
       [](const GameConfigData& c) {
         // The rejected values fall back to the same numbers the sand has when there is no factors
         // document at all.
         EXPECT_EQ(c.sand_column_count, 128);
         EXPECT_EQ(c.sand_max_diff, 0.25f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new log and a new configuration for each row, so that a message or value left by one case
    // cannot satisfy the next.
    test_support::LogCapture log;
    GameConfigData config;
    Xml stages(c.stages), factors(c.factors), colors(c.colors);
    config.ReadFactors(factors.Root(), "game_config\\game_factors");
    config.ReadStages(stages.Root(), "game_config\\stages");
    config.ReadColors(colors.Root(), "game_data\\colors");
    EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    // Both sizes are asserted before the row's check runs, since the checks index location 0 and
    // stage 0 without looking.
    ASSERT_EQ(config.locations.size(), 1u);
    ASSERT_EQ(config.locations[0].stages.size(), 1u) << "a stage is never dropped";
    c.check(config);
  }

  // The sample's own values go through unchanged and unlogged.
  test_support::LogCapture log;
  // The counterpart of the table: with three good documents the log must stay empty, which shows
  // that the messages above come from the bad values and not from the baseline.
  GameConfigData config;
  Xml stages(Stage(full)), factors(kGoodFactors), colors(kGoodColors);
  config.ReadFactors(factors.Root(), "f");
  config.ReadStages(stages.Root(), "s");
  config.ReadColors(colors.Root(), "c");
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(config.locations[0].stages[0].stone, 3);
  EXPECT_FLOAT_EQ(config.key_colors[4].b, 0.2f);
}

// A null root stands for a resource that could not be found. Every reader must accept it and leave
// lists of full length, so that code indexing five colours or four upgrade lists still finds them.
TEST_F(ConfigTest, MissingResourcesLeaveSafeDefaults) {
  test_support::LogCapture log;
  GameConfigData config;
  config.ReadFactors(nullptr, "game_config\\game_factors");
  config.ReadStages(nullptr, "game_config\\stages");
  config.ReadColors(nullptr, "game_data\\colors");
  config.ReadDialogs(nullptr, "game_config\\dialogs");
  EXPECT_TRUE(log.Contains("game_config\\stages is missing")) << log.Text();
  EXPECT_TRUE(config.locations.empty());
  EXPECT_EQ(config.key_colors.size(), 5u);
  EXPECT_EQ(config.upgrade_lists.size(), 4u);
  EXPECT_EQ(config.time_upgrades.size(), 5u);
  // The sand's own defaults.
  EXPECT_EQ(config.sand_column_count, 128);
  EXPECT_EQ(config.sand_max_diff, 0.25f);
  EXPECT_EQ(config.sand_leak_speed, 0.04f);
  EXPECT_EQ(config.sand_mass_speed, 5.0f);
  EXPECT_EQ(config.sand_col_speed, 5.0f);
  EXPECT_EQ(config.sand_size.x, 700.0f);
  EXPECT_EQ(config.sand_size.y, 30.0f);
  EXPECT_EQ(config.sand_mass, 0.03f);
  EXPECT_EQ(config.sand_dust_speed, 300.0f);
  EXPECT_EQ(config.sand_dust_acceleration, 1000.0f);
}

TEST_F(ConfigTest, ListsKeepTheFileOrder) {
  GameConfigData config;
  // The start pages are out of alphabetical order and have another attribute between them, so
  // neither sorting nor stopping at the first gap would pass. The second location has no stages.
  Xml stages(
      "<stages><location start=\"comics\\b\" other=\"x\" start=\"comics\\a\">"
      "<stage " +
      std::string(kFullStage) +
      " enable_goods=\"scroll2\" enable_goods=\"clock3\" enable_goods=\"mana2\"/>"
      "<other time=\"1\" mana=\"1\"/></location><location minigame=\"minigame_2\"/></stages>");
  // Two time elements surround the first free list, to show that they are joined into one list
  // without taking a place among the four others.
  Xml factors(
      "<game_factors><upgrade><time upgrade_1=\"1\" upgrade_2=\"2\" upgrade_3=\"3\"/><mana/>"
      "<x upgrade_2=\"9\"/><time upgrade_3=\"4\"/><y/><z/><w/></upgrade>"
      "<game_logic_factors level_position=\"512 400\"/></game_factors>");
  Xml dialogs(
      "<dialogs><dialog name=\"d\"><line hero=\"A\" text=\"nope\"/><line hero=\"B\"/></dialog>"
      "<dialog name=\"d\"><line hero=\"A\" text=\"expert\"/></dialog></dialogs>");
  config.ReadStages(stages.Root(), "s");
  config.ReadFactors(factors.Root(), "f");
  config.ReadDialogs(dialogs.Root(), "d");

  ASSERT_EQ(config.locations.size(), 2u);
  EXPECT_EQ(config.locations[0].start, (std::vector<std::string>{"comics\\b", "comics\\a"}));
  EXPECT_EQ(config.locations[0].minigame, "");
  EXPECT_EQ(config.locations[1].minigame, "minigame_2");
  ASSERT_EQ(config.locations[0].stages.size(), 2u) << "a stage's element name is free";
  EXPECT_EQ(config.locations[0].stages[0].enable_goods, (std::vector<std::string>{"scroll2", "clock3", "mana2"}));
  EXPECT_EQ(config.locations[0].stages[0].title, u"") << "a stage title is the text of text_id + \"_title\"";
  EXPECT_TRUE(config.locations[1].stages.empty());

  // Each time element adds five values, with upgrade_n at index n + 1. The first gives 0 0 1 2 3.
  // The second has only upgrade_3, so its 4 lands at 5 + 4 = 9.
  EXPECT_EQ(config.time_upgrades, (std::vector<float>{0, 0, 1, 2, 3, 0, 0, 0, 0, 4}));
  // The free lists are numbered in document order with time and mana left out, so "x" is list 0,
  // and its upgrade_2 stands at index 3.
  EXPECT_EQ(config.upgrade_lists[0], (std::vector<float>{0, 0, 0, 9, 0}));
  EXPECT_EQ(config.level_position.x, 512.0f);
  EXPECT_EQ(config.level_position.y, 400.0f);
  // Levels outside the list read 0.
  EXPECT_EQ(GameFactors::UpgradeValue(config.upgrade_lists[0], 5), 0.0f);
  EXPECT_EQ(GameFactors::UpgradeValue(config.upgrade_lists[0], -1), 0.0f);
  EXPECT_EQ(config.UpgradeValue(7, 3), 0.0f);

  // The two dialogs share a name and are merged: their lines follow each other in file order, and
  // a hero who speaks again is listed once, at the first appearance.
  ASSERT_EQ(config.dialogs.size(), 1u);
  const DialogInfo& d = config.dialogs["d"];
  EXPECT_EQ(d.heroes, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(d.lines.size(), 3u);
  // An unknown text id and a missing text attribute both give an empty line, and the line itself
  // is kept.
  EXPECT_EQ(d.lines[0].text, "");
  EXPECT_EQ(d.lines[1].text, "");
  EXPECT_EQ(d.lines[2].text, ToUtf8(GUISystem::Instance()->text_manager->GetText("expert")));
}

TEST_F(ConfigTest, AStageWithATextIdHasItsLocalizedTitle) {
  GameConfigData config;
  // The 11 characters replaced are exactly text_id="t", so the other attributes stay as they are.
  Xml stages(Stage(
      std::string(kFullStage).replace(std::string(kFullStage).find("text_id=\"t\""), 11, "text_id=\"stage_0_01\"")));
  config.ReadStages(stages.Root(), "s");
  EXPECT_EQ(config.locations[0].stages[0].title, GUISystem::Instance()->text_manager->GetText("stage_0_01_title"));
  // Needed beside the comparison above, which would also hold if both texts were empty.
  EXPECT_FALSE(config.locations[0].stages[0].title.empty());
}

}  // namespace
