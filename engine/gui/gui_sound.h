// The GUI's sound names: the ids the widgets give their buttons' sound properties, and the
// sound set that menu items ask to play them.
#pragma once

#include <map>
#include <string>

#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"

enum GUISound : int {
  GUI_SOUND_BUTTON_SELECT = 0,
  GUI_SOUND_BUTTON_CLICK = 1,
  GUI_SOUND_CHECK_BOX_SELECT = 2,
  GUI_SOUND_CHECK_BOX_CLICK = 3,
  GUI_SOUND_RADIO_BUTTON_SELECT = 4,
  GUI_SOUND_RADIO_BUTTON_CLICK = 5,
  GUI_SOUND_SLIDER_TODDLER_SELECT = 6,
  GUI_SOUND_SLIDER_TODDLER_CLICK = 7,
  GUI_SOUND_SCROLL_TODDLER_SELECT = 8,
  GUI_SOUND_SCROLL_TODDLER_CLICK = 9,
  GUI_SOUND_SCROLL_NAVIGATION_SELECT = 10,
  GUI_SOUND_SCROLL_NAVIGATION_CLICK = 11,
  GUI_SOUND_EDIT_BOX_PRINT = 12,
};

// The resource name of a GUI sound: the id's own name; ids outside 1..12 give
// "GUI_SOUND_BUTTON_SELECT".
std::string GUISoundName(int sound);

// Nothing ever fills the set, so playing through it is silent; menu items rely on that.
class GUISoundSet : public Singletone<GUISoundSet> {
 public:
  void Play(int sound);

  std::map<int, SoundHandle> sounds;
  float volume = 1.0f;
};
