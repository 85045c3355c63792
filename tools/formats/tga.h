// TGA writer for the sample-content builder and the tests: uncompressed or RLE, 8 (grey,
// with or without a colour map), 16 (1-5-5-5), 24 and 32 bits, rows bottom-up or top-down.
// Header-only; it needs nothing of the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
};

struct TgaOptions {
  unsigned depth = 24;  // 8, 16, 24 or 32
  bool rle = false;
  bool top_down = false;    // rows stored top row first (descriptor bit 5)
  bool colour_map = false;  // 8 bits: a grey colour map (type 1/9) instead of type 3/11
};

namespace tga_detail {
inline void PutU16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline std::string PixelBytes(const Rgba& p, unsigned depth) {
  std::string out;
  switch (depth) {
    case 8: out.push_back(static_cast<char>(p.r)); break;
    case 16: PutU16(out, ((p.r >> 3) << 10) | ((p.g >> 3) << 5) | (p.b >> 3) | (p.a >= 128 ? 0x8000u : 0u)); break;
    default:
      out.push_back(static_cast<char>(p.b));
      out.push_back(static_cast<char>(p.g));
      out.push_back(static_cast<char>(p.r));
      if (depth == 32) out.push_back(static_cast<char>(p.a));
      break;
  }
  return out;
}

// Runs of two or more equal pixels become repeat packets, everything else literal packets.
inline std::string RlePackets(const std::vector<std::string>& px) {
  std::string out;
  size_t i = 0;
  while (i < px.size()) {
    size_t run = 1;
    while (i + run < px.size() && run < 128 && px[i + run] == px[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<char>(0x80 | (run - 1)));
      out += px[i];
      i += run;
      continue;
    }
    size_t n = 1;
    while (i + n < px.size() && n < 128 && !(i + n + 1 < px.size() && px[i + n] == px[i + n + 1])) ++n;
    out.push_back(static_cast<char>(n - 1));
    for (size_t k = 0; k < n; ++k) out += px[i + k];
    i += n;
  }
  return out;
}
}  // namespace tga_detail

// pixels: width x height, listed as the picture is seen, top row first. 8-bit files take
// the red value as the grey level (or palette index).
inline std::string EncodeTga(unsigned width, unsigned height, const std::vector<Rgba>& pixels,
                             const TgaOptions& options = {}) {
  using namespace tga_detail;
  const bool mapped = options.depth == 8 && options.colour_map;
  std::string out;
  out.push_back(0);                                  // no ID field
  out.push_back(static_cast<char>(mapped ? 1 : 0));  // colour map type
  int type = options.depth == 8 ? (mapped ? 1 : 3) : 2;
  if (options.rle) type |= 8;
  out.push_back(static_cast<char>(type));
  PutU16(out, 0);                 // first colour map entry
  PutU16(out, mapped ? 256 : 0);  // colour map length
  out.push_back(static_cast<char>(mapped ? 24 : 0));
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, width);
  PutU16(out, height);
  out.push_back(static_cast<char>(options.depth));
  unsigned alpha_bits = options.depth == 32 ? 8 : options.depth == 16 ? 1 : 0;
  out.push_back(static_cast<char>(alpha_bits | (options.top_down ? 32 : 0)));
  if (mapped) {
    for (int i = 0; i < 256; ++i) out.append(3, static_cast<char>(i));
  }
  std::vector<std::string> px;
  px.reserve(static_cast<size_t>(width) * height);
  for (unsigned r = 0; r < height; ++r) {
    const unsigned row = options.top_down ? r : height - 1 - r;
    for (unsigned x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(row) * width + x;
      px.push_back(PixelBytes(i < pixels.size() ? pixels[i] : Rgba{}, options.depth));
    }
  }
  if (options.rle) {
    out += RlePackets(px);
  } else {
    for (const std::string& p : px) out += p;
  }
  return out;
}

}  // namespace formats
