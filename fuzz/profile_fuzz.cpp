// The player list files as the program reads them at start-up: the first byte chooses the
// file (even: the profile list, odd: the score tables), the rest is its contents. A file
// either reads, or is kept aside and replaced; what was read is written back and reads
// again the same.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/framework/profile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  return 0;
}

namespace {
std::vector<std::u16string> Names(const ProfileList& list) {
  std::vector<std::u16string> names;
  for (const auto& [name, profile] : list.Profiles()) names.push_back(name);
  return names;
}
std::u16string CurrentName(const ProfileList& list) { return list.Current() ? list.Current()->name : u"-"; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path base = fuzz::WorkDirectory() / "base";
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  StockProfileCreator creator(base.string());
  const bool list_file = (data[0] & 1) == 0;
  fuzz::WriteFile(base / "usersdata" / (list_file ? "profiles.pmf" : "topscores.hsf"), data + 1, size - 1);

  if (list_file) {
    std::vector<std::u16string> names;
    std::u16string current;
    {
      ProfileList list(&creator);
      // Every name stands for at least its four-byte count in the file.
      if (list.Count() * 4 > size) std::abort();
      names = Names(list);
      current = CurrentName(list);
      if (!list.Save()) std::abort();
    }
    ProfileList again(&creator);
    if (Names(again) != names || CurrentName(again) != current) std::abort();
  } else {
    std::vector<std::u16string> names;
    {
      TopScoreList tables(&creator);
      if (tables.tables.empty() || tables.tables.size() * TopScoreList::kMinTableBytes > size + 16) std::abort();
      for (TopScore* t : tables.tables) names.push_back(t->name);
      if (!tables.Save()) std::abort();
    }
    TopScoreList again(&creator);
    if (again.tables.size() != names.size()) std::abort();
    for (size_t i = 0; i < names.size(); ++i)
      if (again.tables[i]->name != names[i]) std::abort();
  }
  return 0;
}
