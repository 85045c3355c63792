#include "engine/render/device_object.h"

// The list is a row of slots in registration order. An object that leaves empties its slot
// (it knows where it is), and the row is closed up now and then, never during a walk: so
// joining, leaving and each step of a walk cost the same however many objects there are.
class DeviceObjectList {
 public:
  static DeviceObjectList& Get() {
    // Never destroyed: device objects die at exit with the singletons that own them, after
    // ordinary statics are gone.
    static auto* list = new DeviceObjectList;
    return *list;
  }

  void Add(DeviceObject* object) {
    object->m_slot = m_slots.size();
    m_slots.push_back(object);
    m_view_current = false;
  }

  void Remove(DeviceObject* object) {
    m_slots[object->m_slot] = nullptr;
    ++m_empty;
    m_view_current = false;
    CloseUpIfWorthwhile();
  }

  const std::vector<DeviceObject*>& View() {
    if (!m_view_current) {
      m_view.clear();
      for (DeviceObject* o : m_slots)
        if (o) m_view.push_back(o);
      m_view_current = true;
    }
    return m_view;
  }

  // Slots are neither moved nor reused while a walk runs, so slot i holds, until the walk
  // ends, the object it held when the walk began or nothing: an object made meanwhile at
  // the address of a destroyed one gets a new slot past the walk's end.
  template <class Call>
  void Walk(Call call) {
    ++m_walking;
    const size_t end = m_slots.size();
    for (size_t i = 0; i < end; ++i)
      if (DeviceObject* o = m_slots[i]) call(o);
    --m_walking;
    CloseUpIfWorthwhile();
  }

 private:
  // Once at least half the slots are empty: the moves are paid for by the leavings that
  // emptied them.
  void CloseUpIfWorthwhile() {
    if (m_walking || m_empty < 64 || m_empty * 2 < m_slots.size()) return;
    size_t kept = 0;
    for (DeviceObject* o : m_slots) {
      if (!o) continue;
      o->m_slot = kept;
      m_slots[kept++] = o;
    }
    m_slots.resize(kept);
    m_empty = 0;
  }

  std::vector<DeviceObject*> m_slots;
  size_t m_empty = 0;
  int m_walking = 0;
  std::vector<DeviceObject*> m_view;
  bool m_view_current = true;
};

DeviceObject::DeviceObject() { DeviceObjectList::Get().Add(this); }

DeviceObject::~DeviceObject() { DeviceObjectList::Get().Remove(this); }

const std::vector<DeviceObject*>& DeviceObjects() { return DeviceObjectList::Get().View(); }

void ReleaseDeviceObjects() {
  DeviceObjectList::Get().Walk([](DeviceObject* o) { o->Release(); });
}

void RestoreDeviceObjects() {
  DeviceObjectList::Get().Walk([](DeviceObject* o) { o->Restore(); });
}
