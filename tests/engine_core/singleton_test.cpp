#include "engine/core/singleton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/scoped_lock.h"

namespace {
std::vector<std::string>* g_deaths = nullptr;

// A service whose death is recorded under its number.
template <int N>
struct Svc : Singletone<Svc<N>> {
  ~Svc() override {
    if (g_deaths) g_deaths->push_back("S" + std::to_string(N));
  }
};

template <int N>
Svc<N>* Use() {
  return Singletone<Svc<N>>::Instance();
}

// Records the order in which DestroySingletons destroys everything registered.
std::vector<std::string> DestroyAll() {
  std::vector<std::string> deaths;
  g_deaths = &deaths;
  DestroySingletons();
  g_deaths = nullptr;
  return deaths;
}

TEST(SingletonRegistry, InstanceIsCreatedOnceAndReused) {
  Svc<100>* a = Singletone<Svc<100>>::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Singletone<Svc<100>>::Instance(), a);
  EXPECT_EQ(Singletone<Svc<100>>::instance, a);
}

TEST(SingletonRegistry, DestroyedNewestFirstAndListEmptied) {
  Use<1>();
  Use<2>();
  Use<3>();
  EXPECT_EQ(DestroyAll(), (std::vector<std::string>{"S3", "S2", "S1"}));
  EXPECT_EQ(SingletonCount(), 0);
  // The instance pointer is not reset: nothing may reach a destroyed service.
  EXPECT_NE(Singletone<Svc<1>>::instance, nullptr);
  EXPECT_TRUE(DestroyAll().empty());  // an empty list: nothing happens
}

// A service whose constructor uses another one registers first and so dies last.
struct Inner : Singletone<Inner> {
  ~Inner() override { g_deaths->push_back("inner"); }
};
struct Outer : Singletone<Outer> {
  Outer() { Singletone<Inner>::Instance(); }
  ~Outer() override { g_deaths->push_back("outer"); }
};

TEST(SingletonRegistry, ServiceCreatedInsideAConstructorDiesFirst) {
  Singletone<Outer>::Instance();
  EXPECT_EQ(DestroyAll(), (std::vector<std::string>{"inner", "outer"}));
}

// A destructor that reaches a service not created yet creates it; it dies in the same pass.
struct LateComer : Singletone<LateComer> {
  ~LateComer() override { g_deaths->push_back("late"); }
};
struct Reacher : Singletone<Reacher> {
  ~Reacher() override {
    g_deaths->push_back("reacher");
    Singletone<LateComer>::Instance();
  }
};

TEST(SingletonRegistry, ServiceCreatedDuringDestructionIsDestroyedBeforeTheEnd) {
  Use<7>();
  Singletone<Reacher>::Instance();
  EXPECT_EQ(DestroyAll(), (std::vector<std::string>{"reacher", "late", "S7"}));
  EXPECT_EQ(SingletonCount(), 0);
}

struct MoveCase {
  const char* name;
  int a;  // index into S1..S4, created in that order
  int b;
  std::vector<std::string> deaths;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class SingletonMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SingletonMove, PutsBJustBeforeAAndKeepsTheRest) {
  SingletoneBase* s[] = {nullptr, Use<1>(), Use<2>(), Use<3>(), Use<4>()};
  const MoveCase& c = GetParam();
  MoveSingletonBefore(c.a >= 0 ? s[c.a] : nullptr, c.b >= 0 ? s[c.b] : nullptr);
  EXPECT_EQ(DestroyAll(), c.deaths);
}

