/*
 * Polls DirectInput devices into pairs of state buffers and answers key queries from them. Init
 * creates the keyboard and mouse and, on request, adds controllers; the keyboard and mouse are
 * first acquired by the retry loop of the first Update. Update reads keyboard, mouse, then
 * controllers, swapping a slot's buffers so the former state becomes the previous one. The summary
 * slot has no input of its own: it is computed from the keyboard table and shares the keyboard's
 * device. A keyboard or mouse that cannot be read ends the Update early.
 */
#include "engine/core/input.h"

#include <cstring>
#include <utility>

#include "engine/core/application.h"
#include "platform/win32_cursor.h"
#include "platform/win32_handle.h"
#include "platform/win32_thread.h"
#include "platform/win32_window.h"

namespace {
constexpr int kLastScanned[InputSystem::kSlotCount] = {255, 4, 5, 15, 15, 15, 15};
constexpr DWORD kCooperativeLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
// Re-acquire and read again at most this often before the frame gives up, whether
// acquiring or reading is what keeps failing.
constexpr int kReadRetries = 5;
constexpr LONG kControllerRange = 10;
constexpr DWORD kControllerDeadZone = 1000;  // 10 %

bool AnyDown(const uint8_t* bytes, int last_index) {
  for (int i = 0; i <= last_index; ++i)
    if (bytes[i]) return true;
  return false;
}

// Asks an object for its version-7 interface and gives up the original reference.
template <class To, class From>
To* Upgrade(From* object, const IID& iid) {
  // The old reference is given up even when the query fails, so after a null result the caller has
  // nothing left to release.
  void* out = nullptr;
  HRESULT hr = object->QueryInterface(iid, &out);
  object->Release();
  return SUCCEEDED(hr) ? static_cast<To*>(out) : nullptr;
}

struct FoundControllers {
  IDirectInput7* direct_input;
  IDirectInputDevice7* devices[InputSystem::kControllerCount] = {};
  int count = 0;
};

// Called by EnumDevices for each attached controller. A device that cannot be created or upgraded
// is passed over. Stopping at kControllerCount keeps the next store inside the array; the
// references gathered here pass to AddControllers.
BOOL CALLBACK OnController(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
  auto* found = static_cast<FoundControllers*>(context);
  IDirectInputDeviceA* device = nullptr;
  if (FAILED(found->direct_input->CreateDevice(instance->guidInstance, &device, nullptr))) return DIENUM_CONTINUE;
  IDirectInputDevice7* device7 = Upgrade<IDirectInputDevice7>(device, IID_IDirectInputDevice7A);
  if (!device7) return DIENUM_CONTINUE;
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  device7->GetCapabilities(&caps);
  found->devices[found->count++] = device7;
  return found->count == InputSystem::kControllerCount ? DIENUM_STOP : DIENUM_CONTINUE;
}

// Cooperative levels take the top-level window: climb while the window is a child.
HWND TopLevelWindow(HWND window) {
  while (window && (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD)) {
    HWND parent = GetParent(window);
    // A child without a parent is returned itself, so a non-null window never yields null.
    if (!parent) break;
    window = parent;
  }
  return window;
}

void SetAxisRange(IDirectInputDevice7* device, DWORD offset) {
  DIPROPRANGE range{};
  range.diph.dwSize = sizeof(range);
  range.diph.dwHeaderSize = sizeof(range.diph);
  // The offset names an axis within the device's data format, so SetDataFormat has to come first.
  range.diph.dwObj = offset;
  range.diph.dwHow = DIPH_BYOFFSET;
  range.lMin = -kControllerRange;
  range.lMax = kControllerRange;
  device->SetProperty(DIPROP_RANGE, &range.diph);
}
}  // namespace

InputSystem::InputSystem() {
  // Auto-reset and initially unsignalled: the wait in Update that sees the signal also clears it,
  // so one signal counts for one frame.
  m_mouse_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  for (int i = 0; i < kSlotCount; ++i) {
    m_tables[i].current = new uint8_t[256]();
    m_tables[i].previous = new uint8_t[256]();
    m_tables[i].last_scanned_index = kLastScanned[i];
  }
}

InputSystem::~InputSystem() {
  for (IDirectInputDevice7*& device : m_devices) {
    if (!device) continue;
    device->Unacquire();
    device->Release();  // slots 0 and 1 each hold their own reference
    device = nullptr;
  }
  if (m_direct_input) m_direct_input->Release();
  // Closed only after the mouse device, which signals it, has been released.
  if (m_mouse_event) CloseHandle(m_mouse_event);
  for (KeyStateTable& t : m_tables) {
    delete[] t.current;
    delete[] t.previous;
  }
}

