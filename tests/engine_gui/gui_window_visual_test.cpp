/*
 * Checks what a window draws: a quad it builds and owns when given a shader, or a scene's
 * published model that it borrows, plus extra models added beside either one. Colour, texture
 * repeats, hit tests and animation calls go from the window through its visual to these models.
 * The rest covers keyframe tracks, which turn a time or an animation position into an alpha value
 * and write it to a window or a model. Ownership decides much of the behaviour, since an owned
 * quad may be changed or deleted but a borrowed model is shared.
 */
#include "engine/gui/gui_window_visual.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/keyframe_track.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/scene_models.h"
#include "engine/render/shader.h"
#include "gui_test_util.h"

namespace {
// A model as a scene publishes it: a strip of four vertices at x 10..20, lit.
std::unique_ptr<ModelInstance> SceneModel() {
  ResourceRef<Mesh> mesh(new Mesh("scene_mesh", 4, 4, MeshFlag_TriangleStrip));
  Vertex* v = mesh->vertex_buffer->Lock(0, 4);
  for (int i = 0; i < 4; ++i) {
    // i / 2 picks the column and i % 2 the row, giving (10,0), (10,10), (20,0), (20,10). These
    // differ from the unit quad, so a test can tell the two apart.
    v[i].position = Vec3(10.0f + 10.0f * (i / 2), 10.0f * (i % 2), 0.0f);
    v[i].u = 0.25f * i;
    v[i].v = 0.5f;
  }
  return std::make_unique<ModelInstance>(mesh, ModelFlag_Lighting);
}

ResourceRef<Shader> PlainShader() { return ResourceRef<Shader>(new Shader(1, "", "", false)); }

void ExpectColor(const Color& c, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c.r, r);
  EXPECT_FLOAT_EQ(c.g, g);
  EXPECT_FLOAT_EQ(c.b, b);
  EXPECT_FLOAT_EQ(c.a, a);
}

class VisualTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GUISystem::Instance();  // the registry's front, without a device
    PublishModel("scene\\panel", scene_model.get());
  }
  // Declared before root and therefore destroyed after it, so the windows that borrow this model
  // are gone first.
  std::unique_ptr<ModelInstance> scene_model = SceneModel();
  GUIWindow root{"root", nullptr};
};

TEST_F(VisualTest, ShaderThenModelThenShaderSwapsOwnership) {
  auto* w = new GUIWindow("w", &root);
  GUIWindowVisual& visual = w->visual;
  // Without a model, a shader makes the visual build its own quad.
  visual.SetShader(PlainShader());
  ModelInstance* quad = visual.GetModel();
  ASSERT_NE(quad, nullptr);
  EXPECT_TRUE(visual.OwnsModel());
  EXPECT_EQ(quad->flags & 0xC11, 0xC11);
  EXPECT_EQ(quad->flags & ModelFlag_Lighting, 0);
  EXPECT_EQ(quad->index_buffer->Count(), 4);
  EXPECT_NE(visual.GetTextureAnimator(), nullptr);

  // The visual gives up its quad for the borrowed model, so the quad pointer must not be used from
  // here on.
  w->SetProperty("model", "scene\\panel");
  EXPECT_EQ(visual.GetModel(), scene_model.get());
  EXPECT_FALSE(visual.OwnsModel());
  EXPECT_EQ(scene_model->flags & ModelFlag_Lighting, 0);  // the main model is drawn unlit

  // A name nobody published is kept for reading back; the model stays.
  w->SetProperty("model", "scene\\absent");
  EXPECT_EQ(*w->GetProperty("model"), "scene\\absent");
  EXPECT_EQ(visual.GetModel(), scene_model.get());

  // A shader does not change the borrowed model; the visual switches to a new quad of its own.
  visual.SetShader(PlainShader());
  EXPECT_TRUE(visual.OwnsModel());
  EXPECT_NE(visual.GetModel(), scene_model.get());

  // An empty binding deletes the quad; a borrowed model would stay.
  visual.SetShader(ResourceRef<Shader>());
  EXPECT_EQ(visual.GetModel(), nullptr);
  EXPECT_EQ(visual.GetTextureAnimator(), nullptr);
  // Now the model is borrowed, so the empty shader in the next line must leave it in place.
  visual.SetModel(scene_model.get());
  visual.SetShader(ResourceRef<Shader>());
  EXPECT_EQ(visual.GetModel(), scene_model.get());
  // "shader" by a name the resource manager does not know behaves the same.
  visual.SetShader(PlainShader());
  w->SetProperty("shader", "gui\\nothing");
  EXPECT_EQ(visual.GetModel(), nullptr);
}

