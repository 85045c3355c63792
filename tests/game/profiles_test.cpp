// Player files: the list file's exact bytes, adding, selecting, renaming and removing
// players, file names that never collide, a save killed half-way, damaged list files, the
// binary encodings' bounds, and the profiles kept across two runs of the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/string_readers.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/profile.h"
#include "game/framework/profile_streams.h"
#include "support/game_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A file that can't be opened reads as empty bytes instead of an error, so a missing file shows up
// as a failed size or content comparison.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncating matters when a test replaces a longer file: leftover bytes at the end would change
// what is being tested.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the low byte first whatever the machine's own byte order, so 116 becomes 74 00 00 00 in
// hex.
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length prefix counts UTF-16 units, not bytes, and no terminator follows. "Ann" takes 4 + 3 *
// 2 = 10 bytes.
void PutWString(Bytes& b, const std::u16string& s) {
  PutU32(b, static_cast<uint32_t>(s.size()));
  for (char16_t u : s) {
    b.push_back(static_cast<uint8_t>(u & 0xFF));
    b.push_back(static_cast<uint8_t>(u >> 8));
  }
}
// Nine bytes: five characters and the version. Both must match what CoinsCreator passes to its
// base, or the list refuses the file.
Bytes ListHeader() {
  Bytes b = {'K', 'T', 'P', 'M', 'F'};
  PutU32(b, 116);
  return b;
}

// A profile with one stored field, so that tests can tell a player's data from defaults.
class CoinsProfile : public ProfileBase {
 public:
  // The profile files carry their own tag and version, separate from those of the list. With the
  // one 32-bit field a file is 5 + 4 + 4 = 13 bytes.
  CoinsProfile() : ProfileBase("KTPRF", 102) {}
  void SaveData(cStream& out) override { ProfileStreams::WriteI32(out, coins); }
  bool LoadData(cStream& in) override { return ProfileStreams::ReadI32(in, coins); }
  int32_t coins = 0;
};

// Supplies the object types the lists create, so the tests run the real list code on a minimal
// profile.
class CoinsCreator : public ProfileCreator {
 public:
  explicit CoinsCreator(std::string base) : ProfileCreator(std::move(base), "KTPMF", 116) {}
  ProfileBase* CreateProfile() override { return new CoinsProfile(); }
  TopScore* CreateTopScore() override { return new TopScore(); }
};

// Each test works in its own temporary directory. A ProfileList reads its files when it is
// constructed, so calling Open again after the earlier list is gone stands for a restart of the
// program.
class ProfileFilesTest : public ::testing::Test {
 protected:
  fs::path Data() const { return dir.path() / "base" / "usersdata"; }
  fs::path ListPath() const { return Data() / "profiles.pmf"; }
  fs::path ProfilePath(const std::u16string& name) const {
    return Data() / "profiles" / (ProfileStreams::EncodeFileName(name) + ".prf");
  }
  std::unique_ptr<ProfileList> Open() { return std::make_unique<ProfileList>(&creator); }
  // The cast holds because CoinsCreator makes no other kind of profile.
  static CoinsProfile* Coins(ProfileBase* p) { return static_cast<CoinsProfile*>(p); }
  static std::u16string CurrentName(const ProfileList& list) {
    return list.Current() ? list.Current()->name : u"(none)";
  }

  test_support::TempDir dir;
  // Must stay declared after dir: members are initialised in declaration order, and this one uses
  // dir's path.
  CoinsCreator creator{(dir.path() / "base").string()};
};

