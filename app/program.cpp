#include "app/program.h"

#include <cstring>

#include "engine/core/application.h"
#include "engine/core/archiver.h"
#include "engine/core/config.h"
#include "engine/core/delegate.h"
#include "engine/core/directory.h"
#include "engine/core/input.h"
#include "engine/core/level_resource.h"
#include "engine/core/log.h"
#include "engine/core/resource_group.h"
#include "engine/core/resource_manager.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/render/camera.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_system.h"
#include "game/framework/message_boxes.h"
#include "game/framework/profile.h"
#include "game/play/campaign/shop/shop_button.h"
#include "game/play/flow/icon_object.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"

bool theGame::alive = false;

theGame::theGame() { alive = true; }

theGame::~theGame() {
  alive = false;
  if (instance == this) instance = nullptr;
}

namespace program {
namespace {
const char kApplicationName[] = "Brindlemarch";

// The switch must be a whole argument: an install path that contains it does not count.
bool HasPackSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-pack") == 0) return true;
  return false;
}
}  // namespace

StartResult StartUp(int argc, char** argv, const StartOptions& options) {
  StartResult result;
  // The configuration store is the first singleton and so dies last; the log next.
  cConfig* config = Singletone<cConfig>::Instance();
  config->SetProperty("short_name", "brindlemarch");
  config->SetProperty("application_name", kApplicationName);
  config->SetProperty("application_version", "1.00");
  cLog* log = Singletone<cLog>::Instance();

  cApplication* application = Singletone<cApplication>::Instance();
  // A second copy leaves at once, before it touches any file of the first one: it neither
  // truncates the log nor writes the settings back.
  if (!application->ClaimSingleInstance(kApplicationName)) return result;
  config->Load();
  log->Init();
  config->ReportLoadWarnings();

  StartupParameters parameters;
  parameters.instance = GetModuleHandleA(nullptr);
  parameters.show_command = SW_SHOWNORMAL;
  parameters.parent = nullptr;
  if (!application->Create(parameters, kApplicationName, kApplicationName)) {
    result.exit_code = 1;
    return result;
  }

  // The sound system creates the resource manager (which registers "xml") and registers
  // "sound"; it moves itself to die just before the resource manager.
  Singletone<cSoundSystem>::Instance();
  application->SetCloseDelegate(DelegateHolder<bool>(new cStaticDelegate<bool>(&OnCloseRequest)));
  cTimerManager::Instance();
  InputSystem::Instance()->Init(false);

  // The render manager binds the video settings, opens the device and fixes the window's
  // final style and size.
  Singletone<cRenderManager>::Instance();
  // The GUI registers its resource kinds and the window factory its standard types.
  GUISystem::Instance();
  GUIWindowFactory::Instance();
  RegisterShopButtonType();
  RegisterIconObjectType();

  // The level kind, then the groups beside the program. "-pack" writes them as pack files
  // and ends here, before the game starts and without saving.
  RegisterLevelResourceKind();
  const std::string content = options.content_directory.empty() ? config->Get("exe_directory")
                                                                : options.content_directory;
  if (!SetCurrentDir(content))
    LOG_ERROR("The program's folder \"%s\" cannot be entered; content is looked for in \"%s\"", content.c_str(),
              GetCurrentDir().c_str());
  Singletone<cResourceManager>::Instance()->AddGroup("data");
  Singletone<cResourceManager>::Instance()->AddGroup("localization");
  if (HasPackSwitch(argc, argv)) {
    bool written = WritePackFile("data", "my_data", kArchiveDefaultMethod);
    written = WritePackFile("localization", "my_localization", kArchiveDefaultMethod) && written;
    result.exit_code = written ? 0 : 1;
    return result;
  }

  GUISystem* gui = GUISystem::Instance();
  gui->Init();
  gui->cursor->LoadCursor(1000, "cursor");
  gui->cursor->SetCursor("cursor");

  // The game: framework start-up, resident resources, the board windows and the states.
  theGame::Instance();
  result.run = true;
  return result;
}

int RunAndShutDown() {
  Singletone<cApplication>::Instance()->Run(&UpdateFrame, &RenderFrame);
  if (ProfileManager::instance) ProfileManager::instance->SaveAll();
  Singletone<cConfig>::Instance()->Save();
  return 0;
}

bool UpdateFrame(float dt) {
  cTimerManager::Instance()->Update();
  InputSystem::Instance()->Update(dt);
  Singletone<cSoundSystem>::Instance()->Update(dt);
  Singletone<cSoundManager>::Instance()->Update();
  GUISystem::Instance()->Update();
  if (theGame::instance) theGame::instance->Update(dt);
  return true;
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

void OnExitConfirmed(GUIWindow*) { Singletone<cApplication>::Instance()->Quit(); }

void OnCloseRequest(bool quitting) {
  if (quitting) return;
  GUITextManager* texts = GUISystem::Instance()->text_manager;
  if (!texts) {
    // Before the GUI exists there is nothing to ask with.
    Singletone<cApplication>::Instance()->Quit();
    return;
  }
  const std::u16string title = texts->GetText("EXIT_TITLE");
  const std::u16string body = texts->GetText("EXIT_TEXT_0") + u" " + texts->GetText("EXIT_TEXT_1") + u" " +
                              texts->GetText("EXIT_TEXT_2");
  ShowYesNoBox(title, body, BoxHandler(new cStaticDelegate<GUIWindow*>(&OnExitConfirmed)), BoxHandler());
}

}  // namespace program