INSTANTIATE_TEST_SUITE_P(Cases, SingletonMove,
                         ::testing::Values(MoveCase{"NewerBeforeOlder", 2, 4, {"S3", "S4", "S2", "S1"}},
                                           MoveCase{"OlderBeforeNewer", 3, 1, {"S4", "S1", "S3", "S2"}},
                                           MoveCase{"AlreadyInPlace", 2, 3, {"S4", "S3", "S2", "S1"}},
                                           MoveCase{"FrontBeforeBack", 1, 4, {"S3", "S2", "S4", "S1"}},
                                           MoveCase{"SameObject", 2, 2, {"S4", "S3", "S2", "S1"}},
                                           MoveCase{"NullA", -1, 2, {"S4", "S3", "S2", "S1"}},
                                           MoveCase{"NullB", 2, -1, {"S4", "S3", "S2", "S1"}}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(SingletonRegistry, MoveWithAnObjectThatIsNotRegisteredChangesNothing) {
  Use<5>();
  Use<6>();
  // Only compared, never reached: any address that no singleton has.
  int elsewhere = 0;
  auto* stranger = reinterpret_cast<SingletoneBase*>(&elsewhere);
  MoveSingletonBefore(Use<5>(), stranger);
  MoveSingletonBefore(stranger, Use<6>());
  EXPECT_EQ(DestroyAll(), (std::vector<std::string>{"S6", "S5"}));
}

// The program's start-up as far as the registry sees it: creation order, the three moves,
// then services first used during play. The exit order must be the documented one.
template <const char* Name>
struct Named : Singletone<Named<Name>> {
  ~Named() override { g_deaths->push_back(Name); }
};
#define SERVICE(id)                 \
  constexpr char id##_name[] = #id; \
  using id = Named<id##_name>
SERVICE(cConfig);
SERVICE(cLog);
SERVICE(cApplication);
SERVICE(cResourceManager);
SERVICE(cTimerManager);
SERVICE(InputSystem);
SERVICE(cRenderManager);
SERVICE(GUISystem);
SERVICE(GUIWindowFactory);
SERVICE(GUIWindowManager);
SERVICE(LanguageManager);
SERVICE(ProfileManager);
SERVICE(ParticleManager);
SERVICE(ChipManager);
SERVICE(CellManager);
SERVICE(theGame);
SERVICE(PlayService);
#undef SERVICE

constexpr char kSound[] = "cSoundSystem";
struct cSoundSystem : Singletone<cSoundSystem> {
  cSoundSystem() { Singletone<cResourceManager>::Instance(); }
  ~cSoundSystem() override { g_deaths->push_back(kSound); }
};

template <class T>
T* Get() {
  return Singletone<T>::Instance();
}

TEST(SingletonRegistry, ProgramStartUpAndMovesGiveTheDocumentedExitOrder) {
  Get<cConfig>();
  Get<cLog>();
  Get<cApplication>();
  Get<cSoundSystem>();  // creates the resource manager inside
  Get<cTimerManager>();
  Get<InputSystem>();
  Get<cRenderManager>();
  Get<GUISystem>();
  Get<GUIWindowFactory>();
  Get<GUIWindowManager>();
  Get<LanguageManager>();
  Get<ProfileManager>();
  Get<ParticleManager>();
  Get<ChipManager>();
  Get<CellManager>();
  MoveSingletonBefore(Get<CellManager>(), Get<ChipManager>());
  Get<theGame>();
  MoveSingletonBefore(Get<cResourceManager>(), Get<cSoundSystem>());
  MoveSingletonBefore(Get<ChipManager>(), Get<theGame>());
  Get<PlayService>();
  EXPECT_EQ(DestroyAll(),
            (std::vector<std::string>{"PlayService", "theGame", "ChipManager", "CellManager", "ParticleManager",
                                      "ProfileManager", "LanguageManager", "GUIWindowManager", "GUIWindowFactory",
                                      "GUISystem", "cRenderManager", "InputSystem", "cTimerManager", "cSoundSystem",
                                      "cResourceManager", "cApplication", "cLog", "cConfig"}));
}

// Destruction at exit happens by itself after main returns, newest first. A child process
// shows it: its services print their names as they die.
struct ExitA : Singletone<ExitA> {
  ~ExitA() override { std::fputs("A died\n", stderr); }
};
struct ExitB : Singletone<ExitB> {
  ~ExitB() override { std::fputs("B died, ", stderr); }
};

TEST(SingletonRegistry, ExitRunsTheDestructionAfterMain) {
  EXPECT_EXIT(
      {
        Singletone<ExitA>::Instance();
        Singletone<ExitB>::Instance();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "B died, A died");
}

TEST(ScopedLockTest, HoldsTheSectionForTheBlockAndNests) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  {
    ScopedLock outer(&cs);
    ScopedLock inner(&cs);  // recursive, like the sections it wraps
  }
  // Released: another thread can take it now.
  BOOL taken = FALSE;
  std::thread t([&] {
    taken = TryEnterCriticalSection(&cs);
    if (taken) LeaveCriticalSection(&cs);
  });
  t.join();
  EXPECT_TRUE(taken);
  DeleteCriticalSection(&cs);
}
}  // namespace
