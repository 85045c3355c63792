/*
 * Supplies the resource manager with five kinds of graphics resource, each registered under a type
 * name with a static Create function as its factory. Load reads the resource's source and builds a
 * render object from it, Unload deletes what Load built, and the Of functions at the end turn a
 * generic resource back into its mesh or shader. Shaders can be described by an XML element
 * instead of a stream. The particles kind builds nothing itself: it finds the particle resource of
 * its own name and gives that resource's system a shader.
 */
#include "engine/render/graphics_resources.h"

#include "engine/core/memory_stream.h"
#include "engine/core/resource_manager.h"
#include "engine/core/text.h"
#include "engine/core/xml.h"
#include "engine/render/d3d7/texture2d_d3d7.h"
#include "engine/render/image.h"
#include "engine/render/image_codecs.h"
#include "engine/render/mesh.h"
#include "engine/render/model_file_loader.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "engine/render/texture.h"

const char* const kParticleShaderName = "particle";

namespace {
template <class Kind>
void RegisterFactory(const char* type) {
  cResourceManager::Instance()->RegisterType(type, &Kind::Create);
}

bool ReadBool(XmlNode* element, const char* name, bool fallback) {
  XmlNode* a = element->FindAttribute(name);
  return a ? ParseBool(a->value) : fallback;
}
}  // namespace

// Returns the 1-based position of the name in the table, or 0 when nothing matches exactly:
// "SSAT_SEQUENCE" at index 1 gives 2. The table's order is therefore the numbering, and the loop
// bound has to follow its length.
int ParseShaderAnimation(const std::string& text) {
  static const char* const kNames[] = {"SSAT_NET", "SSAT_SEQUENCE", "SSAT_ROTATORY_DIFFUSE_MAP",
                                       "SSAT_ROTATORY_OPACITY_MAP", "SSAT_ROTATORY_DIFFUSE_AND_OPACITY_MAPS"};
  for (int i = 0; i < 5; ++i) {
    if (text == kNames[i]) return i + 1;
  }
  return 0;
}

// ---- texture

cTextureResource::~cTextureResource() { Unload(); }

cResource* cTextureResource::Create(const std::string& name, const ResourceSource& source) {
  return new cTextureResource(name, source);
}

// Besides the factory this installs the image reader. Until then TextureImageOf returns null, so a
// surface made from map names would find no picture. The reader casts without a check, so it must
// only be handed texture resources.
void cTextureResource::RegisterType() {
  RegisterFactory<cTextureResource>("texture");
  // Shaders build their textures from the images of texture resources.
  SetTextureImageReader([](cResource* r) -> const Image* { return static_cast<cTextureResource*>(r)->GetImage(); });
  cResourceManager::Instance()->RegisterExtension("tga", "texture");
  cResourceManager::Instance()->RegisterExtension("jpg", "texture");
}

// Fails only when the source cannot be read; a picture that does not decode still counts as
// loaded, with an empty image.
bool cTextureResource::Load() {
  cMemoryStream bytes;
  if (!m_source.ReadInto(bytes)) return false;
  m_image = new Image();
  ImageCodecs::Instance()->Load(m_image, bytes);
  // Before the render device exists no surface could be made (and a texture made from
  // an image is not rebuilt later), so the texture then waits for its first request. An
  // image that did not decode gives no surface either way.
  RenderSystem* system = Renderer();
  if (system && system->HasDevice() && !m_image->Empty()) GetTexture();
  return true;
}

// Makes the texture on the first request and returns the same one until Unload; null while no
// image is loaded.
Texture* cTextureResource::GetTexture() {
  if (!m_texture && m_image) m_texture = new Texture(m_name, m_image, g_render_show_mip_maps);
  return m_texture;
}

// The texture goes before the image it was built from. Clearing both pointers makes a second call
// harmless, which matters because the destructor calls this too.
bool cTextureResource::Unload() {
  delete m_texture;
  m_texture = nullptr;
  delete m_image;
  m_image = nullptr;
  return true;
}

