// The device-object list without a device: the reset walk and what it costs as the list
// grows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "engine/render/device_object.h"

namespace {

struct Logged : DeviceObject {
  explicit Logged(int id_, std::vector<int>* log_ = nullptr) : id(id_), log(log_) {}
  void Release() override {
    if (log) log->push_back(-id);
  }
  void Restore() override {
    if (log) log->push_back(id);
    if (on_restore) on_restore();
  }
  int id;
  std::vector<int>* log;
  std::function<void()> on_restore;
};

// An object destroyed during the walk and another made at its very address meanwhile:
// neither is called, and the objects on both sides of it still are, in list order.
TEST(DeviceObjectWalk, SkipsAnObjectReplacedAtTheSameAddressDuringTheWalk) {
  std::vector<int> log;
  Logged first(1, &log);
  alignas(Logged) unsigned char storage[sizeof(Logged)];
  auto* doomed = new (storage) Logged(2, &log);
  Logged last(3, &log);
  Logged* replacement = nullptr;
  first.on_restore = [&] {
    doomed->~Logged();
    replacement = new (storage) Logged(4, &log);
  };
  RestoreDeviceObjects();
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  ASSERT_EQ(static_cast<void*>(replacement), static_cast<void*>(storage));

  // The replacement has joined the list at its end and takes part in the next walk.
  log.clear();
  first.on_restore = nullptr;
  ReleaseDeviceObjects();
  EXPECT_EQ(log, (std::vector<int>{-1, -3, -4}));
  ASSERT_GE(DeviceObjects().size(), 3u);
  EXPECT_EQ(DeviceObjects().back(), static_cast<DeviceObject*>(replacement));
  replacement->~Logged();
}

// Destroying many objects during one walk (the list is not closed up under the walk) and
// after it (it is) keeps the survivors, in order, for the walks that follow.
TEST(DeviceObjectWalk, SurvivorsKeepTheirOrderWhenMostObjectsGo) {
  std::vector<int> log;
  std::vector<std::unique_ptr<Logged>> objects;
  for (int i = 1; i <= 1000; ++i) objects.push_back(std::make_unique<Logged>(i, &log));
  // The first object's restore destroys every other odd-numbered one but itself.
  objects[0]->on_restore = [&] {
    for (size_t i = 2; i < objects.size(); i += 2) objects[i].reset();
  };
  RestoreDeviceObjects();
  std::vector<int> expected;
  for (int i = 1; i <= 1000; ++i)
    if (i == 1 || i % 2 == 0) expected.push_back(i);
  EXPECT_EQ(log, expected);

  // Now all but every tenth of the even ones go, outside any walk.
  objects[0]->on_restore = nullptr;
  for (size_t i = 1; i < objects.size(); i += 2)
    if (i % 20 != 19) objects[i].reset();
  log.clear();
  RestoreDeviceObjects();
  expected = {1};
  for (int i = 20; i <= 1000; i += 20) expected.push_back(i);
  EXPECT_EQ(log, expected);

  std::vector<DeviceObject*> listed;
  for (DeviceObject* o : DeviceObjects())
    if (dynamic_cast<Logged*>(o)) listed.push_back(o);
  std::vector<DeviceObject*> alive;
  for (auto& o : objects)
    if (o) alive.push_back(o.get());
  EXPECT_EQ(listed, alive);
}

// Registering, walking and leaving cost the same per object however long the list is: a
// hundred thousand objects, leaving from the front, from the back and during a walk, take
// a small fraction of the bound (a list searched on every leave takes well over it).
TEST(DeviceObjectWalk, ManyObjectsComeAndGoInTimeProportionalToTheirNumber) {
  constexpr int kObjects = 100000;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<Logged>> objects;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kObjects; ++i) objects.push_back(std::make_unique<Logged>(i));
    // The last object's restore ends the first half of the list.
    objects.back()->on_restore = [&] {
      for (int i = 0; i < kObjects / 2; ++i) objects[i].reset();
    };
    ReleaseDeviceObjects();
    RestoreDeviceObjects();
    if (round == 0) {
      objects.clear();  // the rest from the front
    } else {
      while (!objects.empty()) objects.pop_back();  // the rest from the back
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 5.0);
}

}  // namespace
