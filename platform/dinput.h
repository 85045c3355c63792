// DirectInput 7: keyboard, mouse and game controllers as device-state reads, fed by
// SDL2 events (keyboard, mouse, focus) and SDL's joystick API (controllers).
#pragma once

#include "platform/win32_types.h"

#define DIRECTINPUT_VERSION 0x0700

// Results.
#define DI_OK S_OK
// Both this and DI_POLLEDDEVICE below are non-negative, so they pass SUCCEEDED. A caller that
// compares with DI_OK instead would take them for failures.
#define DI_NOEFFECT S_FALSE
#define DI_POLLEDDEVICE PLATFORM_HRESULT(0x00000002u)
// From here down each code has its top bit set, so FAILED catches it. A 0x8007 prefix wraps a
// Win32 error number in the low 16 bits: 0x8007047E carries 0x47E, which is 1150.
#define DIERR_OLDDIRECTINPUTVERSION PLATFORM_HRESULT(0x8007047Eu)
#define DIERR_BETADIRECTINPUTVERSION PLATFORM_HRESULT(0x80070481u)
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_GENERIC E_FAIL
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_DEVICENOTREG PLATFORM_HRESULT(0x80040154u)
#define DIERR_NOTINITIALIZED PLATFORM_HRESULT(0x80070015u)
#define DIERR_ACQUIRED PLATFORM_HRESULT(0x800700AAu)
#define DIERR_NOTACQUIRED PLATFORM_HRESULT(0x8007000Cu)
#define DIERR_INPUTLOST PLATFORM_HRESULT(0x8007001Eu)
// The same number as E_ACCESSDENIED, so one switch cannot hold a case for both.
#define DIERR_OTHERAPPHASPRIO PLATFORM_HRESULT(0x80070005u)
#define DIERR_OBJECTNOTFOUND PLATFORM_HRESULT(0x80070002u)

// Cooperative levels.
#define DISCL_EXCLUSIVE 0x00000001u
// One bit from this pair is combined with one from the foreground/background pair, for example 0x2
// | 0x4 = 0x6 for shared access while the window has focus.
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u
#define DISCL_NOWINKEY 0x00000010u

// Device types (low byte of dwDevType) and enumeration.
#define DIDEVTYPE_DEVICE 1u
#define DIDEVTYPE_MOUSE 2u
#define DIDEVTYPE_KEYBOARD 3u
#define DIDEVTYPE_JOYSTICK 4u
// Only the low byte holds the DIDEVTYPE value; DirectInput 7 keeps a subtype in the next one.
// 0x0104 yields 4, a joystick, while comparing the whole DWORD with DIDEVTYPE_JOYSTICK would miss
// it.
#define GET_DIDEVICE_TYPE(dwDevType) LOBYTE(dwDevType)
#define DIEDFL_ALLDEVICES 0x00000000u
#define DIEDFL_ATTACHEDONLY 0x00000001u
// Returned by the enumeration callback: zero ends the walk early, and nonzero asks for the next
// device.
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// Device capabilities flags.
#define DIDC_ATTACHED 0x00000001u
#define DIDC_POLLEDDEVICE 0x00000002u

// Property addressing.
#define DIPH_DEVICE 0u
// Decides how dwObj is read: here as a byte offset into the state structure, such as DIJOFS_Y, and
// with DIPH_DEVICE as 0 for the whole device.
#define DIPH_BYOFFSET 1u
#define DIPH_BYID 2u

// In DirectInput the caller fills in dwSize before the call, which is how the callee knows which
// structure layout it has been given.
typedef struct DIDEVCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
} DIDEVCAPS, *LPDIDEVCAPS;

typedef struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  CHAR tszInstanceName[MAX_PATH];
  CHAR tszProductName[MAX_PATH];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
} DIDEVICEINSTANCEA, *LPDIDEVICEINSTANCEA;
typedef const DIDEVICEINSTANCEA* LPCDIDEVICEINSTANCEA;
typedef DIDEVICEINSTANCEA DIDEVICEINSTANCE;
typedef LPCDIDEVICEINSTANCEA LPCDIDEVICEINSTANCE;
typedef BOOL(CALLBACK* LPDIENUMDEVICESCALLBACKA)(LPCDIDEVICEINSTANCEA instance, LPVOID context);
typedef LPDIENUMDEVICESCALLBACKA LPDIENUMDEVICESCALLBACK;

