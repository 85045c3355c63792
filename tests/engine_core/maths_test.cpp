/*
 * Checks matrices, planes, vectors, boxes and the power-of-two helpers against values worked out
 * by hand. Points are row vectors multiplied from the left, so a matrix keeps its translation in
 * row 3, and in A times B it is A that acts first; the expected matrices rest on that. The Near
 * helpers allow for rounding by kEps, while exact comparisons are used where a value must pass
 * through untouched.
 */
#include "engine/core/maths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr float kEps = 1e-5f;
constexpr float kQuarterTurn = 1.5707963267948966f;

// Elements that are not given keep the identity set by the default constructor. Indexes are not
// checked, so callers may pass at most four rows of four.
Matrix4 FromRows(std::initializer_list<std::initializer_list<float>> rows) {
  Matrix4 r;
  int i = 0;
  for (auto row : rows) {
    int j = 0;
    for (float v : row) r.m[i][j++] = v;
    ++i;
  }
  return r;
}

void ExpectMatrixNear(const Matrix4& a, const Matrix4& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], kEps) << "element " << i << "," << j;
}

void ExpectVecNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

// TransformPoint returns the address of its output, here a local, so the result is returned by
// value.
Vec3 Apply(const Matrix4& m, const Vec3& p) {
  Vec3 out;
  return *TransformPoint(&out, p, m);
}

// The two matrices do not commute, so a swapped order of multiplication shows in the result.
const Matrix4 kShearTranslate = FromRows({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 4, 5, 1}});
const Matrix4 kScaleShear = FromRows({{2, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}});

TEST(Matrix4Test, MultiplyIsThisTimesOtherInRowOrder) {
  Matrix4 ab, ba;
  EXPECT_EQ(kShearTranslate.Multiply(&ab, kScaleShear), &ab);
  kScaleShear.Multiply(&ba, kShearTranslate);
  // Row 3 shows the order: (3, 4, 5, 1) times kScaleShear gives 3*2 + 4*1 = 10, then 4, then 5*3 =
  // 15. The other way round the translation is not scaled and stays (3, 4, 5).
  ExpectMatrixNear(ab, FromRows({{4, 2, 0, 0}, {1, 1, 0, 0}, {0, 0, 3, 0}, {10, 4, 15, 1}}));
  ExpectMatrixNear(ba, FromRows({{2, 4, 0, 0}, {1, 3, 0, 0}, {0, 0, 3, 0}, {3, 4, 5, 1}}));

  Matrix4 in_place = kShearTranslate;
  in_place *= kScaleShear;
  ExpectMatrixNear(in_place, ab);
  // Output aliasing an operand still gives the product.
  Matrix4 alias = kShearTranslate;
  // Output and left operand are the same object, so no element may be overwritten while it is
  // still needed for the product.
  alias.Multiply(&alias, kScaleShear);
  ExpectMatrixNear(alias, ab);
}

TEST(Matrix4Test, InvertGivesHandComputedInverse) {
  Matrix4 m = kShearTranslate;
  m.Invert();
  // The negated translation goes through the inverted shear as well: y becomes -4 + (-3)*(-2) = 2.
  ExpectMatrixNear(m, FromRows({{1, -2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-3, 2, -5, 1}}));
  Matrix4 product;
  kShearTranslate.Multiply(&product, m);
  ExpectMatrixNear(product, Matrix4::identity);
}

// The rows of a rotation are orthonormal, so its transpose is its inverse; this tests Invert
// without numbers worked out by hand.
TEST(Matrix4Test, InvertOfRotationIsItsTranspose) {
  Matrix4 r;
  r.RotateAxis(Vec3(1, 2, 3), 0.7f);
  Matrix4 inverse = r, transpose = r;
  inverse.Invert();
  transpose.Transpose();
  ExpectMatrixNear(inverse, transpose);
}

