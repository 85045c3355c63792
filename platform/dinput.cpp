/*
 * Provides DirectInput keyboard, mouse and joystick devices on top of SDL. DirectInputCreateA
 * makes sure the SDL listener is registered, then returns an object that enumerates and creates
 * devices. Keyboard and mouse input flows from SDL events through OnSdlEvent into a shared table
 * or per-device motion totals, and GetDeviceState copies it out; joysticks are read from SDL at
 * the time of the call. One mutex covers the shared table, the device list and the feed into
 * devices. A device needs SetDataFormat before Acquire, and Acquire before it yields data.
 */
#include "platform/dinput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/internal/dinput_keys.h"
#include "platform/internal/kernel_objects.h"
#include "platform/internal/reference_count.h"
#include "platform/internal/sdl_access.h"
#include "platform/internal/sdl_events.h"
#include "platform/unknwn.h"
#include "platform/win32_thread.h"

// Our own identifiers; nothing outside this process compares them.
const GUID GUID_SysKeyboard = {0x6f1d2b61, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x4b, 0x45, 0x59, 0x42, 0x44, 0x01}};
const GUID GUID_SysMouse = {0x6f1d2b60, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x4d, 0x4f, 0x55, 0x53, 0x45, 0x01}};
const GUID GUID_Joystick = {0x6f1d2b70, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x4a, 0x4f, 0x59, 0x00, 0x00, 0x01}};
const IID IID_IDirectInputA = {0x6f1d2b80, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x44, 0x49, 0x00, 0x00, 0x00, 0x01}};
const IID IID_IDirectInput7A = {0x6f1d2b80, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x44, 0x49, 0x00, 0x00, 0x00, 0x07}};
// The three device identifiers differ in their last byte, and Device answers each with the same
// pointer, since the newest interface serves for the older ones.
const IID IID_IDirectInputDeviceA = {0x6f1d2b81, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x44, 0x45, 0x56, 0x00, 0x00, 0x01}};
const IID IID_IDirectInputDevice2A = {0x6f1d2b81, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x44, 0x45, 0x56, 0x00, 0x00, 0x02}};
const IID IID_IDirectInputDevice7A = {0x6f1d2b81, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x44, 0x45, 0x56, 0x00, 0x00, 0x07}};
// Property identifiers are full GUIDs here, and SetProperty compares them by value.
const GUID DIPROP_RANGE = {0x6f1d2b90, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x50, 0x52, 0x4f, 0x50, 0x00, 0x04}};
const GUID DIPROP_DEADZONE = {0x6f1d2b90, 0x2a4c, 0x4e61, {0x9b, 0x10, 0x50, 0x52, 0x4f, 0x50, 0x00, 0x05}};

// These formats carry a data size but no object table. SetDataFormat recognises them by address,
// so a caller must pass these very objects and not copies; GetDeviceState then insists on a buffer
// of exactly the stated size.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 0, 0, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), 0, 0, sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), 0, 0, sizeof(DIJOYSTATE), 0, nullptr};

#define DIERR_NOAGGREGATION PLATFORM_HRESULT(0x80040110u)

