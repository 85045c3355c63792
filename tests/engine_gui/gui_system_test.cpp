/*
 * Checks the GUI system from start-up to teardown. One path runs from a mouse position through the
 * message queue and the input system into the cursor window, and from there into the pick segment.
 * Another follows the name-to-model registry, which is shared with the scenes, through
 * replacement, removal and the end of the singletons. The fixture tests need StartGUI before they
 * touch the gui member, while the plain tests work on the singletons without it. The last test
 * covers the deletion helper for vectors of pointers.
 */
#include "engine/gui/gui_system.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/delete_all.h"
#include "engine/core/input.h"
#include "engine/core/resource_manager.h"
#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/camera.h"
#include "engine/render/scene_models.h"
#include "gui_test_util.h"
#include "platform/testing/input.h"
#include "platform/win32_window.h"

namespace {
using GUISystemTest = test_support::GUITest;

// Makes distinct, aligned, non-null pointers for n of 1 and up, such as address 48 for n = 3. They
// serve for comparison and must not be dereferenced.
ModelInstance* FakeModel(uintptr_t n) { return reinterpret_cast<ModelInstance*>(n * 16); }

// Empties this thread's message queue without blocking, since PeekMessageA returns 0 once nothing
// is left.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

TEST_F(GUISystemTest, InitBuildsUserThenCursorBelowRootOnce) {
  StartGUI();
  GUIWindowManager* manager = GUIWindowManager::Instance();
  GUIWindow* root = manager->GetWindow("root");
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(root->children[0]->name, "user");
  EXPECT_EQ(root->children[1]->name, "cursor");
  EXPECT_EQ(manager->GetWindow("user"), root->children[0]);
  EXPECT_EQ(manager->GetWindow("cursor"), gui->cursor);
  EXPECT_EQ(gui->root, root);
  EXPECT_FALSE(gui->cursor->visible);

  ASSERT_NE(gui->camera, nullptr);
  EXPECT_TRUE(gui->camera->camera->orthographic);
  // The depth range runs backwards, with near above far.
  EXPECT_FLOAT_EQ(gui->camera->camera->z_near, 1000);
  EXPECT_FLOAT_EQ(gui->camera->camera->z_far, -1000);
  EXPECT_FLOAT_EQ(gui->camera->camera->width, 1024);
  EXPECT_FLOAT_EQ(gui->camera->camera->height, 768);
  EXPECT_EQ(root->children[0]->visual.GetCamera(), gui->camera);
  ASSERT_NE(gui->text_manager, nullptr);
  EXPECT_EQ(gui->text_manager->GetResource(), nullptr);
  ASSERT_NE(gui->font_list, nullptr);
  EXPECT_EQ(gui->font_list->Size(), 0u);

  // A second Init must not add another "user" or "cursor".
  gui->Init();
  EXPECT_EQ(root->children.size(), 2u);
}

TEST(GUISystemKinds, TheConstructorRegistersTheGUIResourceKinds) {
  // Called for the side effect of its constructor; the kinds must be known without Init.
  GUISystem::Instance();
  cResourceManager* resources = cResourceManager::Instance();
  for (const char* kind : {"font", "font_file", "text", "scene"}) {
    cResource* r = resources->CreateResource(kind, "gui\\probe", ResourceSource());
    ASSERT_NE(r, nullptr) << kind;
    EXPECT_STREQ(r->GetTypeName(), kind);  // an unknown kind would give "data"
    delete r;
  }
  cResource* font_file = resources->CreateResourceByExtension("fnt", "gui\\probe", ResourceSource());
  ASSERT_NE(font_file, nullptr);
  EXPECT_STREQ(font_file->GetTypeName(), "font_file");
  delete font_file;
}

TEST_F(GUISystemTest, TheCursorFollowsTheMouseAndThePickSegmentTheCursor) {
  StartGUI();
  ASSERT_TRUE(InputSystem::Instance()->Init(false));
  platform_testing::SetMousePosition(application->GetWindow(), 512, 383);
  // The order matters: messages first, then the input state, then the GUI, which reads that state.
  Pump();
  InputSystem::Instance()->Update(0.016f);
  gui->Update();
  float position[2] = {0, 0};
  EXPECT_EQ(gui->GetCursorPosition(position), position);
  EXPECT_FLOAT_EQ(position[0], 512);
  // Window rows count down from the top and GUI y counts up, so row 383 of 768 becomes 768 - 1 -
  // 383 = 384.
  EXPECT_FLOAT_EQ(position[1], 384);
  EXPECT_FLOAT_EQ(gui->pick_segment.origin.x, 512);
  EXPECT_FLOAT_EQ(gui->pick_segment.origin.y, 384);
  EXPECT_FLOAT_EQ(gui->pick_segment.origin.z, -100);
  // The direction is not normalised: it spans the whole segment, 1100 units from z -100 to z 1000.
  Vec3 end = gui->pick_segment.origin + gui->pick_segment.direction;
  EXPECT_FLOAT_EQ(end.x, 512);
  EXPECT_FLOAT_EQ(end.y, 384);
  EXPECT_FLOAT_EQ(end.z, 1000);
}

TEST(GUISystemRegistry, ReplacesByNameAndUnregistersTheFirstEntryInNameOrder) {
  GUISystem* gui = GUISystem::Instance();
  gui->RegisterModel("scene\\a", FakeModel(1));
  gui->RegisterModel("scene\\a", FakeModel(2));
  EXPECT_EQ(gui->FindModel("scene\\a"), FakeModel(2));
  EXPECT_EQ(gui->FindModel("scene\\b"), nullptr);
  EXPECT_EQ(gui->models.size(), 1u);

  gui->RegisterModel("scene\\c", FakeModel(3));
  gui->RegisterModel("scene\\b", FakeModel(3));
  // Two names share this model. "scene\\b" goes because it sorts first, although "scene\\c" was
  // registered earlier.
  GUISystem::UnregisterModel(FakeModel(3));
  EXPECT_EQ(gui->FindModel("scene\\b"), nullptr);
  EXPECT_EQ(gui->FindModel("scene\\c"), FakeModel(3));
  GUISystem::UnregisterModel(FakeModel(9));
  EXPECT_EQ(gui->models.size(), 2u);

  gui->RegisterModel("scene\\d", FakeModel(3));
  // Unlike UnregisterModel, this drops every name of the model, here "scene\\c" and "scene\\d",
  // which leaves "scene\\a".
  GUISystem::ForgetModel(FakeModel(3));
  EXPECT_EQ(gui->models.size(), 1u);

  // The registry is the one scenes publish in, and it outlives the GUI system, which
  // empties it; resources unloading afterwards reach nothing through the GUI system.
  EXPECT_EQ(FindPublishedModel("scene\\a"), FakeModel(2));
  // The local gui pointer must not be used after this call.
  DestroySingletons();
  EXPECT_EQ(GUISystem::Live(), nullptr);
  EXPECT_TRUE(PublishedModels().empty());
  PublishModel("late", FakeModel(4));
  GUISystem::UnregisterModel(FakeModel(4));
  EXPECT_EQ(FindPublishedModel("late"), FakeModel(4));
}

TEST(DeleteAllInVector, DeletesInOrderAndEmptiesTheList) {
  struct Item {
    Item(std::vector<int>* order_, int id_) : order(order_), id(id_) {}
    virtual ~Item() { order->push_back(id); }
    std::vector<int>* order;
    int id;
  };
  std::vector<int> order;
  // The null entry checks that gaps in the list are harmless.
  std::vector<Item*> items = {new Item(&order, 1), nullptr, new Item(&order, 2)};
  size_t capacity = items.capacity();
  DeleteAllInVector(items);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(items.empty());
  // The vector is emptied but keeps its storage.
  EXPECT_EQ(items.capacity(), capacity);
}
}  // namespace
