/*
 * Reworks pictures in memory: changing depth, flipping, resampling, filling with a colour and
 * merging an opacity picture into the alpha channel. The operations first ask Consistent whether
 * the bytes cover the stated size, then build their result in a separate Image and hand it over
 * through Deliver or Take as the last step. The source therefore stays readable throughout, which
 * is what lets the same code work in place or with an out that is the source itself. Allocate and
 * AllocateForOverwrite share Size, which keeps the byte count in step with sides and depth.
 */
#include "engine/render/image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/maths.h"
#include "engine/render/image_codecs.h"

namespace {
// Luminance weights of the grey conversions, single precision as the pictures were made.
constexpr float kRedWeight = 0.222f;
constexpr float kGreenWeight = 0.707f;
constexpr float kBlueWeight = 0.071f;

// A colour component in 0..1 as a byte, truncated; values outside are held to the range.
uint8_t ComponentByte(float value) {
  float scaled = value * 255.0f;
  // The negated test also sends NaN to 0. Truncation turns 0.5, scaled to 127.5, into 127.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<uint8_t>(scaled);
}

// Source coordinate of a nearest or first-sample lookup: target t of n2 maps onto 0..n-1.
unsigned ScaledIndex(unsigned n, unsigned t, unsigned n2, unsigned fraction) {
  // A target of one sample reads the first source sample, and the division below never meets zero.
  if (n2 <= 1) return 0;
  // First maps onto first and last onto last; the product is 64-bit because sides times fraction
  // can pass 32 bits. With n = 4, n2 = 8 and t = 3, fraction 1 gives 9 / 7 = 1, and fraction 256
  // gives 329: index 1, weight 73.
  return static_cast<unsigned>(static_cast<uint64_t>(n - 1) * t * fraction / (n2 - 1));
}

// Integer cubic that passes through p1 at t = 0 and would reach p2 at t = 128; the shift divides
// by 128 cubed. Samples 0, 0, 100, 100 at t = 64 give 50. The result can leave the range of its
// inputs: 0, 255, 255, 0 at t = 64 gives 318, so callers clamp the final value.
int64_t Cubic(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int64_t t) {
  int64_t a = p3 - p2 - p0 + p1;
  return (((a * (t - 128) + (p0 - p1) * 128) * t + (p2 - p0) * 16384) * t + p1 * 2097152) >> 21;
}

// Repeats the edge sample for neighbours outside the picture; n must be at least 1.
unsigned ClampIndex(int64_t i, unsigned n) {
  if (i < 0) return 0;
  if (i >= n) return n - 1;
  return static_cast<unsigned>(i);
}
}  // namespace

Image::Image(cStream& in) {
  // A codec may have set sides or bytes before failing, so everything is reset and Empty() reports
  // the failure.
  if (!ImageCodecs::Instance()->Load(this, in)) {
    width = height = bits = 0;
    pixels.clear();
  }
}

void Image::Assign(const Image& other) {
  if (&other == this) return;
  width = other.width;
  height = other.height;
  bits = other.bits;
  pixels = other.pixels;
}

void Image::Size(unsigned width_, unsigned height_, unsigned bits_, bool zeroed) {
  width = width_;
  height = height_;
  bits = bits_;
  // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits. A 10 x 10 picture
  // of 24 bits takes 300 bytes.
  uint64_t size = static_cast<uint64_t>(width_) * height_ * bits_ / 8;
  if (size == 0) {
    // The sides and depth set above remain, so a nonzero width does not prove that there are
    // pixels.
    pixels.clear();
    pixels.shrink_to_fit();
  } else if (zeroed) {
    pixels.resize(size, 0);
  } else {
    // Without a value, resize reaches PixelAllocator's one-argument construct, which leaves added
    // bytes unset.
    pixels.resize(size);
  }
}

void Image::Allocate(unsigned width_, unsigned height_, unsigned bits_) { Size(width_, height_, bits_, true); }

