// The window factory: every standard type by its name, unknown types, replaced creators.
#include <gtest/gtest.h>

#include <string>

#include "engine/gui/gui_window_factory.h"
#include "tests/engine_gui/font_test_util.h"
#include "tests/support/log_capture.h"

namespace {
// Checks the factory that turns a type name into a window and attaches it to a parent. Create is
// asked for the ten standard names, and each result must report its own type, carry the given name
// and be the parent's last child. The same ten types are then put through update and render under
// a screen window, bare and with content. The last test covers names without a creator and a
// creator replaced at run time. WidgetTest supplies the running GUI, the test font and the frame
// models.
class FactoryTest : public font_test::WidgetTest {};

TEST_F(FactoryTest, EveryStandardTypeByName) {
  GUIWindowFactory* factory = GUIWindowFactory::Instance();
  GUIWindow parent("parent", nullptr);
  for (const char* type :
       {"window", "button", "radiobutton", "checkbox", "editbox", "scroll", "slider", "static", "menuitem", "text"}) {
    GUIWindow* w = factory->Create(type, std::string("w_") + type, &parent);
    ASSERT_NE(w, nullptr) << type;
    EXPECT_STREQ(w->GetTypeName(), type);
    EXPECT_EQ(w->name, std::string("w_") + type);
    EXPECT_EQ(w->parent, &parent);
    EXPECT_EQ(parent.children.back(), w);
  }
}

// A screen stops drawing its layers when a window answers "not drawn", so every widget
// answers true when it drew and when it had nothing to draw.
TEST_F(FactoryTest, EveryStandardTypeAnswersDrawnFromRender) {
  AddFrameModel("gui\\render_frame", 0, 0, 200, 100);
  for (const char* type :
       {"window", "button", "radiobutton", "checkbox", "editbox", "scroll", "slider", "static", "menuitem", "text"}) {
    for (const bool with_content : {false, true}) {
      SCOPED_TRACE(std::string(type) + (with_content ? " with a model and a text" : " bare"));
      // A new screen for each type and variant keeps children and properties of one round out of
      // the next.
      auto* screen = new GUIWindow("screen", User());
      GUIWindow* w = GUIWindowFactory::Instance()->Create(type, "w", screen);
      ASSERT_NE(w, nullptr);
      if (with_content) {
        w->SetProperty("model", "gui\\render_frame");
        w->SetProperty("text", "ab");
      }
      for (int frame = 0; frame < 2; ++frame) {
        screen->Update();
        gui->root->UpdateWorldMatrix();
      }
      w->SetTransform();
      EXPECT_TRUE(w->Render());
      EXPECT_TRUE(screen->Render());
      delete screen;
    }
  }
}

// Leaves a property that a standard window would not have, so the test can tell which creator ran.
GUIWindow* CreateMarked(const std::string& name, GUIWindow* parent) {
  auto* w = new GUIWindow(name, parent);
  w->SetProperty("made_by", "test");
  return w;
}

TEST_F(FactoryTest, UnknownTypesAreLoggedAndCreateNothingAndCreatorsCanBeReplaced) {
  GUIWindowFactory* factory = GUIWindowFactory::Instance();
  GUIWindow parent("parent", nullptr);
  test_support::LogCapture log;
  EXPECT_EQ(factory->Create("nothing", "n", &parent), nullptr);
  // Differs from a standard name only in its capital, so type names are matched case-sensitively.
  EXPECT_EQ(factory->Create("Static", "n", &parent), nullptr);
  EXPECT_TRUE(parent.children.empty());
  EXPECT_TRUE(log.Contains("unknown window type \"nothing\" (window \"n\")")) << log.Text();
  EXPECT_TRUE(log.Contains("unknown window type \"Static\""));

  factory->RegisterCreator("static", &CreateMarked);
  GUIWindow* w = factory->Create("static", "s", &parent);
  ASSERT_NE(w, nullptr);
  // The replacement builds a plain GUIWindow, so the type reads "window" although "static" was
  // asked for.
  EXPECT_STREQ(w->GetTypeName(), "window");
  EXPECT_EQ(*w->GetProperty("made_by"), "test");
}
}  // namespace
