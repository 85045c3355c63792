// A stored form as a game screen loads it: the first byte chooses the screen (the five
// minigames, the shop, the stage map, the trophy room), the rest is the form, entered under
// the name of that screen's layout. The screen is made over it with the game's window types
// ("button_shop", "icon") as the program makes it, opened for a player of the sample
// campaign's shape, worked for a second, closed and deleted. Every model the form
// names gets a small two-frame mesh, so that clips, bars and boxes have something to pose,
// and the sliding bars are dragged as the player drags them.
// Whatever the form holds, no screen crashes, hangs or allocates without bound, and every
// sliding bar has its position.
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine/core/resource_manager.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_window.h"
#include "engine/render/graphics_resources.h"
#include "fuzz/game_fuzz.h"
#include "fuzz/gui_fuzz.h"
#include "fuzz/render_fuzz.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/play/campaign/minigames/mg_common.h"
#include "game/play/campaign/minigames/mg_lock.h"
#include "game/play/campaign/minigames/minigames.h"
#include "game/play/campaign/shop/shop_button.h"
#include "game/play/campaign/shop/zantoro_shop.h"
#include "game/play/campaign/stage_screen.h"
#include "game/play/campaign/trophy_screen.h"
#include "game/play/flow/icon_object.h"
#include "tools/formats/model.h"

namespace {
constexpr int kScreens = 8;
constexpr const char* kLayouts[kScreens] = {
    "minigames\\minigame_0\\minigame_0", "minigames\\minigame_1\\minigame_1", "minigames\\minigame_2\\minigame_2",
    "minigames\\minigame_3\\minigame_3", "minigames\\minigame_4\\minigame_4", "gui\\shop_screen\\shop_screen",
    "gui\\stage_screen\\stage_screen",   "gui\\trophy_room\\trophy_room",
};
constexpr int kFrames = 60;
// Models made for the names forms give, for the whole run; past this many a name gets none.
constexpr size_t kMaxModels = 4096;

std::set<std::string>* g_models = nullptr;

// A small quad at a point of a 48-unit grid, whose second frame lies a little up and to
// the right: clips move what they pose along both axes, and the boxes of different models
// stay apart (the layouts' own meshes lie where their windows are drawn).
std::string TwoFrameMesh(size_t cell) {
  const float x = static_cast<float>(cell % 20) * 48.0f, y = static_cast<float>(cell / 20 % 16) * 48.0f;
  formats::ModelFile mesh = formats::QuadModel(x - 4, y - 4, x + 4, y + 4);
  mesh.flags = formats::kModelMorph | formats::kModelList;
  mesh.frame_count = 2;
  const auto first = mesh.vertices;
  for (auto v : first) {
    v.position.x += 6.0f;
    v.position.y += 6.0f;
    mesh.vertices.push_back(v);
  }
  mesh.bounds.push_back({{x + 2, y + 2, 0}, {x + 10, y + 10, 0}});
  return formats::EncodeModel(mesh);
}

void ProvideModels(const cGUIFormResource& form) {
  for (const SceneModel& m : form.Models()) {
    const std::string name = form.Name() + "\\" + m.name;
    if (g_models->size() >= kMaxModels || g_models->count(name)) continue;
    (new cModelResource(name, fuzz::SourceOf(TwoFrameMesh(g_models->size()))))->Register();
    g_models->insert(name);
  }
}

// The sample campaign's shape and a player who reached its third location.
void ShapeCampaign(Profile& profile) {
  GameLogicConfig* config = GameLogicConfig::Instance();
  config->locations.clear();
  for (size_t stages : {4, 6, 9, 9, 13, 14}) {
    LocationInfo location;
    location.stages.resize(stages);
    config->locations.push_back(location);
  }
  profile.reached_location = 2;
  profile.reached_stage = 12;
}

// The sliding bars are held as a drag holds them: a bar taken where the cursor was a
// moment ago, moved by the bars' own input step towards where it is now (the origin, as
// nothing moves the cursor here), and let go with the game's snap.
void DragBars(MGLock& lock, int frame) {
  if (lock.m_bars.empty()) return;
  const int step = frame % 8;
  if (step == 0) {
    lock.m_dragged = lock.m_bars[static_cast<size_t>(frame / 8) % lock.m_bars.size()];
    lock.m_moved = false;
  }
  if (step < 6) {
    const float away = (frame / 8) % 2 ? 30.0f : -30.0f;
    lock.m_last_cursor = (frame / 16) % 2 ? Vec3(away, 0.0f, 0.0f) : Vec3(0.0f, away, 0.0f);
  } else if (step == 6) {
    if (lock.m_moved) lock.Snap();
    lock.m_dragged = nullptr;
  }
}

GameForm* MakeScreen(int screen) {
  switch (screen) {
    case 5: return new ZantoroShop(nullptr);
    case 6: return new StageScreen(nullptr);
    case 7: return new TrophyScreen();
    default: return CreateMinigame("minigame_" + std::to_string(screen), nullptr);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGraphicsResourceKinds();
  RegisterGUIFormResourceType();
  RegisterShopButtonType();
  RegisterIconObjectType();
  fuzz::MakeGameWindows();
  fuzz::RegisterSampleFactors();
  g_models = new std::set<std::string>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int screen = data[0] % kScreens;
  auto* form = new cGUIFormResource(kLayouts[screen], fuzz::SourceOf(data + 1, size - 1));
  form->Register();
  // The models are looked up when the form loads; they must exist before the screen loads it.
  form->AddRef();
  if (fuzz::FormDepth(form->root) > kMaxFormDepth) std::abort();
  ProvideModels(*form);
  form->Release();

  Profile profile;
  Profile* saved = Profile::current;
  Profile::current = &profile;
  ShapeCampaign(profile);
  {
    std::unique_ptr<GameForm> window(MakeScreen(screen));
    if (!window) std::abort();
    window->Open();
    // Past its fade-in: the screen's own work, at 60 frames a second.
    window->SetFormState(GameForm::kWorking);
    auto* lock = dynamic_cast<MGLock*>(window.get());
    for (int i = 0; i < kFrames && window->GetFormState() == GameForm::kWorking; ++i) {
      fuzz::GameFrame();
      if (lock) DragBars(*lock, i);
      fuzz::RunWindows(*window, 1);
    }
    fuzz::TouchWindows(*window);
    // Every bar has its position.
    if (lock && lock->m_positions.size() != lock->m_bars.size()) std::abort();
    window->Close();
    for (int i = 0; i < kFrames && window->GetFormState() != GameForm::kHidden; ++i) {
      fuzz::GameFrame();
      fuzz::RunWindows(*window, 1);
    }
    if (auto* shop = dynamic_cast<ZantoroShop*>(window.get())) delete shop->help;
  }
  Profile::current = saved;
  form->Unregister();
  delete form;
  return 0;
}