void Image::AllocateForOverwrite(unsigned width_, unsigned height_, unsigned bits_) {
  Size(width_, height_, bits_, false);
}

// A depth below 8 bits counts as 0 bytes per pixel and is refused; surplus bytes are accepted.
bool Image::Consistent() const {
  return !pixels.empty() && BytesPerPixel() > 0 &&
         pixels.size() >= static_cast<uint64_t>(width) * height * BytesPerPixel();
}

// Moves the bytes instead of copying them, so result is used up afterwards.
void Image::Take(Image& target, Image& result) {
  target.width = result.width;
  target.height = result.height;
  target.bits = result.bits;
  target.pixels = std::move(result.pixels);
}

void Image::Deliver(Image& result, Image* out) { Take(out ? *out : *this, result); }

void Image::Convert(unsigned bits_, Image* out) {
  if (!Consistent()) return;
  // At equal depth there is nothing to do in place, and Assign ignores an out that is this image.
  if (bits_ == bits) {
    if (out) out->Assign(*this);
    return;
  }
  Image d;
  // Must be zeroed: a pair of depths without a branch below delivers these bytes as they are.
  d.Allocate(width, height, bits_);
  const size_t n = static_cast<size_t>(width) * height;
  const uint8_t* s = pixels.data();
  uint8_t* p = d.pixels.data();
  if (bits == 8 && bits_ == 24) {
    for (size_t i = 0; i < n; ++i) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = s[i];
  } else if (bits == 8 && bits_ == 32) {
    // Grey goes into alpha too, so converting back to 8 bits, which reads only alpha, restores it.
    for (size_t i = 0; i < n; ++i) p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = p[4 * i + 3] = s[i];
  } else if (bits == 24 && bits_ == 8) {
    for (size_t i = 0; i < n; ++i) {
      // Truncated, not rounded: 200, 100, 50 gives 44.4 + 70.7 + 3.55 = 118.65, stored as 118.
      p[i] = static_cast<uint8_t>(kRedWeight * s[3 * i] + kGreenWeight * s[3 * i + 1] + kBlueWeight * s[3 * i + 2]);
    }
  } else if (bits == 24 && bits_ == 32) {
    for (size_t i = 0; i < n; ++i) {
      std::memcpy(p + 4 * i, s + 3 * i, 3);
      p[4 * i + 3] = 255;
    }
  } else if (bits == 32 && bits_ == 8) {
    for (size_t i = 0; i < n; ++i) p[i] = s[4 * i + 3];
  } else if (bits == 32 && bits_ == 24) {
    for (size_t i = 0; i < n; ++i) std::memcpy(p + 3 * i, s + 4 * i, 3);
  }
  Deliver(d, out);
}

void Image::FlipVertical(Image* out) {
  if (!Consistent()) return;
  Image d;
  d.AllocateForOverwrite(width, height, bits);  // every row is copied
  const size_t row = RowBytes();
  for (unsigned y = 0; y < height; ++y) {
    std::memcpy(d.pixels.data() + (height - 1 - y) * row, pixels.data() + y * row, row);
  }
  Deliver(d, out);
}

