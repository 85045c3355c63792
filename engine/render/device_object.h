// Objects that hold (or may hold) resources of the Direct3D device register here, so
// that a full device reset can ask each to give them up and to make them again.
#pragma once

#include <cstddef>
#include <vector>

class DeviceObject {
 public:
  // Joins the process-wide list (before the derived constructor's body runs).
  DeviceObject();
  // Leaves the list (after the derived destructor's body has run).
  virtual ~DeviceObject();

  DeviceObject(const DeviceObject&) = delete;
  DeviceObject& operator=(const DeviceObject&) = delete;

  // Give up the device resources; nothing by default.
  virtual void Release() {}
  // Make the device resources again; nothing by default.
  virtual void Restore() {}

 private:
  friend class DeviceObjectList;
  size_t m_slot;  // where the object sits in the list, so that leaving it costs no search
};

// Every device object, in order of registration: the list as it stood at the call, brought
// up to date by the next call rather than as objects come and go.
const std::vector<DeviceObject*>& DeviceObjects();

// Release (or Restore) on every device object in list order. The walk goes over the list
// as it was when the walk began: restoring one object may create and destroy others (a
// texture loads and unloads another while it rebuilds itself), so objects destroyed
// meanwhile are skipped and objects added meanwhile are left out.
void ReleaseDeviceObjects();
void RestoreDeviceObjects();