// Stands first in each property structure, so a caller passes the address of diph and SetProperty
// can get back to the full structure from the property's GUID. dwHeaderSize covers this header
// alone and dwSize the whole structure: 16 and 24 for DIPROPRANGE, 16 and 20 for DIPROPDWORD.
typedef struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
} DIPROPHEADER, *LPDIPROPHEADER;
typedef const DIPROPHEADER* LPCDIPROPHEADER;

typedef struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
} DIPROPDWORD, *LPDIPROPDWORD;

typedef struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
} DIPROPRANGE, *LPDIPROPRANGE;

// Properties are named by GUID objects here (not by small integers cast to GUID
// pointers), so binding one to a REFGUID is well-defined.
extern const GUID DIPROP_RANGE;
extern const GUID DIPROP_DEADZONE;

typedef struct DIMOUSESTATE {
  LONG lX;
  LONG lY;
  LONG lZ;  // wheel, 120 per notch, positive away from the user
  BYTE rgbButtons[4];
} DIMOUSESTATE, *LPDIMOUSESTATE;

// The field order is a contract, because the DIJOFS offsets below address these axes by byte
// position. The whole block is 24 + 8 + 16 + 32 = 80 bytes.
typedef struct DIJOYSTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  LONG lRx;
  LONG lRy;
  LONG lRz;
  LONG rglSlider[2];
  // DirectInput gives hat directions in hundredths of a degree clockwise from up, so 9000 is
  // right. A centred hat has 0xFFFF in its low word, not 0, since 0 means up.
  DWORD rgdwPOV[4];
  BYTE rgbButtons[32];
} DIJOYSTATE, *LPDIJOYSTATE;

// Each offset counts 4-byte LONGs from the start of DIJOYSTATE: lRz is the sixth field, so 5 * 4 =
// 20. Moving an axis field means changing these as well.
#define DIJOFS_X 0u
#define DIJOFS_Y 4u
#define DIJOFS_Z 8u
#define DIJOFS_RX 12u
#define DIJOFS_RY 16u
#define DIJOFS_RZ 20u

// Left incomplete on purpose of use through a pointer only; code that needs its size or members
// will not compile.
typedef struct DIOBJECTDATAFORMAT DIOBJECTDATAFORMAT, *LPDIOBJECTDATAFORMAT;
typedef struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  // Byte size of the state block that the format describes. A GetDeviceState call has to bring a
  // buffer of the matching size, such as 256 bytes for the keyboard.
  DWORD dwDataSize;
  DWORD dwNumObjs;
  LPDIOBJECTDATAFORMAT rgodf;  // the three standard formats carry no object list here
} DIDATAFORMAT, *LPDIDATAFORMAT;
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick;

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_Joystick;  // product GUID of every controller
extern const IID IID_IDirectInputA;
extern const IID IID_IDirectInput7A;
extern const IID IID_IDirectInputDeviceA;
extern const IID IID_IDirectInputDevice2A;
extern const IID IID_IDirectInputDevice7A;

// In DirectInput a device gets its data format and cooperative level first, then Acquire, and only
// then yields state. The format cannot be changed while the device is acquired.
struct IDirectInputDeviceA {
  virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetCapabilities(LPDIDEVCAPS caps) = 0;
  virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
  virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
  virtual HRESULT SetEventNotification(HANDLE event) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) = 0;

 protected:
  // Protected and non-virtual, so deleting through an interface pointer does not compile; callers
  // give up a device with Release.
  ~IDirectInputDeviceA() = default;
};

struct IDirectInputDevice2A : IDirectInputDeviceA {
  virtual HRESULT Poll() = 0;

 protected:
  ~IDirectInputDevice2A() = default;
};

// Adds no methods to IDirectInputDevice2A; it exists so that version 7 callers have their own type
// and IID to ask for.
struct IDirectInputDevice7A : IDirectInputDevice2A {
 protected:
  ~IDirectInputDevice7A() = default;
};

