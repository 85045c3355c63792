// Program entry: start-up, the frame callbacks, shut-down. The subsystems join here as
// they land; the single-instance test stays ahead of everything that writes a file.
#include <cstring>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/crash/crash_handler.h"
#include "engine/core/delegate.h"
#include "engine/core/archiver.h"
#include "engine/core/directory.h"
#include "engine/core/config.h"
#include "engine/core/level_resource.h"
#include "engine/core/resource_group.h"
#include "engine/core/resource_manager.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/singleton.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/render/camera.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_system.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"

namespace {
const char kApplicationName[] = "Brindlemarch";

// Until the exit confirmation box exists, every close request quits.
void OnCloseRequest(bool quitting) {
  if (!quitting) Singletone<cApplication>::Instance()->Quit();
}

bool UpdateFrame(float dt) {
  cTimerManager::Instance()->Update();
  InputSystem::Instance()->Update(dt);
  Singletone<cSoundSystem>::Instance()->Update(dt);
  Singletone<cSoundManager>::Instance()->Update();
  GUISystem::Instance()->Update();
  return true;
}

// The switch must be a whole argument: an install path that contains it does not count.
bool HasPackSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-pack") == 0) return true;
  return false;
}

void RenderFrame() {
  cRenderManager* render = Singletone<cRenderManager>::Instance();
  render->TestDevice();
  render->GetCameraManager()->Update();
  render->GetLightManager()->Apply();
  RenderSystem* system = render->GetRenderSystem();
  system->BeginFrame();
  GUISystem::Instance()->Render();
  system->EndScene();
  system->Present();
}
}  // namespace

int main(int argc, char** argv) {
  // First of all, so that every later fault of the start-up is reported too.
  CrashHandler::Install();
  // A SIGTERM during start-up waits for the loop, which ends normally and saves.
  platform::InstallQuitSignalHandlers();
  // The configuration store is the first singleton and so dies last; the log next.
  cConfig* config = Singletone<cConfig>::Instance();
  config->SetProperty("short_name", "brindlemarch");
  config->SetProperty("application_name", kApplicationName);
  config->SetProperty("application_version", "1.00");
  cLog* log = Singletone<cLog>::Instance();

  cApplication* application = Singletone<cApplication>::Instance();
  // A second copy leaves at once, before it touches any file of the first one: it neither
  // truncates the log nor writes the settings back.
  if (!application->ClaimSingleInstance(kApplicationName)) return 0;
  config->Load();
  log->Init();
  config->ReportLoadWarnings();

  StartupParameters parameters;
  parameters.instance = GetModuleHandleA(nullptr);
  parameters.show_command = SW_SHOWNORMAL;
  parameters.parent = nullptr;
  if (!application->Create(parameters, kApplicationName, kApplicationName)) return 1;

  application->SetCloseDelegate(DelegateHolder<bool>(new cStaticDelegate<bool>(&OnCloseRequest)));
  // The sound system creates the resource manager (which registers "xml") and registers
  // "sound"; it moves itself to die just before the resource manager.
  Singletone<cSoundSystem>::Instance();
  cTimerManager::Instance();
  InputSystem::Instance()->Init(false);

  // The render manager binds the video settings, opens the device and fixes the window's
  // final style and size.
  Singletone<cRenderManager>::Instance();
  // The GUI registers its resource kinds and the window factory its standard types.
  GUISystem::Instance();
  GUIWindowFactory::Instance();

  // The level kind, then the groups beside the program. "-pack" writes
  // them as pack files and ends here, before the game starts and without saving.
  RegisterLevelResourceKind();
  if (!SetCurrentDir(config->Get("exe_directory")))
    LOG_ERROR("The program's folder \"%s\" cannot be entered; content is looked for in \"%s\"",
              config->Get("exe_directory").c_str(), GetCurrentDir().c_str());
  Singletone<cResourceManager>::Instance()->AddGroup("data");
  Singletone<cResourceManager>::Instance()->AddGroup("localization");
  if (HasPackSwitch(argc, argv)) {
    bool written = WritePackFile("data", "my_data", kArchiveDefaultMethod);
    written = WritePackFile("localization", "my_localization", kArchiveDefaultMethod) && written;
    return written ? 0 : 1;
  }

  GUISystem* gui = GUISystem::Instance();
  gui->Init();
  gui->cursor->LoadCursor(1000, "cursor");
  gui->cursor->SetCursor("cursor");
  // Until the game framework sets its GUI space, the logical 1024 x 768.
  gui->SetCameraSize(1024, 768);

  application->Run(&UpdateFrame, &RenderFrame);
  config->Save();
  return 0;
}
