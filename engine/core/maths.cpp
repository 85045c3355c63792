/*
 * Does the arithmetic for transforms, picking and the view frustum. Points are row vectors, so a
 * matrix multiplied on the right is applied last; the rotations build their own matrix and append
 * it that way through operator*=. OrientedBox ends each change of its world box with
 * UpdateDerived, and its two tests read only the world box and those derived values. Vector
 * lengths and determinants under kTiny skip the division.
 */
#include "engine/core/maths.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {
constexpr float kTiny = 0.00001f;
}  // namespace

// ---- vectors and colour ----

float Vec3::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Vec3::Normalize() {
  float len = Length();
  if (len < kTiny) return;
  float inv = 1.0f / len;
  x *= inv;
  y *= inv;
  z *= inv;
}

Color Color::Assign(const Color& c) {
  r = c.r;
  g = c.g;
  b = c.b;
  a = c.a;
  return *this;
}

// ---- matrices ----

// Constant-initialised, so it is ready before any other file's static objects use it.
const Matrix4 Matrix4::identity{};

void Matrix4::Translation(const Vec3& position) {
  *this = identity;
  m[3][0] = position.x;
  m[3][1] = position.y;
  m[3][2] = position.z;
}

// Translation resets the whole matrix to identity, so it must run before the scale goes on the
// diagonal.
void Matrix4::SetScaleTranslation(const Vec3& position, const Vec3& scale) {
  Translation(position);
  m[0][0] = scale.x;
  m[1][1] = scale.y;
  m[2][2] = scale.z;
}

// Replaces the scale instead of adding to it: each of the first three rows is brought to length 1,
// then multiplied by its factor. Row (0, 3, 0) with factor 2 becomes (0, 2, 0); the translation
// row stays.
void Matrix4::SetScale(const Vec3& scale) {
  const float factors[3] = {scale.x, scale.y, scale.z};
  for (int i = 0; i < 3; ++i) {
    Vec3 row(m[i][0], m[i][1], m[i][2]);
    row.Normalize();
    row = row * factors[i];
    m[i][0] = row.x;
    m[i][1] = row.y;
    m[i][2] = row.z;
  }
}

void Matrix4::Translate(const Vec3& v) {
  m[3][0] += v.x;
  m[3][1] += v.y;
  m[3][2] += v.z;
}

Matrix4* Matrix4::Multiply(Matrix4* out, const Matrix4& other) const {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += m[i][k] * other.m[k][j];
      r.m[i][j] = sum;
    }
  *out = r;  // through a temporary, so out may be this or other
  return out;
}

Matrix4& Matrix4::operator*=(const Matrix4& other) {
  Multiply(this, other);
  return *this;
}

void Matrix4::Transpose() {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) std::swap(m[i][j], m[j][i]);
}

void Matrix4::Invert() {
  // Cofactor expansion; c[i][j] is the cofactor of element (i, j).
  double a[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a[i][j] = m[i][j];
  double c[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // The matrix without row i and column j; si moves on only for rows that are kept.
      double s[3][3];
      for (int r = 0, si = 0; r < 4; ++r) {
        if (r == i) continue;
        for (int k = 0, sj = 0; k < 4; ++k) {
          if (k == j) continue;
          s[si][sj++] = a[r][k];
        }
        ++si;
      }
      double minor = s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
                     s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
                     s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
      c[i][j] = ((i + j) % 2 == 0) ? minor : -minor;
    }
  double det = 0.0;
  for (int j = 0; j < 4; ++j) det += a[0][j] * c[0][j];
  // A uniform scale of 0.5 has determinant 0.125 and is inverted; one of 0.02 has 0.000008 and
  // stays unchanged.
  if (std::fabs(det) < kTiny) return;
  // Inverse = adjugate / det, the adjugate being the transposed cofactor matrix.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = static_cast<float>(c[j][i] / det);
}

// At 90 degrees (0, 1, 0) becomes (0, 0, 1). Being appended, the rotation also turns a translation
// already in the matrix about the origin.
void Matrix4::RotateX(float angle) {
  Matrix4 r;
  float c = std::cos(angle), s = std::sin(angle);
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  *this *= r;
}

void Matrix4::RotateZ(float angle) {
  Matrix4 r;
  float c = std::cos(angle), s = std::sin(angle);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  *this *= r;
}

// For axis (0, 0, 1) and 90 degrees, (1, 0, 0) becomes (0, -1, 0), while RotateZ gives (0, 1, 0).
void Matrix4::RotateAxis(const Vec3& axis, float angle) {
  Vec3 n = axis;
  n.Normalize();
  const float x = n.x, y = n.y, z = n.z;
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  Matrix4 r;
  r.m[0][0] = c + t * x * x;
  r.m[0][1] = t * x * y - s * z;
  r.m[0][2] = t * x * z + s * y;
  r.m[1][0] = t * x * y + s * z;
  r.m[1][1] = c + t * y * y;
  r.m[1][2] = t * y * z - s * x;
  r.m[2][0] = t * x * z - s * y;
  r.m[2][1] = t * y * z + s * x;
  r.m[2][2] = c + t * z * z;
  *this *= r;
}

void Matrix4::Rotate(const float r[4]) { RotateAxis(Vec3(r[0], r[1], r[2]), r[3]); }

Vec3* TransformPoint(Vec3* out, const Vec3& p, const Matrix4& m) {
  // Collected here first, so out may point at p.
  float v[3];
  for (int j = 0; j < 3; ++j) v[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
  out->x = v[0];
  out->y = v[1];
  out->z = v[2];
  return out;
}

// ---- boxes ----

BoundingBox::BoundingBox() : min(FLT_MAX, FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX, -FLT_MAX) {}

// The empty box has min above max, so the first point becomes both corners.
void BoundingBox::Extend(const Vec3& p) {
  min = Vec3(std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z));
  max = Vec3(std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z));
}

