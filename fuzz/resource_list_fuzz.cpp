// A resource list, as a directory group's scan meets a ".resource" file: one resource per
// "resource" element, or the file itself as a "data" resource when it lists none. Every
// resource is registered by the group, then used.
#include <cstdlib>

#include "engine/core/resource_group.h"
#include "fuzz/resource_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  fuzz::RegisterCoreKinds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(fuzz::WorkDirectory() / "listed" / "gui" / "windows.resource", data, size);
  ResourceGroup group((fuzz::WorkDirectory() / "listed").string());
  if (group.Resources().empty()) std::abort();  // at least the list file itself
  for (cResource* resource : group.Resources()) fuzz::UseResource(*resource);
  return 0;
}
