// The shop button (window type "button_shop") and the goods help page.
#include "engine/core/timer.h"
#include "game/framework/game_form.h"
#include "game/shop/shop_fixture.h"

namespace shop_test {
namespace {

// Drives two shop buttons on a small form and the help page of the shop. SetUp ties the buttons
// together through properties: the picture passes its input to the main button, which lights a
// glow window and reports clicks to a counter in the fixture. Tests click, run frames and read the
// counter and the glow's alpha, since both the glow and the forms change over several frames.
class ShopButtonTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    form = new GameForm("shop_buttons_test", nullptr);
    form->LoadLayout(FormHandle("test\\forms\\shop_buttons"));
    form->SetFormState(GameForm::kWorking);
    main = dynamic_cast<ShopButton*>(form->FindChild("main"));
    picture = dynamic_cast<ShopButton*>(form->FindChild("picture"));
    ASSERT_NE(main, nullptr);
    // The cast gives null when the layout holds no such window or one of another type, so the
    // setup stops here.
    ASSERT_NE(picture, nullptr);
    main->SetProperty("selector", "main_glow");
    main->SetProperty("click_sound", "");
    picture->SetProperty("button_hit", "main");
    main->SetEventHandler("on_click", DelegateHolder<GUIWindow*>(new cMemberDelegate<ShopButtonTest, GUIWindow*>(
                                          this, &ShopButtonTest::OnClick)));
    Frames();
  }
  void TearDown() override {
    // Deleted first, while the fixture its click handler points to is still set up. The two button
    // pointers lead into this form and are not deleted themselves.
    delete form;
    ShopTest::TearDown();
  }
  void OnClick(GUIWindow*) { ++clicks; }
  float GlowAlpha() { return form->FindChild("main_glow")->own_color.a; }

  GameForm* form = nullptr;
  ShopButton* main = nullptr;
  ShopButton* picture = nullptr;
  int clicks = 0;
};

TEST_F(ShopButtonTest, APictureForwardsHoverAndClickToItsMainButtonWhoseGlowThenFades) {
  EXPECT_EQ(std::string(main->GetTypeName()), "button_shop");
  EXPECT_EQ(picture->hit_window, main);
  ClickWindow(picture);
  EXPECT_EQ(clicks, 1) << "the click reached the main button";
  EXPECT_EQ(picture->state, GUIButton::kNormal) << "the picture itself never hovers";
  EXPECT_FLOAT_EQ(GlowAlpha(), 1.0f);
  EXPECT_TRUE(form->FindChild("main_glow")->visible);
  MoveCursor(1010, 10);
  // At 3.6 a second a full glow lasts 1 / 3.6, about 0.28 s. Five frames end partway through that,
  // and the ten after them go past it.
  Frames(5);
  EXPECT_GT(GlowAlpha(), 0.0f);
  EXPECT_LT(GlowAlpha(), 1.0f);
  Frames(10);  // 3.6 a second: gone after about 0.28 s
  EXPECT_FLOAT_EQ(GlowAlpha(), 0.0f);
  EXPECT_FALSE(form->FindChild("main_glow")->visible);
}

TEST_F(ShopButtonTest, AWaitingButtonTakesNoInputAndItsGlowFadesOut) {
  ClickWindow(main);
  ASSERT_EQ(clicks, 1);
  main->SetProperty("wait", "true");
  ASSERT_TRUE(main->wait);
  ClickWindow(main);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(FramesUntil([&] { return GlowAlpha() == 0.0f; }, 30)) << "the cursor rests on it, the glow still goes";
  // The count goes from 1 to 2, not 3, so the click made while waiting was dropped and not kept
  // for later.
  main->SetProperty("wait", "false");
  ClickWindow(main);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ShopButtonTest, TheHelpPageOpensForItsGoodsAndStaysClosedWithoutOne) {
  ShopHelp* help = shop->help;
  // The page belongs to the campaign's shop and may have been left open, so it is hidden to give
  // the check below a known start.
  help->SetFormState(GameForm::kHidden);
  help->SetProperty("goods_type", "");
  help->Open();
  EXPECT_FALSE(help->visible);
  shop->ShowHelp("totem_shuffle");
  ASSERT_TRUE(help->visible);
  EXPECT_EQ(help->goods_pages.size(), static_cast<size_t>(kGoodsCount));
  for (GUIWindow* page : help->goods_pages) EXPECT_EQ(page->visible, page->name == "totem_shuffle") << page->name;
  EXPECT_NE(*help->FindChild("title_text")->GetProperty("text"), "");
  EXPECT_NE(*help->FindChild("text")->GetProperty("text"), "");
  // The page needs frames to open and to close, so the click waits until it is working and the
  // hiding is awaited too.
  ASSERT_TRUE(FramesUntil([&] { return help->IsWorking(); }, 60));
  ClickWindow(help->FindChild("back_to_game"));
  EXPECT_TRUE(FramesUntil([&] { return !help->visible; }, 60));
}

}  // namespace
}  // namespace shop_test