TEST_F(ProfileFilesTest, ListFilesAreByteExact) {
  auto list = Open();
  EXPECT_EQ(list->Count(), 0u);
  EXPECT_EQ(list->Current(), nullptr);
  Bytes empty = ListHeader();
  // A count of 0 and then a current name of length 0, which stands for no current profile: 9 + 4 +
  // 4 = 17 bytes. Opening a list where no file exists already writes this.
  PutU32(empty, 0);
  PutU32(empty, 0);
  ASSERT_EQ(empty.size(), 17u);
  EXPECT_EQ(ReadFile(ListPath()), empty);

  ASSERT_NE(list->Add(u"Ann"), nullptr);
  ASSERT_TRUE(list->Select(u"Ann"));
  Bytes ann = ListHeader();
  PutU32(ann, 1);
  PutWString(ann, u"Ann");
  PutWString(ann, u"Ann");
  // 9 bytes of header, 4 of count, then "Ann" twice at 10 bytes each: once as the listed name and
  // once as the current one.
  ASSERT_EQ(ann.size(), 33u);
  EXPECT_EQ(ReadFile(ListPath()), ann);
  // Each UTF-16 unit of the name becomes five decimal digits: A is 00065 and n is 00110.
  EXPECT_EQ(ReadFile(Data() / "profiles" / "000650011000110.prf").size(), 13u) << "header and coins";
  // Saves go through a temporary file that is renamed over the real one, so none may remain after
  // a finished save.
  EXPECT_FALSE(fs::exists(ListPath().string() + ".tmp"));
}

TEST_F(ProfileFilesTest, AddSelectRenameRemove) {
  {
    auto list = Open();
    for (const char16_t* name : {u"B", u"C", u"A"}) ASSERT_NE(list->Add(name), nullptr);
    EXPECT_EQ(list->Add(u"A"), nullptr) << "an existing name";
    ASSERT_TRUE(list->Select(u"C"));
    // Only changes memory. Selecting B below is what has to write it to C's file, and the last
    // part of the test reads the 7 back under the name E.
    Coins(list->Current())->coins = 7;
    ASSERT_TRUE(list->Select(u"B")) << "C's coins are saved as B becomes current";
    EXPECT_FALSE(list->Select(u"D"));
    EXPECT_EQ(CurrentName(*list), u"B");
  }
  {
    // Read back: C is not current and holds defaults until its file is read; its stored
    // coins move with it to the new name.
    auto list = Open();
    EXPECT_TRUE(list->Rename(u"C", u"E"));
    EXPECT_FALSE(fs::exists(ProfilePath(u"C")));
    ASSERT_TRUE(fs::exists(ProfilePath(u"E")));
    EXPECT_FALSE(list->Rename(u"X", u"Y")) << "a name that is not listed";
    EXPECT_FALSE(list->Rename(u"E", u"A")) << "a name that is taken";
    // Renaming to the same name succeeds, although that name is, strictly, already in the list.
    EXPECT_TRUE(list->Rename(u"E", u"E"));
    std::vector<std::u16string> names;
    for (const auto& [name, profile] : list->Profiles()) names.push_back(name);
    // Profiles come in name order, not in the order of adding, which was B, C, A. The choice of a
    // successor below depends on this.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"B", u"E"}));
  }
  auto list = Open();  // read back
  ASSERT_EQ(list->Count(), 3u);
  EXPECT_EQ(CurrentName(*list), u"B");
  ASSERT_TRUE(list->Select(u"E"));
  EXPECT_EQ(Coins(list->Current())->coins, 7);

  // The next in name order succeeds a removed current profile, else the previous one.
  ASSERT_TRUE(list->Select(u"B"));
  ASSERT_TRUE(list->Remove(u"B"));
  EXPECT_EQ(CurrentName(*list), u"E");
  EXPECT_FALSE(fs::exists(ProfilePath(u"B")));
  ASSERT_TRUE(list->Remove(u"E"));
  EXPECT_EQ(CurrentName(*list), u"A");
  ASSERT_TRUE(list->Remove(u"A"));
  EXPECT_EQ(list->Current(), nullptr);
  EXPECT_FALSE(list->Remove(u"A"));
  // With the last profile gone the file is back to the 17 bytes of an empty list.
  EXPECT_EQ(ReadFile(ListPath()).size(), 17u);
}

