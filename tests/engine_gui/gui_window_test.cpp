/*
 * Checks the window tree: ownership and order of children, input capture, events, alignment,
 * matrices, colour, text properties and the loading of layouts. Most tests build a small tree
 * below a root, change one window and look at what reached its parents, siblings or children.
 * Input and updates walk down from the root, and the children_changed flag tells of changes to a
 * child list, which matters when a handler adds or deletes windows in the middle of a walk.
 * Layouts, whether from XML or from a form resource, create their windows first and announce
 * completion afterwards.
 */
#include "engine/gui/gui_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/gui_form.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/gui/keyframe_track.h"
#include "gui_test_util.h"

namespace {
using gui_test::EventWidget;
using gui_test::ParseLayout;
using gui_test::Recorder;

// Lists the direct children in order, so that one comparison checks both membership and position.
std::vector<std::string> Names(const GUIWindow& w) {
  std::vector<std::string> names;
  for (const GUIWindow* c : w.children) names.push_back(c->name);
  return names;
}

void ExpectVec3(const Vec3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

void ExpectColor(const Color& c, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c.r, r);
  EXPECT_FLOAT_EQ(c.g, g);
  EXPECT_FLOAT_EQ(c.b, b);
  EXPECT_FLOAT_EQ(c.a, a);
}

// A root and a plain tree below it; the root deletes everything at the end.
class WindowTree : public ::testing::Test {
 protected:
  // Windows made with new below this root belong to it, so tests delete one by hand only when the
  // deletion itself is under test.
  GUIWindow root{"root", nullptr};
};

// ---- structure ----

TEST_F(WindowTree, ChildrenJoinTheirParentInOrderAndLeaveItWhenDeleted) {
  // The constructor appends the window to its parent's list; no separate AddChild is needed.
  auto* a = new GUIWindow("a", &root);
  auto* b = new GUIWindow("b", &root);
  new GUIWindow("c", &root);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(b->parent, &root);
  EXPECT_EQ(root.FindChild("b"), b);
  // Names must match exactly: neither case nor a trailing space is forgiven.
  EXPECT_EQ(root.FindChild("B"), nullptr);
  EXPECT_EQ(root.FindChild("b "), nullptr);

  new GUIWindow("a1", a);
  EXPECT_EQ(root.FindChild("a1"), nullptr);  // direct children only
  delete b;
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a", "c"}));
  delete a;  // with its child
  EXPECT_EQ(Names(root), (std::vector<std::string>{"c"}));
}

TEST_F(WindowTree, AddChildKeepsAWindowWhereItIsAndSetParentMovesIt) {
  auto* a = new GUIWindow("a", &root);
  auto* b = new GUIWindow("b", &root);
  // Cleared by hand, so that the check below sees just the effect of AddChild.
  root.children_changed = false;
  // Adding a window to the parent it already has neither moves it to the end nor marks the list as
  // changed.
  root.AddChild(a);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(root.children_changed);

  // The window leaves the old list before the test looks, and the old parent is marked, so a walk
  // over that parent can notice the loss.
  b->SetParent(a);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a"}));
  EXPECT_EQ(Names(*a), (std::vector<std::string>{"b"}));
  EXPECT_EQ(b->parent, a);
  EXPECT_TRUE(root.children_changed);
}

TEST_F(WindowTree, MoveToFrontReordersSiblingsAndMarksOnlyRealMoves) {
  auto* a = new GUIWindow("a", &root);
  auto* b = new GUIWindow("b", &root);
  auto* c = new GUIWindow("c", &root);
  root.children_changed = false;
  // "a" is already first and "c" already last, so both calls are no moves and must not set the
  // flag.
  a->MoveToFront(true);
  c->MoveToFront(false);
  EXPECT_FALSE(root.children_changed);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a", "b", "c"}));

  c->MoveToFront(true);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(root.children_changed);
  // The moved window is marked as well as its parent.
  EXPECT_TRUE(c->children_changed);
  // The property takes the same route as the method: "false" sends c to the back, turning c, a, b
  // into a, b, c, and "true" below brings b to the front.
  c->SetProperty("move_to_front", "false");
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a", "b", "c"}));
  b->SetProperty("move_to_front", "true");
  EXPECT_EQ(Names(root), (std::vector<std::string>{"b", "a", "c"}));
}

TEST(WindowManagerTree, DeletedWindowsLeaveTheNameMap) {
  GUIWindowManager* manager = GUIWindowManager::Instance();
  GUIWindow* root = manager->GetWindow("root");
  ASSERT_NE(root, nullptr);
  auto* form = new GUIWindow("form", root);
  auto* label = new GUIWindow("label", form);
  manager->windows["form"] = form;
  manager->windows["label"] = label;
  // A second name for the same window: deletion has to remove every entry that points to it, not
  // just the one under its own name.
  manager->windows["label_alias"] = label;
  // Deletes label too, as a child of form, so the entries of both must go while root's stays.
  delete form;
  EXPECT_EQ(manager->windows.count("form"), 0u);
  EXPECT_EQ(manager->windows.count("label"), 0u);
  EXPECT_EQ(manager->windows.count("label_alias"), 0u);
  EXPECT_EQ(manager->windows.count("root"), 1u);
}

// ---- capture and input ----

// Counts the input and the updates offered to it.
class InputCounter : public GUIWindow {
 public:
  using GUIWindow::GUIWindow;
  // Counts the offer before anything else, so a window counts even if one of its children takes
  // the input. The children come first, and takes decides only when none of them did.
  bool HandleInput() override {
    ++offered;
    return GUIWindow::HandleInput() || takes;
  }
  bool Update() override {
    ++updated;
    return GUIWindow::Update();
  }
  int offered = 0;
  int updated = 0;
  bool takes = false;
};

TEST_F(WindowTree, CaptureMarksThePathAndIsolatesTheCapturedChild) {
  auto* form = new InputCounter("form", &root);
  auto* modal = new InputCounter("modal", &root);
  auto* left = new InputCounter("left", modal);
  auto* button = new InputCounter("button", modal);
  auto* sibling = new InputCounter("sibling", modal);

  // The capture is recorded at each level up to the root: root points to modal and modal to
  // button, so input offered at the root finds its way down.
  modal->SetCapture(button);
  EXPECT_EQ(root.captured_child, modal);
  EXPECT_EQ(modal->captured_child, button);

  // Root passes input to modal alone and modal to button alone; form, left and sibling see
  // nothing.
  root.HandleInput();
  EXPECT_EQ(button->offered, 1);
  EXPECT_EQ(form->offered, 0);
  EXPECT_EQ(left->offered, 0);
  EXPECT_EQ(sibling->offered, 0);

  // A hidden captured child gives the input back to its siblings; the capture stays set.
  button->SetVisible(false);
  root.HandleInput();
  EXPECT_EQ(modal->captured_child, button);
  EXPECT_EQ(left->offered, 1);
  EXPECT_EQ(sibling->offered, 1);
  EXPECT_EQ(form->offered, 0);  // root still gives everything to modal

  // Clearing the capture on modal also clears root's link to it, so form is offered input again.
  modal->SetCapture(nullptr);
  EXPECT_EQ(modal->captured_child, nullptr);
  EXPECT_EQ(root.captured_child, nullptr);
  root.HandleInput();
  EXPECT_EQ(form->offered, 1);
}

TEST_F(WindowTree, DeletingTheCapturedChildClearsTheChain) {
  auto* modal = new GUIWindow("modal", &root);
  auto* button = new GUIWindow("button", modal);
  modal->SetCapture(button);
  // The destructor must undo the whole path, or root and modal would go on sending input along a
  // dead capture.
  delete button;
  EXPECT_EQ(modal->captured_child, nullptr);
  EXPECT_EQ(root.captured_child, nullptr);
}

TEST_F(WindowTree, InputStopsAtTheFirstTakerAndSkipsHiddenAndDisabledChildren) {
  auto* hidden = new InputCounter("hidden", &root);
  auto* disabled = new InputCounter("disabled", &root);
  auto* taker = new InputCounter("taker", &root);
  auto* late = new InputCounter("late", &root);
  hidden->SetVisible(false);
  disabled->SetProperty("enable", "false");
  taker->takes = true;
  // Children are asked in list order. The first two are passed over without being offered
  // anything, taker accepts, and late is therefore not reached.
  EXPECT_TRUE(root.HandleInput());
  EXPECT_EQ(hidden->offered, 0);
  EXPECT_EQ(disabled->offered, 0);
  EXPECT_EQ(taker->offered, 1);
  EXPECT_EQ(late->offered, 0);
}

// ---- events ----

TEST_F(WindowTree, EventsFireSynchronouslyWithTheirNames) {
  // The handlers keep a raw pointer to this local, which is gone before the fixture's root is
  // destroyed. No event may therefore fire from a window's destructor.
  Recorder recorder;
  auto* button = new EventWidget("button", &root);
  button->SetEventHandler("on_click", recorder.Handler(&Recorder::OnClick));
  button->SetEventHandler("on_change", recorder.Handler(&Recorder::OnChange));
  button->SetEventHandler("on_hover", recorder.Handler(&Recorder::OnClick));
  EXPECT_EQ(button->events.count("on_hover"), 0u);  // no such event: nothing is made

  button->click_armed = true;
  EXPECT_TRUE(root.HandleInput());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"on_click:button"}));
  button->change_armed = true;
  root.Update();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"on_click:button", "on_change:button"}));

  // Binding again replaces the handler; an unbound event fires nothing.
  button->SetEventHandler("on_click", DelegateHolder<GUIWindow*>());
  button->click_armed = true;
  // The widget still takes the click and calls FireEvent, but with an empty holder nothing is
  // recorded and the count stays at 2.
  root.HandleInput();
  EXPECT_EQ(recorder.calls.size(), 2u);
}

