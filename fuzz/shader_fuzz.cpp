// The "shader" kind over a stored description ("QVSRF"), as a pack gives it: the
// description is read (a damaged file leaves a usable one), the shader built from it
// fetches its textures, and an instance's texture animation steps through its stages.
// The description written back by the writer reads as the same description, and loading
// again after the last release gives the same one.
#include <cstdlib>

#include "engine/core/memory_stream.h"
#include "engine/render/texture_animator.h"
#include "fuzz/render_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGraphicsResourceKinds();
  return 0;
}

namespace {
std::string Written(const ShaderDescriptor& d) {
  cMemoryStream out;
  if (!d.Save(out)) std::abort();
  return std::string(reinterpret_cast<const char*>(out.buffer), out.size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cShaderResource resource("fuzz\\shader", fuzz::SourceOf(data, size));
  resource.Register();
  resource.AddRef();
  const ShaderDescriptor* description = resource.GetDescription();
  Shader* shader = resource.GetShader();
  if (!description || !shader || resource.FromXml()) std::abort();
  fuzz::TouchDescription(*description);
  fuzz::TouchShader(*shader);
  {
    // A model instance drawing with the shader steps its own copy of the description.
    TextureAnimator animator;
    animator.SetShader(ShaderRefOf("fuzz\\shader"));
    if (!animator.descriptor) std::abort();
    fuzz::StepTextureAnimation(animator);
  }

  const std::string written = Written(*description);
  cMemoryStream again;
  again.Write(written.data(), static_cast<uint32_t>(written.size()));
  ShaderDescriptor read("fuzz\\again", again);
  if (!fuzz::SameAfterReading(*description, read)) std::abort();
  resource.Release();
  if (resource.GetShader() || resource.GetDescription()) std::abort();  // the last reference unloads

  resource.AddRef();  // loading again reads the same description
  if (!resource.GetDescription() || Written(*resource.GetDescription()) != written) std::abort();
  resource.Release();
  resource.Unregister();
  return 0;
}
