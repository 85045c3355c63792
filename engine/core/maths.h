// Vectors, colour, 4x4 matrices (row vectors: p' = p x M, translation in row 3), boxes
// for picking, planes and the view frustum, and small numeric helpers.
#pragma once

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  Vec2() = default;
  Vec2(float x_, float y_) : x(x_), y(y_) {}

  // Together the two comparisons are the point-in-rectangle test, edges included:
  // min <= p && max >= p.
  bool operator<=(const Vec2& p) const { return x <= p.x && y <= p.y; }
  bool operator>=(const Vec2& p) const { return x >= p.x && y >= p.y; }
};

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vec3() = default;
  Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  Vec3 operator+(const Vec3& o) const { return Vec3(x + o.x, y + o.y, z + o.z); }
  Vec3 operator-(const Vec3& o) const { return Vec3(x - o.x, y - o.y, z - o.z); }
  Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }

  float Length() const;
  // A vector shorter than 0.00001 is left as it is.
  void Normalize();
};

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  Color() = default;
  Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

  Color Assign(const Color& c);
};

struct Matrix4 {
  float m[4][4];

  static const Matrix4 identity;

  constexpr Matrix4() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}  // identity

  void Translation(const Vec3& position);
  void SetScaleTranslation(const Vec3& position, const Vec3& scale);
  void SetScale(const Vec3& scale);
  void Translate(const Vec3& v);

  // out = this x other: with row vectors, this is applied first.
  Matrix4* Multiply(Matrix4* out, const Matrix4& other) const;
  Matrix4& operator*=(const Matrix4& other);

  void Transpose();
  // A matrix whose determinant is below 0.00001 in size is left as it is.
  void Invert();

  void RotateX(float angle);
  void RotateZ(float angle);
  // The transpose of the RotateX/RotateZ form: about x it turns the other way. Data
  // authored against either keeps its meaning only with these exact forms.
  void RotateAxis(const Vec3& axis, float angle);
  // Axis (r[0], r[1], r[2]), angle r[3] in radians.
  void Rotate(const float r[4]);
};

// out = p x m with the translation added and no division by w.
Vec3* TransformPoint(Vec3* out, const Vec3& p, const Matrix4& m);

struct BoundingBox {
  Vec3 min;
  Vec3 max;

  BoundingBox();  // the empty box: min = +largest float, max = -largest float
  BoundingBox(const Vec3& min_, const Vec3& max_) : min(min_), max(max_) {}

  void Extend(const Vec3& p);
};

// The segment from origin to origin + direction (direction carries the length).
struct PickSegment {
  Vec3 origin;
  Vec3 direction;
};

struct OrientedBox {
  BoundingBox local;
  Matrix4 transform;
  Matrix4 second_transform;
  BoundingBox world;
  Vec3 centre;
  Vec3 half_extents;
  Vec3 sizes;
  float radius = 0.0f;

  OrientedBox();  // a zero-sized box at the origin
  OrientedBox(const Vec3& min, const Vec3& max);

  void Set(const Vec3& min, const Vec3& max);
  void SetTransform(const Matrix4& m);

  // The world boxes overlap on all three axes; touching counts.
  bool Overlaps(const OrientedBox& other) const;
  // Separating-axis test of the segment against the world box; equality counts as meeting.
  bool IntersectsSegment(const PickSegment& segment) const;

 private:
  void UpdateDerived();
};

struct Plane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;

  virtual ~Plane() = default;
  // Stores and normalises by the length of (a, b, c) unless that is below 0.00001.
  void Set(float a_, float b_, float c_, float d_);
};

struct Frustum {
  Plane planes[6];

  virtual ~Frustum() = default;
  void SetFromMatrix(const Matrix4& projection, const Matrix4& view);
};

// value limited to the interval between the two bounds, whichever is the smaller.
float Clamp(float value, float bound1, float bound2);
// Strictly beyond min on both axes.
bool PointBeyondMin(const Vec2& min, const Vec2& p);

// n rounded to the nearer power of two, ties to the larger; 0 gives 0.
unsigned NearestPowerOfTwo(unsigned n);
// True for 0 and the powers of two up to 65536 (the texture sizes).
bool IsPowerOfTwo(int n);
