// One-argument callbacks (delegates) shared through counted holders.
#pragma once

#include <list>

#include "engine/core/smart_pointers.h"

// A callback taking one argument of type T.
template <class T>
class cDelegate {
 public:
  // For a member delegate its object; for a free-function delegate its function.
  virtual const void* Target() const = 0;
  // For a member delegate an identity of its member function (equal for equal member
  // pointers of the same class); for a free-function delegate null.
  virtual const void* Method() const = 0;
  virtual ~cDelegate() = default;
  virtual void Invoke(T argument) = 0;
};

template <class C, class T>
class cMemberDelegate : public cDelegate<T> {
 public:
  using MethodPointer = void (C::*)(T);

  cMemberDelegate(C* target, MethodPointer member) : method(member), object(target) {}

  const void* Target() const override { return object; }
  const void* Method() const override { return Identity(method); }
  void Invoke(T argument) override { (object->*method)(static_cast<T>(argument)); }

  MethodPointer method;
  C* object;

 private:
  // Member pointers have no address of their own; equal ones share one entry here, whose
  // address serves as the method's identity. The table is never destroyed, so delegates
  // compared while singletons die at exit still find it.
  static const void* Identity(MethodPointer m) {
    static auto* known = new std::list<MethodPointer>;
    for (const MethodPointer& k : *known)
      if (k == m) return &k;
    known->push_back(m);
    return &known->back();
  }
};

template <class T>
class cStaticDelegate : public cDelegate<T> {
 public:
  using FunctionPointer = void (*)(T);

  explicit cStaticDelegate(FunctionPointer f) : function(f) {}

  const void* Target() const override { return reinterpret_cast<const void*>(function); }
  const void* Method() const override { return nullptr; }
  void Invoke(T argument) override { function(static_cast<T>(argument)); }

  FunctionPointer function;
};

// Counted holder of one heap delegate taking T.
template <class T>
class DelegateHolder {
 public:
  DelegateHolder() = default;
  explicit DelegateHolder(cDelegate<T>* d) : m_ref(d) {}
  DelegateHolder(const DelegateHolder&) = default;
  DelegateHolder& operator=(const DelegateHolder& other) {
    Assign(other);
    return *this;
  }

  void Assign(const DelegateHolder& other) { m_ref.Assign(other.m_ref); }
  void Release() { m_ref.Release(); }

  // Calls the delegate; an empty holder makes no call.
  void Invoke(T argument) const {
    if (m_ref.m_object) m_ref.m_object->Invoke(static_cast<T>(argument));
  }

  cDelegate<T>* Delegate() const { return m_ref.m_object; }
  const int* Count() const { return m_ref.m_count; }
  bool IsEmpty() const { return m_ref.m_object == nullptr; }

  // Equal when both delegates are present with the same target and method, or both empty.
  bool operator==(const DelegateHolder& other) const {
    const cDelegate<T>* a = m_ref.m_object;
    const cDelegate<T>* b = other.m_ref.m_object;
    if (!a || !b) return !a && !b;
    return a->Target() == b->Target() && a->Method() == b->Method();
  }

 private:
  pointer_detail::Counted<cDelegate<T>> m_ref;
};
