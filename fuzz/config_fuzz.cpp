// The configuration load at start-up: the bytes are the per-user configuration file,
// read by cConfig::Load from where the store derives it; then the owners of settings bind
// their variables (taking over the loaded text), every setting is read, and the store is
// saved and read back by a fresh store, which must see the same texts.
#include <cstdlib>
#include <map>
#include <string>

#include "engine/core/config.h"
#include "engine/core/log.h"
#include "fuzz/fuzz_support.h"

namespace {
const char* const kDerived[] = {"short_name", "exe_directory", "engine_directory", "log_directory"};

bool IsDerived(const std::string& key) {
  for (const char* d : kDerived)
    if (key == d) return true;
  return false;
}

// The variables that the sound system and the render manager bind.
struct Owners {
  float music_volume = 1.0f, sound_volume = 1.0f, video_gamma = 1.0f;
  int x_size = 1024, bpp = 32;
  bool fullscreen = true, vsync = true;

  void Bind(cConfig& config) {
    PropertyMap& s = config.settings;
    AddFloatPropertyModifier(s, "music_volume", &music_volume);
    AddFloatPropertyModifier(s, "sound_volume", &sound_volume);
    AddFloatPropertyModifier(s, "video_gamma", &video_gamma);
    AddIntPropertyModifier(s, "x_size", &x_size);
    AddIntPropertyModifier(s, "m_video_mode.bpp", &bpp);
    AddBoolPropertyModifier(s, "video_fullscreen", &fullscreen);
    AddBoolPropertyModifier(s, "video_vsync", &vsync);
  }
};

// As the start-up does it: the names first (this creates the store), then the load.
cConfig* StartStore(Owners& owners) {
  cConfig* config = Singletone<cConfig>::Instance();
  config->SetProperty("short_name", "brindlemarch");
  config->SetProperty("application_name", "Brindlemarch");
  config->SetProperty("application_version", "1.00");
  config->Load();
  owners.Bind(*config);
  return config;
}

// Every singleton goes, as at exit; the next use creates them anew.
void EndProcessState() {
  DestroySingletons();
  Singletone<cConfig>::instance = nullptr;
  Singletone<cLog>::instance = nullptr;
}

std::filesystem::path ConfigFile() {
  return fuzz::WorkDirectory() / "xdg" / "Pellomar games" / "brindlemarch" / "brindlemarch.xml";
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  // The file must be where the store looks for it, or nothing here tests the load.
  const std::string probe = "<config><config><item id=\"fuzz_probe\" value=\"found\"/></config></config>";
  fuzz::WriteFile(ConfigFile(), reinterpret_cast<const uint8_t*>(probe.data()), probe.size());
  Owners owners;
  if (StartStore(owners)->Get("fuzz_probe") != "found") std::abort();
  EndProcessState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(ConfigFile(), data, size);
  std::map<std::string, std::string> saved;
  {
    Owners owners;
    cConfig* config = StartStore(owners);
    for (auto& [key, entry] : config->settings) {
      fuzz::Touch(config->Get(key));
      if (!IsDerived(key)) config->Persist(key);
    }
    if (!config->Save()) std::abort();
    for (const std::string& key : config->persisted) saved[key] = config->Get(key);
    EndProcessState();
  }
  Owners owners;
  cConfig* config = StartStore(owners);
  for (const auto& [key, text] : saved)
    if (config->Get(key) != text) std::abort();
  EndProcessState();
  return 0;
}