struct IDirectInputA {
  virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Hands back the base interface, which has no Poll. A caller who needs Poll asks the device
  // through QueryInterface for the 2A or 7A interface.
  virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** device, void* outer) = 0;
  virtual HRESULT EnumDevices(DWORD device_type, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD flags) = 0;

 protected:
  ~IDirectInputA() = default;
};

struct IDirectInput7A : IDirectInputA {
 protected:
  ~IDirectInput7A() = default;
};

typedef IDirectInputA* LPDIRECTINPUTA;
typedef IDirectInput7A* LPDIRECTINPUT7A;
typedef IDirectInputDeviceA* LPDIRECTINPUTDEVICEA;
typedef IDirectInputDevice7A* LPDIRECTINPUTDEVICE7A;
// The unsuffixed names map straight to the ANSI interfaces, whatever the UNICODE setting.
typedef IDirectInput7A IDirectInput7;
typedef IDirectInputDevice7A IDirectInputDevice7;
typedef LPDIRECTINPUT7A LPDIRECTINPUT7;
typedef LPDIRECTINPUTDEVICE7A LPDIRECTINPUTDEVICE7;

// version must be at least 0x0700; outer aggregation is not supported (must be null).
HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* out, void* outer);

// Keyboard scan codes: the indices of the 256-byte keyboard state.
#define DIK_ESCAPE 0x01
#define DIK_1 0x02
#define DIK_2 0x03
#define DIK_3 0x04
#define DIK_4 0x05
#define DIK_5 0x06
#define DIK_6 0x07
#define DIK_7 0x08
#define DIK_8 0x09
// The digits run 1 to 9 and then 0, so DIK_1 + n - 1 holds for n from 1 to 9, and zero sits after
// nine at 0x0B.
#define DIK_9 0x0A
#define DIK_0 0x0B
#define DIK_MINUS 0x0C
#define DIK_EQUALS 0x0D
#define DIK_BACK 0x0E
#define DIK_TAB 0x0F
// Letters follow the rows of the keyboard, not the alphabet, so a code cannot be computed from a
// character.
#define DIK_Q 0x10
#define DIK_W 0x11
#define DIK_E 0x12
#define DIK_R 0x13
#define DIK_T 0x14
#define DIK_Y 0x15
#define DIK_U 0x16
#define DIK_I 0x17
#define DIK_O 0x18
#define DIK_P 0x19
#define DIK_LBRACKET 0x1A
#define DIK_RBRACKET 0x1B
#define DIK_RETURN 0x1C
#define DIK_LCONTROL 0x1D
#define DIK_A 0x1E
#define DIK_S 0x1F
#define DIK_D 0x20
#define DIK_F 0x21
#define DIK_G 0x22
#define DIK_H 0x23
#define DIK_J 0x24
#define DIK_K 0x25
#define DIK_L 0x26
#define DIK_SEMICOLON 0x27
#define DIK_APOSTROPHE 0x28
#define DIK_GRAVE 0x29
#define DIK_LSHIFT 0x2A
#define DIK_BACKSLASH 0x2B
#define DIK_Z 0x2C
#define DIK_X 0x2D
#define DIK_C 0x2E
#define DIK_V 0x2F
#define DIK_B 0x30
#define DIK_N 0x31
#define DIK_M 0x32
#define DIK_COMMA 0x33
#define DIK_PERIOD 0x34
#define DIK_SLASH 0x35
#define DIK_RSHIFT 0x36
#define DIK_MULTIPLY 0x37
#define DIK_LMENU 0x38
#define DIK_SPACE 0x39
#define DIK_CAPITAL 0x3A
#define DIK_F1 0x3B
#define DIK_F2 0x3C
#define DIK_F3 0x3D
#define DIK_F4 0x3E
#define DIK_F5 0x3F
#define DIK_F6 0x40
#define DIK_F7 0x41
#define DIK_F8 0x42
#define DIK_F9 0x43
#define DIK_F10 0x44
// Num Lock and Scroll Lock come straight after F10, so DIK_F1 + n - 1 works up to F10 only: for
// F11 it would give 0x45, not 0x57.
#define DIK_NUMLOCK 0x45
#define DIK_SCROLL 0x46
#define DIK_NUMPAD7 0x47
#define DIK_NUMPAD8 0x48
#define DIK_NUMPAD9 0x49
#define DIK_SUBTRACT 0x4A
#define DIK_NUMPAD4 0x4B
#define DIK_NUMPAD5 0x4C
#define DIK_NUMPAD6 0x4D
#define DIK_ADD 0x4E
#define DIK_NUMPAD1 0x4F
#define DIK_NUMPAD2 0x50
#define DIK_NUMPAD3 0x51
#define DIK_NUMPAD0 0x52
#define DIK_DECIMAL 0x53
#define DIK_OEM_102 0x56
#define DIK_F11 0x57
#define DIK_F12 0x58
#define DIK_F13 0x64
#define DIK_F14 0x65
#define DIK_F15 0x66
#define DIK_KANA 0x70
#define DIK_ABNT_C1 0x73
#define DIK_CONVERT 0x79
#define DIK_NOCONVERT 0x7B
#define DIK_YEN 0x7D
#define DIK_ABNT_C2 0x7E
#define DIK_NUMPADEQUALS 0x8D
#define DIK_PREVTRACK 0x90
#define DIK_AT 0x91
#define DIK_COLON 0x92
#define DIK_UNDERLINE 0x93
#define DIK_KANJI 0x94
#define DIK_STOP 0x95
#define DIK_AX 0x96
#define DIK_UNLABELED 0x97
#define DIK_NEXTTRACK 0x99
// Many extended keys are the code of their plain twin plus 0x80: numpad Enter is 0x1C + 0x80 =
// 0x9C and right Control 0x1D + 0x80 = 0x9D. The index therefore needs all 8 bits.
#define DIK_NUMPADENTER 0x9C
#define DIK_RCONTROL 0x9D
#define DIK_MUTE 0xA0
#define DIK_CALCULATOR 0xA1
#define DIK_PLAYPAUSE 0xA2
#define DIK_MEDIASTOP 0xA4
#define DIK_VOLUMEDOWN 0xAE
#define DIK_VOLUMEUP 0xB0
#define DIK_WEBHOME 0xB2
#define DIK_NUMPADCOMMA 0xB3
#define DIK_DIVIDE 0xB5
#define DIK_SYSRQ 0xB7
#define DIK_RMENU 0xB8
#define DIK_PAUSE 0xC5
#define DIK_HOME 0xC7
#define DIK_UP 0xC8
#define DIK_PRIOR 0xC9
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_END 0xCF
#define DIK_DOWN 0xD0
#define DIK_NEXT 0xD1
#define DIK_INSERT 0xD2
#define DIK_DELETE 0xD3
#define DIK_LWIN 0xDB
#define DIK_RWIN 0xDC
#define DIK_APPS 0xDD
#define DIK_POWER 0xDE
#define DIK_SLEEP 0xDF
#define DIK_WAKE 0xE3
#define DIK_WEBSEARCH 0xE5
#define DIK_WEBFAVORITES 0xE6
#define DIK_WEBREFRESH 0xE7
#define DIK_WEBSTOP 0xE8
#define DIK_WEBFORWARD 0xE9
#define DIK_WEBBACK 0xEA
#define DIK_MYCOMPUTER 0xEB
#define DIK_MAIL 0xEC
#define DIK_MEDIASELECT 0xED
// Alternate names.
#define DIK_BACKSPACE DIK_BACK
// The alternate names expand to the same numbers, so a switch that lists both spellings of a key
// fails to compile.
#define DIK_NUMPADSTAR DIK_MULTIPLY
#define DIK_LALT DIK_LMENU
#define DIK_CAPSLOCK DIK_CAPITAL
#define DIK_NUMPADMINUS DIK_SUBTRACT
#define DIK_NUMPADPLUS DIK_ADD
#define DIK_NUMPADPERIOD DIK_DECIMAL
#define DIK_NUMPADSLASH DIK_DIVIDE
#define DIK_RALT DIK_RMENU
#define DIK_UPARROW DIK_UP
#define DIK_PGUP DIK_PRIOR
#define DIK_LEFTARROW DIK_LEFT
#define DIK_RIGHTARROW DIK_RIGHT
#define DIK_DOWNARROW DIK_DOWN
#define DIK_PGDN DIK_NEXT