TEST_F(ProfileFilesTest, NamesThatRanTogetherKeepTheirOwnFiles) {
  // Without padding both names would encode to the same digits: AAA is 65 65 65, and the other is
  // 656 565. At five digits a unit they become 000650006500065 and 0065600565.
  const std::u16string aaa = u"AAA", other = u"\u0290\u0235";
  auto list = Open();
  ASSERT_NE(list->Add(aaa), nullptr);
  ASSERT_TRUE(list->Select(aaa));
  Coins(list->Current())->coins = 5;
  ASSERT_TRUE(list->Save());
  ASSERT_NE(list->Add(other), nullptr) << "adding the other name leaves AAA's file alone";
  ASSERT_TRUE(list->Select(other));
  // With a shared file this would read AAA's 5.
  EXPECT_EQ(Coins(list->Current())->coins, 0);
  EXPECT_NE(ProfilePath(aaa), ProfilePath(other));
  ASSERT_TRUE(list->Select(aaa));
  EXPECT_EQ(Coins(list->Current())->coins, 5);
  // Checks that file names hold digits only, whatever characters the player typed. A leftover
  // temporary file would fail here too, since its stem would still contain ".prf".
  for (const auto& entry : fs::directory_iterator(Data() / "profiles"))
    EXPECT_EQ(entry.path().stem().string().find_first_not_of("0123456789"), std::string::npos) << entry.path();
}

TEST_F(ProfileFilesTest, NamesAreBoundedInLength) {
  // At five digits a unit, 60 letters would need a file name of 300 characters, more than the 255
  // bytes common file systems allow. The longest accepted name, 20 units, needs 100.
  const std::u16string cyrillic60(60, u'\u0416');
  struct Case {
    std::u16string name;
    bool accepted;
  } cases[] = {
      {std::u16string(20, u'\u0416'), true}, {std::u16string(21, u'a'), false}, {cyrillic60, false}, {u"", false}};
  auto list = Open();
  ASSERT_NE(list->Add(u"Ann"), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    // Add and Rename must apply the same limits. After an accepted name the list is brought back
    // to Ann alone, so the next case starts from the same state.
    EXPECT_EQ(list->Add(c.name) != nullptr, c.accepted);
    if (c.accepted) {
      ASSERT_TRUE(list->Remove(c.name));
    }
    EXPECT_EQ(list->Rename(u"Ann", c.name), c.accepted);
    if (c.accepted) {
      ASSERT_TRUE(list->Rename(c.name, u"Ann"));
    }
  }
  EXPECT_EQ(list->Count(), 1u);
}

TEST_F(ProfileFilesTest, ASaveKilledBeforeItsRenameLeavesThePreviousFileWhole) {
  {
    auto list = Open();
    ASSERT_NE(list->Add(u"Ann"), nullptr);
    ASSERT_TRUE(list->Select(u"Ann"));
  }
  const Bytes before = ReadFile(ListPath());
  const Bytes profile_before = ReadFile(ProfilePath(u"Ann"));
  for (bool kill_in_profile : {false, true}) {
    SCOPED_TRACE(kill_in_profile ? "the profile's save" : "the list's save");
    // The save runs in a child process because SIGKILL can't be caught: no destructor or cleanup
    // gets to finish the write. The child works on the same directory, so the parent can inspect
    // what is left.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto list = Open();
      if (kill_in_profile) Coins(list->Current())->coins = 99;
      // Set only after Open, so that opening the list can't trigger it. A lambda used as a plain
      // function can't capture kill_in_profile, so the environment variable carries the choice.
      // With KILL_LIST set the first commit of any file ends the child; otherwise only a .prf file
      // does.
      ProfileFiles::before_commit_hook = [](const std::string& path) {
        if (path.find(".prf") != std::string::npos || getenv("KILL_LIST")) raise(SIGKILL);
      };
      // Set in the child only, so it doesn't carry over into the second round.
      if (!kill_in_profile) setenv("KILL_LIST", "1", 1);
      if (kill_in_profile) list->Current()->Save();
      else list->Add(u"Bob");
      // Reached only if the save finished without calling the hook; the parent then sees a normal
      // exit and the WIFSIGNALED check fails. _exit also keeps the child from running the parent's
      // test cleanup, such as that of the temporary directory.
      _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ReadFile(ListPath()), before);
    EXPECT_EQ(ReadFile(ProfilePath(u"Ann")), profile_before);
  }
  // Whatever the killed saves left beside the real files must not disturb the next opening.
  auto list = Open();
  EXPECT_EQ(list->Count(), 1u);
  EXPECT_EQ(CurrentName(*list), u"Ann");
}

