// The static widget with the fixed-width test font (every character 10 units wide): text
// and its redraws, linked chains from code and from layouts, shrinking chains, fonts that
// are missing, drawing nothing for an empty text, and scaling by a flat model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/text.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/render/model_file_loader.h"
#include "tests/engine_gui/font_test_util.h"
#include "tests/support/frame_clock.h"
#include "tests/support/log_capture.h"
#include "tools/formats/model.h"

namespace {
using font_test::WrittenQuads;

// Gives the tests a registered label box and helpers to build and read chains. At 10 units a
// character the box is 100 / 10 = 10 characters wide, the number the chain cases below are counted
// against.
class StaticTest : public font_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    if (HasFatalFailure()) return;
    // A label box 100 wide and 20 high.
    AddFrameModel("gui\\label", 0, 0, 100, 20);
  }
  // Statics below a fresh window, linked, each on the label box.
  std::vector<GUIStatic*> Chain(int count) {
    // The parent owns the statics, so deleting it removes the whole chain. All of them are linked
    // before any text is set, and a later SetText on the first can flow at once.
    auto* parent = new GUIWindow("labels", User());
    std::vector<GUIStatic*> chain;
    for (int i = 0; i < count; ++i) {
      auto* s = new GUIStatic("s" + std::to_string(i + 1), parent);
      s->SetProperty("model", "gui\\label");
      s->SetProperty("link", "true");
      chain.push_back(s);
    }
    return chain;
  }
  static std::vector<std::string> Texts(const std::vector<GUIStatic*>& chain) {
    std::vector<std::string> texts;
    for (GUIStatic* s : chain) texts.push_back(ToUtf8(s->text));
    return texts;
  }
  // Keeps one entry for each child in order; a child that is not a static gives a null entry.
  static std::vector<GUIStatic*> StaticsOf(GUIWindow* parent) {
    std::vector<GUIStatic*> statics;
    for (GUIWindow* w : parent->children) statics.push_back(dynamic_cast<GUIStatic*>(w));
    return statics;
  }
};

TEST_F(StaticTest, TextIsDrawnOnceAndTheSameTextDoesNotRedraw) {
  auto* label = new GUIStatic("label", User());
  EXPECT_STREQ(label->GetTypeName(), "static");
  label->SetProperty("text", "ab c");
  EXPECT_TRUE(label->dirty);
  label->Update();
  EXPECT_FALSE(label->dirty);
  // The space writes no quad, so four characters give three, yet it still counts in the width: 4 *
  // 10 = 40.
  ASSERT_EQ(WrittenQuads(label->text_model).size(), 3u);
  EXPECT_FLOAT_EQ(label->text_size.x, 40);
  EXPECT_FLOAT_EQ(label->text_size.y, 20);
  EXPECT_EQ(*label->GetProperty("text"), "ab c");
  label->SetText(u"ab c");
  EXPECT_FALSE(label->dirty);
  // A new static already uses font 0, so setting it again is no change and asks for no redraw.
  label->SetProperty("font_id", "0");
  EXPECT_FALSE(label->dirty);
  label->SetProperty("font_id", "3");
  EXPECT_TRUE(label->dirty);
  EXPECT_EQ(*label->GetProperty("font_id"), "3");
  // No font 3: nothing is written and the static tries again next frame.
  EXPECT_FALSE(label->Update());
  EXPECT_TRUE(label->dirty);
}

