/*
 * Checks the engine's shared pointers, single-owner pointer and delegate holders by counting
 * objects that live and die. Tracked raises and lowers g_alive; the CountedPointers fixture zeroes
 * it before each test and expects zero once the test's own pointers are gone. Delegate targets
 * append text to g_calls, which the Delegates fixture empties first, so order and receiver can be
 * compared. CountedDelegate instead reports its destruction through an int that the test owns.
 */
#include "engine/core/delegate.h"
#include "engine/core/smart_pointers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
int g_alive = 0;

struct Tracked {
  Tracked() { ++g_alive; }
  // Virtual because a SmartPtr<Tracked> here also holds a Node: deletion through the base must
  // destroy next too, or the object behind it would stay counted.
  virtual ~Tracked() { --g_alive; }
};

// Holds a counted pointer to another Tracked: assigning from the inner holder into the
// outer one releases the object that owns the source.
struct Node : Tracked {
  SmartPtr<Tracked> next;
};

class CountedPointers : public ::testing::Test {
 protected:
  void SetUp() override { g_alive = 0; }
  void TearDown() override { EXPECT_EQ(g_alive, 0) << "an object leaked or died twice"; }
};

TEST_F(CountedPointers, CopiesShareOneCountAndTheLastReleaseDeletes) {
  SmartPtr<Tracked> a(new Tracked);
  ASSERT_NE(a.Count(), nullptr);
  EXPECT_EQ(*a.Count(), 1);
  {
    SmartPtr<Tracked> b(a);
    SmartPtr<Tracked> c;
    // Now a, b and c are three references on one count; leaving the block takes two of them away.
    c = b;
    EXPECT_EQ(*a.Count(), 3);
    EXPECT_EQ(a.Count(), c.Count());
    EXPECT_EQ(c.Get(), a.Get());
  }
  EXPECT_EQ(*a.Count(), 1);
  EXPECT_EQ(g_alive, 1);
  a.Release();
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_EQ(a.Count(), nullptr);
  EXPECT_EQ(g_alive, 0);
}

TEST_F(CountedPointers, NullHasNoCount) {
  SmartPtr<Tracked> empty(nullptr);
  EXPECT_EQ(empty.Count(), nullptr);
  SmartPtr<Tracked> copy(empty);
  EXPECT_EQ(copy.Count(), nullptr);
  copy.Release();
  empty = copy;
  EXPECT_FALSE(empty);
}

TEST_F(CountedPointers, SelfAssignmentKeepsTheObject) {
  SmartPtr<Tracked> a(new Tracked);
  Tracked* held = a.Get();
  SmartPtr<Tracked>& alias = a;
  // Dropping the old reference before taking the new one would bring the count from 1 to 0 and
  // delete the object being assigned.
  a = alias;
  EXPECT_EQ(a.Get(), held);
  ASSERT_NE(a.Count(), nullptr);
  EXPECT_EQ(*a.Count(), 1);
  EXPECT_EQ(g_alive, 1);
}

TEST_F(CountedPointers, AssignmentFromAHolderInsideTheReleasedObject) {
  SmartPtr<Node> outer(new Node);
  outer->next.Reset(new Tracked);
  Tracked* inner = outer->next.Get();
  SmartPtr<Tracked> keep;
  keep = outer->next;
  SmartPtr<Tracked> head(new Node);
  SmartPtr<Tracked>& source = static_cast<Node*>(head.Get())->next;
  source = keep;
  keep.Release();
  // inner had three holders: outer->next, keep and source. keep is gone already, and this destroys
  // the first Node with its next, which leaves source alone.
  outer.Release();
  // head holds the last reference to the Node whose member is the source.
  head = source;
  // The assignment destroyed the second Node and source with it, so inner survives only if its new
  // reference was taken before the old object was released.
  EXPECT_EQ(head.Get(), inner);
  ASSERT_NE(head.Count(), nullptr);
  EXPECT_EQ(*head.Count(), 1);
  EXPECT_EQ(g_alive, 1);
}

TEST_F(CountedPointers, AssigningOverTheLastReferenceDeletesTheOldObjectOnce) {
  SmartPtr<Tracked> a(new Tracked);
  SmartPtr<Tracked> b(new Tracked);
  EXPECT_EQ(g_alive, 2);
  a = b;
  EXPECT_EQ(g_alive, 1);
  EXPECT_EQ(*b.Count(), 2);
}

TEST_F(CountedPointers, ResetToTheHeldObjectKeepsItsOneCount) {
  SmartPtr<Tracked> a(new Tracked);
  SmartPtr<Tracked> b(a);
  // Resetting to the same raw pointer must not start a second count: b still uses the first, and
  // two counts would delete the object twice.
  a.Reset(a.Get());
  EXPECT_EQ(a.Count(), b.Count());
  EXPECT_EQ(*a.Count(), 2);
  a.Reset(new Tracked);
  EXPECT_EQ(*b.Count(), 1);
  EXPECT_EQ(g_alive, 2);
}

TEST_F(CountedPointers, OwnedPtrDeletesItsObject) {
  {
    OwnedPtr<Tracked> owner(new Tracked);
    EXPECT_EQ(g_alive, 1);
    OwnedPtr<Tracked> moved(std::move(owner));
    EXPECT_FALSE(owner);
    moved.Reset(new Tracked);
    EXPECT_EQ(g_alive, 1);
  }
  EXPECT_EQ(g_alive, 0);
}

// Delegates.
std::vector<std::string> g_calls;

