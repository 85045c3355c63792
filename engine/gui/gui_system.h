// The GUI's root object: the GUI camera that defines the GUI space, the registry of named
// models that windows show, the standard windows "user" and "cursor", and the GUI part of
// every frame (cursor, pick segment, input, update, drawing).
#pragma once

#include <map>
#include <string>

#include "engine/core/maths.h"
#include "engine/core/singleton.h"

class CameraHandle;
class GUICursor;
class GUIFontList;
class GUITextManager;
class GUIWindow;
class ModelInstance;

class GUISystem : public Singletone<GUISystem> {
 public:
  // Registers the GUI's resource kinds. The model registry is the one the graphics
  // engine's scenes publish their models in.
  GUISystem();
  // Deletes the text manager and the font list and destroys the GUI camera; the
  // registered models belong to their resources.
  ~GUISystem() override;

  // The GUI camera, an empty text manager and font list, and the windows "user" and
  // "cursor" below "root"; once only.
  void Init();
  // The size of the GUI space (1024 x 768 for the game).
  void SetCameraSize(float width, float height);
  float* GetCursorPosition(float out[2]) const;

  // Cursor, pick segment, input to the tree, then the tree's update.
  void Update();
  // World matrices, then drawing; between the render system's begin and end of scene.
  bool Render();

  // A later registration under the same name replaces the earlier one.
  void RegisterModel(const std::string& name, ModelInstance* model);
  // Removes the first entry, in name order, that holds model. Resources unload after the
  // GUI system has gone, so this does nothing once it is destroyed.
  static void UnregisterModel(ModelInstance* model);
  // Removes every entry that holds model: for models deleted by their window. The
  // registry outlives the GUI system, so this works at any time.
  static void ForgetModel(ModelInstance* model);
  // Null for a name that is not registered.
  static ModelInstance* FindModel(const std::string& name);

  // The GUI system while it exists, else null; never creates it.
  static GUISystem* Live();

  CameraHandle* camera = nullptr;          // owned, through the camera manager
  GUITextManager* text_manager = nullptr;  // owned
  GUIFontList* font_list = nullptr;        // owned
  bool initialised = false;
  std::map<std::string, ModelInstance*>& models;  // borrowed from their resources
  GUIWindow* root = nullptr;                      // owned by the window manager
  GUICursor* cursor = nullptr;                    // owned by the tree
  PickSegment pick_segment;                       // under the cursor, from z = -100 to z = 1000
  unsigned input_frame = 0;                       // counts the frames whose input the tree was given
};
