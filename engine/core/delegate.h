// One-argument callbacks (delegates) shared through counted holders, and the engine's
// counted and sole-owner pointers.
#pragma once

#include <list>
#include <new>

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

namespace delegate_detail {
// A pointer and a separately allocated count shared by every holder of the same object.
// The object is deleted, through its virtual destructor, with the last holder.
template <class P>
class Counted {
 public:
  Counted() = default;
  explicit Counted(P* p) : m_object(p), m_count(p ? new (std::nothrow) int(1) : nullptr) {}
  Counted(const Counted& other) : m_object(other.m_object), m_count(other.m_count) {
    if (m_count) ++*m_count;
  }
  ~Counted() { Release(); }

  // Shares other's object. Other's reference is taken before the old one is dropped, so
  // assigning a holder to itself, or from a holder that lives inside the object being
  // released, keeps the object alive.
  void Assign(const Counted& other) {
    P* object = other.m_object;
    int* count = other.m_count;
    if (count) ++*count;
    Release();
    m_object = object;
    m_count = count;
  }

  // Drops this holder's reference and empties it. The fields are cleared before the
  // object is deleted, so its destructor never sees a half-released holder.
  void Release() {
    P* object = m_object;
    int* count = m_count;
    m_object = nullptr;
    m_count = nullptr;
    if (count && --*count <= 0) {
      delete object;
      delete count;
    }
  }

  // A pointer held without a count (the count's allocation failed) is never deleted.
  void Hold(P* p) {
    if (p == m_object) return;  // keeps the one count that the holders share
    Release();
    m_object = p;
    m_count = p ? new (std::nothrow) int(1) : nullptr;
  }

  P* m_object = nullptr;
  int* m_count = nullptr;
};
}  // namespace delegate_detail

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
  delegate_detail::Counted<cDelegate<T>> m_ref;
};

// Shared counted pointer; T must have a virtual destructor.
template <class T>
class SmartPtr {
 public:
  SmartPtr() = default;
  explicit SmartPtr(T* p) : m_ref(p) {}
  SmartPtr(const SmartPtr&) = default;
  SmartPtr& operator=(const SmartPtr& other) {
    m_ref.Assign(other.m_ref);
    return *this;
  }

  // Holds p with a new count of 1 (none for null). Resetting to the object already held
  // changes nothing, so the holders never end up with two counts for one object.
  void Reset(T* p = nullptr) { m_ref.Hold(p); }
  void Release() { m_ref.Release(); }

  T* Get() const { return m_ref.m_object; }
  T* operator->() const { return m_ref.m_object; }
  T& operator*() const { return *m_ref.m_object; }
  explicit operator bool() const { return m_ref.m_object != nullptr; }
  const int* Count() const { return m_ref.m_count; }

 private:
  delegate_detail::Counted<T> m_ref;
};

// Sole owner; T must have a virtual destructor.
template <class T>
class OwnedPtr {
 public:
  OwnedPtr() = default;
  explicit OwnedPtr(T* p) : object(p) {}
  OwnedPtr(const OwnedPtr&) = delete;
  OwnedPtr& operator=(const OwnedPtr&) = delete;
  OwnedPtr(OwnedPtr&& other) noexcept : object(other.object) { other.object = nullptr; }
  OwnedPtr& operator=(OwnedPtr&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }
  ~OwnedPtr() { delete object; }

  void Reset(T* p = nullptr) {
    if (p == object) return;
    T* old = object;
    object = p;
    delete old;
  }
  T* Detach() {
    T* p = object;
    object = nullptr;
    return p;
  }

  T* Get() const { return object; }
  T* operator->() const { return object; }
  T& operator*() const { return *object; }
  explicit operator bool() const { return object != nullptr; }

 private:
  T* object = nullptr;
};
