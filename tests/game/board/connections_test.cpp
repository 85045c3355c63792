// Connections: the curve each way, the lightning strip and its window.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/model_instance.h"

namespace {
using namespace board_test;

// Two cells 56 units apart with one connection between them; all-zero controls make it straight,
// the bent case passes other values.
Level Pair(float ctrl_ax, float ctrl_ay, float ctrl_bx, float ctrl_by) {
  Level l;
  l.cells = {CellAt(0, 0), CellAt(56, 0)};
  ConnectionRecord r = Join(0, 1);
  r.control_a[0] = ctrl_ax;
  r.control_a[1] = ctrl_ay;
  r.control_b[0] = ctrl_bx;
  r.control_b[1] = ctrl_by;
  l.connections = {r};
  return l;
}

TEST(ConnectionsTest, CurvesRunBothWays) {
  Build(Pair(0, 0, 0, 0));
  Connection* c = ConnectionManager::Instance()->Connections()[0];
  ASSERT_EQ(c->path_ab->Points().size(), 3u) << "a straight connection: A, the midpoint, B";
  EXPECT_FLOAT_EQ(c->GetLength(), 56.0f);
  EXPECT_FLOAT_EQ(c->path_ba->Points().front().x, At(1)->x);
  EXPECT_FLOAT_EQ(c->path_ba->Length(), 56.0f);
  EXPECT_EQ(c->GetOther(At(0)), At(1));
  EXPECT_EQ(c->GetPath(At(1), At(1)), nullptr);
  EXPECT_EQ(ConnectionManager::Instance()->Find(At(1), At(0)), c);

  // Build loads the connections anew, so c is fetched again from the second board; the old pointer
  // belongs to the first one.
  Build(Pair(20, 40, -20, 40));
  c = ConnectionManager::Instance()->Connections()[0];
  EXPECT_GT(c->path_ab->Points().size(), 3u) << "a bent connection is flattened into more points";
  EXPECT_FLOAT_EQ(c->control_a.y, At(0)->y + 40.0f) << "control points are absolute, after centring";
  EXPECT_GT(c->GetLength(), 56.0f);
}

TEST(ConnectionsTest, StripFollowsThePathAndNeedsAHeightAndATime) {
  ConnectionManager* manager = ConnectionManager::Instance();
  struct Case {
    float height, time;
    bool strip;
  } cases[] = {{20, 0.35f, true}, {0, 0.35f, false}, {-5, 0.35f, false}, {20, 0, false}};
  for (const Case& c : cases) {
    // Both values are set before Build, since the strip is made there: it is checked before
    // StartLightning runs. Either value at 0, or a negative height, leaves the connection without
    // one.
    manager->lightning_height = c.height;
    manager->lightning_time = c.time;
    Build(Pair(0, 0, 0, 0));
    Connection* connection = manager->Connections()[0];
    EXPECT_EQ(connection->lightning != nullptr, c.strip) << c.height << " " << c.time;
    connection->StartLightning();
    manager->Render();  // draws nothing without a strip, and nothing breaks
  }
  // The last case left the time at 0, which would give no strip.
  manager->lightning_height = 20;
  manager->lightning_time = 0.35f;
  Build(Pair(0, 0, 0, 0));
  ModelInstance* strip = manager->Connections()[0]->lightning;
  ASSERT_NE(strip, nullptr);
  // Two vertices for each of the straight path's three points: 0 and 1 at cell 0, 2 and 3 at the
  // midpoint, 4 and 5 at cell 1. So v[4] lies 56 units along and its v is 56 / 20 = 2.8.
  ASSERT_EQ(strip->vertex_buffer->Count(), 6);
  const Vertex* v = strip->vertex_buffer->Lock(0, 6);
  // No shader here, so no frame grid: it counts as one frame wide.
  EXPECT_FLOAT_EQ(v[0].u, 1.0f);
  EXPECT_FLOAT_EQ(v[1].u, 0.0f);
  EXPECT_FLOAT_EQ(v[4].v, 56.0f / 20.0f) << "distance along the path over the height";
  EXPECT_FLOAT_EQ(v[1].position.y - v[0].position.y, 20.0f) << "the strip is the height wide";
}

TEST(ConnectionsTest, TheManagersWindowHasANameOfItsOwn) {
  GUIWindowManager* windows = GUIWindowManager::Instance();
  auto* layer = new GUIWindow("connection_window", windows->GetWindow("root"));
  // The layer is put in the map under its name; a manager window of the same name could take over
  // that entry, and GetWindow would then return the child.
  windows->windows["connection_window"] = layer;
  Build(Pair(0, 0, 0, 0));
  ASSERT_EQ(layer->children.size(), 1u);
  EXPECT_NE(layer->children[0]->name, "connection_window");
  EXPECT_EQ(windows->GetWindow("connection_window"), layer) << "the layer keeps its name";
  Build(Pair(0, 0, 0, 0));
  EXPECT_EQ(layer->children.size(), 1u) << "the next level's window replaces the last one";
  EXPECT_EQ(windows->GetWindow("connection_window"), layer);
}

}  // namespace
