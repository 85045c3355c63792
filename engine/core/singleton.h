// Process-wide singletons: created on first use, destroyed newest first at exit.
#pragma once

#include <new>

#include "engine/core/no_copy.h"

class SingletoneBase : public NoCopy {
 public:
  SingletoneBase();
  virtual ~SingletoneBase();
};

template <class T>
class Singletone : public SingletoneBase {
 public:
  static T* instance;

  static T* Create() {
    instance = new (std::nothrow) T();
    return instance;
  }

  static T* Instance() { return instance ? instance : Create(); }
};

template <class T>
T* Singletone<T>::instance = nullptr;

// Moves b to just in front of a, so that b is destroyed immediately before a.
void MoveSingletonBefore(SingletoneBase* a, SingletoneBase* b);

// Destroys every registered singleton, front first. Runs by itself after main returns;
// exposed for tests that build a private registry scenario.
void DestroySingletons();

// Number of singletons currently registered (diagnostics and tests).
int SingletonCount();
