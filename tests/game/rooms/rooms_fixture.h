// Shared by the tests of the screens between the levels: the game started on the built
// content with the front end stepped aside, and a look at the clips the windows' models
// play.
#pragma once

#include <string>

#include "engine/render/model_instance.h"
#include "support/game_fixture.h"

namespace rooms_test {

class RoomsTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    for (GUIWindow* w : User()->children)
      if (w->name == "MainMenu" || w->name == "logo_window") w->SetVisible(false);
  }

  // The clip the window's main model stands in, and whether it plays.
  static std::string ClipOf(GUIWindow* w) {
    ModelInstance* m = w ? w->visual.GetModel() : nullptr;
    return m ? m->animation.current : std::string("(no model)");
  }
  static bool ModelPlays(GUIWindow* w) {
    ModelInstance* m = w ? w->visual.GetModel() : nullptr;
    return m && m->animation.playing;
  }
  // One press of the left button: down for a frame, then up for a frame.
  static void Press() {
    MouseButton(true);
    Frames();
    MouseButton(false);
    Frames();
  }
};

}  // namespace rooms_test
