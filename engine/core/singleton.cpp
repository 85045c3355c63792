#include "engine/core/singleton.h"

#include <algorithm>
#include <list>

namespace {
// The list must exist before any static can create a singleton, so it is a
// function-local static that the first registration builds; its destructor runs the
// exit-time destruction. It is built no earlier than needed: statics are destroyed in
// the reverse order of their construction, so every static made before the first
// singleton (the platform layer's among them) is still alive while singletons die.
struct SingletonList {
  std::list<SingletoneBase*> items;
  ~SingletonList() { DestroySingletons(); }
};

SingletonList& List() {
  static SingletonList list;
  return list;
}
}  // namespace

SingletoneBase::SingletoneBase() { List().items.push_front(this); }

SingletoneBase::~SingletoneBase() = default;

void DestroySingletons() {
  auto& items = List().items;
  while (!items.empty()) {
    auto node = items.begin();
    SingletoneBase* s = *node;
    // Clear the slot first: the destructor may register new singletons at the front,
    // which this loop reaches in a later pass.
    *node = nullptr;
    delete s;
    items.erase(node);
  }
}

void MoveSingletonBefore(SingletoneBase* a, SingletoneBase* b) {
  if (a == b) return;
  auto& items = List().items;
  auto ia = std::find(items.begin(), items.end(), a);
  if (ia == items.end()) return;
  auto ib = std::find(items.begin(), items.end(), b);
  if (ib == items.end()) return;
  items.splice(ia, items, ib);
}

int SingletonCount() { return static_cast<int>(List().items.size()); }