TEST_F(VisualTest, ShaderByNameTakesTheShaderResourceAndKeepsItLoaded) {
  auto element = gui_test::ParseLayout("<resource name=\"gui\\button\" type=\"shader\" diffuse=\"tex\\none\"/>");
  ASSERT_TRUE(element);
  cShaderResource resource("gui\\button", ResourceSource());
  resource.ReadXml(element.get());
  // The property looks the shader up by name, so the resource must be registered first.
  resource.Register();
  auto* w = new GUIWindow("w", &root);
  w->SetProperty("shader", "gui\\button");
  ASSERT_TRUE(w->visual.OwnsModel());
  EXPECT_NE(resource.GetShader(), nullptr);
  EXPECT_EQ(w->visual.GetModel()->texture_animation.shader.Get(), resource.GetShader());
  EXPECT_GE(resource.GetRefCount(), 1);
  delete w;
  // The window held the reference, and deleting it has to bring the count back to 0 before this
  // local resource goes away.
  EXPECT_EQ(resource.GetRefCount(), 0);
  resource.Unregister();
}

TEST_F(VisualTest, TheQuadIsTheUnitSquareWithRepeatCounts) {
  auto* w = new GUIWindow("w", &root);
  w->visual.SetShader(PlainShader());
  ModelInstance* quad = w->visual.GetModel();
  struct Expected {
    float x, y, u, v;
  };
  auto check = [&](float U, float V) {
    // Vertex order is bottom right, top right, bottom left, top left. The repeat counts appear
    // where x or y is 1, and the opposite edges stay at 0.
    const Expected e[4] = {{1, 0, U, 0}, {1, 1, U, V}, {0, 0, 0, 0}, {0, 1, 0, V}};
    Vertex* v = quad->vertex_buffer->Lock(0, 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v[i].position.x, e[i].x) << i;
      EXPECT_FLOAT_EQ(v[i].position.y, e[i].y) << i;
      EXPECT_FLOAT_EQ(v[i].position.z, 0) << i;
      EXPECT_FLOAT_EQ(v[i].u, e[i].u) << i;
      EXPECT_FLOAT_EQ(v[i].v, e[i].v) << i;
    }
  };
  check(1, 1);
  w->SetProperty("uv", "1 1");
  check(1, 1);
  // Half a texture across and two up: just the texture coordinates change, and the corners and
  // bounds remain the unit square.
  w->SetProperty("uv", "0.5 2");
  check(0.5f, 2);
  EXPECT_FLOAT_EQ(quad->bounds.world.min.x, 0);
  EXPECT_FLOAT_EQ(quad->bounds.world.max.x, 1);
  EXPECT_FLOAT_EQ(quad->bounds.world.max.y, 1);
}

TEST_F(VisualTest, UVOnABorrowedModelLeavesTheSharedModelAlone) {
  auto* w = new GUIWindow("w", &root);
  w->SetProperty("model", "scene\\panel");
  // Rewriting the shared buffer would alter every other user of the model. The positions are
  // compared too, because a quad rewrite would pull them into 0..1.
  w->SetProperty("uv", "2 3");
  Vertex* v = scene_model->vertex_buffer->Lock(0, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].position.x, 10.0f + 10.0f * (i / 2)) << i;
    EXPECT_FLOAT_EQ(v[i].u, 0.25f * i) << i;
    EXPECT_FLOAT_EQ(v[i].v, 0.5f) << i;
  }
}

TEST_F(VisualTest, ANewMainModelTakesTheColourSetBeforeIt) {
  auto* w = new GUIWindow("w", &root);
  // Layout order: "color" < "model" < "shader".
  w->SetProperty("color", "1 0.5 0.25 0.75");
  w->SetProperty("model", "scene\\panel");
  ExpectColor(scene_model->colour, 1, 0.5f, 0.25f, 0.75f);
  w->visual.SetShader(PlainShader());
  ExpectColor(w->visual.GetModel()->colour, 1, 0.5f, 0.25f, 0.75f);

  // Extra models are coloured with the window and keep their own flags.
  auto extra = SceneModel();
  w->visual.AddModel(extra.get());
  w->SetColor(Color(0.5f, 0.5f, 0.5f, 1), true);
  ExpectColor(extra->colour, 0.5f, 0.5f, 0.5f, 1);
  EXPECT_NE(extra->flags & ModelFlag_Lighting, 0);
  w->visual.RemoveModel(extra.get());
  // Removing a model that is no longer listed does nothing.
  w->visual.RemoveModel(extra.get());
  EXPECT_TRUE(w->visual.GetExtraModels().empty());
}