TEST_F(ProfileFilesTest, ADamagedListIsKeptAsideAndReplacedByAnEmptyOne) {
  Bytes huge = ListHeader();
  // Claims about four billion names while a single one follows.
  PutU32(huge, 0xFFFFFFFFu);
  PutWString(huge, u"Ann");
  Bytes truncated = ListHeader();
  PutU32(truncated, 1);
  // Announces three units, but only one, two bytes long, follows.
  PutU32(truncated, 3);
  truncated.push_back('A');
  truncated.push_back(0);
  // Complete up to its one listed name; the current name that should close the file is absent.
  Bytes no_current = ListHeader();
  PutU32(no_current, 1);
  PutWString(no_current, u"Ann");
  Bytes other_version = {'K', 'T', 'P', 'M', 'F'};
  // A well-formed empty list except for the version, 115 instead of 116, so the version alone must
  // be enough to refuse it.
  PutU32(other_version, 115);
  PutU32(other_version, 0);
  PutU32(other_version, 0);
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {{"short", Bytes{'K', 'T', 'P', 'M', 'F', 116, 0}},
               {"huge count", huge},
               {"truncated name", truncated},
               {"no current name", no_current},
               {"another version", other_version}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the copy kept by the previous case, so the one checked below comes from this case.
    fs::remove(ListPath().string() + ".bad");
    WriteFile(ListPath(), c.bytes);
    // Has to exist before Open, which is where the damage is found and logged.
    test_support::LogCapture log;
    auto list = Open();
    EXPECT_EQ(list->Count(), 0u);
    EXPECT_EQ(ReadFile(ListPath()).size(), 17u);
    // The damaged bytes are kept unchanged, so a player's data could still be recovered from them.
    EXPECT_EQ(ReadFile(ListPath().string() + ".bad"), c.bytes);
    EXPECT_TRUE(log.Contains("profiles.pmf.bad")) << log.Text();
  }
}