TEST_F(StaticTest, TextIdsAreLookedUpEachTimeAndReadBackEmpty) {
  auto* table = owned.Add(new cGUITextResource("en", ResourceSource()));
  table->all_texts["title"] = u"Hello";
  gui->text_manager->SetResource(TypedResourceHandle<kTextKind>("en"));
  auto* label = new GUIStatic("label", User());
  // The lookup ignores case: the table's key is "title".
  label->SetProperty("text_id", "TITLE");
  EXPECT_EQ(label->text, u"Hello");
  EXPECT_EQ(*label->GetProperty("text_id"), "");
  // A change in the table does not reach the static by itself; the id has to be set again to fetch
  // the new text.
  table->all_texts["title"] = u"Again";
  label->SetProperty("text_id", "title");
  EXPECT_EQ(label->text, u"Again");
  // An empty id leaves the text alone, while an id the table does not hold, as below, empties it.
  label->SetProperty("text_id", "");
  EXPECT_EQ(label->text, u"Again");
  label->SetProperty("text_id", "missing");
  EXPECT_EQ(label->text, u"");
  // No Update has run in this test, so it is setting the empty text that leaves nothing to redraw.
  EXPECT_FALSE(label->dirty);
}

TEST_F(StaticTest, ChainFillsInOrderAndNamesItsLastStatic) {
  // A box takes whole words while they fit. In the first row "aaa bbb " is 80 units and "ccc"
  // would make 110, so it moves on. Six letters and three spaces come to 90 and stay together;
  // seven letters and three spaces come to 100, and there the spaces are dropped. Text beyond the
  // last box is lost, as "dddd" is. A word of 120 units fits nowhere, so every static stays empty
  // and "last" still names the third.
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<std::string> texts;
    const char* last;
  } cases[] = {
      {"words", u"aaa bbb ccc ddd eee fff", {"aaa bbb ", "ccc ddd ", "eee fff"}, "s3"},
      {"a line feed moves on", u"aaa\nbbb ccc", {"aaa", "bbb ccc", ""}, "s2"},
      {"leading spaces stay", u"   aaa", {"   aaa", "", ""}, "s1"},
      {"trailing spaces stay", u"aaaaaa   bbb", {"aaaaaa   ", "bbb", ""}, "s2"},
      {"spaces that did not fit go", u"aaaaaaa   bbb", {"aaaaaaa", "bbb", ""}, "s2"},
      {"too much for the chain", u"aaaaaaaa bbbbbbbb cccccccc dddd", {"aaaaaaaa ", "bbbbbbbb ", "cccccccc "}, "s3"},
      {"a word wider than the box", u"aaaaaaaaaaaa bb", {"", "", ""}, "s3"},
  };
  for (const Case& c : cases) {
    std::vector<GUIStatic*> chain = Chain(3);
    chain[0]->SetText(c.text);
    EXPECT_EQ(Texts(chain), c.texts) << c.what;
    EXPECT_EQ(*chain[0]->GetProperty("last"), c.last) << c.what;
    // Removes the whole chain before the next case makes its own.
    delete chain[0]->parent;
  }
}

TEST_F(StaticTest, ShrinkingChainClearsTheStaticsItNoLongerReaches) {
  std::vector<GUIStatic*> chain = Chain(3);
  // Updates the empty statics first, so the quads counted below come from the text set after this.
  for (GUIStatic* s : chain) s->Update();
  chain[0]->SetText(u"aaa bbb ccc ddd eee fff");
  for (GUIStatic* s : chain) s->Update();
  // "eee fff" is seven characters with one space, hence six quads.
  EXPECT_EQ(WrittenQuads(chain[2]->text_model).size(), 6u);
  // The text now ends in the second static, so the third must lose its "eee fff" even though the
  // flow no longer gets there.
  chain[0]->SetText(u"aaa bbb ccc");
  EXPECT_EQ(Texts(chain), (std::vector<std::string>{"aaa bbb ", "ccc", ""}));
  EXPECT_EQ(*chain[0]->GetProperty("last"), "s2");
  EXPECT_TRUE(chain[0]->dirty);
  chain[0]->SetText(u"aaa");
  EXPECT_EQ(Texts(chain), (std::vector<std::string>{"aaa", "", ""}));
  EXPECT_EQ(*chain[0]->GetProperty("last"), "s1");
  EXPECT_TRUE(chain[0]->dirty);
  // The second static lost its "ccc" and has to be redrawn as well, or the letters drawn earlier
  // would remain in its model.
  EXPECT_TRUE(chain[1]->dirty);
  // A chain whose text fits in the first static leaves statics it never reached alone.
  chain[2]->SetText(u"own");
  chain[0]->SetText(u"bbb");
  EXPECT_EQ(Texts(chain), (std::vector<std::string>{"bbb", "", "own"}));
}

