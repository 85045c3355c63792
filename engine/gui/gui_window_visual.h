// What a window draws: at most one main model (borrowed from the GUI system's model
// registry, or a textured quad the visual builds and owns) and any number of borrowed
// extra models, drawn, animated and coloured together.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/property.h"
#include "engine/render/resource_ref.h"

class CameraHandle;
class ModelInstance;
class Shader;
class TextureAnimator;

class GUIWindowVisual {
 public:
  // Registers "model", "shader", "color" and "uv" on the owner window's properties.
  explicit GUIWindowVisual(PropertyMap& owner_properties);
  virtual ~GUIWindowVisual();
  GUIWindowVisual(const GUIWindowVisual&) = delete;
  GUIWindowVisual& operator=(const GUIWindowVisual&) = delete;

  ModelInstance* GetModel() const { return m_model; }
  // Borrows model as the main model (null is ignored); a quad the visual owned is deleted.
  // The new main model is drawn unlit, in the visual's colour.
  void SetModel(ModelInstance* model);
  // The name is kept for reading back even when the GUI system has no model of that name;
  // then the main model stays as it is.
  void SetModelByName(const std::string& name);
  void SetShaderByName(const std::string& name);
  // Builds the textured unit quad for the shader and owns it; an empty binding leaves no
  // quad (a borrowed main model stays). The quad takes the visual's colour.
  void SetShader(const ResourceRef<Shader>& shader);
  // Texture repeat counts of the owned quad. A borrowed model is shared with every other
  // user of its resource, so its geometry is never rewritten.
  void SetUV(const Vec2& repeat);

  Color GetColor() const { return m_colour; }
  void SetColor(const Color& c);

  void AddModel(ModelInstance* model);
  void RemoveModel(ModelInstance* model);
  // The main model's texture animation when the visual has a shader, else null.
  TextureAnimator* GetTextureAnimator() const;

  void Update();
  void Render();
  bool IsAnimating() const;
  bool IsPlaying(const std::string& name) const;
  bool PlayAnimation(const std::string& name);
  void ResetAnimations();
  void SetAnimationLoop(const std::string& name, bool loop);

  bool OwnsModel() const { return m_owns_model; }
  const std::string& GetModelName() const { return m_model_name; }
  CameraHandle* GetCamera() const { return m_camera; }
  const std::vector<ModelInstance*>& GetExtraModels() const { return m_extra_models; }

 private:
  void ReleaseOwnedModel();
  void TakeMainModel(ModelInstance* model);
  // Property bindings.
  void ReadModelName(const std::string& out);
  void ReadColor(const Color& out);

  std::vector<ModelInstance*> m_extra_models;  // borrowed
  ModelInstance* m_model = nullptr;            // borrowed, or owned when m_owns_model
  ResourceRef<Shader> m_shader;
  Color m_colour{1.0f, 1.0f, 1.0f, 1.0f};
  std::string m_model_name;
  CameraHandle* m_camera = nullptr;
  bool m_owns_model = false;
};

// The model's animation position in frames: its current clip's start frame plus the time.
float AnimationPosition(const ModelInstance& model);
// The model's box, on which hit tests and the widgets' over tests work.
OrientedBox& ModelBox(ModelInstance& model);