void Image::Resize(unsigned w2, unsigned h2, int mode, Image* out) const {
  if (!out || !Consistent()) return;
  if (w2 == width && h2 == height) {
    if (out != this) out->Assign(*this);
    return;
  }
  Image d;
  d.Allocate(w2, h2, bits);
  // A target side of 0 delivers an empty picture with the requested sides.
  if (d.pixels.empty()) return Take(*out, d);
  const unsigned w = width;
  const unsigned h = height;
  const unsigned bpp = BytesPerPixel();
  const uint8_t* s = pixels.data();
  uint8_t* p = d.pixels.data();
  // Byte of channel c at source (x, y); callers keep x and y inside the picture.
  auto at = [&](unsigned x, unsigned y, unsigned c) -> int64_t {
    return s[(static_cast<size_t>(y) * w + x) * bpp + c];
  };

  for (unsigned y = 0; y < h2; ++y) {
    for (unsigned x = 0; x < w2; ++x) {
      uint8_t* target = p + (static_cast<size_t>(y) * w2 + x) * bpp;
      switch (mode) {
        case 0: {
          unsigned sx = ScaledIndex(w, x, w2, 1);
          unsigned sy = ScaledIndex(h, y, h2, 1);
          std::memcpy(target, s + (static_cast<size_t>(sy) * w + sx) * bpp, bpp);
          break;
        }
        case 1: {
          unsigned fy = ScaledIndex(h, y, h2, 256);
          // With h = 4 the last row goes from 768 to 767, so it mixes source rows 2 and 3 with
          // weights 1 and 255.
          if (y == h2 - 1 && fy > 0) --fy;  // the last row blends from the one before it
          unsigned fx = ScaledIndex(w, x, w2, 256);
          unsigned sy = fy / 256, wy = fy % 256;
          unsigned sx = fx / 256, wx = fx % 256;
          // Neighbours past the edge carry weight 0; they are read from the edge itself.
          unsigned sx1 = std::min(sx + 1, w - 1);
          unsigned sy1 = std::min(sy + 1, h - 1);
          for (unsigned c = 0; c < bpp; ++c) {
            // The four weights add up to 256 x 256, which the shift by 16 divides out, so the
            // value stays within 0..255 without clamping.
            int64_t v = ((at(sx, sy, c) * (256 - wy) + at(sx, sy1, c) * wy) * (256 - wx) +
                         (at(sx1, sy, c) * (256 - wy) + at(sx1, sy1, c) * wy) * wx) >>
                        16;
            target[c] = static_cast<uint8_t>(v);
          }
          break;
        }
        case 2: {
          unsigned fy = ScaledIndex(h, y, h2, 128);
          unsigned fx = ScaledIndex(w, x, w2, 128);
          int64_t sy = fy / 128, ty = fy % 128;
          int64_t sx = fx / 128, tx = fx % 128;
          unsigned xs[4], ys[4];
          for (int k = 0; k < 4; ++k) {
            // The four samples start one before the base index; at sx = 0 they are columns 0, 0,
            // 1, 2 in a picture at least three wide.
            xs[k] = ClampIndex(sx - 1 + k, w);
            ys[k] = ClampIndex(sy - 1 + k, h);
          }
          for (unsigned c = 0; c < bpp; ++c) {
            int64_t rows[4];
            for (int k = 0; k < 4; ++k) {
              // Four rows are interpolated across first, then their results down. The row values
              // stay unclamped so that only the final value loses its overshoot.
              rows[k] = Cubic(at(xs[0], ys[k], c), at(xs[1], ys[k], c), at(xs[2], ys[k], c), at(xs[3], ys[k], c), tx);
            }
            int64_t v = Cubic(rows[0], rows[1], rows[2], rows[3], ty);
            target[c] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
          }
          break;
        }
        case 3: {
          // Target (x, y) averages the source square at (2x, 2y); a side shorter than the
          // square uses its last column or row again.
          unsigned sx0 = std::min(2 * x, w - 1), sx1 = std::min(2 * x + 1, w - 1);
          unsigned sy0 = std::min(2 * y, h - 1), sy1 = std::min(2 * y + 1, h - 1);
          for (unsigned c = 0; c < bpp; ++c) {
            // Adding 2 before the shift rounds to nearest: 10, 11, 11, 11 sum to 43 and give 11.
            // The sampling step is fixed at 2 whatever w2 and h2 are, so callers pass halved
            // sides.
            int64_t v = (at(sx0, sy0, c) + at(sx1, sy0, c) + at(sx0, sy1, c) + at(sx1, sy1, c) + 2) >> 2;
            target[c] = static_cast<uint8_t>(v);
          }
          break;
        }
        default: return Take(*out, d);  // an unknown mode leaves the target zero
      }
    }
  }
  Take(*out, d);
}

