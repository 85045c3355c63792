/*
 * Lets tests steer and watch the DirectDraw/Direct3D layer through a table of hook functions that
 * the layer calls back. One State object joins both sides: the platform_testing functions store
 * settings in it, the hooks consult those settings while the layer works, and the hooks leave
 * calls, pictures and redraw notes there for the tests to fetch. Losing a device also marks the
 * layer's own surfaces directly. Nothing here takes a lock, so State must not be used from two
 * threads at once.
 */
#include "platform/testing/render.h"

#include <map>
#include <string_view>

#include "platform/internal/ddraw_objects.h"
#include "platform/internal/hooks.h"

namespace {
using namespace platform::ddraw;

struct Failure {
  HRESULT result;
  int count;
  int skip;
};

struct State {
  bool has_display = false;
  Display display;
  // The transparent std::less<> lets InjectedFailure look a method up by string_view, without
  // building a std::string for each call.
  std::map<std::string, Failure, std::less<>> failures;
  int generation = 0;
  int cooperative_failures = 0;
  bool recording = false;
  std::vector<platform_testing::RecordedCall> calls;
  bool capturing = false;
  platform_testing::Picture last_picture;
  int presents = 0;
  bool pacing = false;
  bool age_unknown = false;
  platform_testing::Redrawn redrawing;  // of the present under way
  platform_testing::Redrawn redrawn;    // of the last present
};

// Never destroyed, like the objects' own registries: calls come in until the very end.
State& S() {
  static auto* state = new State;
  return *state;
}

// The pointer stays valid because State is never destroyed, but what it points at changes with
// SetFakeDisplay and ClearFakeDisplay.
const Display* StandInDisplay() { return S().has_display ? &S().display : nullptr; }

void Record(const char* method, const DWORD* args, size_t arg_count, const float* values, size_t value_count) {
  State& s = S();
  if (!s.recording) return;
  s.calls.push_back(
      {method, std::vector<DWORD>(args, args + arg_count), std::vector<float>(values, values + value_count)});
}

// Uses up the plan set by FailCall, one call at a time. With count 2 and skip 1, the first call
// lowers skip to 0 and passes, the second and third return the result, and the entry is then
// erased, so the fourth passes again.
HRESULT InjectedFailure(const char* method) {
  State& s = S();
  if (s.failures.empty()) return S_OK;
  auto it = s.failures.find(std::string_view(method));
  if (it == s.failures.end()) return S_OK;
  Failure& f = it->second;
  if (f.skip > 0) {
    --f.skip;
    return S_OK;
  }
  HRESULT result = f.result;
  if (--f.count <= 0) s.failures.erase(it);
  return result;
}

int DisplayGeneration() { return S().generation; }

// Each query uses up one of the failures set by LoseDevice, so a test knows after how many tries
// the layer sees the device return.
bool CooperativeLevelAway() {
  State& s = S();
  if (s.cooperative_failures <= 0) return false;
  --s.cooperative_failures;
  return true;
}

bool CapturingPresents() { return S().capturing; }
bool PacedPresents() { return S().pacing; }

int BackBufferAge(int told) { return S().age_unknown ? 0 : told; }

// A null part means the whole target was redrawn. The note waits in redrawing until Presented
// publishes it.
void NoteRedrawn(const RECT* part) {
  State& s = S();
  s.redrawing.from_record = true;
  s.redrawing.whole = !part;
  s.redrawing.part = part ? *part : RECT{};
}

void Presented(int width, int height, const uint8_t* rgba) {
  State& s = S();
  ++s.presents;
  // Publish the note, then clear it: a later frame that brings no note must read as from_record
  // false, not inherit this one.
  s.redrawn = s.redrawing;
  s.redrawing = {};
  // Presents are counted even when not captured. Without pixels the last picture stays as it was.
  if (!s.capturing || !rgba) return;
  s.last_picture.width = width;
  s.last_picture.height = height;
  s.last_picture.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
}

// The entries are positional, so their order must follow the members of hooks::Render.
constexpr platform::hooks::Render kHooks{
    &StandInDisplay,    &Record,    &InjectedFailure, &DisplayGeneration, &CooperativeLevelAway,
    &CapturingPresents, &Presented, &PacedPresents,   &BackBufferAge,     &NoteRedrawn};
[[maybe_unused]] const bool g_installed = (platform::hooks::g_render = &kHooks, true);

// Marks each surface that can be lost, including every member of a group. With windowed_only set,
// the surfaces of exclusive DirectDraw objects are spared.
void MarkLost(bool windowed_only) {
  for (DirectDraw* dd : LiveDirectDraws()) {
    if (windowed_only && dd->exclusive) continue;
    for (SurfaceGroup* group : dd->groups)
      for (auto& member : group->members)
        if (member->CanBeLost()) member->lost = true;
  }
}
}  // namespace

