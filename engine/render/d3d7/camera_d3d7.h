// The Direct3D 7 camera: projections in Direct3D form and the viewport, view and
// projection it sets on the device.
#pragma once

#include "engine/render/camera.h"
#include "engine/render/device_object.h"

class Camera_D3D7 : public Camera, public DeviceObject {
 public:
  explicit Camera_D3D7(bool orthographic_) : Camera(orthographic_) {}

  void Update() override;
  // The viewport (a centred 4:3 area when the client is wider than 1.5 : 1), the view and
  // the projection.
  void Apply(bool z_biased) override;

  Matrix4 m_proj;
  Matrix4 m_proj_z_biased;
};