OrientedBox::OrientedBox() { Set(Vec3(), Vec3()); }

OrientedBox::OrientedBox(const Vec3& min, const Vec3& max) { Set(min, max); }

void OrientedBox::Set(const Vec3& min, const Vec3& max) {
  local = BoundingBox(min, max);
  transform = Matrix4::identity;
  second_transform = Matrix4::identity;
  world = local;
  UpdateDerived();
}

// Rebuilds world from local, not from the former world, so repeated calls do not make it grow. A
// cube of half size 1 turned 45 degrees about z gets half extents of about 1.414, 1.414 and 1.
void OrientedBox::SetTransform(const Matrix4& m) {
  transform = m;
  world = BoundingBox();
  // Bits 0, 1 and 2 pick max on x, y and z: corner 5 is max x, min y, max z.
  for (int corner = 0; corner < 8; ++corner) {
    Vec3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
           (corner & 4) ? local.max.z : local.min.z);
    Vec3 w;
    world.Extend(*TransformPoint(&w, p, transform));
  }
  UpdateDerived();
}

// Must follow each change of world. For a box from (0, 0, 0) to (4, 2, 4) the half extents are 2,
// 1, 2 and the radius is 3.
void OrientedBox::UpdateDerived() {
  Vec3 span = world.max - world.min;
  half_extents = span * 0.5f;
  sizes = Vec3(std::fabs(span.x), std::fabs(span.y), std::fabs(span.z));
  centre = world.min + half_extents;
  radius = half_extents.Length();
}

bool OrientedBox::Overlaps(const OrientedBox& other) const {
  const BoundingBox& a = world;
  const BoundingBox& b = other.world;
  return b.max.x >= a.min.x && b.max.y >= a.min.y && b.max.z >= a.min.z && b.min.x <= a.max.x && b.min.y <= a.max.y &&
         b.min.z <= a.max.z;
}

bool OrientedBox::IntersectsSegment(const PickSegment& segment) const {
  const Vec3 mid = segment.origin + segment.direction * 0.5f;
  const float h = segment.direction.Length() * 0.5f;
  Vec3 d = segment.direction;
  d.Normalize();
  const Vec3 t = centre - mid;
  const Vec3& e = half_extents;
  const Vec3 ad(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z));

  // Along each box axis, the centres must lie no further apart than both half sizes together. A
  // segment from x = 2 to x = 6 has its middle at 4; against half extent 1 at the origin, 4 > 1 +
  // 2 is a miss.
  if (std::fabs(t.x) > e.x + h * ad.x) return false;
  if (std::fabs(t.y) > e.y + h * ad.y) return false;
  if (std::fabs(t.z) > e.z + h * ad.z) return false;
  // These axes are perpendicular to the segment, which shrinks to a point on them, so only the box
  // adds to the right-hand side.
  if (std::fabs(t.y * d.z - t.z * d.y) > e.y * ad.z + e.z * ad.y) return false;
  if (std::fabs(t.z * d.x - t.x * d.z) > e.x * ad.z + e.z * ad.x) return false;
  if (std::fabs(t.x * d.y - t.y * d.x) > e.x * ad.y + e.y * ad.x) return false;
  return true;
}

// ---- plane and frustum ----

void Plane::Set(float a_, float b_, float c_, float d_) {
  a = a_;
  b = b_;
  c = c_;
  d = d_;
  float len = std::sqrt(a * a + b * b + c * c);
  if (len < kTiny) return;
  a /= len;
  b /= len;
  c /= len;
  // Scaling d too makes ax + by + cz + d a signed distance: (0, 0, 2, 6) becomes (0, 0, 1, 3).
  d /= len;
}

void Frustum::SetFromMatrix(const Matrix4& projection, const Matrix4& view) {
  Matrix4 p;
  view.Multiply(&p, projection);
  p.Transpose();
  // Rows of the transpose are the columns of view x projection.
  const float(*t)[4] = p.m;
  // Each plane is the w column plus or minus the x, y or z column, giving zero or more for points
  // inside. Plane 0 is w - x, from the clip rule x <= w; plane 1 is w + x.
  const int pick[6] = {0, 0, 1, 1, 2, 2};
  const float sign[6] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
  for (int i = 0; i < 6; ++i) {
    const float* row = t[pick[i]];
    planes[i].Set(t[3][0] + sign[i] * row[0], t[3][1] + sign[i] * row[1], t[3][2] + sign[i] * row[2],
                  t[3][3] + sign[i] * row[3]);
  }
}

// ---- numeric helpers ----

float Clamp(float value, float bound1, float bound2) {
  // Sorting the bounds lets them come in either order: Clamp(12, 10, 0) gives 10.
  float lo = bound1 < bound2 ? bound1 : bound2;
  float hi = bound1 < bound2 ? bound2 : bound1;
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

bool PointBeyondMin(const Vec2& min, const Vec2& p) { return p.x > min.x && p.y > min.y; }

unsigned NearestPowerOfTwo(unsigned n) {
  // 64-bit so that n above 2^31 does not wrap; the result is held to 2^31.
  uint64_t b = 1;
  while (b < n) b <<= 1;
  // b is the first power not below n. For 6, both 8 and 4 are 2 away and 8 wins; for 5 the
  // distances are 3 and 1, giving 4. For 0, b stays 1 and b / 2 is 0.
  uint64_t result = (b - n <= n - b / 2) ? b : b / 2;
  return result > 0x80000000u ? 0x80000000u : static_cast<unsigned>(result);
}

bool IsPowerOfTwo(int n) {
  if (n == 0) return true;
  for (int p = 1; p <= 65536; p <<= 1)
    if (n == p) return true;
  return false;
}