// A handler deletes the form that holds the widget that fired, from inside both walks.
// Under the sanitizers any touch of the deleted windows fails the test.
TEST_F(WindowTree, AHandlerMayDeleteItsOwnFormDuringInputAndUpdate) {
  Recorder recorder;
  // Pass 0 deletes during HandleInput and pass 1 during Update, each on a freshly built tree.
  for (int walk = 0; walk < 2; ++walk) {
    auto* before = new InputCounter("before", &root);
    auto* form = new GUIWindow("form", &root);
    auto* panel = new GUIWindow("panel", form);
    auto* button = new EventWidget("button", panel);
    new GUIWindow("after_button", panel);
    auto* after = new InputCounter("after", &root);
    // The target is two levels above the widget that fires. The calls of button, panel and form
    // are still on the stack when their objects are gone, so none of them may touch a member on
    // the way back.
    recorder.to_delete = form;
    const char* event = walk == 0 ? "on_click" : "on_change";
    button->SetEventHandler(event, recorder.Handler(&Recorder::DeleteTarget));
    if (walk == 0) {
      button->click_armed = true;
      // The click still counts as taken although its widget no longer exists, which keeps it from
      // reaching "after".
      EXPECT_TRUE(root.HandleInput());
      EXPECT_EQ(after->offered, 0);
    } else {
      button->change_armed = true;
      // "after" is not checked for an update here; the test asks that the walk survives and the
      // tree is right.
      root.Update();
    }
    EXPECT_EQ(Names(root), (std::vector<std::string>{"before", "after"}));
    // The next frame walks the remaining tree normally.
    root.HandleInput();
    root.Update();
    // Exactly one offer in either pass: the click that deleted the form did not reach this window,
    // and the update pass offers no input before this frame.
    EXPECT_EQ(after->offered, 1);
    delete before;
    delete after;
  }
  // The recorder notes the name before it deletes and clears its target first, so each pass leaves
  // one entry.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"delete:button", "delete:button"}));
}

