// A stand-in resource kind for tests: counts its loads and unloads and keeps the bytes
// of its source, so that any type name ("texture", "sound", "form", ...) can be tested
// before its real kind exists.
#pragma once

#include <string>

#include "engine/core/memory_stream.h"
#include "engine/core/resource.h"
#include "engine/core/resource_manager.h"

namespace test_support {
template <ResourceKind Kind>
class CountingResource : public cResourceOfKind<Kind> {
 public:
  using cResourceOfKind<Kind>::cResourceOfKind;
  static cResource* Create(const std::string& name, const ResourceSource& source) {
    return new CountingResource(name, source);
  }
  bool Load() override {
    ++loads;
    cMemoryStream bytes;
    this->m_source.ReadInto(bytes);
    payload.assign(bytes.GetSize(), '\0');
    if (!payload.empty()) bytes.Read(payload.data(), static_cast<uint32_t>(payload.size()));
    return true;
  }
  bool Unload() override {
    ++unloads;
    payload.clear();
    return true;
  }
  static void RegisterAs(const std::string& type) {
    Singletone<cResourceManager>::Instance()->RegisterType(type, &Create);
  }

  static inline int loads = 0;
  static inline int unloads = 0;
  std::string payload;
};
}  // namespace test_support
