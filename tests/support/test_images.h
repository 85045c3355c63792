// Small images for the graphics tests.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/image.h"

namespace test_support {
// w x h pixels of `bits`, every pixel the bytes of `pixel` (repeated across the channels).
inline Image SolidImage(unsigned w, unsigned h, unsigned bits, const std::vector<uint8_t>& pixel) {
  Image img;
  img.Allocate(w, h, bits);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = pixel[i % pixel.size()];
  return img;
}
}  // namespace test_support
