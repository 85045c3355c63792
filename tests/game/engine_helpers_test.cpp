// The helpers the game code calls in its own shape over the engine's forms.
#include <gtest/gtest.h>

#include "game/framework/engine_helpers.h"
#include "game/framework/game_form.h"
#include "support/game_fixture.h"

namespace {
using game_test::GameFixture;

// The order shows in the number: moving first gives (1 + 10) * 2 = 22, while scaling first would
// give 1 * 2 + 10 = 12.
TEST(EngineHelpersTest, MultiplyAppliesTheFirstMatrixFirstAndMayWriteOverItsInput) {
  Matrix4 move, scale;
  MakeTranslationMatrix(&move, Vec3(10.0f, 0.0f, 0.0f));
  scale.SetScale(Vec3(2.0f, 2.0f, 2.0f));
  Matrix4 out;
  Multiply(&out, move, scale);
  Vec3 p;
  TransformPoint(&p, Vec3(1.0f, 0.0f, 0.0f), out);
  EXPECT_FLOAT_EQ(p.x, 22.0f) << "moved, then scaled";
  // The output is also the first input here, so the product must not overwrite elements it still
  // has to read.
  Multiply(&move, move, scale);
  TransformPoint(&p, Vec3(1.0f, 0.0f, 0.0f), move);
  EXPECT_FLOAT_EQ(p.x, 22.0f) << "the output is the first input";
  EXPECT_EQ(ToString(1.5f), "1.500000");
}

class PointInWindowRectTest : public GameFixture {};

// The left window covers 100 to 164 and 404 to 468. A point on any of its four edges counts as
// outside, and (101, 405), one unit in from the corner, as inside.
TEST_F(PointInWindowRectTest, OnlyPointsStrictlyInsideTheMainModelCount) {
  auto* form = new GameForm("rect_form", nullptr);
  form->LoadLayout(FormHandle("test\\forms\\spots"));
  form->Open();
  Frames(2);
  GUIWindow* left = form->FindChild("left");  // x 100..164, y 404..468 in GUI units
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {{132, 436, true},  {100, 436, false}, {164, 436, false}, {132, 404, false},
               {132, 468, false}, {101, 405, true},  {99, 436, false}};
  for (const Case& c : cases) {
    const float p[2] = {c.x, c.y};
    EXPECT_EQ(PointInWindowRect(left, p), c.inside) << c.x << ", " << c.y;
  }
  const float p[2] = {132, 436};
  // Without a model there is no rectangle to test, so the answer is false even for an open form.
  EXPECT_FALSE(PointInWindowRect(form, p)) << "a window without a model";
  EXPECT_FALSE(PointInWindowRect(nullptr, p));
  delete form;
}
}  // namespace