TEST_F(VisualTest, AWindowsQuadLeavesTheRegistryWithIt) {
  auto* w = new GUIWindow("w", &root);
  w->visual.SetShader(PlainShader());
  PublishModel("gui\\published_quad", w->visual.GetModel());
  // Deletes the quad as well, so its published name must go or the registry would keep a dangling
  // pointer. The borrowed panel stays published.
  delete w;
  EXPECT_EQ(FindPublishedModel("gui\\published_quad"), nullptr);
  EXPECT_EQ(FindPublishedModel("scene\\panel"), scene_model.get());
}

TEST_F(VisualTest, HitTestsUseTheUnitBoxWhateverTheSize) {
  auto* w = new GUIWindow("w", &root);
  w->visual.SetShader(PlainShader());
  w->SetProperty("size", "100 50");
  w->SetProperty("matrix", "1 0 0 0 1 0 0 0 1 200 100 0");
  // Hit tests use the world matrix, so the new translation must be worked out first.
  root.UpdateWorldMatrix();
  auto at = [](float x, float y) {
    PickSegment s;
    s.origin = Vec3(x, y, -100);
    // Reaches from z -100 to z 1000 and crosses the window's plane at z 0.
    s.direction = Vec3(0, 0, 1100);
    return s;
  };
  // The box covers x 200 to 201 and y 100 to 101, whatever "size" says.
  EXPECT_TRUE(w->HitTest(at(200.5f, 100.5f)));
  EXPECT_FALSE(w->HitTest(at(250, 120)));  // inside the drawn 100 x 50, outside the box
  EXPECT_FALSE(w->HitTest(at(199, 100.5f)));
  auto* bare = new GUIWindow("bare", &root);
  // A window without a model cannot be hit.
  EXPECT_FALSE(bare->HitTest(at(0, 0)));
}

TEST_F(VisualTest, AnimationsReachTheMainAndTheExtraModels) {
  auto* w = new GUIWindow("w", &root);
  auto* child = new GUIWindow("child", w);
  w->SetProperty("model", "scene\\panel");
  auto extra = SceneModel();
  extra->animation.AddAnimation("glow", AnimationDef{1.0f, false, 0, 10});
  child->visual.AddModel(extra.get());

  // The call succeeds if any model in the subtree knows the name. The window's own scene model
  // does not and stays still.
  EXPECT_TRUE(w->PlayAnimation("glow"));  // only the child's extra model has it
  EXPECT_TRUE(extra->animation.playing);
  EXPECT_EQ(extra->animation.current, "glow");
  EXPECT_FALSE(scene_model->animation.playing);
  EXPECT_TRUE(w->IsPlayingAnimation("glow"));
  EXPECT_TRUE(w->IsAnimating());
  EXPECT_FALSE(w->PlayAnimation("nothing"));

  w->StopAnimation("glow");
  EXPECT_FALSE(extra->animation.playing);
  w->SetAnimationLoop("glow", true);
  EXPECT_TRUE(extra->animation.clips["glow"].loop);
  child->SetVisible(false);
  EXPECT_FALSE(w->IsAnimating());
}

TEST_F(VisualTest, PlayingOnTheMainModelContinuesFromTheSameFrame) {
  scene_model->animation.AddAnimation("a", AnimationDef{1.0f, true, 0, 20});
  scene_model->animation.AddAnimation("b", AnimationDef{1.0f, true, 5, 30});
  scene_model->animation.AddAnimation("c", AnimationDef{1.0f, true, 25, 30});
  auto* w = new GUIWindow("w", &root);
  w->SetProperty("model", "scene\\panel");
  ASSERT_TRUE(w->visual.PlayAnimation("a"));
  scene_model->animation.time = 8;  // frame 8
  // Frame 8 lies within b's range of 5 to 30, so playback carries on from there instead of jumping
  // to 5.
  ASSERT_TRUE(w->visual.PlayAnimation("b"));
  EXPECT_FLOAT_EQ(AnimationPosition(*scene_model), 8);
  ASSERT_TRUE(w->visual.PlayAnimation("c"));  // frame 8 is not in c: from its start
  EXPECT_FLOAT_EQ(AnimationPosition(*scene_model), 25);
}

// ---- keyframe tracks ----

TEST(KeyframeTrack, PiecewiseLinearClampedAtBothEnds) {
  GUIWindow w("w", nullptr);
  KeyframeTrack track(&w);
  track.AddKey(0, 0);
  track.AddKey(10, 1);
  // -5 and 20 lie outside the keys and take the nearest key's value; 5 is halfway and gives 0.5.
  const float times[] = {-5, 0, 5, 10, 20};
  const float values[] = {0, 0, 0.5f, 1, 1};
  for (int i = 0; i < 5; ++i) {
    track.Update(times[i]);
    EXPECT_FLOAT_EQ(track.colour.a, values[i]) << times[i];
  }
}