namespace platform_testing {

void SetFakeDisplay(const FakeDisplay& fake) {
  S().display = fake;
  S().has_display = true;
}

void ClearFakeDisplay() {
  S().has_display = false;
  S().display = {};
}

// The qualified name is needed: a plain CurrentDisplay() would find this function first and
// recurse without end.
FakeDisplay CurrentDisplay() { return platform::ddraw::CurrentDisplay(); }

D3DDEVICEDESC7 MakeDeviceDesc(const GUID& guid, bool hardware, DWORD render_depths) {
  return DeviceDesc(guid, hardware, render_depths);
}

// A second plan for the same method replaces the first, along with what was left of its counts.
void FailCall(const std::string& method, HRESULT result, int count, int skip) {
  S().failures[method] = {result, count, skip};
}

void ClearFailures() { S().failures.clear(); }

void LoseDevice(int failing_tests) {
  S().cooperative_failures = failing_tests;
  MarkLost(false);
}

void ChangeDesktopMode() {
  ++S().generation;
  MarkLost(true);
}

void StartRecording() { S().recording = true; }
void StopRecording() { S().recording = false; }
void ClearRecording() { S().calls.clear(); }
std::vector<RecordedCall> RecordedCalls() { return S().calls; }

std::vector<RecordedCall> RecordedCalls(const std::string& method) {
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : S().calls)
    if (c.method == method) out.push_back(c);
  return out;
}

uint32_t Picture::Argb(int x, int y) const {
  // Points outside the picture read as 0, which also covers an empty picture.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  // Bytes 11 22 33 44 (red, green, blue, alpha) give 0x44112233. The casts keep the shift by 24 in
  // unsigned arithmetic.
  return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

void CapturePresents(bool on) { S().capturing = on; }
void PacePresents(bool on) { S().pacing = on; }
Redrawn LastRedrawn() { return S().redrawn; }
void ForgetBackBufferAge(bool on) { S().age_unknown = on; }
Picture LastPresentedPicture() { return S().last_picture; }
int PresentCount() { return S().presents; }

Picture ReadSurface(IDirectDrawSurface7* surface) {
  Picture picture;
  Surface* s = AsSurface(surface);
  // Primary and depth surfaces, like a null one, give an empty picture of size 0 x 0.
  if (!s || s->role == SurfaceRole::Primary || s->role == SurfaceRole::ZBuffer) return picture;
  // A render target's pixels must be fetched first; the copy below reads only the pixels array.
  if (s->IsRenderTarget()) s->ReadBackPixels();
  if (s->pixels.empty()) return picture;
  picture.width = s->width;
  picture.height = s->height;
  picture.rgba.resize(static_cast<size_t>(s->width) * s->height * 4);
  int bytes = BytesPerPixel(s->format);
  for (int y = 0; y < s->height; ++y) {
    for (int x = 0; x < s->width; ++x) {
      // Source rows are pitch bytes apart, which may exceed width times the pixel size, while the
      // output rows are packed.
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

bool DrawnInWindow(IDirectDrawSurface7* surface) {
  const Surface* s = AsSurface(surface);
  return s && s->in_window;
}

LiveObjects CountLiveObjects() {
  const Counts& c = LiveCounts();
  return {c.directdraw, c.surface_groups, c.direct3d, c.devices};
}

// The present count and the display generation keep their values, so compare PresentCount with an
// earlier reading rather than with 0.
void ResetRenderTesting() {
  State& s = S();
  s.has_display = false;
  s.display = {};
  s.failures.clear();
  s.cooperative_failures = 0;
  s.recording = false;
  s.calls.clear();
  s.capturing = false;
  s.last_picture = {};
  s.pacing = false;
  s.age_unknown = false;
  s.redrawing = s.redrawn = {};
}

}  // namespace platform_testing