TEST_F(WindowTree, AHandlerThatAddsAWindowEndsTheWalkForThisFrame) {
  struct Adder {
    GUIWindow* parent;
    // Appends to the very list that root is walking at that moment, which could invalidate the
    // iterators of a walk that simply went on.
    void Add(GUIWindow*) { new GUIWindow("added", parent); }
  } adder{&root};
  auto* button = new EventWidget("button", &root);
  auto* later = new InputCounter("later", &root);
  button->SetEventHandler("on_change", DelegateHolder<GUIWindow*>(new cMemberDelegate<decltype(adder), GUIWindow*>(
                                           &adder, &decltype(adder)::Add)));
  button->change_armed = true;
  // Root sees that its children changed after button's turn and stops, so later is left out of
  // this frame. The next Update starts afresh and reaches it.
  root.Update();
  EXPECT_EQ(Names(root), (std::vector<std::string>{"button", "later", "added"}));
  EXPECT_EQ(later->updated, 0);
  root.Update();
  EXPECT_EQ(later->updated, 1);
}

// ---- alignment and matrices ----

struct AlignmentCase {
  // The first character chooses the horizontal place (l, c, otherwise right) and the second the
  // vertical one (t, c, otherwise bottom).
  const char* code;
  bool has_parent;
  Vec3 offset;
};

