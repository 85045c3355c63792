// Every benchmark here is one of a pair measured in the same run: the engine's code path
// ("<pair>/engine") and a plain peer doing the same work with the library or the C
// runtime ("<pair>/peer"). bench_main prints, per pair, the ratio engine / peer of the
// median CPU times.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace bench {

using Body = std::function<void(benchmark::State&)>;

// Registers "<pair>/engine" and "<pair>/peer"; `bytes` (when not 0) gives both a rate.
void RegisterPair(const std::string& pair, int64_t bytes, Body engine, Body peer);

// Pairs are registered from static objects of the benchmark files.
struct PairRegistration {
  PairRegistration(const std::function<void()>& register_pairs);
};

}  // namespace bench
