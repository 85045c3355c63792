// A reference to an engine object that is either the payload of a resource (which the
// reference keeps loaded) or an object made in code and shared by count.
#pragma once

#include "engine/core/resource_handle.h"
#include "engine/core/smart_pointers.h"

template <class T>
class ResourceRef {
 public:
  ResourceRef() = default;
  // An object made in code; the reference owns it (shared by count between copies).
  explicit ResourceRef(T* p) { Reset(p); }
  ResourceRef(const ResourceRef&) = default;
  ResourceRef& operator=(const ResourceRef&) = default;
  ~ResourceRef() {
    owned.Release();
    resource.Release();
  }

  void Reset(T* p) {
    owned.Reset(p);
    resource.Release();
    object = p;
  }
  // The payload of the handle's resource, which this reference keeps loaded; payload
  // reads the object from the loaded resource (the resource kinds know where it is).
  template <class Payload>
  void Assign(const ResourceHandle& handle, Payload payload) {
    owned.Release();
    resource = handle;
    object = resource ? payload(resource.Get()) : nullptr;
  }

  T* Get() const { return object; }
  T* operator->() const { return object; }
  explicit operator bool() const { return object != nullptr; }

  T* object = nullptr;
  ResourceHandle resource;
  SmartPtr<T> owned;
};