TEST_F(ProfileFilesTest, RepeatedAndEmptyNamesAreDropped) {
  // An empty name would come back as the current profile, since "none" is stored empty.
  struct Case {
    const char* what;
    std::vector<std::u16string> names;
    std::u16string current;
    std::u16string read_current;
  } cases[] = {{"a repeated name", {u"Ann", u"Ann"}, u"Ann", u"Ann"},
               {"an empty name", {u"Ann", u""}, u"Bob", u"(none)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = ListHeader();
    PutU32(bytes, static_cast<uint32_t>(c.names.size()));
    for (const auto& name : c.names) PutWString(bytes, name);
    // In the second case the current name is Bob, who isn't listed, so the list must come up with
    // no current profile rather than pick the empty entry.
    PutWString(bytes, c.current);
    WriteFile(ListPath(), bytes);
    // The second opening reads whatever the first left on disk and must arrive at the same result.
    for (int run = 0; run < 2; ++run) {
      auto list = Open();
      EXPECT_EQ(list->Count(), 1u);
      EXPECT_EQ(CurrentName(*list), c.read_current) << "run " << run;
    }
  }
}

TEST_F(ProfileFilesTest, ScoreTablesAreWrittenAndADamagedFileIsKeptAside) {
  const fs::path path = Data() / "topscores.hsf";
  {
    TopScoreList tables(&creator);
    // Without a file the list starts with one default table from the creator.
    ASSERT_EQ(tables.tables.size(), 1u);
    tables.tables[0]->name = u"best";
    tables.tables[0]->score = 2.5f;
    ASSERT_TRUE(tables.Save());
  }
  // 13 bytes of header and count, then a 24-byte record. Eight of those are the four letters of
  // "best", so an empty name leaves 16 and the file of 29 bytes checked at the end.
  EXPECT_EQ(ReadFile(path).size(), 13u + 8 + 4 + 8 + 4);
  {
    TopScoreList tables(&creator);
    ASSERT_EQ(tables.tables.size(), 1u);
    EXPECT_EQ(tables.tables[0]->name, u"best");
    // Exact comparison works because 2.5 has an exact binary form.
    EXPECT_EQ(tables.tables[0]->score, 2.5f);
  }
  Bytes huge = ListHeader();
  PutU32(huge, 0xFFFFFFFFu);
  WriteFile(path, huge);
  TopScoreList tables(&creator);
  EXPECT_EQ(tables.tables.size(), 1u);
  EXPECT_EQ(tables.tables[0]->name, u"");
  EXPECT_EQ(ReadFile(path.string() + ".bad"), huge);
  EXPECT_EQ(ReadFile(path).size(), 29u);
}

// ---------------------------------------------------------------------------- encodings

TEST(ProfileStreamsTest, ContainersRoundTripAndMapsKeepTheFirstValue) {
  using namespace ProfileStreams;
  // Everything goes into one stream and is read back in the same order, so a reader that takes too
  // few or too many bytes also breaks the reads after it.
  cMemoryStream s;
  WriteVectorInt(s, {1, -2, 3});
  WriteVectorPair(s, {{4, 5}});
  WriteVectorBool(s, {true, false, true});
  WriteMapIntInt(s, {{2, 20}, {1, 10}});
  WriteMapStringBool(s, {{"b", true}, {"a", false}});
  // A hand-made map with a repeated key, and a bit stored as 7.
  WriteU32(s, 2);
  // The pairs (9, 1) and (9, 2): the first value for the key must win.
  for (int32_t v : {9, 1, 9, 2}) WriteI32(s, v);
  WriteU32(s, 1);
  // Any nonzero byte has to read as true, not just 1.
  const uint8_t seven = 7;
  s.Write(&seven, 1);
  s.Seek(0, kSeekBegin);

  std::vector<int32_t> ints;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  std::vector<bool> bits;
  std::map<int32_t, int32_t> int_map;
  std::map<std::string, bool> string_map;
  ASSERT_TRUE(ReadVectorInt(s, ints));
  ASSERT_TRUE(ReadVectorPair(s, pairs));
  ASSERT_TRUE(ReadVectorBool(s, bits));
  ASSERT_TRUE(ReadMapIntInt(s, int_map));
  ASSERT_TRUE(ReadMapStringBool(s, string_map));
  EXPECT_EQ(ints, (std::vector<int32_t>{1, -2, 3}));
  EXPECT_EQ(pairs.size(), 1u);
  EXPECT_EQ(bits, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(int_map, (std::map<int32_t, int32_t>{{1, 10}, {2, 20}}));
  EXPECT_EQ(string_map, (std::map<std::string, bool>{{"a", false}, {"b", true}}));
  // int_map still holds the entries 1 and 2 from the earlier read, so this also checks that a
  // reader replaces the old contents instead of adding to them.
  ASSERT_TRUE(ReadMapIntInt(s, int_map));
  EXPECT_EQ(int_map, (std::map<int32_t, int32_t>{{9, 1}}));
  ASSERT_TRUE(ReadVectorBool(s, bits));
  EXPECT_EQ(bits, std::vector<bool>{true});
}

TEST(ProfileStreamsTest, ACountBeyondTheBytesLeftIsRefusedBeforeAllocating) {
  using namespace ProfileStreams;
  using Reader = bool (*)(cStream&);
  const Reader readers[] = {
      [](cStream& s) {
        // Starts with an element so that a refused read must also leave the vector empty;
        // leftovers count as a failure here.
        std::vector<int32_t> v{1};
        return ReadVectorInt(s, v) || !v.empty();
      },
      [](cStream& s) {
        std::vector<std::pair<int32_t, int32_t>> v;
        return ReadVectorPair(s, v);
      },
      [](cStream& s) {
        std::vector<bool> v;
        return ReadVectorBool(s, v);
      },
      [](cStream& s) {
        std::map<int32_t, int32_t> m;
        return ReadMapIntInt(s, m);
      },
      [](cStream& s) {
        std::map<std::string, bool> m;
        return ReadMapStringBool(s, m);
      },
      [](cStream& s) {
        std::u16string t;
        return ReadWString(s, t);
      },
  };
  // 0x40000000 elements of four bytes make 2^32, which wraps to 0 in 32 bits and would slip past a
  // check that multiplies. 5 is the smallest count that exceeds the four remaining bytes even for
  // one-byte elements.
  for (uint32_t count : {0xFFFFFFFFu, 0x40000000u, 5u}) {
    for (size_t i = 0; i < std::size(readers); ++i) {
      SCOPED_TRACE(testing::Message() << "reader " << i << " count " << count);
      cMemoryStream s;
      WriteU32(s, count);
      WriteU32(s, 0);  // only four bytes follow
      s.Seek(0, kSeekBegin);
      EXPECT_FALSE(readers[i](s));
    }
  }
}

// ---------------------------------------------------------------------------- the program

class ProgramProfilesTest : public game_test::GameFixture {};

// EXPECT_EXIT runs its block in a child process, which acts as the first run; its exit codes 10,
// 12 and 11 tell which step failed. The parent keeps its old state in memory, so after its second
// Setup it can only know Ann from the files.
TEST_F(ProgramProfilesTest, ProfilesAndScoresSurviveARestart) {
  ProfileManager* manager = ProfileManager::instance;
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->profiles, nullptr);
  ASSERT_NE(manager->top_scores, nullptr);
  const std::string base = theGame::instance->user_directory;
  // Separators are unified first, since the program may build its paths with backslashes.
  std::string list_path = manager->profiles->FilePath(), base_path = base;
  std::replace(list_path.begin(), list_path.end(), '\\', '/');
  std::replace(base_path.begin(), base_path.end(), '\\', '/');
  EXPECT_TRUE(fs::exists(list_path)) << "written at the first start";
  EXPECT_EQ(list_path, base_path + "/usersdata/profiles.pmf");

  // The first run adds a player and a score, and leaves through the program's own end.
  EXPECT_EXIT(
      {
        ProfileList* list = ProfileManager::instance->profiles;
        if (!list->Add(u"Ann") || !list->Select(u"Ann")) std::exit(10);
        if (Profile::current != list->Current()) std::exit(12);
        Profile::current->coins = 321;
        ZantoroTopScore::current->AddRecord(u"Ann", 777777);
        App()->Quit();
        if (program::RunAndShutDown() != 0) std::exit(11);
        // Straight out: what survives is what the program's own end wrote.
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");

  // The second start reads what the first one left.
  manager->Setup(new GameProfileCreator(base));
  ASSERT_NE(manager->profiles->Current(), nullptr);
  EXPECT_EQ(manager->profiles->Current()->name, u"Ann");
  // Setup has to move the global pointers to the objects it has just loaded; game code reads the
  // player through them.
  ASSERT_EQ(Profile::current, manager->profiles->Current());
  EXPECT_EQ(Profile::current->coins, 321);
  ASSERT_EQ(manager->top_scores->tables.size(), 1u);
  ASSERT_EQ(ZantoroTopScore::current, manager->top_scores->tables[0]);
  auto& records = ZantoroTopScore::current->records;
  // Looked up by name because the table may hold other records, so the position isn't fixed.
  auto ann = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.second == u"Ann"; });
  ASSERT_NE(ann, records.end());
  EXPECT_EQ(ann->first, 777777);
  EXPECT_EQ(ZantoroTopScore::current->stages.size(), 55u);
  // Takes the player and the score out again and saves, so nothing from this test stays in the
  // program's files.
  ASSERT_TRUE(manager->profiles->Remove(u"Ann"));
  records.erase(ann);
  manager->SaveAll();
}
}  // namespace
