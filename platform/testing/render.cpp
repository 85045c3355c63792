#include "platform/testing/render.h"

#include <map>

#include "platform/internal/ddraw_objects.h"

namespace platform::ddraw {
namespace {
struct Failure {
  HRESULT result;
  int count;
  int skip;
};

struct Hooks {
  SDL_Window* window = nullptr;
  bool has_display = false;
  Display display;
  std::map<std::string, Failure> failures;
  int generation = 0;
  int cooperative_failures = 0;
  bool recording = false;
  std::vector<platform_testing::RecordedCall> calls;
  bool capturing = false;
  platform_testing::Picture last_picture;
  int presents = 0;
};

// Never destroyed, like the objects' own registries: calls come in until the very end.
Hooks& H() {
  static auto* hooks = new Hooks;
  return *hooks;
}
}  // namespace

const Display* StandInDisplay() { return H().has_display ? &H().display : nullptr; }

SDL_Window* StandInWindow() { return H().window; }

bool RecordingOn() { return H().recording; }

void Record(const char* method, std::vector<DWORD> args, std::vector<float> values) {
  if (!H().recording) return;
  H().calls.push_back({method, std::move(args), std::move(values)});
}

HRESULT Injected(const char* method) {
  Hooks& h = H();
  if (h.failures.empty()) return S_OK;
  auto it = h.failures.find(method);
  if (it == h.failures.end()) return S_OK;
  Failure& f = it->second;
  if (f.skip > 0) {
    --f.skip;
    return S_OK;
  }
  HRESULT result = f.result;
  if (--f.count <= 0) h.failures.erase(it);
  return result;
}

int DisplayGeneration() { return H().generation; }

bool CooperativeLevelAway() {
  Hooks& h = H();
  if (h.cooperative_failures <= 0) return false;
  --h.cooperative_failures;
  return true;
}

bool CapturingPresents() { return H().capturing; }

void StorePresentedPicture(int width, int height, std::vector<uint8_t> rgba_top_down) {
  Hooks& h = H();
  ++h.presents;
  if (!h.capturing) return;
  h.last_picture.width = width;
  h.last_picture.height = height;
  h.last_picture.rgba = std::move(rgba_top_down);
}

int PresentCounter() { return H().presents; }

namespace {
void MarkLost(bool windowed_only) {
  for (DirectDraw* dd : LiveDirectDraws()) {
    if (windowed_only && dd->exclusive) continue;
    for (SurfaceGroup* group : dd->groups)
      for (auto& member : group->members)
        if (member->CanBeLost()) member->lost = true;
  }
}
}  // namespace

void LoseAll(int failing_tests) {
  H().cooperative_failures = failing_tests;
  MarkLost(false);
}

void ChangeMode() {
  ++H().generation;
  MarkLost(true);
}

}  // namespace platform::ddraw

namespace platform_testing {
using namespace platform::ddraw;

void SetRenderWindow(SDL_Window* window) { H().window = window; }

void SetFakeDisplay(const FakeDisplay& fake) {
  H().display = fake;
  H().has_display = true;
}

void ClearFakeDisplay() {
  H().has_display = false;
  H().display = {};
}

FakeDisplay CurrentDisplay() { return platform::ddraw::CurrentDisplay(); }

D3DDEVICEDESC7 MakeDeviceDesc(const GUID& guid, bool hardware, DWORD render_depths) {
  return DeviceDesc(guid, hardware, render_depths);
}

void FailCall(const std::string& method, HRESULT result, int count, int skip) {
  H().failures[method] = {result, count, skip};
}

void ClearFailures() { H().failures.clear(); }

void LoseDevice(int failing_tests) { LoseAll(failing_tests); }

void ChangeDesktopMode() { ChangeMode(); }

void StartRecording() { H().recording = true; }
void StopRecording() { H().recording = false; }
void ClearRecording() { H().calls.clear(); }
std::vector<RecordedCall> RecordedCalls() { return H().calls; }

std::vector<RecordedCall> RecordedCalls(const std::string& method) {
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : H().calls)
    if (c.method == method) out.push_back(c);
  return out;
}

uint32_t Picture::Argb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

void CapturePresents(bool on) { H().capturing = on; }
Picture LastPresentedPicture() { return H().last_picture; }
int PresentCount() { return PresentCounter(); }

Picture ReadSurface(IDirectDrawSurface7* surface) {
  Picture picture;
  Surface* s = AsSurface(surface);
  if (!s || s->role == SurfaceRole::Primary || s->role == SurfaceRole::ZBuffer) return picture;
  if (s->IsRenderTarget()) s->ReadBackPixels();
  if (s->pixels.empty()) return picture;
  picture.width = s->width;
  picture.height = s->height;
  picture.rgba.resize(static_cast<size_t>(s->width) * s->height * 4);
  int bytes = BytesPerPixel(s->format);
  for (int y = 0; y < s->height; ++y) {
    for (int x = 0; x < s->width; ++x) {
      uint32_t argb = ReadArgb(s->format, &s->pixels[static_cast<size_t>(y) * s->pitch + x * bytes]);
      uint8_t* out = &picture.rgba[(static_cast<size_t>(y) * s->width + x) * 4];
      out[0] = (argb >> 16) & 0xFF;
      out[1] = (argb >> 8) & 0xFF;
      out[2] = argb & 0xFF;
      out[3] = argb >> 24;
    }
  }
  return picture;
}

LiveObjects CountLiveObjects() {
  const Counts& c = LiveCounts();
  return {c.directdraw, c.surface_groups, c.direct3d, c.devices};
}

void ResetRenderTesting() {
  Hooks& h = H();
  h.window = nullptr;
  h.has_display = false;
  h.display = {};
  h.failures.clear();
  h.cooperative_failures = 0;
  h.recording = false;
  h.calls.clear();
  h.capturing = false;
  h.last_picture = {};
}

}  // namespace platform_testing
