#include "engine/render/device_object.h"

#include <algorithm>
#include <utility>

namespace {
// Never destroyed: device objects die at exit with the singletons that own them, after
// ordinary statics are gone.
std::vector<DeviceObject*>& List() {
  static auto* list = new std::vector<DeviceObject*>;
  return *list;
}

uint64_t g_next_serial = 1;
}  // namespace

class DeviceObjectWalk {
 public:
  template <class Call>
  static void Run(Call call) {
    // Serials tell a surviving object from a new one made at the same address.
    std::vector<std::pair<DeviceObject*, uint64_t>> snapshot;
    snapshot.reserve(List().size());
    for (DeviceObject* o : List()) snapshot.emplace_back(o, o->m_serial);
    for (auto [object, serial] : snapshot) {
      const auto& live = List();
      if (std::find(live.begin(), live.end(), object) == live.end() || object->m_serial != serial) continue;
      call(object);
    }
  }
};

DeviceObject::DeviceObject() : m_serial(g_next_serial++) { List().push_back(this); }

DeviceObject::~DeviceObject() {
  auto& list = List();
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
}

const std::vector<DeviceObject*>& DeviceObjects() { return List(); }

void ReleaseDeviceObjects() {
  DeviceObjectWalk::Run([](DeviceObject* o) { o->Release(); });
}

void RestoreDeviceObjects() {
  DeviceObjectWalk::Run([](DeviceObject* o) { o->Restore(); });
}
