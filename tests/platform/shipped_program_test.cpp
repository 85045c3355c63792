// The program holds the layer's hooks (null pointers) but none of its testing library: the
// symbols of the built program are read back with nm.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
std::vector<std::string> SymbolsOf(const std::string& program) {
  std::vector<std::string> symbols;
  FILE* pipe = popen(("nm -C '" + program + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return symbols;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) symbols.emplace_back(line);
  pclose(pipe);
  return symbols;
}

TEST(ShippedProgram, HoldsTheHooksButNoTestingCode) {
  std::vector<std::string> symbols = SymbolsOf(BRINDLEMARCH_EXE);
  if (symbols.empty()) GTEST_SKIP() << "nm could not read " << BRINDLEMARCH_EXE;
  int hooks = 0;
  std::vector<std::string> testing;
  for (const std::string& s : symbols) {
    if (s.find("platform::hooks::g_") != std::string::npos) ++hooks;
    if (s.find("testing") != std::string::npos) testing.push_back(s);
  }
  EXPECT_EQ(hooks, 6) << "the hook pointers of the six families";
  EXPECT_TRUE(testing.empty()) << testing.size() << " testing symbols, the first: " << testing.front();
}
}  // namespace