namespace {
enum class Kind { kKeyboard, kMouse, kJoystick };

// What one wheel notch adds to the mouse's Z motion: three notches report 360.
constexpr int kWheelDelta = 120;
// Bounds both the axis properties and the list of DIJOYSTATE fields in ReadJoystick, so the three
// must be changed together.
constexpr int kJoystickAxes = 8;  // lX, lY, lZ, lRx, lRy, lRz, two sliders
constexpr int kJoystickButtons = 32;

class Device;

// What SDL has told us so far. Events arrive on the main thread, but the lock keeps
// a stray caller on another thread from tearing the tables.
struct InputState {
  // Not recursive: functions ending in Locked expect it to be held already, and creating or
  // finally releasing a Device takes it, so neither may happen while it is held.
  std::mutex mutex;
  // Indexed by DIK code and holding 0x80 for a key that is down, the form in which GetDeviceState
  // returns it. All keyboard devices share this one table.
  std::array<BYTE, 256> keys{};
  std::array<BYTE, 4> mouse_buttons{};
  // Until the first focus event arrives the window is taken as focused: headless
  // drivers send none.
  bool focus_known = false;
  // Meaningful only once focus_known is true, as is focus_window.
  bool focused = false;
  Uint32 focus_window = 0;
  // Not owning. A device enters itself in its constructor and leaves in its destructor, so the
  // pointers are valid while the lock is held.
  std::vector<Device*> devices;
};

// Never destroyed: singletons torn down at exit still release their devices.
InputState& State() {
  static InputState* state = new InputState();
  return *state;
}

// Decides whether a foreground device may be acquired. A handle with no SDL window behind it
// accepts focus on any of the program's windows; otherwise the focused window must be the given
// one.
bool HasFocusLocked(const InputState& s, HWND window) {
  if (!s.focus_known) return true;
  if (!s.focused) return false;
  SDL_Window* w = platform::SdlWindowOf(window);
  return !w || s.focus_window == SDL_GetWindowID(w);
}

// Gives the slot in mouse_buttons and DIMOUSESTATE. DirectInput places right before middle, unlike
// SDL's numbering. Buttons beyond the fourth give -1 and are dropped.
int MouseButtonIndex(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
  }
}

// One joystick axis from SDL's -32768..32767 to the device's range, with the dead
// zone (in 1/10000 of the half range) cut out around the centre.
LONG ScaleAxis(Sint16 raw, LONG min, LONG max, DWORD dead_zone) {
  // Dividing by 32767 puts -32768 slightly below -1, so the clamp keeps the result from passing
  // the minimum.
  double n = std::clamp(raw / 32767.0, -1.0, 1.0);
  double dz = dead_zone / 10000.0;
  double magnitude = std::fabs(n);
  // The comparison includes equality, which also covers a dead zone of 10000: then dz is 1, each
  // magnitude ends here as 0, and the division by zero is not reached.
  double scaled = magnitude <= dz ? 0.0 : (magnitude - dz) / (1.0 - dz);
  if (n < 0) scaled = -scaled;
  // Computed in double, because the sum or difference of two extreme LONG values could overflow.
  double centre = (static_cast<double>(min) + static_cast<double>(max)) / 2.0;
  double half = (static_cast<double>(max) - static_cast<double>(min)) / 2.0;
  return static_cast<LONG>(std::lround(centre + scaled * half));
}