TEST_F(StaticTest, UnlinkedSiblingsAreSkippedAndNonStaticsTakeTheTextProperty) {
  auto* parent = new GUIWindow("labels", User());
  auto* first = new GUIStatic("first", parent);
  auto* plain = new GUIStatic("plain", parent);
  auto* other = new GUIWindow("other", parent);
  for (GUIWindow* w : {static_cast<GUIWindow*>(first), static_cast<GUIWindow*>(plain)})
    w->SetProperty("model", "gui\\label");
  first->SetProperty("link", "true");
  // A plain window accepts "link" as a property like any other, and that is enough to make it part
  // of the chain.
  other->SetProperty("link", "true");
  first->SetText(u"aaa bbb ccc");
  EXPECT_EQ(first->text, u"aaa bbb ");
  EXPECT_EQ(plain->text, u"");
  // The first box holds "aaa bbb ". The remaining "ccc" passes over `plain`, which has no link,
  // and reaches `other`; not being a static, that window receives it through its "text" property.
  EXPECT_EQ(*other->GetProperty("text"), "ccc");
  EXPECT_EQ(*first->GetProperty("last"), "");  // "other" keeps no "last" of its own
}

// The layout sets every static's properties in turn, so the head's text is set while the
// statics after it are not linked yet; the chain flows once the layout is complete.
TEST_F(StaticTest, ThreeLabelChainFromAnXmlLayoutFlowsOnTheFirstUpdate) {
  auto layout = gui_test::ParseLayout(
      "<window>"
      "<static name=\"s1\" model=\"gui\\label\" link=\"true\" text=\"aaa bbb ccc ddd eee fff\"/>"
      "<static name=\"s2\" model=\"gui\\label\" link=\"true\"/>"
      "<static name=\"s3\" model=\"gui\\label\" link=\"true\"/>"
      "</window>");
  auto* parent = new GUIWindow("labels", User());
  parent->Load(layout.get());
  std::vector<GUIStatic*> chain = StaticsOf(parent);
  ASSERT_EQ(chain.size(), 3u);
  // One Update of the parent is enough both to flow the text and to draw it, which is why no
  // static is dirty at the end.
  parent->Update();
  EXPECT_EQ(Texts(chain), (std::vector<std::string>{"aaa bbb ", "ccc ddd ", "eee fff"}));
  EXPECT_EQ(*chain[0]->GetProperty("last"), "s3");
  for (GUIStatic* s : chain) EXPECT_FALSE(s->dirty) << s->name;
}

TEST_F(StaticTest, ThreeLabelChainFromAFormFlowsWhenItsWindowsAreMade) {
  cGUIFormResource form("gui\\forms\\labels", ResourceSource());
  FormNode& root = form.root;
  for (const char* n : {"s1", "s2", "s3"}) {
    FormNode s;
    s.type = "static";
    s.name = n;
    s.properties = {{"model", "gui\\label"}, {"link", "true"}};
    root.children.push_back(s);
  }
  // Only the first node gets a text, so whatever the other two show has flowed there from it.
  root.children[0].properties.emplace("text", "aaa bbb ccc ddd eee fff");
  auto* parent = new GUIWindow("labels", User());
  // There is no Update after this call: the chain must already have flowed when CreateWindows
  // returns.
  form.CreateWindows(parent);
  std::vector<GUIStatic*> chain = StaticsOf(parent);
  EXPECT_EQ(Texts(chain), (std::vector<std::string>{"aaa bbb ", "ccc ddd ", "eee fff"}));
  EXPECT_EQ(*chain[0]->GetProperty("last"), "s3");
}

