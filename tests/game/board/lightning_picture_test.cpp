// The lightning strips as the level screen draws them along a scored run: a straight run of
// four and a curved run of three, a few frames into their animation.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "support/game_fixture.h"

namespace {
using namespace board_test;

// Draws the lightnings where the level screen will.
class LightningView : public GUIWindow {
 public:
  using GUIWindow::GUIWindow;
  bool Render() override {
    if (!visible) return false;
    ConnectionManager::Instance()->Render();
    return true;
  }
};

class LightningPictureTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    for (GUIWindow* w : User()->children) {
      if (w->visible) hidden.push_back(w);
      w->SetVisible(false);
    }
    Window("game_logic_window")->SetVisible(true);
    view = new LightningView("lightning_test_view", Window("connection_window"));
  }
  void TearDown() override {
    delete view;
    Window("game_logic_window")->SetVisible(false);
    for (GUIWindow* w : hidden) w->SetVisible(true);
    GameFixture::TearDown();
  }

  std::vector<GUIWindow*> hidden;
  LightningView* view = nullptr;
};

TEST_F(LightningPictureTest, StripsAlongAScoredRun) {
  ConnectionManager* connections = ConnectionManager::Instance();
  connections->lightning_height = 20.0f;
  connections->lightning_time = 0.35f;
  // A row of five (colours 1 1 1 1 2) and below it an arc of three bent downwards.
  Level l;
  for (int i = 0; i < 5; ++i) l.cells.push_back(CellAt(i * 70.0f, 100));
  for (int i = 0; i < 3; ++i) l.cells.push_back(CellAt(70.0f + i * 105.0f, -60));
  for (int i = 0; i < 4; ++i) l.connections.push_back(Join(i, i + 1));
  for (int i = 5; i < 7; ++i) {
    ConnectionRecord bent = Join(i, i + 1);
    bent.control_a[1] = -45;
    bent.control_b[1] = -45;
    l.connections.push_back(bent);
  }
  l.links = {{0, 1, 2, 3, 4}, {5, 6, 7}};
  Build(l);
  TestChipSource chips;
  const int colours[] = {1, 1, 1, 1, 2, 3, 3, 3};
  for (int i = 0; i < 8; ++i) chips.Add(At(i), colours[i]);
  EXPECT_EQ(LinkManager::Instance()->CheckAll(true), 5);
  EXPECT_EQ(connections->active.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    connections->Update();
    Frames();
  }
  EXPECT_TRUE(Golden(Screen(), "lightning_strips"));
  // Once their time is up they are gone.
  for (int i = 0; i < 20; ++i) {
    connections->Update();
    Frames();
  }
  EXPECT_TRUE(connections->active.empty());
}

}  // namespace
