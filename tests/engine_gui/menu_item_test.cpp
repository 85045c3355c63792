#include "engine/gui/gui_menu_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "button_test_frame.h"
#include "engine/gui/gui_font.h"
#include "tests/engine_gui/font_test_util.h"

namespace {
// Three items of a menu, one above the other, in the test font (10 units a glyph, 20
// high): "font_id" 1 normally, 2 while hovered or selected.
class MenuItemTest : public widget_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    if (HasFatalFailure()) return;
    draw_frames = true;  // the text is drawn, and so measured, with the frame
    font_test::AddTestFont(owned);
    for (int id : {1, 2}) gui->font_list->SetFont(id, new GUIFont(FontHandle("fonts\\test")));
    menu = new GUIWindow("menu", user);
    for (int i = 0; i < 3; ++i) {
      auto* item = new GUIMenuItem(std::string(1, char('a' + i)), menu);
      item->SetProperty("text", "Item");
      item->SetProperty("font_id", "1");
      item->SetProperty("select_font_id", "2");
      item->SetProperty("matrix", "1 0 0 0 1 0 0 0 1 100 " + std::to_string(300 - 50 * i) + " 0");
      item->SetEventHandler("on_click", recorder.Handler(&gui_test::Recorder::OnClick));
      items.push_back(item);
    }
    Frame(kOutX, kOutY, false);
  }
  void TearDown() override {
    for (int id : {1, 2, 5}) gui->font_list->SetFont(id, nullptr);
    WidgetTest::TearDown();
  }

  // Inside item i's text ("Item": 40 x 20 units at (100, 300 - 50 i)).
  static int X() { return 120; }
  static int Y(int i) { return 310 - 50 * i; }
  void Click(int i) {
    Frame(X(), Y(i), true);
    Frame(X(), Y(i), false);
  }
  std::vector<bool> Selected() const {
    std::vector<bool> s;
    for (GUIMenuItem* item : items) s.push_back(item->selected);
    return s;
  }

  static constexpr int kOutX = 600, kOutY = 600;
  font_test::OwnedResources owned;
  GUIWindow* menu = nullptr;
  std::vector<GUIMenuItem*> items;
  gui_test::Recorder recorder;
};

TEST_F(MenuItemTest, TheTextIsDrawnWhereTheItemStandsAndHoverSwitchesTheFont) {
  const BoundingBox& box = items[1]->text_model->bounds.world;
  EXPECT_FLOAT_EQ(box.min.x, 100);
  EXPECT_FLOAT_EQ(box.max.x, 140);
  EXPECT_FLOAT_EQ(items[1]->text_size.x, 40);
  EXPECT_EQ(items[1]->current_font, 1);

  Frame(X(), Y(1), false);
  EXPECT_EQ(items[1]->current_font, 2);
  EXPECT_TRUE(items[1]->hovered);
  EXPECT_EQ(items[0]->current_font, 1);
  Frame(kOutX, kOutY, false);
  EXPECT_EQ(items[1]->current_font, 1);
  EXPECT_FALSE(items[1]->hovered);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(MenuItemTest, AClickSelectsTheItemDeselectsItsSiblingsAndFiresOnce) {
  items[0]->SetProperty("menu_select", "true");
  EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false}));
  Click(1);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"on_click:b"}));
  EXPECT_EQ(*items[0]->GetProperty("menu_select"), "false");
  Frame(kOutX, kOutY, false);
  EXPECT_EQ(items[1]->current_font, 2) << "the selected item keeps its font";
  EXPECT_EQ(items[0]->current_font, 1);
}

TEST_F(MenuItemTest, OnlyAPressAndReleaseOnTheItemClicks) {
  // Pressed on the item, released elsewhere.
  Frame(X(), Y(2), true);
  Frame(kOutX, kOutY, false);
  // Pressed elsewhere (or on a sibling), released on the item.
  Frame(kOutX, kOutY, true);
  Frame(X(), Y(2), false);
  Frame(X(), Y(0), true);
  Frame(X(), Y(2), true);
  Frame(X(), Y(2), false);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
}

TEST_F(MenuItemTest, ANeverSelectItemFiresAndDeselectsButNeverShowsSelected) {
  items[0]->SetProperty("menu_select", "true");
  items[2]->SetProperty("never_select", "true");
  EXPECT_EQ(*items[2]->GetProperty("never_select"), "true");
  Click(2);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"on_click:c"}));
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
}

TEST_F(MenuItemTest, APendingRedrawSurvivesTheFrameAndWaitsForAMissingFont) {
  // A new text with no hover change in the same frame is still drawn.
  items[0]->SetProperty("text", "Options");
  Frame(kOutX, kOutY, false);
  EXPECT_FLOAT_EQ(items[0]->text_size.x, 70);

  // A font that is not there yet: the text waits for it rather than staying blank.
  items[1]->SetProperty("text", "Quit game");
  items[1]->SetProperty("font_id", "5");
  Frame(kOutX, kOutY, false);
  Frame(kOutX, kOutY, false);
  EXPECT_FLOAT_EQ(items[1]->text_size.x, 40) << "nothing drawn without the font";
  EXPECT_TRUE(items[1]->dirty);
  gui->font_list->SetFont(5, new GUIFont(FontHandle("fonts\\test")));
  Frame(kOutX, kOutY, false);
  EXPECT_FLOAT_EQ(items[1]->text_size.x, 90);
  EXPECT_FALSE(items[1]->dirty);
}

TEST_F(MenuItemTest, TheSelectionModelPlacesTheTextAndGivesTheAlignmentSize) {
  ModelInstance* highlight = Box(90, 190, 190, 230);
  gui->RegisterModel("menu\\highlight", highlight);
  items[2]->SetProperty("model", "menu\\highlight");
  ASSERT_EQ(items[2]->selection.GetModel(), highlight);
  Vec3 size;
  items[2]->GetAlignmentSize(size);
  EXPECT_FLOAT_EQ(size.x, 100);
  EXPECT_FLOAT_EQ(size.y, 40);
  items[2]->SetProperty("menu_select", "true");
  Frame(kOutX, kOutY, false);
  EXPECT_FLOAT_EQ(items[2]->text_matrix.m[3][0], 190);  // the box minimum after the item's place
  EXPECT_FLOAT_EQ(items[2]->text_matrix.m[3][1], 390);
  // An empty text still draws the selection model of a selected item.
  items[2]->SetProperty("text", "");
  EXPECT_TRUE(items[2]->Render());
}
}  // namespace