// ---- shader

cShaderResource::~cShaderResource() {
  // Deletes the description whatever its origin, whereas Unload would keep one that came from XML.
  delete m_shader;
  delete m_description;
}

cResource* cShaderResource::Create(const std::string& name, const ResourceSource& source) {
  return new cShaderResource(name, source);
}

void cShaderResource::RegisterType() { RegisterFactory<cShaderResource>("shader"); }

// Bytes from the source take precedence and replace an XML description; when they cannot be read,
// the description from ReadXml is used. With neither, the load still succeeds and no shader is
// made.
bool cShaderResource::Load() {
  cMemoryStream bytes;
  if (m_source.ReadInto(bytes)) {
    m_from_xml = false;
    delete m_description;
    m_description = new ShaderDescriptor(m_name, bytes);
  }
  // The shader receives its own copy, so m_description can outlive it or be replaced without
  // affecting it.
  if (m_description) m_shader = new Shader(new ShaderDescriptor(*m_description));
  return true;
}

bool cShaderResource::Unload() {
  delete m_shader;
  m_shader = nullptr;
  // A description from XML has no stream to be read from again, so it stays for the next Load to
  // build from.
  if (!m_from_xml) {
    delete m_description;
    m_description = nullptr;
  }
  return true;
}

void cShaderResource::Save(cStream& out) {
  if (m_from_xml && m_description) {
    m_description->Save(out);
  } else {
    cResource::Save(out);
  }
}

// Replaces only the description. A shader that already exists keeps its copy until the resource is
// unloaded and loaded again.
void cShaderResource::ReadXml(XmlNode* element) {
  if (!element) return;
  m_from_xml = true;
  const bool mipmap = ReadBool(element, "mipmap", false);
  const std::string diffuse = ReadStringAttribute(element, "diffuse", "");
  const std::string opacity = ReadStringAttribute(element, "opacity", "");
  const bool clamp = ReadBool(element, "clamp", false);
  delete m_description;
  // The presence of the attribute selects the animated form, even if its value is unknown and
  // gives kind 0. Missing numbers count as 0, and the frame count passes through BoundedFrameCount
  // with the kind.
  if (XmlNode* animation = element->FindAttribute("animation")) {
    const int kind = ParseShaderAnimation(animation->value);
    m_description = new ShaderDescriptor(
        mipmap, kind, ParseInt(ReadStringAttribute(element, "net_width", "0")),
        ParseInt(ReadStringAttribute(element, "net_height", "0")),
        BoundedFrameCount(m_name, kind, ParseInt(ReadStringAttribute(element, "fcount", "0"))),
        ReadFloatAttribute(element, "speed", 0.0f), diffuse, opacity, clamp);
  } else {
    m_description = new ShaderDescriptor(mipmap, diffuse, opacity, clamp);
  }
  if (ReadBool(element, "random", false)) m_description->flags |= kShaderRandom;
  // Only the presence of "border" counts, not its value; without it the per-axis clamps, scale and
  // offset are ignored. They apply to stage 0 alone, hence the check that a stage exists.
  if (element->FindAttribute("border") && m_description->stage_count > 0) {
    ShaderStage& stage = m_description->stages[0];
    // Wrap is the inverse of clamp, and each axis falls back to the common setting: with clamp on
    // and only clamp_v given as off, wrap_u is 0 and wrap_v is 1.
    stage.wrap_u = ReadBool(element, "clamp_u", clamp) ? 0 : 1;
    stage.wrap_v = ReadBool(element, "clamp_v", clamp) ? 0 : 1;
    Vec2 scale, offset;
    ReadVec2Attribute(&scale, element, "texture_scale", Vec2(1, 1));
    ReadVec2Attribute(&offset, element, "texture_offset", Vec2(0, 0));
    stage.scale_u = scale.x;
    stage.scale_v = scale.y;
    stage.offset_u = offset.x;
    stage.offset_v = offset.y;
  }
}

