// Window classes: the registry that CreateWindowExA looks classes up in, and the stock
// brushes a class may paint its background with.
#include "platform/win32_window.h"

#include <string>

#include "platform/internal/hooks.h"
#include "platform/internal/window_objects.h"
#include "platform/win32_error.h"

using platform::LowerAsciiName;
using platform::WindowClass;
using platform::Windows;

namespace {
struct HBRUSH__ {
  int index;
};
// Each brush must stand at the position of its own constant: GetStockObject(DKGRAY_BRUSH) returns
// the address of element 3. The brushes are static, so nobody frees them.
HBRUSH__ g_stock_brushes[] = {{WHITE_BRUSH}, {LTGRAY_BRUSH}, {GRAY_BRUSH}, {DKGRAY_BRUSH}, {BLACK_BRUSH}, {NULL_BRUSH}};
}  // namespace

namespace platform {
// Makes the registry key, so "MainWnd" and "MAINWND" name one class. Only A to Z change, whatever
// the locale; s must not be null.
std::string LowerAsciiName(const char* s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace platform

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (const platform::hooks::Window* hooks = platform::hooks::g_window) {
    // A nonzero code from the hook makes the registration fail with that error before the
    // arguments are looked at.
    if (DWORD error = hooks->take_class_failure()) {
      SetLastError(error);
      return 0;
    }
  }
  // The order matters: wc is tested before its fields are read, and IS_INTRESOURCE before the
  // first character, since such a value is a number and not a readable address.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
      IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key = LowerAsciiName(wc->lpszClassName);
  if (Windows().classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowClass& c = Windows().classes[key];
  c.wc = *wc;
  c.name = wc->lpszClassName;
  // Points the copy at the stored name instead of the caller's buffer. It must follow the
  // assignment to c.name, which can move the text.
  c.wc.lpszClassName = c.name.c_str();
  c.wc.lpszMenuName = nullptr;
  c.atom = Windows().next_atom++;
  return c.atom;
}

BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE) {
  if (!class_name || IS_INTRESOURCE(class_name) || !Windows().classes.count(LowerAsciiName(class_name))) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::string key = LowerAsciiName(class_name);
  // Windows refer to their class by key, so the entry has to outlive them.
  for (auto& w : Windows().windows)
    if (w->class_key == key) {
      SetLastError(ERROR_BUSY);
      return FALSE;
    }
  Windows().classes.erase(key);
  return TRUE;
}

HGDIOBJ GetStockObject(int object) {
  if (object < WHITE_BRUSH || object > NULL_BRUSH) return nullptr;
  return &g_stock_brushes[object];
}