// Converts to hundredths of a degree clockwise from up, so right is 9000. The centred position,
// and any combination not listed, gives all ones, which means no direction.
DWORD HatToPov(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

// A controller's instance GUID carries SDL's joystick instance id.
GUID JoystickInstanceGuid(SDL_JoystickID id) {
  GUID g = GUID_Joystick;
  std::memcpy(&g.Data4[4], &id, sizeof(id));
  return g;
}

// Compares with the id bytes blanked on both sides, so any GUID built by JoystickInstanceGuid
// matches. A match shows only the form; CreateDevice still has to find a connected controller with
// that id.
bool JoystickIdFromGuid(const GUID& g, SDL_JoystickID* id) {
  GUID base = g;
  std::memset(&base.Data4[4], 0, 4);
  GUID tag = GUID_Joystick;
  std::memset(&tag.Data4[4], 0, 4);
  if (base != tag) return false;
  std::memcpy(id, &g.Data4[4], sizeof(*id));
  return true;
}

// Holds one reference on SDL's joystick subsystem.
class JoystickSubsystem {
 public:
  JoystickSubsystem() = default;
  JoystickSubsystem(const JoystickSubsystem&) = delete;
  JoystickSubsystem& operator=(const JoystickSubsystem&) = delete;
  ~JoystickSubsystem() {
    if (m_held) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  // Can be called repeatedly: the reference is taken once and given back once in the destructor.
  // After a failure the next call tries again.
  bool Hold() {
    if (!m_held) m_held = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    return m_held;
  }

 private:
  bool m_held = false;
};

// Clears the structure first, so unset fields are zero, then restores the size. Names too long for
// their arrays are cut and still terminated.
void FillInstance(DIDEVICEINSTANCEA* out, const GUID& instance, const GUID& product, DWORD type, const char* name) {
  std::memset(out, 0, sizeof(*out));
  out->dwSize = sizeof(*out);
  out->guidInstance = instance;
  out->guidProduct = product;
  out->dwDevType = type;
  std::snprintf(out->tszInstanceName, sizeof(out->tszInstanceName), "%s", name);
  std::snprintf(out->tszProductName, sizeof(out->tszProductName), "%s", name);
}

class Device final : public IDirectInputDevice7A {
 public:
  // Takes over the joystick and the subsystem hold, both freed by the destructor. The count starts
  // at 1, which is the reference CreateDevice gives its caller.
  Device(Kind kind, SDL_Joystick* joystick, JoystickSubsystem* subsystem)
      : m_kind(kind), m_joystick(joystick), m_subsystem(subsystem) {
    // Each axis starts with the range 0 to 65535 and no dead zone, so a centred stick reads 32768
    // until SetProperty changes it.
    for (auto& a : m_axes) a = {0, 65535, 0};
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.devices.push_back(this);
  }

  HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IDirectInputDeviceA || iid == IID_IDirectInputDevice2A || iid == IID_IDirectInputDevice7A) {
      AddRef();
      *out = static_cast<IDirectInputDevice7A*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

  ULONG AddRef() override { return ++m_refs; }

  ULONG Release() override {
    return platform::ReleaseReference(m_refs, [this] { delete this; });
  }

  // The caller must fill in dwSize beforehand. Keyboard and mouse report fixed counts, while a
  // joystick reports what SDL sees, clamped to what DIJOYSTATE can hold.
  HRESULT GetCapabilities(LPDIDEVCAPS caps) override {
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    std::memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(*caps);
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwDevType = DeviceType();
    switch (m_kind) {
      case Kind::kKeyboard: caps->dwButtons = 128; break;
      case Kind::kMouse:
        caps->dwAxes = 3;
        caps->dwButtons = 4;
        break;
      case Kind::kJoystick:
        caps->dwFlags |= DIDC_POLLEDDEVICE;
        if (!SDL_JoystickGetAttached(m_joystick)) caps->dwFlags &= ~DIDC_ATTACHED;
        caps->dwAxes = static_cast<DWORD>(std::clamp(SDL_JoystickNumAxes(m_joystick), 0, kJoystickAxes));
        caps->dwButtons = static_cast<DWORD>(std::clamp(SDL_JoystickNumButtons(m_joystick), 0, kJoystickButtons));
        caps->dwPOVs = static_cast<DWORD>(std::clamp(SDL_JoystickNumHats(m_joystick), 0, 4));
        break;
    }
    return DI_OK;
  }

  // Sets the range or dead zone of joystick axes, either for all of them or for the one named by
  // offset. Everything is checked before the first axis is changed.
  HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    bool range = property == DIPROP_RANGE;
    bool dead_zone = property == DIPROP_DEADZONE;
    if (!range && !dead_zone) return DIERR_UNSUPPORTED;
    if (m_kind != Kind::kJoystick) return DIERR_UNSUPPORTED;
    if (header->dwSize != (range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD))) return DIERR_INVALIDPARAM;
    int first = 0, last = kJoystickAxes - 1;
    if (header->dwHow == DIPH_BYOFFSET) {
      // The offset counts bytes into DIJOYSTATE, whose axes are consecutive LONGs: with a 4-byte
      // LONG, 8 selects axis 2, the Z axis, and 6 is refused as misaligned.
      if (header->dwObj % sizeof(LONG) != 0 || header->dwObj / sizeof(LONG) >= kJoystickAxes)
        return DIERR_OBJECTNOTFOUND;
      first = last = static_cast<int>(header->dwObj / sizeof(LONG));
    } else if (header->dwHow != DIPH_DEVICE || header->dwObj != 0) {
      return DIERR_INVALIDPARAM;
    }
    if (range) {
      const auto* r = reinterpret_cast<const DIPROPRANGE*>(header);
      // An empty or reversed range is refused, so ScaleAxis works with a positive half range.
      if (r->lMin >= r->lMax) return DIERR_INVALIDPARAM;
      for (int i = first; i <= last; ++i) m_axes[i].min = r->lMin, m_axes[i].max = r->lMax;
    } else {
      const auto* d = reinterpret_cast<const DIPROPDWORD*>(header);
      if (d->dwData > 10000) return DIERR_INVALIDPARAM;
      for (int i = first; i <= last; ++i) m_axes[i].dead_zone = d->dwData;
    }
    return DI_OK;
  }

  // Opens the device for reading. A second call on an acquired device changes nothing and, in
  // particular, keeps the motion gathered so far.
  HRESULT Acquire() override {
    if (!m_format) return DIERR_INVALIDPARAM;
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (m_acquired) return DI_NOEFFECT;
    if ((m_cooperative & DISCL_FOREGROUND) && !HasFocusLocked(s, m_window)) return DIERR_OTHERAPPHASPRIO;
    if (m_kind == Kind::kJoystick && !SDL_JoystickGetAttached(m_joystick)) return DIERR_INPUTLOST;
    m_acquired = true;
    m_lost = false;
    // Motion left over from an earlier acquisition is dropped, so the first read does not report
    // an old jump.
    m_dx = m_dy = m_dz = 0;
    return DI_OK;
  }

  // Also ends the lost state, even though it then returns DI_NOEFFECT: later reads report a device
  // that is not acquired instead of lost input.
  HRESULT Unacquire() override {
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    m_lost = false;
    if (!m_acquired) return DI_NOEFFECT;
    m_acquired = false;
    return DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    if (!data || !m_format || size != m_format->dwDataSize) return DIERR_INVALIDPARAM;
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A lost device answers differently from one that was not acquired, which tells the caller
    // that calling Acquire again is the way to go on.
    if (!m_acquired) return m_lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    switch (m_kind) {
      case Kind::kKeyboard: std::memcpy(data, s.keys.data(), s.keys.size()); break;
      case Kind::kMouse: {
        auto* m = static_cast<DIMOUSESTATE*>(data);
        m->lX = m_dx;
        m->lY = m_dy;
        m->lZ = m_dz;
        std::memcpy(m->rgbButtons, s.mouse_buttons.data(), sizeof(m->rgbButtons));
        // Motion is relative, so each read takes what has gathered since the last one. With
        // movements of 3 and 4, one read returns 7 and the next 0. Buttons are states and stay as
        // they are.
        m_dx = m_dy = m_dz = 0;
        break;
      }
      case Kind::kJoystick:
        // A controller unplugged since the last call turns into lost input here, before its values
        // are read.
        if (!SDL_JoystickGetAttached(m_joystick)) return LoseLocked();
        ReadJoystick(static_cast<DIJOYSTATE*>(data));
        break;
    }
    return DI_OK;
  }

  HRESULT SetDataFormat(LPCDIDATAFORMAT format) override {
    if (!format) return DIERR_INVALIDPARAM;
    if (m_acquired) return DIERR_ACQUIRED;
    const DIDATAFORMAT* wanted = m_kind == Kind::kKeyboard ? &c_dfDIKeyboard
                                 : m_kind == Kind::kMouse  ? &c_dfDIMouse
                                                           : &c_dfDIJoystick;
    // Only the standard format of each kind of device is offered.
    if (format != wanted) return DIERR_INVALIDPARAM;
    // The pointer is kept, not a copy, which works because the accepted formats are global
    // constants. Acquire checks it to see that a format was chosen.
    m_format = format;
    return DI_OK;
  }

  // A null handle switches notification off. Others must refer to an object that can be waited on.
  // The handle is stored under the lock because OnMouseLocked uses it on the event path.
  HRESULT SetEventNotification(HANDLE event) override {
    if (m_acquired) return DIERR_ACQUIRED;
    if (event && !platform::HandleAs<platform::WaitableObject>(event)) return DIERR_INVALIDPARAM;
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    m_event = event;
    return DI_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    bool exclusive = flags & DISCL_EXCLUSIVE, nonexclusive = flags & DISCL_NONEXCLUSIVE;
    bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
    // Exactly one flag of each pair must be given; both or neither is an error.
    if (exclusive == nonexclusive || foreground == background) return DIERR_INVALIDPARAM;
    // Foreground use is tied to a window's focus, so a window is required for it.
    if (foreground && !window) return DIERR_INVALIDPARAM;
    if (m_acquired) return DIERR_ACQUIRED;
    m_window = window;
    m_cooperative = flags;
    return DI_OK;
  }

  // Reports the same identity that EnumDevices gives for this device, so its instance GUID can be
  // passed to CreateDevice while the controller remains connected.
  HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) override {
    if (!instance || instance->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
    switch (m_kind) {
      case Kind::kKeyboard: FillInstance(instance, GUID_SysKeyboard, GUID_SysKeyboard, DeviceType(), "Keyboard"); break;
      case Kind::kMouse: FillInstance(instance, GUID_SysMouse, GUID_SysMouse, DeviceType(), "Mouse"); break;
      case Kind::kJoystick: {
        const char* name = SDL_JoystickName(m_joystick);
        FillInstance(instance, JoystickInstanceGuid(SDL_JoystickInstanceID(m_joystick)), GUID_Joystick, DeviceType(),
                     name ? name : "Controller");
        break;
      }
    }
    return DI_OK;
  }

  // Refreshes SDL's joystick values, which ReadJoystick then picks up. Keyboard and mouse are fed
  // by events and have nothing to poll.
  HRESULT Poll() override {
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!m_acquired) return m_lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    if (m_kind != Kind::kJoystick) return DI_NOEFFECT;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(m_joystick)) return LoseLocked();
    return DI_OK;
  }

  // Event feed; the state lock is held.
  void OnFocusLostLocked() {
    if (m_acquired && (m_cooperative & DISCL_FOREGROUND)) {
      m_acquired = false;
      m_lost = true;
    }
  }
  // Adds motion to this device's own totals, so two mouse devices do not take it from each other.
  // Button changes arrive with zero motion, just to signal the event.
  void OnMouseLocked(LONG dx, LONG dy, LONG dz) {
    if (m_kind != Kind::kMouse || !m_acquired) return;
    m_dx += dx;
    m_dy += dy;
    m_dz += dz;
    if (m_event) SetEvent(m_event);
  }

 private:
  struct Axis {
    LONG min;
    LONG max;
    DWORD dead_zone;
  };

  // Private, so destruction goes through Release. The device leaves the shared list first, under
  // the lock, so OnSdlEvent can no longer reach it while the rest is torn down.
  ~Device() {
    {
      InputState& s = State();
      std::lock_guard<std::mutex> lock(s.mutex);
      s.devices.erase(std::remove(s.devices.begin(), s.devices.end(), this), s.devices.end());
    }
    // The joystick is closed before the subsystem hold is dropped, because it must not outlive the
    // subsystem it came from.
    if (m_joystick) SDL_JoystickClose(m_joystick);
    delete m_subsystem;
  }

  DWORD DeviceType() const {
    switch (m_kind) {
      case Kind::kKeyboard: return DIDEVTYPE_KEYBOARD;
      case Kind::kMouse: return DIDEVTYPE_MOUSE;
      case Kind::kJoystick: return DIDEVTYPE_JOYSTICK;
    }
    return DIDEVTYPE_DEVICE;
  }

  // Used when the controller itself has gone. It puts the device in the same state as a loss of
  // focus, so callers recover in the same way.
  HRESULT LoseLocked() {
    m_acquired = false;
    m_lost = true;
    return DIERR_INPUTLOST;
  }

  // Fills the structure from SDL's current values. Axes the controller lacks read as centred,
  // missing hats as having no direction and missing buttons as released.
  void ReadJoystick(DIJOYSTATE* out) {
    std::memset(out, 0, sizeof(*out));
    LONG* axes[kJoystickAxes] = {&out->lX,  &out->lY,  &out->lZ,           &out->lRx,
                                 &out->lRy, &out->lRz, &out->rglSlider[0], &out->rglSlider[1]};
    int axis_count = SDL_JoystickNumAxes(m_joystick);
    for (int i = 0; i < kJoystickAxes; ++i) {
      Sint16 raw = i < axis_count ? SDL_JoystickGetAxis(m_joystick, i) : 0;
      *axes[i] = ScaleAxis(raw, m_axes[i].min, m_axes[i].max, m_axes[i].dead_zone);
    }
    int hats = SDL_JoystickNumHats(m_joystick);
    for (int i = 0; i < 4; ++i) out->rgdwPOV[i] = i < hats ? HatToPov(SDL_JoystickGetHat(m_joystick, i)) : 0xFFFFFFFFu;
    int buttons = std::min(SDL_JoystickNumButtons(m_joystick), kJoystickButtons);
    for (int i = 0; i < buttons; ++i) out->rgbButtons[i] = SDL_JoystickGetButton(m_joystick, i) ? 0x80 : 0;
  }

  const Kind m_kind;
  SDL_Joystick* const m_joystick;
  JoystickSubsystem* const m_subsystem;  // owned; null for keyboard and mouse
  std::atomic<ULONG> m_refs{1};
  LPCDIDATAFORMAT m_format = nullptr;
  HWND m_window = nullptr;
  // The level in force if SetCooperativeLevel is not called: shared with others and independent of
  // focus.
  DWORD m_cooperative = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  HANDLE m_event = nullptr;  // the caller keeps it open while it is set
  bool m_acquired = false;
  bool m_lost = false;  // acquisition was taken away rather than given up
  LONG m_dx = 0, m_dy = 0, m_dz = 0;
  std::array<Axis, kJoystickAxes> m_axes{};
};

