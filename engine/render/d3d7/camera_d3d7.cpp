/*
 * Builds a camera's matrices in Update and sends them to the device in Apply, so Update has to run
 * before the first Apply and after a change to the angles, position or depth range. Each
 * projection exists twice, plain and z-biased, and Apply picks one by its flag. The shown
 * rectangle takes effect in Apply alone, through the viewport and a scaled copy of the view.
 */
#include "engine/render/d3d7/camera_d3d7.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/render/d3d7/check_result.h"
#include "engine/render/d3d7/d3d7_objects.h"

namespace {
// Maps x 0..w and y 0..h to -1..1 and z from -n..-f to 0..1.
Matrix4 OrthographicD3D(float w, float h, float n, float f) {
  Matrix4 m;
  m.m[0][0] = 2.0f / w;
  m.m[1][1] = 2.0f / h;
  m.m[2][2] = 1.0f / (n - f);
  m.m[3][0] = -1.0f;
  m.m[3][1] = -1.0f;
  // With n = 1 and f = 1000, z = -1 gives 0 and z = -1000 gives 1.
  m.m[3][2] = n / (n - f);
  m.m[3][3] = 1.0f;
  return m;
}

// Left-handed off-centre perspective of the near-plane rectangle l..r, b..t.
Matrix4 PerspectiveD3D(float l, float r, float b, float t, float n, float f) {
  Matrix4 m;
  for (auto& row : m.m)
    for (float& v : row) v = 0.0f;
  m.m[0][0] = 2.0f * n / (r - l);
  m.m[1][1] = 2.0f * n / (t - b);
  m.m[2][0] = (l + r) / (l - r);
  m.m[2][1] = (t + b) / (b - t);
  m.m[2][2] = f / (f - n);
  // Copies z into w, so the device's divide by w makes the perspective.
  m.m[2][3] = 1.0f;
  m.m[3][2] = n * f / (n - f);
  m.m[3][3] = 0.0f;
  return m;
}

D3DMATRIX* AsD3D(Matrix4* m) { return reinterpret_cast<D3DMATRIX*>(m); }
}  // namespace

Camera* CreateCameraD3D7(bool orthographic) { return new Camera_D3D7(orthographic); }

void Camera_D3D7::Update() {
  float w = width, h = height, n = z_near, f = z_far;
  if (orthographic) {
    m_proj = OrthographicD3D(w, h, n, f);
    // A far plane one unit further makes depths slightly smaller, so the same point lands nearer:
    // for n = 1 and f = 1000, a distance of 500 gives 0.4990 instead of 0.4995.
    m_proj_z_biased = OrthographicD3D(w, h, n, f + 1.0f);
    // This form maps depth to -1..1 and serves the frustum, not the device.
    projection = Matrix4();
    projection.m[0][0] = 2.0f / w;
    projection.m[1][1] = 2.0f / h;
    projection.m[2][2] = -2.0f / (f - n);
    projection.m[3][0] = -1.0f;
    projection.m[3][1] = -1.0f;
    projection.m[3][2] = -(f + n) / (f - n);
    projection.m[3][3] = 1.0f;
  } else {
    // A fixed 4:3 frustum whose vertical half-angle is fov / 3 degrees.
    float t = fov * 1.3333334f * 3.1415927f * 0.5f / 360.0f;
    // A fov of 90 gives t = 30 degrees; with n = 1, a is 0.577 and r is 0.770.
    float a = n * std::tan(t);
    float l = -4.0f * a / 3.0f, r = 4.0f * a / 3.0f;
    m_proj = PerspectiveD3D(l, r, -a, a, n, f);
    m_proj_z_biased = PerspectiveD3D(l, r, -a, a, n, f + 1.0f);
    projection = m_proj;
  }

  view = Matrix4();
  view.RotateX(angle_x);
  view.RotateZ(-angle_z);
  Matrix4 translation;
  translation.Translation(position);
  translation.Transpose();
  view *= translation;
  view.Transpose();

  // Read after the transpose; before it, these elements would be the view's third column.
  direction = Vec3(view.m[2][0], view.m[2][1], view.m[2][2]);
  direction.Normalize();
  frustum.SetFromMatrix(projection, view);
}

void Camera_D3D7::Apply(bool z_biased) {
  cApplication* application = Singletone<cApplication>::Instance();
  float cw = float(application->GetClientWidth());
  float ch = float(application->GetClientHeight());
  float sx = cw / width;
  float sy = ch / height;
  if (!custom_rect) {
    left = 0.0f;
    bottom = 0.0f;
    right = width;
    top = height;
  }
  // A client area of no size (a minimised window) has no viewport to give.
  if (cw > 0.0f && ch > 0.0f) {
    float x = left * sx, vw = (right - left) * sx;
    if (cw / ch > 1.5f) {
      // For the full rectangle in a 1920 x 1080 client, e is 240: x becomes 240 and the width
      // 1440.
      float e = (cw - ch * 4.0f / 3.0f) / 2.0f;
      x += e;
      vw -= 2.0f * e;
    }
    D3DVIEWPORT7 viewport{DWORD(x), DWORD((height - top) * sy), DWORD(vw), DWORD((top - bottom) * sy), 0.0f, 1.0f};
    m_device->SetViewport(&viewport);
  }

  // A copy, so repeated Apply calls do not pile up the sign change and scaling in view.
  Matrix4 device_view = view;
  for (int i = 0; i < 3; ++i) device_view.m[i][2] = -device_view.m[i][2];
  float kx = width / (right - left);
  float ky = height / (top - bottom);
  for (int j = 0; j < 3; ++j) {
    device_view.m[0][j] *= kx;
    device_view.m[1][j] *= ky;
  }
  // With width 800 and a rectangle from 200 to 600, kx is 2 and the offset -400, so an unrotated x
  // of 200 goes to 0 and 600 to 800.
  device_view.m[3][0] = -left * kx;
  device_view.m[3][1] = -bottom * ky;
  m_device->SetTransform(D3DTRANSFORMSTATE_VIEW, AsD3D(&device_view));

  if (z_biased)
    CheckResult(m_device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, AsD3D(&m_proj_z_biased)),
                "m_device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, m_proj_z_biased)", "Camera_D3D7", __LINE__);
  else
    CheckResult(m_device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, AsD3D(&m_proj)),
                "m_device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, m_proj)", "Camera_D3D7", __LINE__);
}
