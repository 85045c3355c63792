// A resource list, as a directory group's scan meets a ".resource" file: one resource per
// "resource" element, or the file itself as a "data" resource when it lists none. Every
// kind the program registers is registered, so each element's description goes through
// its kind's ReadXml (shaders, scenes, forms, texts and fonts describe themselves there).
// The group registers every resource; those of the engine core's kinds are then used
// (the graphics kinds need a device to load).
#include <cstdlib>

#include "engine/core/resource_group.h"
#include "engine/gui/gui_font_resource.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/scene_resource.h"
#include "fuzz/resource_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  // In the program's order: sound, the graphics kinds, the GUI kinds, then "blf".
  RegisterSoundResourceKind(*Singletone<cResourceManager>::Instance());
  RegisterGraphicsResourceKinds();
  RegisterGUIFontResourceTypes();
  RegisterGUIFormResourceType();
  RegisterGUITextResourceType();
  cSceneResource::RegisterType();
  RegisterLevelResourceKind();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(fuzz::WorkDirectory() / "listed" / "gui" / "windows.resource", data, size);
  ResourceGroup group((fuzz::WorkDirectory() / "listed").string());
  if (group.Resources().empty()) std::abort();  // at least the list file itself
  for (cResource* resource : group.Resources()) {
    if (fuzz::IsCoreKind(*resource)) {
      fuzz::UseResource(*resource);
    } else {
      fuzz::Touch(resource->Name());
      fuzz::Touch(std::string(resource->GetTypeName()));
    }
  }
  return 0;
}
