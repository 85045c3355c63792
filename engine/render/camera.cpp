/*
 * Hands out camera handles from a table indexed by id and forwards their updates and applies to
 * the Direct3D 7 camera inside. SetActive skips a request equal to the last one; Update clears
 * that memory, because rebuilt matrices must reach the device again.
 */
#include "engine/render/camera.h"

#include <algorithm>

CameraHandle* CameraHandle::current = nullptr;

CameraHandle::~CameraHandle() {
  if (current == this) current = nullptr;
}

void CameraHandle::Update() { camera->Update(); }

void CameraHandle::Apply(bool z_biased) {
  current = this;
  camera->Apply(z_biased);
}

CameraManager::CameraManager() { default_camera = CreateCamera(false); }

CameraManager::~CameraManager() {
  DestroyCamera(default_camera);
  free_ids.clear();
  // DestroyCamera has already taken the default camera out of active_ids, so this loop does not
  // delete it again.
  for (unsigned id : active_ids) {
    delete handles[id];
    handles[id] = nullptr;
  }
  active_ids.clear();
}

CameraHandle* CameraManager::CreateCamera(bool orthographic) {
  unsigned id;
  if (!free_ids.empty()) {
    // After ids 1 and then 0 are destroyed, the next camera gets 0.
    id = free_ids.back();
    free_ids.pop_back();
  } else {
    id = static_cast<unsigned>(handles.size());
  }
  active_ids.push_back(id);
  auto* handle = new CameraHandle(CreateCameraD3D7(orthographic));
  if (id == handles.size()) handles.push_back(handle);
  else handles[id] = handle;
  return handle;
}

void CameraManager::DestroyCamera(CameraHandle* handle) {
  if (!handle) return;
  auto slot = std::find(handles.begin(), handles.end(), handle);
  if (slot == handles.end()) return;
  unsigned id = static_cast<unsigned>(slot - handles.begin());
  auto active = std::find(active_ids.begin(), active_ids.end(), id);
  if (active == active_ids.end()) return;
  // Otherwise a new handle allocated at the same address would pass for the applied one.
  if (applied_camera == handle) applied_camera = nullptr;
  delete handle;
  handles[id] = nullptr;
  free_ids.push_back(id);
  active_ids.erase(active);
}

void CameraManager::SetActive(CameraHandle* handle, bool z_biased) {
  if (handle == applied_camera && z_biased == applied_z_biased) return;
  applied_camera = handle;
  applied_z_biased = z_biased;
  if (handle) handle->Apply(z_biased);
}

void CameraManager::Update() {
  for (unsigned id : active_ids) handles[id]->Update();
  applied_camera = nullptr;
}
