// Keyboard, mouse and controllers, read once per frame. Each device slot keeps this
// frame's and the previous frame's 256-byte state side by side, so a reader tells a key
// that is down from one that went down (current != previous, current set) or went up
// (current != previous, current clear) this frame.
#pragma once

#include <cstdint>

#include "engine/core/maths.h"
#include "engine/core/singleton.h"
#include "platform/dinput.h"

struct KeyStateTable {
  uint8_t* current = nullptr;   // 256 bytes, nonzero = down
  uint8_t* previous = nullptr;  // the last frame's values
  bool changed = false;
  int last_scanned_index = 0;  // the highest index the scans look at
};

class InputSystem : public Singletone<InputSystem> {
 public:
  enum Slot {
    kKeyboard = 0,
    kKeySummary = 1,  // [0] Enter, [1] Alt, [2] Ctrl, [3] Shift (either side), [255] any key
    kMouse = 2,       // [0] left, [1] right, [2] middle, [3] fourth button
    kFirstController = 3,
    kSlotCount = 7,
  };
  static constexpr int kControllerCount = 4;
  // Codes of IsKeyDown: the slot in bits 8-11, the entry in the low byte.
  static constexpr int kAnyChangeDevice = 15;

  InputSystem();
  ~InputSystem() override;

  // Creates DirectInput and the devices for the application window; false at the
  // first failure.
  bool Init(bool game_controllers);
  // The same for a given window: cooperative levels use its top-level window, the
  // mouse position is given in the client pixels of `window` itself.
  bool Init(bool game_controllers, HWND window, HINSTANCE instance);
  // Reads every device; dt is not used. False when a device could not be re-acquired.
  bool Update(float dt);
  bool IsKeyDown(int code) const;

  const KeyStateTable& GetTable(int slot) const { return m_tables[slot]; }
  const Vec3& GetAxes(int slot) const { return m_axes[slot]; }
  const Vec2& GetPosition(int slot) const { return m_positions[slot]; }
  // The cursor in the window's client pixels, x right, y down, not clamped.
  const Vec2& GetMousePosition() const { return m_positions[kMouse]; }
  bool AnyChange() const { return m_any_change; }
  IDirectInputDevice7* GetDevice(int slot) const { return m_devices[slot]; }

 private:
  bool CreateSystemDevice(const GUID& guid, const DIDATAFORMAT& format, int slot);
  void AddControllers();
  bool ReadWithRetry(IDirectInputDevice7* device, DWORD size, void* data);
  void UpdateKeyboard();
  void UpdateController(int slot);
  void ClearTable(int slot);
  void ReadMousePosition();

  HANDLE m_mouse_event = nullptr;
  IDirectInput7* m_direct_input = nullptr;
  IDirectInputDevice7* m_devices[kSlotCount] = {};
  KeyStateTable m_tables[kSlotCount];
  Vec3 m_axes[kSlotCount];
  Vec2 m_positions[kSlotCount];
  bool m_any_change = false;
  HWND m_window = nullptr;
  HWND m_top_window = nullptr;
};