TEST(Matrix4Test, InvertLeavesNearSingularMatrixUnchanged) {
  // Row 1 is twice row 0, so the determinant is 0 and no inverse exists.
  const Matrix4 singular = FromRows({{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  Matrix4 m = singular;
  m.Invert();
  ExpectMatrixNear(m, singular);
  Matrix4 tiny;
  // An inverse exists here, but the determinant counts as too small. Code that scales by about
  // 0.01 on all axes cannot rely on Invert.
  tiny.SetScaleTranslation(Vec3(), Vec3(0.01f, 0.01f, 0.01f));  // determinant 1e-6
  Matrix4 copy = tiny;
  copy.Invert();
  ExpectMatrixNear(copy, tiny);
}

TEST(Matrix4Test, RotationDirections) {
  // RotateZ turns x towards y, and RotateX below turns y towards z.
  Matrix4 z;
  z.RotateZ(kQuarterTurn);
  ExpectVecNear(Apply(z, Vec3(1, 0, 0)), Vec3(0, 1, 0));

  Matrix4 x;
  x.RotateX(kQuarterTurn);
  ExpectVecNear(Apply(x, Vec3(0, 1, 0)), Vec3(0, 0, 1));

  // The axis form is the transposed one: it turns the other way about the same axis.
  Matrix4 ax;
  ax.RotateAxis(Vec3(5, 0, 0), kQuarterTurn);  // the axis is normalised
  ExpectVecNear(Apply(ax, Vec3(0, 1, 0)), Vec3(0, 0, -1));
  Matrix4 az;
  az.RotateAxis(Vec3(0, 0, 1), kQuarterTurn);
  ExpectVecNear(Apply(az, Vec3(1, 0, 0)), Vec3(0, -1, 0));

  // Packed as axis x, y, z and then the angle. The axis has length 2 and must be normalised, as in
  // RotateAxis.
  const float r[4] = {0, 0, 2, kQuarterTurn};
  Matrix4 packed;
  packed.Rotate(r);
  ExpectMatrixNear(packed, az);
}

TEST(Matrix4Test, RotationIsAppliedAfterWhatTheMatrixAlreadyDoes) {
  Matrix4 m;
  m.Translation(Vec3(1, 0, 0));
  m.RotateZ(kQuarterTurn);  // translate first, then turn
  // The origin moves to (1, 0, 0) and then turns to (0, 1, 0). Turning first would leave it at (1,
  // 0, 0).
  ExpectVecNear(Apply(m, Vec3(0, 0, 0)), Vec3(0, 1, 0));
}

TEST(Matrix4Test, TranslationScaleAndTranslate) {
  Matrix4 t;
  t.Translation(Vec3(10, 20, 30));
  ExpectVecNear(Apply(t, Vec3(1, 2, 3)), Vec3(11, 22, 33));
  // Translate adds to the translation already there: 10 + 1, 20 + 1 and 30 + 1.
  t.Translate(Vec3(1, 1, 1));
  ExpectVecNear(Apply(t, Vec3(0, 0, 0)), Vec3(11, 21, 31));

  // Starts from a sheared matrix to show that SetScaleTranslation replaces the old elements
  // instead of combining with them.
  Matrix4 st = kShearTranslate;
  st.SetScaleTranslation(Vec3(7, 8, 9), Vec3(2, 3, 4));
  ExpectMatrixNear(st, FromRows({{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {7, 8, 9, 1}}));

  Matrix4 s = FromRows({{3, 0, 4, 9}, {0, 0, 0, 0}, {0, 5, 0, 0}, {1, 2, 3, 1}});
  // Row 0 is (3, 0, 4) with length 5: it becomes (0.6, 0, 0.8), and times 2 gives (1.2, 0, 1.6).
  // Row 1 has length 0, and normalising it would divide by zero.
  s.SetScale(Vec3(2, 7, 3));
  // Rows are normalised then scaled; a zero row stays; column 3 and row 3 are kept.
  ExpectMatrixNear(s, FromRows({{1.2f, 0, 1.6f, 9}, {0, 0, 0, 0}, {0, 3, 0, 0}, {1, 2, 3, 1}}));
}

TEST(Matrix4Test, IdentityIsReadyForStaticUse) {
  ExpectMatrixNear(Matrix4(), Matrix4::identity);
  EXPECT_EQ(Matrix4::identity.m[3][3], 1.0f);
  EXPECT_EQ(Matrix4::identity.m[3][0], 0.0f);
}

TEST(FrustumTest, PlanesComeFromViewTimesProjection) {
  Matrix4 view, projection;
  view.Translation(Vec3(0, 0, 5));
  projection.SetScaleTranslation(Vec3(), Vec3(2, 2, 2));
  Frustum f;
  // Projection is the first argument, though the view acts first: z becomes 2(z + 5) = 2z + 10.
  // The fifth plane is 1 - (2z + 10) = -2z - 9, normalised to -z - 4.5. The opposite product would
  // give 2z + 5 and a d of -2.
  f.SetFromMatrix(projection, view);
  const float expected[6][4] = {{-1, 0, 0, 0.5f}, {1, 0, 0, 0.5f},   {0, 1, 0, 0.5f},
                                {0, -1, 0, 0.5f}, {0, 0, -1, -4.5f}, {0, 0, 1, 5.5f}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(f.planes[i].a, expected[i][0], kEps);
    EXPECT_NEAR(f.planes[i].b, expected[i][1], kEps);
    EXPECT_NEAR(f.planes[i].c, expected[i][2], kEps);
    EXPECT_NEAR(f.planes[i].d, expected[i][3], kEps);
  }
}

TEST(PlaneTest, SetNormalisesUnlessTooShort) {
  Plane p;
  // The normal (0, 3, 4) has length 5 and d is divided with it, 10 / 5 = 2; scaling the normal
  // alone would move the plane.
  p.Set(0, 3, 4, 10);
  EXPECT_NEAR(p.b, 0.6f, kEps);
  EXPECT_NEAR(p.c, 0.8f, kEps);
  EXPECT_NEAR(p.d, 2.0f, kEps);
  p.Set(0, 0, 0.000001f, 7);
  EXPECT_EQ(p.c, 0.000001f);
  EXPECT_EQ(p.d, 7.0f);
}

TEST(VectorTest, NormalizeLengthAndArithmetic) {
  Vec3 tiny(0, 0, 0.000001f);
  tiny.Normalize();
  EXPECT_EQ(tiny.z, 0.000001f);
  Vec3 v(3, 0, 4);
  EXPECT_FLOAT_EQ(v.Length(), 5.0f);
  v.Normalize();
  ExpectVecNear(v, Vec3(0.6f, 0, 0.8f));
  ExpectVecNear(Vec3(1, 2, 3) - Vec3(3, 2, 1), Vec3(-2, 0, 2));
  ExpectVecNear((Vec3(1, 2, 3) + Vec3(1, 1, 1)) * 2.0f, Vec3(4, 6, 8));

  // min <= p && max >= p is the rectangle test with edges; PointBeyondMin is strict.
  const Vec2 lo(0, 0), hi(10, 5);
  // Each operator needs both coordinates to hold: (0, 5) lies on two edges and counts as inside,
  // while (-1, 2) fails on x alone.
  EXPECT_TRUE(lo <= Vec2(0, 5) && hi >= Vec2(0, 5));
  EXPECT_FALSE(lo <= Vec2(-1, 2) && hi >= Vec2(-1, 2));
  // x equals the minimum, so the strict test fails although y is beyond it.
  EXPECT_FALSE(PointBeyondMin(lo, Vec2(0, 3)));
  EXPECT_TRUE(PointBeyondMin(lo, Vec2(0.5f, 3)));

  Color c;
  Color copy = c.Assign(Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(c.b, 0.3f);
  EXPECT_EQ(copy.a, 0.4f);
}

TEST(ClampTest, EitherBoundOrder) {
  struct Case {
    float value, b1, b2, expected;
  };
  const Case cases[] = {{5, 10, 0, 5}, {5, 0, 10, 5}, {-1, 10, 0, 0}, {11, 0, 10, 10}, {3, 3, 3, 3}};
  for (const Case& c : cases) EXPECT_EQ(Clamp(c.value, c.b1, c.b2), c.expected) << c.value;
}

TEST(BoundingBoxTest, EmptyBoxExtends) {
  BoundingBox b;
  // An empty box is inside out, with min at the largest float and max at the lowest, so the first
  // Extend replaces both.
  EXPECT_EQ(b.min.x, 3.4028235e38f);
  EXPECT_EQ(b.max.y, -3.4028235e38f);
  b.Extend(Vec3(1, -2, 3));
  b.Extend(Vec3(-1, 5, 0));
  ExpectVecNear(b.min, Vec3(-1, -2, 0));
  ExpectVecNear(b.max, Vec3(1, 5, 3));
}

TEST(OrientedBoxTest, DerivedValuesWithoutAndWithTransform) {
  OrientedBox box(Vec3(0, 0, 0), Vec3(2, 4, 6));
  ExpectVecNear(box.centre, Vec3(1, 2, 3));
  ExpectVecNear(box.half_extents, Vec3(1, 2, 3));
  ExpectVecNear(box.sizes, Vec3(2, 4, 6));
  // The radius is the length of the half extents: 1 + 4 + 9 = 14 under the root.
  EXPECT_NEAR(box.radius, std::sqrt(14.0f), kEps);

  Matrix4 m;
  m.RotateZ(kQuarterTurn);  // (x, y) -> (-y, x)
  m.Translate(Vec3(10, 0, 0));
  box.SetTransform(m);
  // World x comes from -y, so 0..4 turns into -4..0 and then 6..10 after the move; world y comes
  // from x, 0..2. Centre and sizes follow this world box, while local keeps the original corners.
  ExpectVecNear(box.world.min, Vec3(6, 0, 0));
  ExpectVecNear(box.world.max, Vec3(10, 2, 6));
  ExpectVecNear(box.centre, Vec3(8, 1, 3));
  ExpectVecNear(box.sizes, Vec3(4, 2, 6));
  ExpectVecNear(box.local.max, Vec3(2, 4, 6));

  box.second_transform.Translation(Vec3(1, 1, 1));
  OrientedBox copy = box;
  EXPECT_EQ(copy.second_transform.m[3][0], 1.0f);
  // Set puts both transforms back to the identity, so a transform has to be given after Set, not
  // before.
  copy.Set(Vec3(0, 0, 0), Vec3(1, 1, 1));
  ExpectMatrixNear(copy.transform, Matrix4::identity);
  ExpectMatrixNear(copy.second_transform, Matrix4::identity);
}

TEST(OrientedBoxTest, OverlapCountsTouchingFaces) {
  OrientedBox a(Vec3(0, 0, 0), Vec3(1, 1, 1));
  // These boxes share only the face x = 1, which counts as overlap; the gap of 0.01 below does
  // not.
  EXPECT_TRUE(a.Overlaps(OrientedBox(Vec3(1, 0, 0), Vec3(2, 1, 1))));
  EXPECT_TRUE(a.Overlaps(OrientedBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(3, 3, 3))));
  EXPECT_FALSE(a.Overlaps(OrientedBox(Vec3(1.01f, 0, 0), Vec3(2, 1, 1))));
  EXPECT_FALSE(a.Overlaps(OrientedBox(Vec3(0, 0, -3), Vec3(1, 1, -0.1f))));
}

TEST(OrientedBoxTest, SegmentTests) {
  struct Case {
    const char* what;
    Vec3 origin, direction;
    bool meets;
  };
  const OrientedBox box(Vec3(0, 0, 0), Vec3(2, 2, 2));
  const OrientedBox unit(Vec3(0, 0, 0), Vec3(1, 1, 1));
  // The direction is the whole way from start to end, not a unit vector: from x = -1 a step of 1
  // ends on the face at 0, from -2 it stops at -1.
  const Case cases[] = {
      {"ends exactly on the face", Vec3(-1, 1, 1), Vec3(1, 0, 0), true},
      {"stops short of the face", Vec3(-2, 1, 1), Vec3(1, 0, 0), false},
      {"passes through", Vec3(1, 1, -5), Vec3(0, 0, 10), true},
      {"zero length inside", Vec3(1, 1, 1), Vec3(0, 0, 0), true},
      {"zero length outside", Vec3(3, 1, 1), Vec3(0, 0, 0), false},
      {"parallel beside the box", Vec3(3, 1, -5), Vec3(0, 0, 10), false},
  };
  for (const Case& c : cases) EXPECT_EQ(box.IntersectsSegment({c.origin, c.direction}), c.meets) << c.what;

  // Past the corner: every single-axis test passes, only a cross-axis test separates.
  EXPECT_FALSE(unit.IntersectsSegment({Vec3(2.2f, 0, 0.5f), Vec3(-2.2f, 2.2f, 0)}));
  // Both segments run along lines of constant x + y, and the box reaches 2 at its corner. The line
  // at 2.2 passes outside it, the one at 1.8 cuts through.
  EXPECT_TRUE(unit.IntersectsSegment({Vec3(1.8f, 0, 0.5f), Vec3(-1.8f, 1.8f, 0)}));
}

TEST(PowerOfTwoTest, NearestAndIs) {
  // A value halfway between two powers goes up: 96 lies between 64 and 128 and gives 128, while
  // 1500 is nearer to 1024. 0 stays 0, and the largest value gives 0x80000000, as the next power
  // does not fit in 32 bits.
  const unsigned nearest[][2] = {{0, 0},       {1, 1},       {2, 2},         {3, 4},
                                 {5, 4},       {6, 8},       {96, 128},      {1000, 1024},
                                 {1500, 1024}, {1536, 2048}, {65535, 65536}, {0xFFFFFFFFu, 0x80000000u}};
  for (auto& c : nearest) EXPECT_EQ(NearestPowerOfTwo(c[0]), c[1]) << c[0];

  // Zero is accepted and 65536 is the largest value that is. 131072 and 1 << 30 are refused
  // although they are powers of two, so callers with larger or zero sizes need their own check.
  const int yes[] = {0, 1, 2, 4, 256, 65536};
  const int no[] = {3, 6, -2, -65536, 131072, 1 << 30, 65535};
  for (int n : yes) EXPECT_TRUE(IsPowerOfTwo(n)) << n;
  for (int n : no) EXPECT_FALSE(IsPowerOfTwo(n)) << n;
}
}  // namespace