// Receives SDL's events and holds the state lock throughout, so a reader sees each event either
// fully applied or not at all.
void OnSdlEvent(const SDL_Event& e, void*) {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Keys without a DIK code map to 0 and are skipped. Repeated key-down events just store 0x80
      // again.
      if (BYTE dik = platform::DikFromScancode(e.key.keysym.scancode)) s.keys[dik] = e.type == SDL_KEYDOWN ? 0x80 : 0;
      break;
    case SDL_MOUSEMOTION:
      for (Device* d : s.devices) d->OnMouseLocked(e.motion.xrel, e.motion.yrel, 0);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int i = MouseButtonIndex(e.button.button);
      if (i < 0) break;
      s.mouse_buttons[i] = e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
      for (Device* d : s.devices) d->OnMouseLocked(0, 0, 0);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // SDL reverses the sign for flipped scrolling, so it is turned back: y = 2 gives 240 and a
      // flipped -2 gives 240 as well.
      LONG notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      for (Device* d : s.devices) d->OnMouseLocked(0, 0, notches * kWheelDelta);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        s.focus_known = true;
        s.focused = true;
        s.focus_window = e.window.windowID;
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // When focus moves between two windows of the program, the old window's loss may arrive
        // after the new one's gain; acting on it would wrongly mark the program as unfocused.
        if (s.focus_known && s.focused && s.focus_window != e.window.windowID) break;  // another window's
        s.focus_known = true;
        s.focused = false;
        // Foreground devices lose acquisition, and what was held is let go: the
        // releases happen where this window no longer hears them.
        s.keys.fill(0);
        s.mouse_buttons.fill(0);
        for (Device* d : s.devices) d->OnFocusLostLocked();
      }
      break;
    default: break;
  }
}

