/*
 * Feeds simulated keys, mouse input and a virtual SDL joystick into the layer and checks what
 * comes out of the DirectInput interfaces. DirectInputTest sets up the interface, a keyboard and a
 * mouse with data format and cooperative level, but leaves them unacquired, so a test calls
 * Acquire before it can read state. Input goes in through the platform_testing helpers and comes
 * back through Keys and Mouse. ControllerTest wraps this set-up with a joystick that is attached
 * before DirectInput starts and detached after it has been released.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/dinput.h"
#include "platform/testing/input.h"
#include "platform/testing/window.h"
#include "platform/win32_handle.h"
#include "platform/win32_thread.h"
#include "platform/win32_window.h"

namespace {
// A window handle for the cooperative level; no window of the layer stands behind it,
// so focus follows the focus events alone.
HWND TestWindow() {
  // The address of a static byte is unique, not null and valid for the whole run, which is what a
  // foreground cooperative level asks of its window here.
  static char window;
  return reinterpret_cast<HWND>(&window);
}

// Trades the caller's reference for one on the newer interface: QueryInterface adds a reference
// and Release drops the old one. The pointer passed in must not be used afterwards, and the caller
// releases the result.
IDirectInputDevice7* Upgrade(IDirectInputDeviceA* device) {
  void* out = nullptr;
  EXPECT_EQ(device->QueryInterface(IID_IDirectInputDevice7A, &out), S_OK);
  device->Release();
  return static_cast<IDirectInputDevice7*>(out);
}

class DirectInputTest : public testing::Test {
 protected:
  void SetUp() override {
    IDirectInputA* di = nullptr;
    ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
    void* out = nullptr;
    ASSERT_EQ(di->QueryInterface(IID_IDirectInput7A, &out), S_OK);
    // The first interface is needed only to ask for the newer one, which holds a reference of its
    // own.
    di->Release();
    m_di = static_cast<IDirectInput7*>(out);
    m_keyboard = Create(GUID_SysKeyboard, c_dfDIKeyboard);
    m_mouse = Create(GUID_SysMouse, c_dfDIMouse);
  }
  // Runs even when an ASSERT in SetUp has failed, so each pointer may still be null. The devices
  // go before the interface that created them.
  void TearDown() override {
    if (m_keyboard) m_keyboard->Release();
    if (m_mouse) m_mouse->Release();
    if (m_di) m_di->Release();
  }

  // Returns a device that is ready for Acquire but not yet acquired. The format has to be set at
  // this stage, since an acquired device refuses it. Returns null, with a failure recorded, when
  // no device was created; otherwise the caller owns one reference.
  IDirectInputDevice7* Create(const GUID& guid, const DIDATAFORMAT& format) {
    IDirectInputDeviceA* device = nullptr;
    EXPECT_EQ(m_di->CreateDevice(guid, &device, nullptr), DI_OK);
    if (!device) return nullptr;
    IDirectInputDevice7* d = Upgrade(device);
    EXPECT_EQ(d->SetDataFormat(&format), DI_OK);
    EXPECT_EQ(d->SetCooperativeLevel(TestWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    return d;
  }

  // The buffer starts as 0xEE, which is neither of the expected values 0 and 0x80, so a byte that
  // GetDeviceState failed to write would not pass for a released key.
  std::vector<BYTE> Keys() {
    std::vector<BYTE> keys(256, 0xEE);
    EXPECT_EQ(m_keyboard->GetDeviceState(256, keys.data()), DI_OK);
    return keys;
  }

  // Prefilled for the same reason as in Keys. Reading also uses up the motion and wheel gathered
  // so far, so a second call reports only what came later.
  DIMOUSESTATE Mouse() {
    DIMOUSESTATE m;
    std::memset(&m, 0xEE, sizeof(m));
    EXPECT_EQ(m_mouse->GetDeviceState(sizeof(m), &m), DI_OK);
    return m;
  }

  IDirectInput7* m_di = nullptr;
  IDirectInputDevice7* m_keyboard = nullptr;
  IDirectInputDevice7* m_mouse = nullptr;
};

// The test takes its key messages from the queue itself, so the window needs no handling of its
// own.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, message, w, l); }

// A key pressed on a window reaches DirectInput with its own code and the window with its
// virtual key: the two tables of the layer agree on every key.
TEST_F(DirectInputTest, EachKeyGivesItsCodeToDirectInputAndItsVirtualKeyToTheWindow) {
  // Ties a DirectInput code to the virtual key and the extended flag seen by the window. Keys such
  // as 0x1C and 0x9C share VK_RETURN and differ in the flag alone, whereas the two shift keys,
  // 0x2A and 0x36, look the same to the window and differ only in DirectInput.
  struct Case {
    BYTE dik;
    WPARAM vk;
    bool extended;
  };
  const Case cases[] = {
      {0x01, VK_ESCAPE, false},   {0x02, '1', false},       {0x06, '5', false},      {0x2C, 'Z', false},
      {0x2D, 'X', false},         {0x2E, 'C', false},       {0x3D, VK_F3, false},    {0x43, VK_F9, false},
      {0x1C, VK_RETURN, false},   {0x9C, VK_RETURN, true},  {0x38, VK_MENU, false},  {0xB8, VK_MENU, true},
      {0x1D, VK_CONTROL, false},  {0x9D, VK_CONTROL, true}, {0x2A, VK_SHIFT, false}, {0x36, VK_SHIFT, false},
      {0xC7, VK_HOME, true},      {0xC8, VK_UP, true},      {0xC9, VK_PRIOR, true},  {0xCB, VK_LEFT, true},
      {0xCD, VK_RIGHT, true},     {0xCF, VK_END, true},     {0xD0, VK_DOWN, true},   {0xD1, VK_NEXT, true},
      {0xD2, VK_INSERT, true},    {0xD3, VK_DELETE, true},  {0xB5, VK_DIVIDE, true}, {0xDB, VK_LWIN, true},
      {0x37, VK_MULTIPLY, false}, {0x39, VK_SPACE, false},  {0x57, VK_F11, false},   {0x58, VK_F12, false},
      {0x52, VK_NUMPAD0, false},
  };
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PlainProc;
  wc.lpszClassName = "KeyTableWindow";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "KeyTableWindow", "Keys", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "DIK 0x" << std::hex << int(c.dik));
    ASSERT_TRUE(platform_testing::PushKey(hwnd, c.dik, true));
    MSG m{};
    // The range reaches up to WM_SYSKEYDOWN because the Alt keys arrive as system key messages and
    // not as WM_KEYDOWN.
    ASSERT_TRUE(PeekMessageA(&m, hwnd, WM_KEYDOWN, WM_SYSKEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.wParam, c.vk);
    EXPECT_EQ((static_cast<DWORD>(m.lParam) & KF_EXTENDED_BIT) != 0, c.extended);
    std::vector<BYTE> keys = Keys();
    // All 256 entries are compared, so a key that also set a second code would fail.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], i == c.dik ? 0x80 : 0) << "index " << i;
    platform_testing::PushKey(hwnd, c.dik, false);
    // Empties the queue, the key-up included, so that the next turn cannot pick up a message from
    // this one.
    while (PeekMessageA(&m, hwnd, 0, 0, PM_REMOVE)) {
    }
    EXPECT_EQ(Keys()[c.dik], 0);
  }
  // The window goes first, as a class cannot be unregistered while one of its windows exists.
  DestroyWindow(hwnd);
  UnregisterClassA("KeyTableWindow", nullptr);
}

TEST_F(DirectInputTest, EveryKeyOfAPcKeyboardHasACodeThatLeadsBackToIt) {
  // The main block, the function keys and the keypad; then the extended keys.
  std::vector<BYTE> pc_keys;
  // These codes run without a gap from 0x01 to 0x53, which gives 83 keys; the rest lie scattered
  // and are listed by name.
  for (int dik = DIK_ESCAPE; dik <= DIK_DECIMAL; ++dik) pc_keys.push_back(static_cast<BYTE>(dik));
  for (BYTE dik : {DIK_OEM_102, DIK_F11,    DIK_F12,    DIK_NUMPADENTER, DIK_RCONTROL, DIK_DIVIDE, DIK_SYSRQ, DIK_RMENU,
                   DIK_PAUSE,   DIK_HOME,   DIK_UP,     DIK_PRIOR,       DIK_LEFT,     DIK_RIGHT,  DIK_END,   DIK_DOWN,
                   DIK_NEXT,    DIK_INSERT, DIK_DELETE, DIK_LWIN,        DIK_RWIN,     DIK_APPS})
    pc_keys.push_back(dik);
  ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
  // All keys are held down together before the state is read, so two codes that landed on the same
  // entry would leave another entry unset.
  for (BYTE dik : pc_keys) EXPECT_TRUE(platform_testing::SendKey(dik, true)) << "DIK 0x" << std::hex << int(dik);
  std::vector<BYTE> keys = Keys();
  for (BYTE dik : pc_keys) EXPECT_EQ(keys[dik], 0x80) << "DIK 0x" << std::hex << int(dik);
  // Everything is released again because the next loop expects exactly one key to be down at a
  // time.
  for (BYTE dik : pc_keys) platform_testing::SendKey(dik, false);
  // Any code that names a key at all gives back that code and no other.
  for (int dik = 1; dik < 256; ++dik) {
    // SendKey returns false for a code that stands for no key, and such codes are passed over.
    // Code 0 is left out of the loop and must be refused.
    if (!platform_testing::SendKey(static_cast<BYTE>(dik), true)) continue;
    keys = Keys();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], i == dik ? 0x80 : 0) << "DIK 0x" << std::hex << dik;
    platform_testing::SendKey(static_cast<BYTE>(dik), false);
  }
  EXPECT_FALSE(platform_testing::SendKey(0, true));
}

TEST_F(DirectInputTest, MouseReportsDeltasSinceTheLastReadWheelNotchesAndButtons) {
  ASSERT_EQ(m_mouse->Acquire(), DI_OK);
  platform_testing::MoveMouse(5, -2);
  platform_testing::MoveMouse(3, 7);
  platform_testing::SendMouseWheel(2);
  platform_testing::SendMouseWheel(-1);
  platform_testing::SendMouseButton(0, true);
  platform_testing::SendMouseButton(3, true);
  DIMOUSESTATE m = Mouse();
  // Motion adds up between reads: 5 + 3 = 8 across and -2 + 7 = 5 down. The wheel gives 120 per
  // notch, so 2 - 1 notches read as 120.
  EXPECT_EQ(m.lX, 8);
  EXPECT_EQ(m.lY, 5);
  EXPECT_EQ(m.lZ, 120);
  EXPECT_EQ(m.rgbButtons[0], 0x80);
  EXPECT_EQ(m.rgbButtons[1], 0);
  EXPECT_EQ(m.rgbButtons[2], 0);
  EXPECT_EQ(m.rgbButtons[3], 0x80);

  platform_testing::SendMouseButton(0, false);
  // The first read reset the motion and the wheel to zero, but buttons are a state and not a
  // delta: button 3 is still held and still reads 0x80.
  m = Mouse();
  EXPECT_EQ(m.lX, 0);
  EXPECT_EQ(m.lY, 0);
  EXPECT_EQ(m.lZ, 0);
  EXPECT_EQ(m.rgbButtons[0], 0);
  EXPECT_EQ(m.rgbButtons[3], 0x80);
}

TEST_F(DirectInputTest, MouseEventIsSignalledByMotionClicksAndTheWheelOnly) {
  // An auto-reset event that starts unsignalled. Each successful wait clears it, so a wait that
  // times out shows that no further signal has come.
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_EQ(m_mouse->SetEventNotification(event), DI_OK);
  ASSERT_EQ(m_mouse->Acquire(), DI_OK);
  // The event can be changed only while the device is not acquired, so it is set before Acquire
  // and cleared after Unacquire.
  EXPECT_EQ(m_mouse->SetEventNotification(nullptr), DIERR_ACQUIRED);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  platform_testing::SendKey(DIK_A, true);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  platform_testing::MoveMouse(1, 0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  platform_testing::SendMouseButton(1, true);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  platform_testing::SendMouseWheel(1);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  m_mouse->Unacquire();
  // The device is detached from the event before the handle is closed, so it is not left with a
  // closed handle.
  m_mouse->SetEventNotification(nullptr);
  CloseHandle(event);
}

TEST_F(DirectInputTest, ForegroundDevicesFollowTheFocus) {
  BYTE keys[256];
  EXPECT_EQ(m_keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
  ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
  // A repeated Acquire changes nothing and says so with DI_NOEFFECT, which is a success code and
  // not an error.
  EXPECT_EQ(m_keyboard->Acquire(), DI_NOEFFECT);
  ASSERT_EQ(m_mouse->Acquire(), DI_OK);
  // A key and a button are left down on purpose, to see what becomes of them when the focus goes.
  platform_testing::SendKey(DIK_SPACE, true);
  platform_testing::SendMouseButton(0, true);

  platform_testing::SetFocus(nullptr, false);
  // A device that was acquired reports the loss as DIERR_INPUTLOST, unlike the DIERR_NOTACQUIRED
  // of one that was not acquired at all, and cannot be acquired again until the focus is back.
  EXPECT_EQ(m_keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
  EXPECT_EQ(m_keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
  DIMOUSESTATE m;
  EXPECT_EQ(m_mouse->GetDeviceState(sizeof(m), &m), DIERR_INPUTLOST);
  platform_testing::MoveMouse(4, 4);  // unheard while away

  // The test acquires both devices again after the focus returns, and only then reads them.
  platform_testing::SetFocus(nullptr, true);
  ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
  ASSERT_EQ(m_mouse->Acquire(), DI_OK);
  // What was held when the focus went is released.
  EXPECT_EQ(Keys()[DIK_SPACE], 0);
  m = Mouse();
  EXPECT_EQ(m.rgbButtons[0], 0);
  EXPECT_EQ(m.lX, 0);
  // After Unacquire a read is "not acquired", not "lost".
  m_keyboard->Unacquire();
  EXPECT_EQ(m_keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
}

TEST_F(DirectInputTest, BackgroundDevicesIgnoreTheFocus) {
  // Replaces the foreground level from SetUp, which works because the device is not yet acquired.
  // A background device needs no window, so null is accepted here, though it is refused for a
  // foreground one.
  ASSERT_EQ(m_keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
  platform_testing::SetFocus(nullptr, false);
  EXPECT_EQ(m_keyboard->Acquire(), DI_OK);
  // Gaining and losing the focus once more must not take away a device that was acquired without
  // it.
  platform_testing::SetFocus(nullptr, true);
  platform_testing::SetFocus(nullptr, false);
  BYTE keys[256];
  EXPECT_EQ(m_keyboard->GetDeviceState(256, keys), DI_OK);
}

TEST_F(DirectInputTest, BadArgumentsAreRefused) {
  BYTE keys[256];
  EXPECT_EQ(m_keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
  // Exactly one of exclusive and non-exclusive has to be given: neither fails here and both
  // together fail in the next call.
  EXPECT_EQ(m_keyboard->SetCooperativeLevel(TestWindow(), DISCL_FOREGROUND), DIERR_INVALIDPARAM);
  EXPECT_EQ(m_keyboard->SetCooperativeLevel(TestWindow(), DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
            DIERR_INVALIDPARAM);
  EXPECT_EQ(m_keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
  ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
  // The size has to match the data format exactly; one byte short is already refused.
  EXPECT_EQ(m_keyboard->GetDeviceState(255, keys), DIERR_INVALIDPARAM);
  EXPECT_EQ(m_keyboard->GetDeviceState(256, nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(m_keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
  // The keyboard needs no polling, so Poll does nothing and reports that. It has no axes either,
  // and the dead zone below is refused as unsupported.
  EXPECT_EQ(m_keyboard->Poll(), DI_NOEFFECT);

  DIPROPDWORD dead{};
  dead.diph = {sizeof(dead), sizeof(dead.diph), 0, DIPH_DEVICE};
  EXPECT_EQ(m_keyboard->SetProperty(DIPROP_DEADZONE, &dead.diph), DIERR_UNSUPPORTED);

  // Starts as a non-null value, so finding null afterwards proves that the failed call cleared it.
  // The QueryInterface check below does the same.
  IDirectInputDeviceA* none = reinterpret_cast<IDirectInputDeviceA*>(1);
  EXPECT_EQ(m_di->CreateDevice(GUID_Joystick, &none, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(none, nullptr);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_keyboard->QueryInterface(IID_IDirectInput7A, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  IDirectInputA* di = nullptr;
  EXPECT_EQ(DirectInputCreateA(nullptr, 0x0500, &di, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(di, nullptr);
}

TEST_F(DirectInputTest, ReferencesAreCounted) {
  // SetUp leaves one reference, so AddRef gives 2. QueryInterface for the older interface returns
  // the same pointer and adds a reference, which the last Release takes off again, leaving one for
  // TearDown.
  EXPECT_EQ(m_keyboard->AddRef(), 2u);
  EXPECT_EQ(m_keyboard->Release(), 1u);
  void* out = nullptr;
  ASSERT_EQ(m_keyboard->QueryInterface(IID_IDirectInputDeviceA, &out), S_OK);
  EXPECT_EQ(out, static_cast<void*>(m_keyboard));
  EXPECT_EQ(m_keyboard->Release(), 1u);
}

TEST_F(DirectInputTest, EnumeratesKeyboardAndMouseAndStopsWhenAsked) {
  struct Seen {
    std::vector<DWORD> types;
    // More than the number of devices the full listing expects, so by default the callback lets
    // the enumeration run to its end.
    int stop_after = 100;
  };
  auto callback = [](LPCDIDEVICEINSTANCEA instance, LPVOID context) -> BOOL {
    auto* seen = static_cast<Seen*>(context);
    seen->types.push_back(GET_DIDEVICE_TYPE(instance->dwDevType));
    return static_cast<int>(seen->types.size()) == seen->stop_after ? DIENUM_STOP : DIENUM_CONTINUE;
  };
  Seen all;
  ASSERT_EQ(m_di->EnumDevices(DIDEVTYPE_KEYBOARD, callback, &all, DIEDFL_ATTACHEDONLY), DI_OK);
  ASSERT_EQ(m_di->EnumDevices(DIDEVTYPE_MOUSE, callback, &all, DIEDFL_ATTACHEDONLY), DI_OK);
  // Both calls append to the same list, so each must have reported exactly one device of its own
  // type.
  EXPECT_EQ(all.types, (std::vector<DWORD>{DIDEVTYPE_KEYBOARD, DIDEVTYPE_MOUSE}));
  Seen first;
  first.stop_after = 1;
  // Type 0 asks for devices of every type. The callback stops after the first, and the enumeration
  // still returns DI_OK.
  ASSERT_EQ(m_di->EnumDevices(0, callback, &first, DIEDFL_ATTACHEDONLY), DI_OK);
  EXPECT_EQ(first.types.size(), 1u);
}

// Controllers come from SDL's joystick API; a virtual joystick stands in for one.
class ControllerTest : public DirectInputTest {
 protected:
  // The joystick is attached and opened before the base SetUp, so it is present when DirectInput
  // is created. It has 2 axes, 6 buttons and 1 hat, and the test compares the reported axes and
  // buttons with these numbers.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    m_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 6, 1);
    ASSERT_GE(m_index, 0) << SDL_GetError();
    m_virtual = SDL_JoystickOpen(m_index);
    ASSERT_NE(m_virtual, nullptr);
    DirectInputTest::SetUp();
  }
  // The reverse of SetUp: DirectInput lets go first, then the joystick is closed and detached, and
  // last the SDL subsystem is shut down.
  void TearDown() override {
    DirectInputTest::TearDown();
    SDL_JoystickClose(m_virtual);
    SDL_JoystickDetachVirtual(m_index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  int m_index = -1;
  SDL_Joystick* m_virtual = nullptr;
};

TEST_F(ControllerTest, ReadsAxesInItsRangeWithTheDeadZoneAndButtons) {
  struct Found {
    std::vector<GUID> guids;
  } found;
  auto callback = [](LPCDIDEVICEINSTANCEA instance, LPVOID context) -> BOOL {
    static_cast<Found*>(context)->guids.push_back(instance->guidInstance);
    return DIENUM_CONTINUE;
  };
  ASSERT_EQ(m_di->EnumDevices(DIDEVTYPE_JOYSTICK, callback, &found, DIEDFL_ATTACHEDONLY), DI_OK);
  ASSERT_FALSE(found.guids.empty());
  // Other joysticks on the machine may be listed as well; the one attached in SetUp is taken to be
  // the last.
  IDirectInputDevice7* pad = Create(found.guids.back(), c_dfDIJoystick);
  ASSERT_NE(pad, nullptr);

  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(pad->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DIDEVTYPE_JOYSTICK);
  EXPECT_EQ(caps.dwAxes, 2u);
  EXPECT_EQ(caps.dwButtons, 6u);
  EXPECT_TRUE(caps.dwFlags & DIDC_POLLEDDEVICE);

  ASSERT_EQ(pad->Acquire(), DI_OK);
  // The range is set for each axis by its offset, whereas the dead zone further down goes to the
  // whole device in one call.
  for (DWORD offset : {DIJOFS_X, DIJOFS_Y}) {
    DIPROPRANGE range{};
    range.diph = {sizeof(range), sizeof(range.diph), offset, DIPH_BYOFFSET};
    range.lMin = -10;
    range.lMax = 10;
    ASSERT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  }
  DIPROPDWORD dead{};
  dead.diph = {sizeof(dead), sizeof(dead.diph), 0, DIPH_DEVICE};
  // Counted in ten-thousandths of the axis travel, so 1000 is 10 % and 10000 the upper limit;
  // 10001 is refused.
  dead.dwData = 1000;
  ASSERT_EQ(pad->SetProperty(DIPROP_DEADZONE, &dead.diph), DI_OK);
  dead.dwData = 10001;
  EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &dead.diph), DIERR_INVALIDPARAM);

  SDL_JoystickSetVirtualAxis(m_virtual, 0, 32767);
  SDL_JoystickSetVirtualAxis(m_virtual, 1, 2000);  // about 6 %: inside the 10 % dead zone
  SDL_JoystickSetVirtualButton(m_virtual, 2, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(m_virtual, 0, SDL_HAT_RIGHT);
  // The device reports itself as polled, so each change of the virtual joystick is followed by
  // Poll before the state is read.
  ASSERT_EQ(pad->Poll(), DI_OK);
  DIJOYSTATE state;
  ASSERT_EQ(pad->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.lX, 10);
  EXPECT_EQ(state.lY, 0);
  EXPECT_EQ(state.rgbButtons[2], 0x80);
  EXPECT_EQ(state.rgbButtons[0], 0);
  // Hat directions are given in hundredths of a degree clockwise from up, so right is 9000. A hat
  // that is centred or absent reads 0xFFFFFFFF.
  EXPECT_EQ(state.rgdwPOV[0], 9000u);
  EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);

  SDL_JoystickSetVirtualAxis(m_virtual, 0, -32768);
  SDL_JoystickSetVirtualAxis(m_virtual, 1, -16384);  // half way: (0.5 - 0.1) / 0.9 of 10
  ASSERT_EQ(pad->Poll(), DI_OK);
  ASSERT_EQ(pad->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.lX, -10);
  // The formula gives about 4.44 of 10, which ends up as the whole number 4 with the sign of the
  // deflection.
  EXPECT_EQ(state.lY, -4);
  // Released here because the base TearDown knows nothing of this device, and before the virtual
  // joystick behind it is detached.
  pad->Release();
}
}  // namespace
