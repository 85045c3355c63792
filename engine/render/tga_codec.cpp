#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/stream.h"
#include "engine/render/image.h"
#include "engine/render/image_codecs.h"

namespace {
constexpr uint32_t kHeaderSize = 18;
constexpr uint8_t kTypeRleBit = 8;
constexpr uint8_t kDescriptorTopDown = 32;
constexpr uint32_t kRlePacketPixels = 128;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutU16(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Expands RLE packets into exactly target.size() bytes; false when the data runs out first.
// With swap (3 or 4 bytes a pixel) each pixel's first and third bytes change places: a run
// needs that once, not for every pixel it fills.
bool DecodeRle(const ImagePixels& data, unsigned bpp, ImagePixels& target, bool swap) {
  size_t in = 0;
  size_t out = 0;
  while (out < target.size()) {
    if (in >= data.size()) return false;
    const uint8_t c = data[in++];
    const size_t count = (c & 0x7F) + 1u;
    const size_t room = (target.size() - out) / bpp;
    const size_t n = count < room ? count : room;
    if (c & 0x80) {
      if (data.size() - in < bpp) return false;
      // The pixel once, then the bytes written so far doubled until the run is filled.
      uint8_t* run = &target[out];
      const size_t bytes = n * bpp;
      std::memcpy(run, &data[in], bpp);
      if (swap) std::swap(run[0], run[2]);
      for (size_t done = bpp; done < bytes;) {
        const size_t step = done < bytes - done ? done : bytes - done;
        std::memcpy(run + done, run, step);
        done += step;
      }
      in += bpp;
    } else {
      if ((data.size() - in) / bpp < count) return false;
      if (swap) CopySwappingRedAndBlue(&target[out], &data[in], n, bpp);
      else std::memcpy(&target[out], &data[in], n * bpp);
      in += count * bpp;
    }
    out += n * bpp;
  }
  return true;
}

bool Fail(Image* out) {
  out->Allocate(0, 0, 0);
  return false;
}
}  // namespace

bool TgaCodec::Load(Image* out, cStream& in) {
  uint8_t h[kHeaderSize];
  if (in.Read(h, kHeaderSize) != kHeaderSize) return Fail(out);
  const uint8_t id_length = h[0];
  const uint8_t image_type = h[2];
  const uint32_t map_length = U16(h + 5);
  const uint32_t map_entry_bits = h[7];
  const unsigned width = U16(h + 12);
  const unsigned height = U16(h + 14);
  const unsigned depth = h[16];
  const bool top_down = (h[17] & kDescriptorTopDown) != 0;
  const unsigned bpp = depth / 8;

  // The ID field and the colour map are skipped: colour-mapped files load as their indices.
  const uint32_t skip = id_length + map_length * map_entry_bits / 8;
  if (BytesLeft(in) < skip) return Fail(out);
  in.Seek(static_cast<int32_t>(skip), kSeekCurrent);

  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
    out->Allocate(0, 0, 0);
    return true;
  }
  const unsigned limit = ImageSizeLimit();
  if (width > limit || height > limit) return Fail(out);