bool InputSystem::CreateSystemDevice(const GUID& guid, const DIDATAFORMAT& format, int slot) {
  IDirectInputDeviceA* device = nullptr;
  if (FAILED(m_direct_input->CreateDevice(guid, &device, nullptr))) return false;
  // Stored before the remaining steps, so that if one of them fails the destructor still releases
  // the device.
  m_devices[slot] = Upgrade<IDirectInputDevice7>(device, IID_IDirectInputDevice7A);
  if (!m_devices[slot]) return false;
  if (FAILED(m_devices[slot]->SetDataFormat(&format))) return false;
  return SUCCEEDED(m_devices[slot]->SetCooperativeLevel(m_top_window, kCooperativeLevel));
}

// Needs the application to have its window and instance already, since both are taken from it
// here.
bool InputSystem::Init(bool game_controllers) {
  cApplication* application = Singletone<cApplication>::Instance();
  return Init(game_controllers, application->GetWindow(), application->GetInstance());
}

bool InputSystem::Init(bool game_controllers, HWND window, HINSTANCE instance) {
  m_window = window;
  m_top_window = TopLevelWindow(window);

  IDirectInputA* direct_input = nullptr;
  if (FAILED(DirectInputCreateA(instance, DIRECTINPUT_VERSION, &direct_input, nullptr))) return false;
  m_direct_input = Upgrade<IDirectInput7>(direct_input, IID_IDirectInput7A);
  if (!m_direct_input) return false;

  if (!CreateSystemDevice(GUID_SysKeyboard, c_dfDIKeyboard, kKeyboard)) return false;
  // The summary slot points at the keyboard device so that it counts as present; the extra
  // reference pays for its own Release in the destructor.
  m_devices[kKeySummary] = m_devices[kKeyboard];
  m_devices[kKeySummary]->AddRef();

  if (!CreateSystemDevice(GUID_SysMouse, c_dfDIMouse, kMouse)) return false;
  // DirectInput accepts an event only while the device is not acquired, so this stands before the
  // first Update.
  if (FAILED(m_devices[kMouse]->SetEventNotification(m_mouse_event))) return false;

  if (game_controllers) AddControllers();

  ReadMousePosition();
  return true;
}

void InputSystem::AddControllers() {
  FoundControllers found{m_direct_input};
  m_direct_input->EnumDevices(DIDEVTYPE_JOYSTICK, OnController, &found, DIEDFL_ATTACHEDONLY);
  for (int n = 0; n < found.count; ++n) {
    IDirectInputDevice7* device = found.devices[n];
    // The data format cannot be changed on an acquired device.
    device->Unacquire();
    if (FAILED(device->SetDataFormat(&c_dfDIJoystick))) {
      device->Release();
      continue;
    }
    device->SetCooperativeLevel(m_top_window, kCooperativeLevel);
    device->Acquire();
    SetAxisRange(device, DIJOFS_X);
    SetAxisRange(device, DIJOFS_Y);
    DIPROPDWORD dead_zone{};
    dead_zone.diph.dwSize = sizeof(dead_zone);
    dead_zone.diph.dwHeaderSize = sizeof(dead_zone.diph);
    dead_zone.diph.dwObj = 0;
    dead_zone.diph.dwHow = DIPH_DEVICE;
    dead_zone.dwData = kControllerDeadZone;
    device->SetProperty(DIPROP_DEADZONE, &dead_zone.diph);
    m_devices[kFirstController + n] = device;
  }
}

// Makes up to six reads: the first, then one after each of kReadRetries attempts to acquire. The
// result of Acquire is not checked, because a failed one shows in the read that follows.
bool InputSystem::ReadWithRetry(IDirectInputDevice7* device, DWORD size, void* data) {
  HRESULT hr = device->GetDeviceState(size, data);
  for (int retry = 0; FAILED(hr); ++retry) {
    if (retry == kReadRetries) return false;
    device->Acquire();
    hr = device->GetDeviceState(size, data);
  }
  return true;
}

// A table that could not be read this frame shows nothing down and no edge, so no
// stale state passes for a press or a release; a key still held when reading works
// again goes down afresh.
void InputSystem::ClearTable(int slot) {
  KeyStateTable& t = m_tables[slot];
  std::memset(t.current, 0, 256);
  std::memset(t.previous, 0, 256);
  t.changed = false;
  m_axes[slot] = Vec3();
}

