// The base of every screen and dialog: a window built from a form resource that runs the
// show cycle hidden -> appearing -> working -> disappearing -> hidden, driven by the
// clips "appear", "working" and "disappear" of its window tree, and takes input only
// while working.
#pragma once

#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/resource_handle.h"
#include "engine/gui/gui_window.h"

class GameState;

class GameForm : public GUIWindow {
 public:
  enum FormState : int {
    kNone = 0,
    kHidden = 1,
    kAppearing = 2,
    kWorking = 3,
    kDisappearing = 4,
    // Any other value parks the form: no step, no input.
  };

  // A null parent means the window "user".
  GameForm(const std::string& name, GUIWindow* parent);
  ~GameForm() override;

  bool Update() override;
  bool HandleInput() override;

  virtual bool AppearStep(float dt);
  virtual bool DisappearStep(float dt);
  virtual bool WorkingStep(float dt);
  virtual void SetFormState(int state);
  virtual void SetInputLocked(bool locked);
  virtual void Open();
  virtual void Close();
  virtual void CaptureInput();

  // Creates the resource's windows as children when none were made yet; hides the form.
  void LoadLayout(const FormHandle& form);
  void SetChildEventHandler(const std::string& child, const std::string& event,
                            const DelegateHolder<GUIWindow*>& handler);
  // Direct children prefix_first, prefix_first+1, ... up to the first missing number.
  void CollectNumberedChildren(const std::string& prefix, std::vector<GUIWindow*>& out, int first);
  // Direct children whose property "object" is exactly name, in child order.
  void CollectChildrenByObject(std::vector<GUIWindow*>& out, const std::string& name);

  int GetFormState() const { return form_state; }
  bool IsWorking() const { return visible && form_state == kWorking && !input_locked; }

  int form_state = kNone;
  FormHandle layout;
  bool animation_found = false;
  bool skip_step_test = false;
  bool input_locked = false;
  bool working_suppressed = false;
  GameState* next_state = nullptr;  // asked of the owning window state; not acted on here

 protected:
  // The shared body of the appear and disappear tests.
  bool TransitionDone();
};