TEST_F(StaticTest, LinkedStaticWithoutAFontWaitsWithItsWholeText) {
  std::vector<GUIStatic*> chain = Chain(2);
  for (GUIStatic* s : chain) s->SetProperty("font_id", "1");
  // Words can only be divided among the boxes with a font to measure them. Without font 1 the
  // first static therefore keeps the whole text, and an Update changes nothing.
  chain[0]->SetText(u"aaa bbb ccc");
  EXPECT_EQ(Texts(chain), (std::vector<std::string>{"aaa bbb ccc", ""}));
  chain[0]->parent->Update();
  EXPECT_EQ(Texts(chain), (std::vector<std::string>{"aaa bbb ccc", ""}));
  gui->font_list->SetFont(1, new GUIFont(FontHandle("fonts\\test")));
  // Once the font is there, the next Update divides the waiting text; nobody has to set it again.
  chain[0]->parent->Update();
  EXPECT_EQ(Texts(chain), (std::vector<std::string>{"aaa bbb ", "ccc"}));
}

// A child window that counts how often it is asked to render, which shows whether the parent's
// drawing reached its children.
class RenderCounter : public GUIWindow {
 public:
  using GUIWindow::GUIWindow;
  bool Render() override {
    ++renders;
    return GUIWindow::Render();
  }
  int renders = 0;
};

TEST_F(StaticTest, EmptyTextDrawsNothingNotEvenTheChildren) {
  auto* label = new GUIStatic("label", User());
  auto* child = new RenderCounter("child", label);
  // An empty text still counts as a successful render, although the children are skipped.
  EXPECT_TRUE(label->Render());
  EXPECT_EQ(child->renders, 0);
  label->SetText(u"x");
  label->Render();
  EXPECT_EQ(child->renders, 1);
}

TEST_F(StaticTest, ModelBoxGivesTheAlignmentAreaAndAFlatModelIsNotScaledByZero) {
  auto* label = new GUIStatic("label", User());
  Vec3 area;
  // Without a model the area to align in is the whole 1024 x 768 screen.
  label->GetAlignmentSize(area);
  EXPECT_FLOAT_EQ(area.x, 1024);
  EXPECT_FLOAT_EQ(area.y, 768);
  label->SetProperty("model", "gui\\label");
  label->GetAlignmentSize(area);
  EXPECT_FLOAT_EQ(area.x, 100);
  EXPECT_FLOAT_EQ(area.y, 20);
  // A name that finds no model also drops the box of the model before it, so the area is the
  // screen's again and not the old 100 x 20.
  label->SetProperty("model", "no such model");
  label->GetAlignmentSize(area);
  EXPECT_FLOAT_EQ(area.x, 1024);

  // The box runs from y 5 to y 5, so its half height is 0, and dividing by it for the scale would
  // put infinities or NaNs in the matrix.
  AddFrameModel("gui\\line", 10, 5, 60, 5);
  label->SetProperty("model", "gui\\line");
  label->SetProperty("scaling", "true");  // no "appear": nothing is measured
  label->SetText(u"ab");
  label->Update();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(label->world_matrix.m[r][c])) << r << c;
  EXPECT_FLOAT_EQ(label->world_matrix.m[0][0], 1);
  EXPECT_FLOAT_EQ(label->world_matrix.m[1][1], 1);
  // The text is moved to the minimum corner of the model's box, (10, 5).
  EXPECT_FLOAT_EQ(label->world_matrix.m[3][0], 10);
  EXPECT_FLOAT_EQ(label->world_matrix.m[3][1], 5);
}

