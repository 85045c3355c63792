// The rotation game solved by a search of its turns, for the tests that play it.
#pragma once

#include <array>
#include <map>
#include <queue>
#include <utility>
#include <vector>

#include "game/play/campaign/minigames/mg_round.h"

namespace minigame_test {

// The shortest button sequence from the cells' chips to the solved grid.
inline std::vector<int> SolveRotation(std::array<int, 9> from) {
  const std::array<int, 9> goal = {8, 1, 2, 7, 0, 3, 6, 5, 4};
  auto turn = [](std::array<int, 9> s, int button) {
    const auto& t = MGRound::kTurns[static_cast<size_t>(button)];
    const int a = t[0].row * 3 + t[0].column, b = t[1].row * 3 + t[1].column, c = t[2].row * 3 + t[2].column;
    const int chip_a = s[a], chip_b = s[b], chip_c = s[c];
    s[b] = chip_a;
    s[c] = chip_b;
    s[a] = chip_c;
    return s;
  };
  std::map<std::array<int, 9>, std::pair<std::array<int, 9>, int>> came;
  std::queue<std::array<int, 9>> open;
  came[from] = {from, -1};
  open.push(from);
  while (!open.empty()) {
    const std::array<int, 9> s = open.front();
    open.pop();
    if (s == goal) break;
    for (int b = 0; b < 8; ++b) {
      const std::array<int, 9> n = turn(s, b);
      if (came.emplace(n, std::pair{s, b}).second) open.push(n);
    }
  }
  std::vector<int> path;
  if (!came.count(goal)) return path;
  for (std::array<int, 9> s = goal; s != from; s = came[s].first) path.insert(path.begin(), came[s].second);
  return path;
}

}  // namespace minigame_test