void PrintTo(const AlignmentCase& c, std::ostream* os) {
  *os << '"' << c.code << '"' << (c.has_parent ? "" : " without parent");
}

class Alignment : public ::testing::TestWithParam<AlignmentCase> {};

// With a child of 100 x 50 in a parent of 1024 x 768, centre is (1024 - 100) / 2 = 462 and (768 -
// 50) / 2 = 359, right is 1024 - 100 = 924 and top is 768 - 50 = 718. Left and bottom are 0,
// because y grows upwards. Without a parent there is nothing to align to and the offset stays
// zero.
TEST_P(Alignment, OffsetInsideTheParentsSize) {
  const AlignmentCase& c = GetParam();
  GUIWindow parent("parent", nullptr);
  parent.SetSize(Vec3(1024, 768, 1));
  GUIWindow* child = c.has_parent ? new GUIWindow("child", &parent) : new GUIWindow("child", nullptr);
  child->SetProperty("size", "100 50 1");
  child->SetProperty("alignment", c.code);
  ExpectVec3(child->alignment_offset, c.offset.x, c.offset.y, c.offset.z);
  // A child with a parent is deleted by it; the lone one has no owner.
  if (!c.has_parent) delete child;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Alignment,
    ::testing::Values(AlignmentCase{"cc", true, Vec3(462, 359, 0)}, AlignmentCase{"lt", true, Vec3(0, 718, 0)},
                      AlignmentCase{"rb", true, Vec3(924, 0, 0)}, AlignmentCase{"lb", true, Vec3(0, 0, 0)},
                      AlignmentCase{"ct", true, Vec3(462, 718, 0)}, AlignmentCase{"rc", true, Vec3(924, 359, 0)},
                      // Any other character counts as right / bottom, a missing one too.
                      AlignmentCase{"xy", true, Vec3(924, 0, 0)}, AlignmentCase{"c", true, Vec3(462, 0, 0)},
                      AlignmentCase{"", true, Vec3(924, 0, 0)}, AlignmentCase{"cc", false, Vec3(0, 0, 0)}),
    [](const ::testing::TestParamInfo<AlignmentCase>& info) {
      // Test names must be unique, non-empty and free of special characters, so an empty code
      // becomes "none" and the second "cc" gets a suffix.
      std::string code = info.param.code;
      return (code.empty() ? std::string("none") : code) + (info.param.has_parent ? "" : "_without_parent");
    });

TEST(AlignmentFollowsTheParent, ChildAlignedBeforeTheParentWasSized) {
  GUIWindow parent("parent", nullptr);
  auto* child = new GUIWindow("child", &parent);
  child->SetSize(Vec3(100, 50, 1));
  // The offset may be negative when the child is larger than its parent: (1 - 100) / 2 = -49.5 and
  // (1 - 50) / 2 = -24.5.
  child->SetAlignment("cc");
  ExpectVec3(child->alignment_offset, -49.5f, -24.5f, 0);  // against the default size 1 x 1
  // Resizing the parent has to realign its children without a call on the child.
  parent.SetSize(Vec3(1024, 768, 1));
  ExpectVec3(child->alignment_offset, 462, 359, 0);
}

TEST(AlignmentFollowsTheParent, LayoutSizesTheParentAfterItsChildren) {
  GUIWindow root("root", nullptr);
  auto layout = ParseLayout(
      "<layout name=\"form\" size=\"1024 768 1\">"
      "<window name=\"panel\" alignment=\"rb\" size=\"100 50\"/>"
      "</layout>");
  ASSERT_TRUE(layout);
  GUIWindow* form = new GUIWindow("form", &root);
  // The panel is created and aligned while form still has its default size. Form's own size
  // arrives last and must realign the panel, giving 1024 - 100 = 924.
  form->Load(layout.get());
  GUIWindow* panel = form->FindChild("panel");
  ASSERT_NE(panel, nullptr);
  ExpectVec3(form->size, 1024, 768, 1);
  ExpectVec3(panel->alignment_offset, 924, 0, 0);
}