  const uint64_t pixel_count = static_cast<uint64_t>(width) * height;
  // A picture without pixels has nothing to read or convert (and no memory to point into).
  if (pixel_count == 0) {
    out->Allocate(width, height, depth == 16 ? 32 : depth);
    return true;
  }
  const uint64_t raw_size = pixel_count * bpp;
  const uint32_t available = BytesLeft(in);
  // Bottom-up files of 8, 24 or 32 bits, the usual kind, are read straight into the image
  // (colours turned from B, G, R into R, G, B as they are decoded, or where they lie); the
  // others go through a copy.
  const bool in_place = !top_down && (depth == 8 || depth == 24 || depth == 32);
  // Every byte of the target is written (or the load fails), so none is zeroed first.
  ImagePixels raw;
  ImagePixels& target = in_place ? out->pixels : raw;
  if (image_type & kTypeRleBit) {
    // Each packet yields at most 128 pixels, which bounds what the header may claim.
    const uint64_t packets = (pixel_count + kRlePacketPixels - 1) / kRlePacketPixels;
    if (packets * (1 + bpp) > available) return Fail(out);
    ImagePixels data;
    data.resize(available);
    data.resize(in.Read(data.data(), available));
    if (in_place) out->AllocateForOverwrite(width, height, depth);
    else raw.resize(raw_size);
    // Colours come out of the packets as the image has them.
    if (!DecodeRle(data, bpp, target, in_place && depth != 8)) return Fail(out);
    if (in_place) return true;
  } else {
    if (raw_size > available) return Fail(out);
    if (in_place) out->AllocateForOverwrite(width, height, depth);
    else raw.resize(raw_size);
    if (in.Read(target.data(), static_cast<uint32_t>(raw_size)) != raw_size) return Fail(out);
  }
  if (in_place) {
    if (depth == 8) return true;
    uint8_t* p = out->pixels.data();
    for (uint8_t* end = p + raw_size; p != end; p += bpp) std::swap(p[0], p[2]);
    return true;
  }

  const unsigned image_bits = depth == 16 ? 32 : depth;
  out->AllocateForOverwrite(width, height, image_bits);  // every row is written below
  const size_t out_bpp = image_bits / 8;
  for (unsigned r = 0; r < height; ++r) {
    // Memory rows run bottom-up: a top-down file's first row is the picture's top.
    const unsigned row = top_down ? height - 1 - r : r;
    const uint8_t* s = raw.data() + static_cast<size_t>(r) * width * bpp;
    uint8_t* d = out->pixels.data() + static_cast<size_t>(row) * width * out_bpp;
    // One loop per depth: the depth stays out of the per-pixel work.
    switch (depth) {
      case 8: std::memcpy(d, s, width); break;
      case 16:
        for (unsigned x = 0; x < width; ++x, s += 2, d += 4) {
          const unsigned v = U16(s);
          d[0] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
          d[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
          d[2] = static_cast<uint8_t>((v & 31) << 3);
          d[3] = (v & 0x8000) ? 255 : 0;
        }
        break;
      case 24:
        for (unsigned x = 0; x < width; ++x, s += 3, d += 3) {
          d[0] = s[2];
          d[1] = s[1];
          d[2] = s[0];
        }
        break;
      default:
        for (unsigned x = 0; x < width; ++x, s += 4, d += 4) {
          d[0] = s[2];
          d[1] = s[1];
          d[2] = s[0];
          d[3] = s[3];
        }
        break;
    }
  }
  return true;
}

bool TgaCodec::Save(const Image* image, cStream& out) {
  if (!image || !image->Consistent()) return false;
  const bool grey = image->bits == 8;
  uint8_t h[kHeaderSize] = {};
  h[1] = grey ? 1 : 0;
  h[2] = grey ? 1 : 2;
  PutU16(h + 5, grey ? 256 : 0);
  h[7] = grey ? 24 : 0;
  PutU16(h + 12, image->width);
  PutU16(h + 14, image->height);
  h[16] = static_cast<uint8_t>(image->bits);
  h[17] = kDescriptorTopDown;
  out.Write(h, kHeaderSize);
  if (grey) {
    uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
    out.Write(palette, sizeof(palette));
  }
  const unsigned bpp = image->BytesPerPixel();
  std::vector<uint8_t> row(image->RowBytes());
  for (unsigned r = image->height; r-- > 0;) {
    const uint8_t* s = image->pixels.data() + static_cast<size_t>(r) * image->RowBytes();
    for (unsigned x = 0; x < image->width; ++x) {
      uint8_t* d = row.data() + static_cast<size_t>(x) * bpp;
      const uint8_t* p = s + static_cast<size_t>(x) * bpp;
      std::memcpy(d, p, bpp);
      if (bpp >= 3) {
        d[0] = p[2];
        d[2] = p[0];
      }
    }
    out.Write(row.data(), static_cast<uint32_t>(row.size()));
  }
  return true;
}