// A model that grows from 50 x 10 to 100 x 20 over its "appear" clip of one second.
ModelInstance* GrowingModel() {
  // The two frames hold the same four corners at half and at full size, stored one after the
  // other. The bits of k choose the corner: bit 1 gives x and bit 0 gives y, so k = 3 in the first
  // frame is (50, 10). The index list makes two triangles of them that share the edge from corner
  // 1 to corner 2.
  formats::ModelFile file;
  file.flags = formats::kModelMorph | formats::kModelList;
  file.frame_count = 2;
  file.indices = {0, 1, 2, 2, 1, 3};
  for (float scale : {0.5f, 1.0f}) {
    for (int k = 0; k < 4; ++k) {
      formats::ModelVertex v;
      v.position = {(k & 2) ? 100 * scale : 0, (k & 1) ? 20 * scale : 0, 0};
      file.vertices.push_back(v);
    }
    // Each frame has its own box, so the model's size can be followed through the clip: 50 x 10
    // first, then 100 x 20.
    file.bounds.push_back({{0, 0, 0}, {100 * scale, 20 * scale, 0}});
  }
  test_support::BytesStream bytes(formats::EncodeModel(file));
  // The caller owns the returned model.
  auto* model = new ModelInstance(ResourceRef<Mesh>(CreateMeshFromFile("gui\\grow", bytes)), 0);
  model->animation.AddAnimation("appear", AnimationDef{1.0f, false, 0, 1});
  return model;
}

TEST_F(StaticTest, ScalingPlaysAppearAndGrowsWithTheModel) {
  test_support::FrameClock clock;
  std::unique_ptr<ModelInstance> model(GrowingModel());
  gui->RegisterModel("gui\\grow", model.get());
  auto* label = new GUIStatic("label", User());
  label->SetProperty("model", "gui\\grow");
  label->SetText(u"ab");
  label->SetProperty("scaling", "true");
  EXPECT_TRUE(label->scaling);
  // Half of the full 100 x 20, although "appear" begins at half that size: the base is the size
  // the model grows to.
  EXPECT_FLOAT_EQ(label->base_half_extents.x, 50);
  EXPECT_FLOAT_EQ(label->base_half_extents.y, 10);
  EXPECT_TRUE(model->animation.playing);
  EXPECT_EQ(model->animation.current, "appear");
  // A tiny step keeps the clip near its first frame, where the box is 50 of 100 units wide. The
  // scale is the current size over the base, about 0.5, and the tolerance covers the millisecond
  // already played.
  clock.Step(0.001f);
  label->Update();
  EXPECT_NEAR(label->world_matrix.m[0][0], 0.5f, 0.01f);
  EXPECT_NEAR(label->world_matrix.m[1][1], 0.5f, 0.01f);
  // Twelve steps of 0.1 s go past the end of the one-second clip, so the model is at its full size
  // and the scale is 1.
  for (int i = 0; i < 12; ++i) {
    clock.Step(0.1f);
    label->Update();
  }
  EXPECT_FLOAT_EQ(label->world_matrix.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(label->world_matrix.m[1][1], 1.0f);
  // Switching it on again measures and restarts nothing.
  label->SetProperty("scaling", "true");
  // The clip has ended by now, and a restart would have set it playing again.
  EXPECT_FALSE(model->animation.playing);
  // The label still refers to the model, so the model is unregistered and the label deleted here,
  // before the unique_ptr frees it at the end of the test.
  GUISystem::UnregisterModel(model.get());
  delete label;
}

TEST_F(StaticTest, LongTextIsCutAndLoggedNotFatal) {
  auto* label = new GUIStatic("label", User());
  // The capture has to exist before the text is set and drawn, or the message could be missed.
  test_support::LogCapture log;
  label->SetText(std::u16string(1500, u'a'));
  label->Update();
  // Every letter takes one quad, so 1023 of the 1500 are drawn and the other 477 are dropped.
  EXPECT_EQ(WrittenQuads(label->text_model).size(), 1023u);
  EXPECT_TRUE(log.Contains("Font: characters buffer is overflowed")) << log.Text();
}
}  // namespace