TEST(WindowMatrices, WorldIsOffsetThenLocalThenParentWorld) {
  GUIWindow root("root", nullptr);
  auto* parent = new GUIWindow("parent", &root);
  auto* child = new GUIWindow("child", parent);
  root.SetSize(Vec3(1024, 768, 1));
  // The text holds four rows of three numbers; the last row is the translation.
  parent->SetProperty("matrix", "1 0 0 0 1 0 0 0 1 100 200 0");
  parent->SetSize(Vec3(200, 100, 1));
  // A scale in the child's own matrix scales its alignment offset too.
  child->SetProperty("matrix", "2 0 0 0 2 0 0 0 1 10 20 0");
  child->SetSize(Vec3(100, 50, 1));
  child->SetAlignment("cc");
  // Inside the parent's 200 x 100 this is (200 - 100) / 2 = 50 and (100 - 50) / 2 = 25, not yet
  // scaled.
  ExpectVec3(child->alignment_offset, 50, 25, 0);
  root.UpdateWorldMatrix();
  // The offset passes through the child's scale before its translation and the parent's are added:
  // 100 + 10 + 100 = 210 for x and 200 + 20 + 50 = 270 for y.
  EXPECT_FLOAT_EQ(child->world_matrix.m[3][0], 100 + 10 + 2 * 50);
  EXPECT_FLOAT_EQ(child->world_matrix.m[3][1], 200 + 20 + 2 * 25);
  EXPECT_FLOAT_EQ(child->world_matrix.m[0][0], 2);

  // Hidden subtrees keep their last world matrices.
  child->SetVisible(false);
  // Changes the local matrix alone; the update below skips the hidden child, so x remains 210.
  child->SetProperty("matrix", "1 0 0 0 1 0 0 0 1 0 0 0");
  root.UpdateWorldMatrix();
  EXPECT_FLOAT_EQ(child->world_matrix.m[3][0], 210);

  // SetWorldMatrix places the window absolutely and derives its local matrix.
  Matrix4 absolute;
  absolute.Translation(Vec3(500, 400, 0));
  // The local translation is what remains after the parent's world position is taken away: 500 -
  // 100 = 400 and 400 - 200 = 200.
  child->SetWorldMatrix(absolute);
  EXPECT_FLOAT_EQ(child->local_matrix.m[3][0], 400);
  EXPECT_FLOAT_EQ(child->local_matrix.m[3][1], 200);
}

// ---- colour ----

TEST_F(WindowTree, ColourPropagatesAsTheComponentwiseMinimum) {
  auto* parent = new GUIWindow("parent", &root);
  auto* white = new GUIWindow("white", parent);
  auto* tinted = new GUIWindow("tinted", parent);
  auto* grandchild = new GUIWindow("grandchild", tinted);
  tinted->SetColor(Color(0.5f, 1, 1, 1), true);
  white->SetVisible(false);  // hidden children follow too
  // Each window shows the smaller value, per component, of its own colour and its parent's shown
  // colour. For tinted, 0.5 1 1 1 against 1 0.5 1 0.25 gives 0.5 0.5 1 0.25, and grandchild
  // inherits that result.
  parent->SetProperty("color", "1 0.5 1 0.25");
  ExpectColor(parent->visual.GetColor(), 1, 0.5f, 1, 0.25f);
  ExpectColor(white->visual.GetColor(), 1, 0.5f, 1, 0.25f);
  ExpectColor(tinted->visual.GetColor(), 0.5f, 0.5f, 1, 0.25f);
  ExpectColor(grandchild->visual.GetColor(), 0.5f, 0.5f, 1, 0.25f);
  // The own colours survive propagation. Without them a child could not brighten again when its
  // parent does.
  ExpectColor(tinted->own_color, 0.5f, 1, 1, 1);
  ExpectColor(white->own_color, 1, 1, 1, 1);
  EXPECT_FLOAT_EQ(parent->GetAlpha(), 0.25f);
}

// ---- properties ----

