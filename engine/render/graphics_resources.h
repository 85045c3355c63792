// The graphics engine's resource kinds: "texture", "shader", "model", "particle" and
// "particles". The render manager registers them, in that order, when it starts.
#pragma once

#include <string>

#include "engine/core/resource.h"
#include "engine/core/resource_handle.h"
#include "engine/render/resource_ref.h"

class Image;
class Mesh;
class ParticleSystem;
class Shader;
class ShaderDescriptor;
class Texture;
class XmlNode;

// The "sanim" attribute of shader descriptions in resource lists and scenes: "SSAT_NET" 1
// ... "SSAT_ROTATORY_DIFFUSE_AND_OPACITY_MAPS" 5, exact case, any other text 0. Their
// flags are read with ParseBool.
int ParseShaderAnimation(const std::string& text);

// "texture" (tga, jpg): the decoded image, and a device texture made from it when it
// loads, or, when it loaded before the render device existed, when it is first asked
// for. Shaders take only the image (through a TextureHandle) to build their own textures.
class cTextureResource : public cResourceOfKind<kTextureKind> {
 public:
  using cResourceOfKind::cResourceOfKind;
  ~cTextureResource() override;
  static cResource* Create(const std::string& name, const ResourceSource& source);
  static void RegisterType();

  bool Load() override;
  bool Unload() override;

  Image* GetImage() const { return m_image; }
  // The device texture (made now when the load could not make it); null without an
  // image.
  Texture* GetTexture();

 private:
  Image* m_image = nullptr;
  Texture* m_texture = nullptr;
};

// "shader" (no extension): a shader made from a description read from a pack entry
// (QVSRF) or from the attributes of a resource list's element.
class cShaderResource : public cResourceOfKind<kShaderKind> {
 public:
  using cResourceOfKind::cResourceOfKind;
  ~cShaderResource() override;
  static cResource* Create(const std::string& name, const ResourceSource& source);
  static void RegisterType();

  bool Load() override;
  bool Unload() override;
  // QVSRF when the description came from XML; otherwise the source's bytes.
  void Save(cStream& out) override;
  void ReadXml(XmlNode* element) override;

  Shader* GetShader() const { return m_shader; }
  const ShaderDescriptor* GetDescription() const { return m_description; }
  bool FromXml() const { return m_from_xml; }

 private:
  Shader* m_shader = nullptr;
  ShaderDescriptor* m_description = nullptr;
  bool m_from_xml = false;
};

// "model" (mlf): a mesh read from a model file.
class cModelResource : public cResourceOfKind<kModelKind> {
 public:
  using cResourceOfKind::cResourceOfKind;
  ~cModelResource() override;
  static cResource* Create(const std::string& name, const ResourceSource& source);
  static void RegisterType();

  bool Load() override;
  bool Unload() override;

  Mesh* GetMesh() const { return m_mesh; }

 private:
  Mesh* m_mesh = nullptr;
};

// The "shader" resource every particle template first draws with.
extern const char* const kParticleShaderName;  // "particle"

// "particle" (psf): a template particle system that users clone.
class cParticleResource : public cResourceOfKind<kParticleKind> {
 public:
  using cResourceOfKind::cResourceOfKind;
  ~cParticleResource() override;
  static cResource* Create(const std::string& name, const ResourceSource& source);
  static void RegisterType();

  bool Load() override;
  bool Unload() override;

  ParticleSystem* GetTemplate() const { return m_system; }

 private:
  ParticleSystem* m_system = nullptr;
};

// "particles" (no extension): binds the "particle" template N to the "shader" N.
class cParticlesResource : public cResourceOfKind<kParticlesKind> {
 public:
  using cResourceOfKind::cResourceOfKind;
  ~cParticlesResource() override;
  static cResource* Create(const std::string& name, const ResourceSource& source);
  static void RegisterType();

  bool Load() override;
  bool Unload() override;

  // The bound template, or null.
  ParticleSystem* GetTemplate() const;

 private:
  ParticleHandle m_particle;
};

// The payloads that ResourceRef reads from loaded "model" and "shader" resources.
Mesh* MeshOf(cResource* model);
Shader* ShaderOf(cResource* shader);
// References that keep the resource loaded: the mesh of a "model" handle, and the shader
// of the "shader" resource of a name (empty when there is none).
ResourceRef<Mesh> MeshRefOf(const ResourceHandle& model);
ResourceRef<Shader> ShaderRefOf(const std::string& name);

// The five kinds with their extensions, in the order the render manager registers them.
void RegisterGraphicsResourceKinds();
