// A pack file opened as a resource group, as the program opens "data": every entry the
// group accepts becomes a registered resource and is used (loaded, read whole, unloaded).
// A group that opened is then written as a pack and opened again, which must give the
// same names, types and bytes in the same order.
#include <cstdlib>

#include "engine/core/archiver.h"
#include "engine/core/file_stream.h"
#include "engine/core/memory_stream.h"
#include "engine/core/resource_group.h"
#include "fuzz/resource_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  fuzz::RegisterCoreKinds();
  return 0;
}

namespace {
std::string Stored(cResource& resource) {
  cMemoryStream bytes;
  resource.Save(bytes);
  return std::string(reinterpret_cast<const char*>(bytes.buffer), bytes.size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path pack = fuzz::WorkDirectory() / "data";
  const std::filesystem::path rewritten = fuzz::WorkDirectory() / "rewritten";
  fuzz::WriteFile(pack, data, size);
  ResourceGroup group(pack.string());
  for (cResource* resource : group.Resources()) fuzz::UseResource(*resource);
  if (group.Resources().empty()) return 0;

  {
    cFileStream out(rewritten.string(), kFileCreateAlways, kFileReadWrite, kFileShareRead);
    // An entry whose bytes cannot be unpacked stops the writing (with its log line); what
    // was written by then is no pack to compare.
    if (!group.WritePack(out, kArchiveDefaultMethod)) return 0;
  }
  ResourceGroup again(rewritten.string());
  const auto& a = group.Resources();
  const auto& b = again.Resources();
  if (a.size() != b.size()) std::abort();
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i]->Name() != b[i]->Name() || std::string(a[i]->GetTypeName()) != b[i]->GetTypeName()) std::abort();
    if (Stored(*a[i]) != Stored(*b[i])) std::abort();
  }
  return 0;
}