// ---- model

cModelResource::~cModelResource() { Unload(); }

cResource* cModelResource::Create(const std::string& name, const ResourceSource& source) {
  return new cModelResource(name, source);
}

void cModelResource::RegisterType() {
  RegisterFactory<cModelResource>("model");
  cResourceManager::Instance()->RegisterExtension("mlf", "model");
}

// Only an unreadable source is a failure; the mesh pointer is stored as CreateMeshFromFile returns
// it.
bool cModelResource::Load() {
  cMemoryStream bytes;
  if (!m_source.ReadInto(bytes)) return false;
  m_mesh = CreateMeshFromFile(m_name, bytes);
  return true;
}

bool cModelResource::Unload() {
  delete m_mesh;
  m_mesh = nullptr;
  return true;
}

// ---- particle

cParticleResource::~cParticleResource() { Unload(); }

cResource* cParticleResource::Create(const std::string& name, const ResourceSource& source) {
  return new cParticleResource(name, source);
}

void cParticleResource::RegisterType() {
  RegisterFactory<cParticleResource>("particle");
  cResourceManager::Instance()->RegisterExtension("psf", "particle");
}

bool cParticleResource::Load() {
  cMemoryStream bytes;
  if (!m_source.ReadInto(bytes)) return false;
  // Messages name this resource; the sprites first draw with the shared "particle"
  // shader until a "particles" resource binds their own.
  m_system = new ParticleSystem(m_name, bytes, kParticleShaderName);
  return true;
}

bool cParticleResource::Unload() {
  delete m_system;
  m_system = nullptr;
  return true;
}

// ---- particles

cParticlesResource::~cParticlesResource() { Unload(); }

cResource* cParticlesResource::Create(const std::string& name, const ResourceSource& source) {
  return new cParticlesResource(name, source);
}

void cParticlesResource::RegisterType() { RegisterFactory<cParticlesResource>("particles"); }

// The system belongs to the particle resource, so callers must not delete it. Null when the handle
// holds no resource.
ParticleSystem* cParticlesResource::GetTemplate() const {
  auto* particle = static_cast<cParticleResource*>(m_particle.Get());
  return particle ? particle->GetTemplate() : nullptr;
}

// One name serves three resources: particles "smoke" takes particle "smoke" and binds shader
// "smoke" to its system. The handle has to be set first, since GetTemplate reads it. The system is
// changed in place, so the new shader shows for everyone who uses that particle resource.
bool cParticlesResource::Load() {
  m_particle = m_name;
  if (ParticleSystem* system = GetTemplate()) system->SetShader(ShaderRefOf(m_name));
  return true;
}

// Drops the handle only; the shader set by Load is not put back.
bool cParticlesResource::Unload() {
  m_particle.Release();
  return true;
}

// The cast is unchecked, so the resource must be of the "model" kind; null passes through as null.
Mesh* MeshOf(cResource* model) { return model ? static_cast<cModelResource*>(model)->GetMesh() : nullptr; }

Shader* ShaderOf(cResource* shader) { return shader ? static_cast<cShaderResource*>(shader)->GetShader() : nullptr; }

ResourceRef<Mesh> MeshRefOf(const ResourceHandle& model) {
  ResourceRef<Mesh> ref;
  ref.Assign(model, MeshOf);
  return ref;
}

ResourceRef<Shader> ShaderRefOf(const std::string& name) {
  ResourceRef<Shader> ref;
  ref.Assign(ShaderHandle(name), ShaderOf);
  return ref;
}

void RegisterGraphicsResourceKinds() {
  cTextureResource::RegisterType();
  cShaderResource::RegisterType();
  cModelResource::RegisterType();
  cParticleResource::RegisterType();
  cParticlesResource::RegisterType();
}