TEST_F(WindowTree, TypedPropertiesRunTheirSettersAndReadAsDefaults) {
  auto* w = new GUIWindow("w", &root);
  // The third number is dropped: a window's z size stays 1.
  w->SetProperty("size", "100 50 7");
  ExpectVec3(w->size, 100, 50, 1);
  // A typed property with a setter alone does not read back the current value, so the size just
  // set is not visible here.
  EXPECT_EQ(*w->GetProperty("size"), "0.000000 0.000000 0.000000");
  w->SetProperty("visible", "false");
  EXPECT_FALSE(w->visible);
  // Capitals are not accepted as true and leave the window hidden, while "1" below shows it.
  w->SetProperty("visible", "TRUE");
  EXPECT_FALSE(w->visible);
  w->SetProperty("visible", "1");
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(*w->GetProperty("visible"), "false");  // setter only: the default's text
  EXPECT_EQ(*w->GetProperty("color"), "0.000000 0.000000 0.000000 0.000000");
  // No model has this name, yet the text is stored and can be read back.
  w->SetProperty("model", "scene\\nothing");
  EXPECT_EQ(*w->GetProperty("model"), "scene\\nothing");
}

TEST_F(WindowTree, UnknownPropertiesAreKeptAsText) {
  auto* w = new GUIWindow("w", &root);
  w->SetProperty("level_pic", "pics\\level_1");
  EXPECT_EQ(*w->GetProperty("level_pic"), "pics\\level_1");
  EXPECT_EQ(w->properties.count("nothing"), 0u);
  // Reading an unknown name creates an empty entry, as the count going from 0 to 1 shows, so the
  // returned pointer can be dereferenced here.
  EXPECT_EQ(*w->GetProperty("nothing"), "");
  EXPECT_EQ(w->properties.count("nothing"), 1u);
}

