// The GUI's kinds through a real pack, as the game starts on one: the program window, the
// render manager (a device over the offscreen driver) and the GUI system are started once
// in the program's order. Each input is a pack file opened as a group; then, as the game
// sets up its screens, every "text" becomes the language's table, the first "font"s fill
// the font list, the first "form"s make their windows below "user", and every other
// resource is used as its kind is. The GUI then runs and draws a few frames, and all of it
// is taken down again before the group closes.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/log.h"
#include "engine/core/resource_group.h"
#include "engine/core/resource_handle.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "fuzz/gui_fuzz.h"
#include "fuzz/resource_fuzz.h"
#include "fuzz/texture_fuzz.h"
#include "platform/win32_process.h"

namespace {
using TextHandle = TypedResourceHandle<kTextKind>;
constexpr size_t kMaxFonts = 4;
constexpr size_t kMaxForms = 4;
constexpr int kFrames = 3;

GUISystem* g_gui = nullptr;
RenderSystem* g_render = nullptr;

bool Is(cResource& r, const char* type) { return std::string(r.GetTypeName()) == type; }

// The kinds that no screen sets up: loaded, read as their users read them, unloaded.
void UseOther(cResource& resource) {
  if (fuzz::IsCoreKind(resource)) return fuzz::UseResource(resource);
  resource.AddRef();
  if (auto* texture = dynamic_cast<cTextureResource*>(&resource)) {
    if (texture->GetImage()) fuzz::CheckImage(*texture->GetImage());
  } else if (auto* model = dynamic_cast<cModelResource*>(&resource)) {
    if (model->GetMesh()) fuzz::CheckMesh(*model->GetMesh());
  } else if (auto* shader = dynamic_cast<cShaderResource*>(&resource)) {
    if (shader->GetShader()) fuzz::TouchShader(*shader->GetShader());
  } else if (auto* particle = dynamic_cast<cParticleResource*>(&resource)) {
    if (ParticleSystem* templ = particle->GetTemplate()) {
      ParticleSystem clone(*templ);
      clone.emitting = true;
      for (int i = 0; i < kFrames; ++i) clone.Update();
    }
  } else if (auto* scene = dynamic_cast<cSceneResource*>(&resource)) {
    fuzz::TouchScene(*scene);
  } else if (auto* glyphs = dynamic_cast<cGUIFontDataResource*>(&resource)) {
    fuzz::TouchGlyphs(glyphs->glyphs);
  }
  resource.Release();
}

void Frame() {
  fuzz::ShortFrame();
  g_gui->Update();
  g_render->BeginFrame();
  g_gui->Render();
  g_render->EndScene();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path runtime = fuzz::WorkDirectory() / "runtime";
  std::filesystem::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  // The single-instance mutex lives there: parallel fuzzing processes must not meet.
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  cConfig* config = Singletone<cConfig>::Instance();
  config->SetProperty("short_name", "brindlemarch");
  Singletone<cLog>::Instance();
  cApplication* application = Singletone<cApplication>::Instance();
  StartupParameters parameters;
  parameters.instance = GetModuleHandleA(nullptr);
  if (!application->Create(parameters, "Brindlemarch", "Brindlemarch")) std::abort();
  fuzz::RegisterCoreKinds();
  cTimerManager::Instance();
  // A small window: what is drawn matters, not how many pixels.
  g_video_fullscreen = false;
  m_video_mode = {64, 48, 32};
  cRenderManager* render = Singletone<cRenderManager>::Instance();
  g_render = render->GetRenderSystem();
  if (!g_render) std::abort();
  g_gui = GUISystem::Instance();
  GUIWindowFactory::Instance();
  g_gui->Init();
  g_gui->SetCameraSize(1024, 768);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path pack = fuzz::WorkDirectory() / "data";
  fuzz::WriteFile(pack, data, size);
  ResourceGroup group(pack.string());
  GUIWindow* user = GUIWindowManager::Instance()->GetWindow("user");
  if (!user) std::abort();
  {
    std::vector<FormHandle> forms;
    unsigned font_id = 0;
    for (cResource* resource : group.Resources()) {
      fuzz::Touch(resource->Name());
      if (Is(*resource, "text")) {
        TextHandle table(resource->Name());
        fuzz::AskEveryText(table);
        g_gui->text_manager->SetResource(table);
      } else if (Is(*resource, "font")) {
        if (font_id < kMaxFonts) g_gui->font_list->SetFont(font_id++, new GUIFont(FontHandle(resource->Name())));
      } else if (Is(*resource, "form")) {
        if (forms.size() >= kMaxForms) continue;
        forms.emplace_back(resource->Name());
        auto* form = dynamic_cast<cGUIFormResource*>(forms.back().Get());
        if (!form) std::abort();
        form->CreateWindows(user);
      } else {
        UseOther(*resource);
      }
    }
    fuzz::TouchWindows(*user);
    for (int i = 0; i < kFrames; ++i) Frame();
    fuzz::TouchWindows(*user);

    // The screens go, then their fonts and texts, as the game leaves.
    while (!user->children.empty()) delete user->children.back();
    for (unsigned id = 0; id < font_id; ++id) g_gui->font_list->SetFont(id, nullptr);
    g_gui->text_manager->SetResource(ResourceHandle());
  }
  Frame();
  for (cResource* resource : group.Resources())
    if (resource->GetRefCount() != 0) std::abort();  // nothing the screens used stays loaded
  return 0;
}