// Expects the keyboard buffers to be swapped already, with the new state in current. Each summary
// entry joins the two sides: if right Shift is held and left Shift goes down too, s[3] stays 1 and
// shows no second press.
void InputSystem::UpdateKeyboard() {
  KeyStateTable& keys = m_tables[kKeyboard];
  KeyStateTable& summary = m_tables[kKeySummary];
  std::swap(summary.current, summary.previous);
  keys.changed = std::memcmp(keys.current, keys.previous, static_cast<size_t>(keys.last_scanned_index)) != 0;

  const uint8_t* k = keys.current;
  uint8_t* s = summary.current;
  s[0] = (k[DIK_RETURN] || k[DIK_NUMPADENTER]) ? 1 : 0;
  s[1] = (k[DIK_LMENU] || k[DIK_RMENU]) ? 1 : 0;
  s[2] = (k[DIK_LCONTROL] || k[DIK_RCONTROL]) ? 1 : 0;
  s[3] = (k[DIK_LSHIFT] || k[DIK_RSHIFT]) ? 1 : 0;
  // The length is 4, so just the entries 0 to 3 are compared; the any-key entry at 255 does not
  // count as a change.
  summary.changed = std::memcmp(s, summary.previous, static_cast<size_t>(summary.last_scanned_index)) != 0;
  s[255] = AnyDown(k, keys.last_scanned_index) ? 1 : 0;
}

void InputSystem::UpdateController(int slot) {
  IDirectInputDevice7* device = m_devices[slot];
  DIJOYSTATE state;
  if (FAILED(device->Poll()) || FAILED(device->GetDeviceState(sizeof(state), &state))) {
    // Acquiring here serves the next Update; this one does not read the controller again.
    device->Acquire();
    return;
  }
  m_axes[slot].x = static_cast<float>(state.lX);
  m_axes[slot].y = static_cast<float>(state.lY);
  KeyStateTable& t = m_tables[slot];
  std::swap(t.current, t.previous);
  // A pressed button is stored as 0x80, not 1, so readers must test for nonzero.
  for (int j = 0; j < 32; ++j) t.current[j] = state.rgbButtons[j] & 0x80;
  t.current[255] = AnyDown(t.current, t.last_scanned_index) ? 1 : 0;
}

void InputSystem::ReadMousePosition() {
  POINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(m_window, &p);
  m_positions[kMouse].x = static_cast<float>(p.x);
  m_positions[kMouse].y = static_cast<float>(p.y);
}

bool InputSystem::Update(float) {
  if (IDirectInputDevice7* keyboard = m_devices[kKeyboard]) {
    KeyStateTable& keys = m_tables[kKeyboard];
    // Read into the older buffer and swap only once the read worked.
    if (!ReadWithRetry(keyboard, 256, keys.previous)) {
      ClearTable(kKeyboard);
      ClearTable(kKeySummary);
      // The return below skips the mouse read, so its old buttons and motion are cleared here.
      if (m_devices[kMouse]) ClearTable(kMouse);
      m_any_change = false;
      return false;
    }
    std::swap(keys.current, keys.previous);
    UpdateKeyboard();
  }

  if (IDirectInputDevice7* mouse = m_devices[kMouse]) {
    KeyStateTable& buttons = m_tables[kMouse];
    // A timeout of 0 only asks whether the mouse has signalled since the last check and never
    // blocks the frame.
    buttons.changed = WaitForSingleObject(m_mouse_event, 0) == WAIT_OBJECT_0;
    DIMOUSESTATE state;
    if (!ReadWithRetry(mouse, sizeof(state), &state)) {
      ClearTable(kMouse);
      // The keyboard was already read this frame, so its changes still count.
      m_any_change = m_tables[kKeyboard].changed || m_tables[kKeySummary].changed;
      return false;
    }
    std::swap(buttons.current, buttons.previous);
    // DirectInput marks a pressed button with the high bit; the shift turns 0x80 into 1.
    for (int i = 0; i < 4; ++i) buttons.current[i] = state.rgbButtons[i] >> 7;
    m_axes[kMouse] = Vec3(static_cast<float>(state.lX), static_cast<float>(state.lY), static_cast<float>(state.lZ));
  }

  for (int slot = kFirstController; slot < kSlotCount && m_devices[slot]; ++slot) UpdateController(slot);

  // Axes are added once per Update whatever the frame time: a controller axis that stays at 3
  // moves its position by 12 in four Updates.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!m_devices[slot]) continue;
    m_positions[slot].x += m_axes[slot].x;
    m_positions[slot].y += m_axes[slot].y;
  }
  // Must follow the loop above: it replaces the mouse's summed motion with the real cursor
  // position.
  ReadMousePosition();

  m_any_change = false;
  for (const KeyStateTable& t : m_tables) m_any_change = m_any_change || t.changed;
  return true;
}

// Code 0x203 asks for slot 2, entry 3: the fourth mouse button. 0x1FF asks for any key, and 0xF00
// for any change. Slots 7 to 14 do not exist and give false.
bool InputSystem::IsKeyDown(int code) const {
  int device = (code >> 8) & 0xF;
  if (device == kAnyChangeDevice) return m_any_change;
  if (device >= kSlotCount) return false;
  return m_tables[device].current[code & 0xFF] != 0;
}
