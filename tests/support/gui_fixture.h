// The engine fixture with the GUI started over its device as the program starts it: every
// frame updates the window tree and, when it draws, draws it. The game's fixture builds on
// this one.
#pragma once

#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window_factory.h"
#include "tests/support/engine_fixture.h"

namespace test_support {

class GUITest : public EngineTest {
 protected:
  // The render manager over a windowed device of width x height client pixels, then the GUI
  // (which registers its resource kinds) and the window factory with its standard types, in
  // the game's GUI space of 1024 x 768.
  GUISystem* StartGUI(int width = 1024, int height = 768) {
    StartRender(width, height);
    gui = GUISystem::Instance();
    GUIWindowFactory::Instance();
    gui->Init();
    gui->SetCameraSize(1024, 768);
    return gui;
  }

  void UpdateLayers() override {
    if (gui) gui->Update();
  }
  void DrawLayers() override {
    if (gui) gui->Render();
  }

  GUISystem* gui = nullptr;  // once StartGUI made it
};

}  // namespace test_support