class DirectInput final : public IDirectInput7A {
 public:
  HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IDirectInputA || iid == IID_IDirectInput7A) {
      AddRef();
      *out = static_cast<IDirectInput7A*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

  ULONG AddRef() override { return ++m_refs; }

  ULONG Release() override {
    return platform::ReleaseReference(m_refs, [this] { delete this; });
  }

  // Creates a system device by its fixed GUID, or a controller by the id inside the GUID that
  // enumeration reported. The new object starts with one reference, so no AddRef is needed.
  HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** device, void* outer) override {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    if (guid == GUID_SysKeyboard) {
      *device = new Device(Kind::kKeyboard, nullptr, nullptr);
      return DI_OK;
    }
    if (guid == GUID_SysMouse) {
      *device = new Device(Kind::kMouse, nullptr, nullptr);
      return DI_OK;
    }
    SDL_JoystickID id;
    if (!JoystickIdFromGuid(guid, &id)) return DIERR_DEVICENOTREG;
    // Each controller device holds the subsystem itself, so it goes on working after the
    // DirectInput object that made it is released.
    auto* subsystem = new JoystickSubsystem();
    SDL_Joystick* joystick = nullptr;
    if (subsystem->Hold()) {
      // Device indices shift as controllers come and go, so the list is searched for the instance
      // id and not indexed by an earlier position.
      for (int i = 0; i < SDL_NumJoysticks() && !joystick; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) joystick = SDL_JoystickOpen(i);
    }
    if (!joystick) {
      delete subsystem;
      return DIERR_DEVICENOTREG;
    }
    *device = new Device(Kind::kJoystick, joystick, subsystem);
    return DI_OK;
  }

  // Calls back for keyboard, mouse and then each controller, ending early with success when the
  // callback returns DIENUM_STOP. A type of 0 means all kinds.
  HRESULT EnumDevices(DWORD device_type, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD) override {
    if (!callback || device_type > DIDEVTYPE_JOYSTICK) return DIERR_INVALIDPARAM;
    auto wants = [&](DWORD type) { return device_type == 0 || device_type == type; };
    // One structure is reused for every call, so a callback must copy what it wants to keep.
    DIDEVICEINSTANCEA instance;
    if (wants(DIDEVTYPE_KEYBOARD)) {
      FillInstance(&instance, GUID_SysKeyboard, GUID_SysKeyboard, DIDEVTYPE_KEYBOARD, "Keyboard");
      if (callback(&instance, context) == DIENUM_STOP) return DI_OK;
    }
    if (wants(DIDEVTYPE_MOUSE)) {
      FillInstance(&instance, GUID_SysMouse, GUID_SysMouse, DIDEVTYPE_MOUSE, "Mouse");
      if (callback(&instance, context) == DIENUM_STOP) return DI_OK;
    }
    // Every controller SDL sees is attached, so DIEDFL_ATTACHEDONLY changes nothing.
    if (wants(DIDEVTYPE_JOYSTICK) && m_joysticks.Hold()) {
      for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        FillInstance(&instance, JoystickInstanceGuid(SDL_JoystickGetDeviceInstanceID(i)), GUID_Joystick,
                     DIDEVTYPE_JOYSTICK, name ? name : "Controller");
        if (callback(&instance, context) == DIENUM_STOP) return DI_OK;
      }
    }
    return DI_OK;
  }

 private:
  ~DirectInput() = default;

  std::atomic<ULONG> m_refs{1};
  JoystickSubsystem m_joysticks;
};
}  // namespace

