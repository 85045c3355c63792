/*
 * Maps a sound id to its resource name through a table indexed by that id, and gives the sound set
 * a Play that does nothing.
 */
#include "engine/gui/gui_sound.h"

std::string GUISoundName(int sound) {
  // The order must follow GUISound, because the id is the index.
  static const char* const kNames[] = {
      "GUI_SOUND_BUTTON_SELECT",
      "GUI_SOUND_BUTTON_CLICK",
      "GUI_SOUND_CHECK_BOX_SELECT",
      "GUI_SOUND_CHECK_BOX_CLICK",
      "GUI_SOUND_RADIO_BUTTON_SELECT",
      "GUI_SOUND_RADIO_BUTTON_CLICK",
      "GUI_SOUND_SLIDER_TODDLER_SELECT",
      "GUI_SOUND_SLIDER_TODDLER_CLICK",
      "GUI_SOUND_SCROLL_TODDLER_SELECT",
      "GUI_SOUND_SCROLL_TODDLER_CLICK",
      "GUI_SOUND_SCROLL_NAVIGATION_SELECT",
      "GUI_SOUND_SCROLL_NAVIGATION_CLICK",
      "GUI_SOUND_EDIT_BOX_PRINT",
  };
  if (sound < 1 || sound > GUI_SOUND_EDIT_BOX_PRINT) return kNames[0];
  return kNames[sound];
}

void GUISoundSet::Play(int) {}
