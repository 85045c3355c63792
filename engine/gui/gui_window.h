// The node of the GUI tree and the base of every widget and game screen: a name, a parent,
// owned children in input, update and draw order, matrices, size and alignment, colour,
// visibility, a visual with the models it draws, named text properties and named events.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/maths.h"
#include "engine/core/property.h"
#include "engine/gui/gui_window_visual.h"

class CameraHandle;
class KeyframeTrack;
class XmlNode;

class GUIWindow {
 public:
  // Alignment bits: the low nibble is horizontal, the high nibble vertical.
  enum : int {
    kAlignLeft = 0x1,
    kAlignCentre = 0x2,
    kAlignRight = 0x3,
    kAlignTop = 0x10,
    kAlignMiddle = 0x20,
    kAlignBottom = 0x30,
  };

  // Notes, for the walk that holds it, whether the window has been deleted meanwhile. Event
  // handlers run inside HandleInput and Update and may delete any window, an ancestor of
  // the one that fired included; a walk that finds its window gone touches nothing more.
  class LifeGuard {
   public:
    explicit LifeGuard(GUIWindow* window);
    ~LifeGuard();
    LifeGuard(const LifeGuard&) = delete;
    LifeGuard& operator=(const LifeGuard&) = delete;
    bool Destroyed() const { return m_window == nullptr; }

   private:
    friend class GUIWindow;
    GUIWindow* m_window;
    LifeGuard* m_next;
  };

  // Appended at the end of parent's children when there is a parent.
  GUIWindow(const std::string& name, GUIWindow* parent);
  GUIWindow(const GUIWindow&) = delete;
  GUIWindow& operator=(const GUIWindow&) = delete;

  // The extent the window is aligned in: the parent's size, or its own without a parent.
  virtual void GetAlignmentSize(Vec3& out);
  // Children from the element's child elements (through the window factory), then the
  // element's attributes as properties, in document order. A Load called from outside a
  // layout (not by a parent's Load) then finishes the layout: FinishLayout.
  virtual void Load(XmlNode* element);
  virtual const char* GetTypeName();
  // Leaves the parent, deletes the children, then the alpha track.
  virtual ~GUIWindow();
  // Advances the visual and the alpha track, then the visible children; false when a child
  // answered false.
  virtual bool Update();
  // True when the input was taken.
  virtual bool HandleInput();
  virtual bool Render();
  // The world matrix with rows 0 and 1 scaled by the size, as the device's world transform.
  virtual void SetTransform();
  virtual void SetEnable(const bool& on);
  // With own, the colour becomes the window's own; the visual shows it, and every child
  // gets the componentwise minimum of its own colour and it.
  virtual void SetColor(const Color& colour, bool own);
  virtual bool HitTest(const PickSegment& segment);
  virtual bool PlayAnimation(const std::string& animation);
  // Called on every window of a layout once the whole layout exists and is configured,
  // before its first frame. Base: nothing.
  virtual void OnLayoutLoaded();

  // Structure.
  void AddChild(GUIWindow* child);
  void RemoveChild(GUIWindow* child);
  void SetParent(GUIWindow* new_parent);
  GUIWindow* FindChild(const std::string& child_name) const;
  // True: first among the siblings (drawn under them, offered input first); false: last.
  void MoveToFront(const bool& front);
  // Captures child on the whole path from the root; null clears the chain upwards.
  void SetCapture(GUIWindow* child);
  // OnLayoutLoaded on this window, then on its subtree in tree order. The layout loaders
  // (Load, forms) run it once their windows are made and configured.
  void FinishLayout();

  // State.
  void SetVisible(const bool& on);
  // z is always 1. The children are aligned again against the new size.
  void SetSize(const Vec3& new_size);
  void SetAlignment(const std::string& code);
  void UpdateAlignment(const Vec3& extent);
  float GetAlpha() const { return own_color.a; }
  // Places the window in absolute GUI coordinates; the local matrix follows.
  void SetWorldMatrix(const Matrix4& m);
  // "time,percent": one key of the alpha track, time in frames of the main model.
  void SetAlphaKeys(const std::string& text);
  void UpdateWorldMatrix();

  // Properties and events.
  void SetProperty(const char* property, const std::string& value);
  std::string* GetProperty(const char* property);
  // Binds handler to an event the window has; nothing for other names.
  void SetEventHandler(const std::string& event, const DelegateHolder<GUIWindow*>& handler);
  // Calls the handler bound to event, if any, with this window. False when the handler
  // deleted this window: the caller must then touch none of its members.
  bool FireEvent(const std::string& event);

  // Animations over the subtree.
  void ResetAnimations();
  void StopAnimation(const std::string& animation);
  void SetAnimationLoop(const std::string& animation, bool loop);
  bool IsAnimating();
  bool IsPlayingAnimation(const std::string& animation);

  Matrix4 world_matrix;
  Matrix4 local_matrix;
  Vec3 alignment_offset;
  GUIWindow* parent = nullptr;          // not owned
  GUIWindow* captured_child = nullptr;  // not owned
  Color own_color{1.0f, 1.0f, 1.0f, 1.0f};
  PropertyMap properties;
  GUIWindowVisual visual;
  std::vector<GUIWindow*> children;  // owned
  const std::string name;
  Vec3 size{1.0f, 1.0f, 1.0f};
  int alignment = 0;
  std::map<std::string, DelegateHolder<GUIWindow*>> events;
  KeyframeTrack* alpha_track = nullptr;  // owned
  bool visible = true;
  bool enabled = true;
  bool children_changed = false;

 protected:
  // Aligns each child again against this window's current size.
  void RealignChildren();

 private:
  void SetLocalMatrix(const Matrix4& m);
  void SetOwnColor(const Color& c);

  static LifeGuard* s_guards;
  static CameraHandle* s_last_camera;
  // While a layout loads: how deep below the window whose Load started it this window's
  // element lies, set by the parent's Load just before it loads the child; 0 otherwise.
  int m_layout_depth = 0;
};
