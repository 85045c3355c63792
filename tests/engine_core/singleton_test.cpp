#include "engine/core/singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string>* g_deaths = nullptr;

template <int N>
struct Svc : Singletone<Svc<N>> {
  ~Svc() override {
    if (g_deaths) g_deaths->push_back("S" + std::to_string(N));
  }
};

TEST(SingletonRegistry, InstanceIsCreatedOnceAndReused) {
  Svc<100>* a = Singletone<Svc<100>>::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Singletone<Svc<100>>::Instance(), a);
}

TEST(SingletonRegistry, MoveWithUnregisteredObjectChangesNothing) {
  int before = SingletonCount();
  Svc<101>* a = Singletone<Svc<101>>::Instance();
  MoveSingletonBefore(a, a);
  MoveSingletonBefore(a, nullptr);
  MoveSingletonBefore(nullptr, a);
  EXPECT_EQ(SingletonCount(), before + 1);
}
}  // namespace