void FreeA(int v) { g_calls.push_back("freeA " + std::to_string(v)); }
void FreeB(int v) { g_calls.push_back("freeB " + std::to_string(v)); }

// With its virtual destructor and 24 bytes, this first base takes up room and pushes the Listener
// part of Both away from offset zero.
struct Padding {
  virtual ~Padding() = default;
  char bytes[24] = {};
};
struct Listener {
  virtual ~Listener() = default;
  std::string name = "listener";
  void On(int v) { g_calls.push_back(name + " on " + std::to_string(v)); }
  void Off(int v) { g_calls.push_back(name + " off " + std::to_string(v)); }
};
// The listener part of this object does not start at its address, so a member call
// needs the this-adjustment.
struct Both : Padding, Listener {
  void Own(int v) { g_calls.push_back("both " + name + " " + std::to_string(v)); }
};

struct CountedDelegate : cDelegate<int> {
  explicit CountedDelegate(int* deaths) : deaths(deaths) {}
  ~CountedDelegate() override { ++*deaths; }
  // Each instance is its own target, so two of them differ under target-and-method equality.
  const void* Target() const override { return this; }
  const void* Method() const override { return nullptr; }
  void Invoke(int) override {}
  // Borrowed: the int must outlive the delegate, whose destructor writes to it.
  int* deaths;
};

// C is deduced from both arguments, so calling an inherited method needs C spelled out: &both with
// &Listener::On would deduce Both and Listener and not compile. Member<Listener> also converts the
// pointer to the base.
template <class C>
DelegateHolder<int> Member(C* object, void (C::*method)(int)) {
  return DelegateHolder<int>(new cMemberDelegate<C, int>(object, method));
}
DelegateHolder<int> Static(void (*function)(int)) { return DelegateHolder<int>(new cStaticDelegate<int>(function)); }

class Delegates : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
};

TEST_F(Delegates, InvokeCallsTheFunctionOrTheMemberWithTheRightObject) {
  Both both;
  both.name = "b";
  Static(&FreeA).Invoke(1);
  Member<Listener>(&both, &Listener::On).Invoke(2);
  Member<Both>(&both, &Both::Own).Invoke(3);
  DelegateHolder<int>().Invoke(4);  // empty: no call
  EXPECT_EQ(g_calls, (std::vector<std::string>{"freeA 1", "b on 2", "both b 3"}));
}

TEST_F(Delegates, EqualityIsSameTargetAndMethodOrBothEmpty) {
  Listener x, y;
  struct Case {
    const char* what;
    DelegateHolder<int> a, b;
    bool equal;
  } cases[] = {
      {"same object and method", Member(&x, &Listener::On), Member(&x, &Listener::On), true},
      {"other method", Member(&x, &Listener::On), Member(&x, &Listener::Off), false},
      {"other object", Member(&x, &Listener::On), Member(&y, &Listener::On), false},
      {"same function", Static(&FreeA), Static(&FreeA), true},
      {"other function", Static(&FreeA), Static(&FreeB), false},
      {"both empty", DelegateHolder<int>(), DelegateHolder<int>(nullptr), true},
      {"one empty", Static(&FreeA), DelegateHolder<int>(), false},
  };
  for (const Case& c : cases) {
    // Both orders are asked, so the empty holder stands on the left as well as on the right.
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    EXPECT_EQ(c.b == c.a, c.equal) << c.what;
  }
}

TEST_F(Delegates, HoldersShareTheDelegateThroughAssign) {
  int deaths = 0;
  DelegateHolder<int> first(new CountedDelegate(&deaths));
  DelegateHolder<int> second;
  second.Assign(first);
  EXPECT_EQ(second.Delegate(), first.Delegate());
  EXPECT_EQ(*first.Count(), 2);
  first.Release();
  EXPECT_TRUE(first.IsEmpty());
  EXPECT_EQ(first.Count(), nullptr);
  EXPECT_EQ(deaths, 0);
  second.Release();
  EXPECT_EQ(deaths, 1);
  second.Release();  // releasing an empty holder does nothing
  EXPECT_EQ(deaths, 1);
}

TEST_F(Delegates, AssignOverTheLastReferenceDeletesTheOldDelegateFirst) {
  int old_deaths = 0, new_deaths = 0;
  DelegateHolder<int> holder(new CountedDelegate(&old_deaths));
  DelegateHolder<int> other(new CountedDelegate(&new_deaths));
  holder.Assign(other);
  EXPECT_EQ(old_deaths, 1);
  EXPECT_EQ(new_deaths, 0);
  holder.Assign(holder);  // self-assignment keeps it
  // The two references are holder and other; self-assignment added none and dropped none, so the
  // two releases below reach zero.
  EXPECT_EQ(*holder.Count(), 2);
  other.Release();
  holder.Release();
  EXPECT_EQ(new_deaths, 1);
}

TEST_F(Delegates, RegistrationSiteLeavesTheRegistryAsSoleOwner) {
  int deaths = 0;
  std::vector<DelegateHolder<int>> registry;
  {
    DelegateHolder<int> local(new CountedDelegate(&deaths));
    // The vector's copy raises the count to 2; the end of the block destroys local, and the
    // delegate lives on until clear.
    registry.push_back(local);
    EXPECT_EQ(*local.Count(), 2);
  }
  EXPECT_EQ(*registry[0].Count(), 1);
  registry.clear();
  EXPECT_EQ(deaths, 1);
}
}  // namespace