namespace platform {
// Safe to repeat: the body runs once, however many DirectInput objects are made, so the listener
// is not registered twice and motion is not counted double.
void EnsureDirectInputListening() {
  static std::once_flag once;
  std::call_once(once, [] {
    {
      InputState& s = State();
      std::lock_guard<std::mutex> lock(s.mutex);
      if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // A window may have gained focus before the listener existed, and that event will not come
        // again, so the current state is taken from SDL. If no window has focus, focus_known stays
        // false and the first event settles it.
        if (SDL_Window* focus = SDL_GetKeyboardFocus()) {
          s.focus_known = true;
          s.focused = true;
          s.focus_window = SDL_GetWindowID(focus);
        }
      }
    }
    // Registered after the inner scope has released the lock, which OnSdlEvent takes itself.
    AddSdlEventListener(OnSdlEvent, nullptr);
  });
}
}  // namespace platform

// Accepts versions from 0x0700 up to the one the header declares; an older or newer request gets
// its own error. The listener is in place before the object exists, so input is tracked from the
// start.
HRESULT DirectInputCreateA(HINSTANCE, DWORD version, LPDIRECTINPUTA* out, void* outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  if (version < 0x0700) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
  platform::EnsureDirectInputListening();
  *out = new DirectInput();
  return DI_OK;
}
