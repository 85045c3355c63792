// The program icon compiled into the binary (icon 0 of the program file).
#pragma once

#include <cstdint>

namespace platform {
constexpr int kProgramIconSize = 32;
extern const uint8_t kProgramIconRgba[kProgramIconSize * kProgramIconSize * 4];
}  // namespace platform
