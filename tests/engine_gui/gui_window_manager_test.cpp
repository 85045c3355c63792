/*
 * Checks the window manager's name map and the factory that creates windows by type name. The
 * manager provides a parentless root, answers an unknown name with null and a log line, and takes
 * the tree below root down with it. The factory attaches each new window to the given parent, and
 * a creator registered for a known type replaces the earlier one.
 */
#include "engine/gui/gui_window_manager.h"

#include <gtest/gtest.h>

#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_factory.h"
#include "support/log_capture.h"

namespace {
TEST(GUIWindowManager, OwnsRootAndLogsUnknownNames) {
  GUIWindowManager* manager = GUIWindowManager::Instance();
  GUIWindow* root = manager->GetWindow("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_STREQ(root->GetTypeName(), "window");

  test_support::LogCapture log;
  EXPECT_EQ(manager->GetWindow(""), nullptr);
  EXPECT_EQ(log.Text(), "gui\\include\\GUIWindowManager(40): Error: GUIWindowManager: window  not found \n");
  log.Clear();
  EXPECT_EQ(manager->GetWindow("%s%n"), nullptr);  // names are data, never a format
  EXPECT_TRUE(log.Contains("GUIWindowManager: window %s%n not found ")) << log.Text();
}

TEST(GUIWindowManager, DestructionDeletesTheTreeAndEndsTheManager) {
  GUIWindowManager* manager = GUIWindowManager::Instance();
  auto* form = new GUIWindow("form", manager->GetWindow("root"));
  manager->windows["form"] = form;
  EXPECT_EQ(GUIWindowManager::Live(), manager);
  DestroySingletons();  // the form goes with root, and forgets itself on the way
  EXPECT_EQ(GUIWindowManager::Live(), nullptr);
}

TEST(GUIWindowFactory, CreatesKnownTypesAndNothingForOthers) {
  GUIWindow root("root", nullptr);
  GUIWindowFactory* factory = GUIWindowFactory::Instance();
  GUIWindow* w = factory->Create("window", "w", &root);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parent, &root);
  EXPECT_EQ(root.children.size(), 1u);
  // An unknown type must leave the parent untouched, so the count stays at 1.
  EXPECT_EQ(factory->Create("nothing", "n", &root), nullptr);
  EXPECT_EQ(root.children.size(), 1u);

  // Static storage lets the lambda count without a capture, so it still converts to a plain
  // function pointer.
  static int made = 0;
  factory->RegisterCreator("window", [](const std::string& name, GUIWindow* parent) -> GUIWindow* {
    ++made;
    return new GUIWindow(name + "!", parent);
  });
  EXPECT_EQ(factory->Create("window", "x", &root)->name, "x!");
  EXPECT_EQ(made, 1);
}
}  // namespace