TEST_F(WindowTree, PartialTextsSetTheMissingComponentsToZero) {
  auto* w = new GUIWindow("w", &root);
  // Missing y becomes 0 rather than keeping its earlier value, while z is fixed at 1.
  w->SetProperty("size", "5");
  ExpectVec3(w->size, 5, 0, 1);
  w->SetProperty("color", "0.5 0.25");
  ExpectColor(w->own_color, 0.5f, 0.25f, 0, 0);
  // Parsing stops at the first word that is not a number, so the 5 behind it is lost and the nine
  // remaining values become 0.
  w->SetProperty("matrix", "1 2 3 junk 5");
  // The last column does not come from the text, which is why the corner is 1 even in a broken
  // matrix.
  const float expected[4][4] = {{1, 2, 3, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(w->local_matrix.m[r][c], expected[r][c]) << r << "," << c;
}

struct TextCase {
  const char* text;
  const char* formatted;
};

template <class T>
std::string RoundTrip(const std::string& text) {
  // Parses the text into a fresh value and formats it again, so numbers that were missing or
  // unreadable show up as 0.000000 in the result.
  T value{};
  PropertyText<T>::FromText(text, value);
  std::string out;
  PropertyText<T>::ToText(value, out);
  return out;
}

TEST(PropertyTexts, EachTypeRoundTripsAndFillsMissingNumbersWithZero) {
  const TextCase vec2[] = {{"0.5 2", "0.500000 2.000000"}, {"-3", "-3.000000 0.000000"}, {"", "0.000000 0.000000"}};
  // Tabs, outer blanks and exponents are accepted, but a leading "x" stops the parser before the
  // numbers that follow it.
  const TextCase vec3[] = {{"100 50 7", "100.000000 50.000000 7.000000"},
                           {" 1e2\t-0.25 ", "100.000000 -0.250000 0.000000"},
                           {"x 1 2", "0.000000 0.000000 0.000000"}};
  const TextCase color[] = {{"1 0.5 1 0.25", "1.000000 0.500000 1.000000 0.250000"},
                            {"0.1 0.2 0.3", "0.100000 0.200000 0.300000 0.000000"}};
  const TextCase matrix[] = {
      {"1 0 0 0 1 0 0 0 1 10 20 30",
       "1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 1.000000 10.000000 20.000000 "
       "30.000000"},
      {"2",
       "2.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
       "0.000000"}};
  for (const TextCase& c : vec2) EXPECT_EQ(RoundTrip<Vec2>(c.text), c.formatted) << c.text;
  for (const TextCase& c : vec3) EXPECT_EQ(RoundTrip<Vec3>(c.text), c.formatted) << c.text;
  for (const TextCase& c : color) EXPECT_EQ(RoundTrip<Color>(c.text), c.formatted) << c.text;
  for (const TextCase& c : matrix) EXPECT_EQ(RoundTrip<Matrix4>(c.text), c.formatted) << c.text;

  // The fourth column is always 0, 0, 0, 1; the formatter is bounded.
  Matrix4 m;
  // Twelve numbers are used, three per row, and the rest ignored: the 4 goes to the start of the
  // second row instead of m[0][3], and m[3][2] receives 12.
  PropertyText<Matrix4>::FromText("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", m);
  EXPECT_FLOAT_EQ(m.m[0][3], 0);
  EXPECT_FLOAT_EQ(m.m[3][3], 1);
  EXPECT_FLOAT_EQ(m.m[3][2], 12);
  std::string huge;
  // Written in full, each value takes 38 characters, so twelve with their separators would need
  // 467. The output must be cut off at 199 instead of overrunning its buffer.
  PropertyText<Matrix4>::FromText("1e30 1e30 1e30 1e30 1e30 1e30 1e30 1e30 1e30 1e30 1e30 1e30", m);
  PropertyText<Matrix4>::ToText(m, huge);
  EXPECT_EQ(huge.size(), 199u);
}

// ---- alpha keys ----

TEST_F(WindowTree, AlphaKeysAreTimeCommaPercent) {
  // Each call adds a key instead of replacing the last one. A text without a comma gives a time
  // with value 0, and percent is divided by 100, so "5,50" is 0.5 at time 5.
  auto* w = new GUIWindow("w", &root);
  w->SetProperty("alpha", "5");
  w->SetProperty("alpha", "5,50");
  w->SetProperty("alpha", "0,100");
  ASSERT_NE(w->alpha_track, nullptr);
  ASSERT_EQ(w->alpha_track->keys.size(), 3u);
  EXPECT_FLOAT_EQ(w->alpha_track->keys[0].time, 0);
  EXPECT_FLOAT_EQ(w->alpha_track->keys[0].value, 1);
  // Keys are sorted by time, and the two at time 5 stay in the order they were added.
  EXPECT_FLOAT_EQ(w->alpha_track->keys[1].time, 5);
  EXPECT_FLOAT_EQ(w->alpha_track->keys[1].value, 0);
  EXPECT_FLOAT_EQ(w->alpha_track->keys[2].time, 5);
  EXPECT_FLOAT_EQ(w->alpha_track->keys[2].value, 0.5f);
  EXPECT_EQ(w->alpha_track->window, w);
}

// ---- layouts ----

TEST(WindowLoad, ChildrenFirstThenAttributesUnknownTagsSkipped) {
  GUIWindow root("root", nullptr);
  auto layout = ParseLayout(
      "<layout name=\"a\" level_pic=\"pic\">"
      "<window name=\"b\" size=\"10 20\"><window/></window>"
      "<nothing name=\"c\"><window name=\"d\"/></nothing>"
      "<window visible=\"false\"/>"
      "</layout>");
  ASSERT_TRUE(layout);
  // The document element configures root itself and creates no window. An unnamed window is called
  // "default", and an unknown tag is skipped together with its contents, so neither "c" nor "d"
  // appears.
  root.Load(layout.get());
  EXPECT_EQ(Names(root), (std::vector<std::string>{"b", "default"}));
  EXPECT_EQ(root.name, "root");  // "name" is only a property of the loaded window
  EXPECT_EQ(*root.GetProperty("name"), "a");
  EXPECT_EQ(*root.GetProperty("level_pic"), "pic");
  GUIWindow* b = root.FindChild("b");
  ExpectVec3(b->size, 10, 20, 1);
  EXPECT_EQ(Names(*b), (std::vector<std::string>{"default"}));
  EXPECT_FALSE(root.children[1]->visible);
}

TEST(WindowLoad, LayoutsNestNoDeeperThanForms) {
  std::string text;
  // One chain of 200 nested elements. The outermost is applied to root, so w1 to w64 are created
  // and the deeper ones dropped.
  for (int i = 0; i < 200; ++i) text += "<window name=\"w" + std::to_string(i) + "\">";
  for (int i = 0; i < 200; ++i) text += "</window>";
  auto layout = ParseLayout(text);
  ASSERT_TRUE(layout);
  GUIWindow root("root", nullptr);
  root.Load(layout.get());
  int depth = 0;
  // Follows the first child down and counts the levels below root.
  for (GUIWindow* w = &root; !w->children.empty(); w = w->children.front()) ++depth;
  EXPECT_EQ(depth, 64);
}

// A window that notes each "layout loaded" call with what the layout's last setting
// ("ready" on the window named by kReadyHolder) looked like at that moment.
std::vector<std::string>* g_layout_calls = nullptr;
// Globals, because the factory calls a creator with just a name and a parent and has no way to
// hand over the fixture's state. They are valid between SetUp and TearDown.
GUIWindow* g_layout_top = nullptr;

class LayoutProbe : public GUIWindow {
 public:
  using GUIWindow::GUIWindow;
  static GUIWindow* Create(const std::string& name, GUIWindow* parent) { return new LayoutProbe(name, parent); }
  // The recorded text tells how far loading had come: "-" if window "b" did not exist yet, nothing
  // after the colon if it existed without "ready", and "yes" once it was configured.
  void OnLayoutLoaded() override {
    GUIWindow* holder = g_layout_top->FindChild("b");
    std::string* ready = holder ? holder->GetProperty("ready") : nullptr;
    g_layout_calls->push_back(name + ":" + (ready ? *ready : "-"));
  }
};

class LayoutLoaded : public ::testing::Test {
 protected:
  void SetUp() override {
    GUIWindowFactory::Instance()->RegisterCreator("probe", &LayoutProbe::Create);
    g_layout_calls = &calls;
    g_layout_top = &root;
  }
  void TearDown() override {
    // The factory is shared by the tests in this process, and a probe made after this point would
    // write through null pointers.
    GUIWindowFactory::Instance()->creators.erase("probe");
    g_layout_calls = nullptr;
    g_layout_top = nullptr;
  }
  std::vector<std::string> calls;
  GUIWindow root{"root", nullptr};
};

// Once per window, in tree order, and only after the last window of the layout was
// configured: a nested Load does not finish the layout early.
TEST_F(LayoutLoaded, AnXmlLayoutTellsEveryWindowOnceWhenItIsComplete) {
  auto layout = ParseLayout(
      "<layout>"
      "<probe name=\"a\"><probe name=\"a1\"/><window><probe name=\"a2\"/></window></probe>"
      "<probe name=\"b\" ready=\"yes\"/>"
      "</layout>");
  ASSERT_TRUE(layout);
  // "a" already sees "yes" although b comes later in the text. The plain window between a1 and a2
  // records nothing but does not hide a2 from the walk.
  root.Load(layout.get());
  EXPECT_EQ(calls, (std::vector<std::string>{"a:yes", "a1:yes", "a2:yes", "b:yes"}));
  // A window of a loaded layout that loads a layout of its own finishes that one.
  calls.clear();
  auto more = ParseLayout("<more><probe name=\"c\"/></more>");
  ASSERT_TRUE(more);
  // The call covers the whole subtree of the window that was loaded, so a, a1 and a2 are told a
  // second time together with the new c, while b, outside it, is not.
  root.FindChild("a")->Load(more.get());
  EXPECT_EQ(calls, (std::vector<std::string>{"a:yes", "a1:yes", "a2:yes", "c:yes"}));
}

TEST_F(LayoutLoaded, AFormTellsEveryWindowOnceWhenItIsComplete) {
  cGUIFormResource form("gui\\forms\\probes", ResourceSource());
  FormNode a;
  a.type = "probe";
  a.name = "a";
  a.children.resize(1);
  a.children[0].type = "probe";
  a.children[0].name = "a1";
  FormNode b;
  b.type = "probe";
  b.name = "b";
  b.properties.emplace("ready", "yes");
  // Copies both nodes, so they have to be complete before this line.
  form.root.children = {a, b};
  // The form creates its windows below the given parent and must tell them in the same tree order
  // as an XML layout.
  form.CreateWindows(&root);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:yes", "a1:yes", "b:yes"}));
}
}  // namespace