// Goes through a temporary because Resize requires an out.
void Image::ResizeInPlace(unsigned w2, unsigned h2, int mode) {
  if (!Consistent()) return;
  Image temp;
  Resize(w2, h2, mode, &temp);
  Deliver(temp, nullptr);
}

void Image::Fill(const Color* colour, Image* out) {
  if (!colour || !Consistent()) return;
  Image d;
  d.Allocate(width, height, bits);
  const size_t n = static_cast<size_t>(width) * height;
  uint8_t* p = d.pixels.data();
  const uint8_t rgba[4] = {ComponentByte(colour->r), ComponentByte(colour->g), ComponentByte(colour->b),
                           ComponentByte(colour->a)};
  if (bits == 8) {
    // An 8-bit picture takes the colour's luminance and ignores its alpha: pure red gives 56.
    std::memset(p, ComponentByte(kGreenWeight * colour->g + kRedWeight * colour->r + kBlueWeight * colour->b), n);
  } else if (bits == 24 || bits == 32) {
    const unsigned bpp = BytesPerPixel();
    // Copies the first bpp bytes, so a 24-bit picture drops the alpha.
    for (size_t i = 0; i < n; ++i) std::memcpy(p + i * bpp, rgba, bpp);
  }
  Deliver(d, out);
}

void Image::ApplyOpacity(const Image* opacity, Image* out) {
  if (!opacity || !Consistent()) return;
  Image resampled;
  const Image* source = opacity;
  if (opacity->width != width || opacity->height != height) {
    opacity->Resize(width, height, 1, &resampled);  // Resize leaves the original alone
    source = &resampled;
  }
  Image d;
  // An opacity picture without usable pixels leaves resampled empty and fails this test; the
  // result is then only the 32-bit conversion.
  const bool fits = source->Consistent() && source->width == width && source->height == height;
  if (fits && bits == 24 && (source->bits == 8 || source->bits == 24 || source->bits == 32)) {
    // The usual case in one pass: colour bytes and the alpha from the opacity image.
    d.AllocateForOverwrite(width, height, 32);  // every byte is written below
    const size_t n = static_cast<size_t>(width) * height;
    const unsigned step = source->BytesPerPixel();
    // Offset of the alpha source inside an opacity pixel; together with step it lets one loop
    // serve all three depths.
    const unsigned at = source->bits == 8 ? 0 : source->bits == 24 ? 2 : 3;
    const uint8_t* s = pixels.data();
    const uint8_t* o = source->pixels.data() + at;
    uint8_t* p = d.pixels.data();
    for (size_t i = 0; i < n; ++i, s += 3, o += step, p += 4) {
      p[0] = s[0];
      p[1] = s[1];
      p[2] = s[2];
      p[3] = *o;
    }
    return Deliver(d, out);
  }
  // Converts into d so that this image stays unchanged when out is given. Where no opacity byte
  // replaces it, the alpha is the one Convert set, 255 for a 24-bit source.
  Convert(32, &d);
  if (fits) {
    const size_t n = static_cast<size_t>(width) * height;
    const uint8_t* o = source->pixels.data();
    uint8_t* p = d.pixels.data();
    for (size_t i = 0; i < n; ++i) {
      if (source->bits == 8) p[4 * i + 3] = o[i];
      else if (source->bits == 24) p[4 * i + 3] = o[3 * i + 2];
      else if (source->bits == 32) p[4 * i + 3] = o[4 * i + 3];
    }
  }
  Deliver(d, out);
}

void CopySwappingRedAndBlue(uint8_t* __restrict d, const uint8_t* __restrict s, size_t pixels, unsigned bpp) {
  // Any bpp other than 3 is walked as 4 bytes, with the fourth copied in place.
  if (bpp == 3) {
    for (size_t i = 0; i < pixels; ++i, d += 3, s += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  } else {
    for (size_t i = 0; i < pixels; ++i, d += 4, s += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  }
}
