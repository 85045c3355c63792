// A stored "form", as a pack gives it: the scene part (models, clips, materials) and the
// window tree are read, the windows are made from the tree below a parent window as a
// game screen makes them (every property goes through its widget's setter), read back
// through their getters, and run for a few frames, playing each clip of the form's models.
// The parts "frame", "arm" and "wave" have model files, so windows naming
// "gui\forms\fuzz\frame" show a real model. The stored form written back reads as the
// same form; the tree outlives the last reference, the instances do not, and loading
// again gives the same form.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/gui/gui_form.h"
#include "engine/gui/gui_window.h"
#include "engine/render/scene_models.h"
#include "fuzz/gui_fuzz.h"
#include "fuzz/render_fuzz.h"

namespace {
constexpr const char* kName = "gui\\forms\\fuzz";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGraphicsResourceKinds();
  RegisterGUIFormResourceType();
  fuzz::RegisterSampleModels(kName);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cGUIFormResource form(kName, fuzz::SourceOf(data, size));
  form.Register();
  form.AddRef();
  fuzz::TouchScene(form);
  fuzz::TouchFormTree(form.root);
  if (fuzz::FormDepth(form.root) > kMaxFormDepth) std::abort();
  if (form.Instances().size() != form.Models().size()) std::abort();
  {
    std::unique_ptr<GUIWindow> parent(new GUIWindow("fuzz_screen", nullptr));
    form.CreateWindows(parent.get());
    fuzz::TouchWindows(*parent);
    fuzz::RunWindows(*parent, 2);
    size_t played = 0;
    for (const SceneModel& m : form.Models()) {
      for (const SceneState& s : m.states) {
        if (++played > 8) break;
        parent->PlayAnimation(s.name);
        fuzz::ShortFrame();
        fuzz::RunWindows(*parent, 1);
      }
    }
    fuzz::TouchWindows(*parent);
  }

  const std::string stored = fuzz::Stored(form);
  cGUIFormResource again("gui\\forms\\again", fuzz::SourceOf(stored));
  again.AddRef();
  if (!fuzz::SameScene(form, again) || !fuzz::SameFormTree(form.root, again.root)) std::abort();
  again.Release();

  const FormNode kept = form.root;
  form.Release();
  if (!form.Instances().empty() || !fuzz::SameFormTree(kept, form.root)) std::abort();
  // A screen that opens again loads its form again from the same entry.
  form.AddRef();
  if (fuzz::Stored(form) != stored || form.Instances().size() != form.Models().size()) std::abort();
  form.Release();
  form.Unregister();
  return 0;
}