TEST(KeyframeTrack, EqualTimesKeepInsertionOrderAndNeverDivideByZero) {
  GUIWindow w("w", nullptr);
  KeyframeTrack track(&w);
  // Added out of order; sorted, the keys are 0 at time 0, then 1 and 0.5 at time 10.
  track.AddKey(10, 1);
  track.AddKey(0, 0);
  track.AddKey(10, 0.5f);
  ASSERT_EQ(track.keys.size(), 3u);
  EXPECT_FLOAT_EQ(track.keys[0].time, 0);
  EXPECT_FLOAT_EQ(track.keys[1].value, 1);
  EXPECT_FLOAT_EQ(track.keys[2].value, 0.5f);
  // Time 10 ends the first stretch and gives 1. Time 11 lies past the last key and gives 0.5, so
  // the stretch of zero length between them is not interpolated.
  track.Update(10);
  EXPECT_FLOAT_EQ(track.colour.a, 1);
  track.Update(11);
  EXPECT_FLOAT_EQ(track.colour.a, 0.5f);

  // The cast picks the window constructor, as a bare null would fit the model constructor too.
  KeyframeTrack copy(static_cast<GUIWindow*>(nullptr));
  copy = track;
  EXPECT_EQ(copy.window, &w);
  EXPECT_EQ(copy.keys.size(), 3u);
  KeyframeTrack empty(&w);
  w.own_color = Color(0.1f, 0.2f, 0.3f, 0.4f);
  empty.Update(3);  // no keys: nothing happens
  ExpectColor(w.own_color, 0.1f, 0.2f, 0.3f, 0.4f);
}

TEST(KeyframeTrack, AWindowTrackWhitensTheOwnColourAndFadesTheSubtree) {
  GUIWindow w("w", nullptr);
  auto* child = new GUIWindow("child", &w);
  w.SetColor(Color(0.2f, 0.4f, 0.6f, 1), true);
  KeyframeTrack track(&w);
  track.AddKey(0, 0.25f);
  // A single key holds at all times. The track replaces the own colour with white at that alpha,
  // so the tint set above is lost, and the child follows.
  track.Update(0);
  ExpectColor(w.own_color, 1, 1, 1, 0.25f);
  ExpectColor(child->visual.GetColor(), 1, 1, 1, 0.25f);
}

TEST(KeyframeTrack, AModelTrackRunsOnTheModelsAnimation) {
  auto model = SceneModel();
  model->animation.AddAnimation("fade", AnimationDef{1.0f, false, 10, 30});
  model->animation.SetAnimation("fade");
  model->animation.time = 5;  // frame 15
  KeyframeTrack track(model.get());
  track.AddKey(10, 0);
  track.AddKey(20, 1);
  // The clock is the animation: start frame 10 plus time 5 is frame 15, halfway between the keys,
  // so alpha is 0.5. Using the argument would have given 1.
  track.Update(1000);  // the argument is not the clock
  ExpectColor(model->colour, 1, 1, 1, 0.5f);
}

TEST_F(VisualTest, AlphaKeysFadeTheWindowAtItsModelsAnimationPosition) {
  auto* w = new GUIWindow("w", &root);
  auto* child = new GUIWindow("child", w);
  auto* faint = new GUIWindow("faint", w);
  faint->SetColor(Color(1, 1, 1, 0.4f), true);
  // The two keys run from alpha 0 at frame 0 to alpha 1 at frame 10.
  w->SetProperty("alpha", "0,0");
  w->SetProperty("alpha", "10,100");
  root.Update();  // without a main model the track has no clock
  ExpectColor(w->own_color, 1, 1, 1, 1);

  // The quad brings an animation with it, and its position now drives the track: time 5 gives 0.5.
  w->visual.SetShader(PlainShader());
  w->visual.GetModel()->animation.time = 5;
  root.Update();
  EXPECT_FLOAT_EQ(w->own_color.a, 0.5f);
  EXPECT_FLOAT_EQ(w->visual.GetModel()->colour.a, 0.5f);
  EXPECT_FLOAT_EQ(child->visual.GetColor().a, 0.5f);
  // The smaller alpha wins, so 0.4 is not raised to the window's 0.5.
  EXPECT_FLOAT_EQ(faint->visual.GetColor().a, 0.4f);
  w->visual.GetModel()->animation.time = 8;
  root.Update();
  EXPECT_FLOAT_EQ(w->visual.GetColor().a, 0.8f);
  // The child rises from 0.5 to 0.8 with its parent because its own alpha is still 1, while faint
  // stays limited by its own 0.4.
  EXPECT_FLOAT_EQ(child->visual.GetColor().a, 0.8f);
  EXPECT_FLOAT_EQ(faint->visual.GetColor().a, 0.4f);
}
}  // namespace
