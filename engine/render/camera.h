// Cameras turn a rectangle of the engine's logical space into the device's viewport,
// view and projection. The camera manager hands them out as handles with reusable ids,
// rebuilds their matrices once a frame and applies one only when it differs from the one
// applied last.
#pragma once

#include <deque>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/smart_pointers.h"

class Camera {
 public:
  explicit Camera(bool orthographic_) : orthographic(orthographic_) {}
  virtual ~Camera() = default;
  // Rebuilds the projections, the view, the direction and the frustum.
  virtual void Update() = 0;
  virtual void Apply(bool z_biased) = 0;

  bool orthographic;
  float z_near = 1.0f;
  float z_far = 1000.0f;
  float fov = 90.0f;   // degrees; the projection uses fov / 3 as its vertical half-angle
  float width = 1.0f;  // size of the camera's logical space
  float height = 1.0f;
  // The shown rectangle, logical units, y up; recomputed by Apply unless custom_rect.
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  bool custom_rect = false;
  float angle_x = 0.0f;  // radians
  float angle_z = 0.0f;
  Vec3 position;
  Matrix4 projection;
  Matrix4 view;
  Vec3 direction;
  Frustum frustum;
};

// A new Camera_D3D7.
Camera* CreateCameraD3D7(bool orthographic);

class CameraHandle {
 public:
  explicit CameraHandle(Camera* camera_) : camera(camera_) {}
  virtual ~CameraHandle();
  virtual void Update();
  // Becomes the current handle, then applies the camera.
  virtual void Apply(bool z_biased);

  SmartPtr<Camera> camera;
  // The handle applied last; null at start and once that handle is gone.
  static CameraHandle* current;
};

class CameraManager {
 public:
  CameraManager();
  ~CameraManager();
  CameraManager(const CameraManager&) = delete;
  CameraManager& operator=(const CameraManager&) = delete;

  // The id given back last is used again first; the manager owns the handle.
  CameraHandle* CreateCamera(bool orthographic);
  // Nothing for null or for a handle the manager does not hold as active.
  void DestroyCamera(CameraHandle* handle);
  // Applies the handle unless it is the one applied last with the same flag.
  void SetActive(CameraHandle* handle, bool z_biased);
  // Updates every active camera in order, then forgets the applied one.
  void Update();

  std::deque<unsigned> free_ids;
  std::vector<unsigned> active_ids;
  std::vector<CameraHandle*> handles;  // by id; null for destroyed cameras
  CameraHandle* default_camera = nullptr;
  CameraHandle* applied_camera = nullptr;
  bool applied_z_biased = false;
};
