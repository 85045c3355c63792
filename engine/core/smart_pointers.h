// The engine's counted and sole-owner pointers. The count lives beside the object, so
// every holder of one object shares one count; delegate holders count the same way.
#pragma once

#include <new>

namespace pointer_detail {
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
}  // namespace pointer_detail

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
  pointer_detail::Counted<T> m_ref;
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
