/*
 * Builds the program's one cursor from a picture held as text. LoadImageA rejects any request that
 * does not name that cursor, with a different error for each kind of mismatch, then has
 * ArrowPixels turn the characters into RGBA bytes and makes a cursor from them. Each successful
 * call draws the pixels afresh; nothing is cached here.
 */
#include "platform/win32_cursor_resource.h"

#include <cstdint>
#include <vector>

#include "platform/internal/window_objects.h"
#include "platform/win32_error.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"

namespace {
// Both the number of rows in kArrow and the characters in each row. ArrowPixels reads every cell
// without a length check, so a shorter row or a missing one would be read out of bounds.
constexpr int kCursorSize = 32;

// The program's pointer, drawn for this game: an arrow with a dark outline, a pale body and
// a teal edge. '.' is transparent; the hot spot is the tip at the top left.
// clang-format off (the picture as drawn)
const char* const kArrow[kCursorSize] = {
    "K...............................", "KK..............................", "KTK.............................",
    "KTWK............................", "KTWWK...........................", "KTWWWK..........................",
    "KTWWWWK.........................", "KTWWWWWK........................", "KTWWWWWWK.......................",
    "KTWWWWWWWK......................", "KTWWWWWWWWK.....................", "KTWWWWWWWWWK....................",
    "KTWWWWWWWWWWK...................", "KTWWWWWWKKKKKK..................", "KTWWKTWWK.......................",
    "KTWK.KTWWK......................", "KTK..KTWWK......................", "KK....KTWWK.....................",
    "K.....KTWWK.....................", ".......KTWWK....................", ".......KTWWK....................",
    "........KKK.....................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................",
};
// clang-format on

std::vector<uint8_t> ArrowPixels() {
  // Zero fill makes each pixel transparent, so '.' needs no case below.
  std::vector<uint8_t> rgba(kCursorSize * kCursorSize * 4, 0);
  for (int y = 0; y < kCursorSize; ++y)
    for (int x = 0; x < kCursorSize; ++x) {
      // Four bytes per pixel, row by row: x 1, y 2 starts at (2 * 32 + 1) * 4 = 260, and the 'T'
      // there writes the teal.
      uint8_t* p = &rgba[(y * kCursorSize + x) * 4];
      switch (kArrow[y][x]) {
        case 'K': p[0] = 0x14, p[1] = 0x32, p[2] = 0x46, p[3] = 0xff; break;
        case 'T': p[0] = 0x3c, p[1] = 0xc8, p[2] = 0xbe, p[3] = 0xff; break;
        case 'W': p[0] = 0xfa, p[1] = 0xfa, p[2] = 0xf0, p[3] = 0xff; break;
        default: break;
      }
    }
  return rgba;
}
}  // namespace

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
  if ((flags & LR_LOADFROMFILE) || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (instance != GetModuleHandleA(nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (type != IMAGE_CURSOR) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  // An integer resource carries its id in the pointer value itself, so name is compared as a
  // number and never read as a string.
  if (!IS_INTRESOURCE(name) || reinterpret_cast<uintptr_t>(name) != platform::kProgramCursorId) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::vector<uint8_t> rgba = ArrowPixels();
  // The pixel buffer lives only until this function returns. The two zeros are the hot spot, the
  // arrow's tip.
  HCURSOR cursor = platform::CreateIconFromRgba(kCursorSize, kCursorSize, rgba.data(), 0, 0);
  if (!cursor) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return cursor;
}
