// In-memory pictures: rows run bottom-up (the first row in memory is the picture's
// bottom row), pixel bytes red, green, blue, then alpha. 8-bit images hold one channel
// (grey, alpha or a palette index).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

class cStream;
struct Color;

// The allocator of image bytes: the heap's, except that a resize() without a value leaves
// the new bytes unset, so that a decoder about to write every byte does not fill them
// first. Image::Allocate zeroes them.
template <class T>
struct PixelAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = PixelAllocator<U>;
  };
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using ImagePixels = std::vector<uint8_t, PixelAllocator<uint8_t>>;

// Image bytes compare with plain byte vectors (tests, callers that keep a copy).
inline bool operator==(const ImagePixels& a, const std::vector<uint8_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

class Image {
 public:
  Image() = default;
  // Decodes the stream with ImageCodecs; an image that cannot be decoded is empty.
  explicit Image(cStream& in);
  virtual ~Image() = default;

  void Assign(const Image& other);
  // Keeps the bytes already present, new bytes are 0; a size of 0 empties the pixels.
  void Allocate(unsigned width, unsigned height, unsigned bits);
  // As Allocate, but new bytes are left unset: for a caller that writes every byte next.
  void AllocateForOverwrite(unsigned width, unsigned height, unsigned bits);

  // The operations below do nothing on an image without pixels. Those with an out
  // argument work in place when it is null.
  void Convert(unsigned bits, Image* out = nullptr);
  void FlipVertical(Image* out = nullptr);
  // Modes: 0 nearest, 1 bilinear, 2 bicubic, 3 half size (2 x 2 average). out is needed.
  void Resize(unsigned width, unsigned height, int mode, Image* out) const;
  void ResizeInPlace(unsigned width, unsigned height, int mode);
  void Fill(const Color* colour, Image* out = nullptr);
  // A 32-bit copy whose alpha comes from the opacity image: its grey value (8 bits), its
  // blue byte (24 bits) or its alpha. An opacity image of another size is resampled first.
  void ApplyOpacity(const Image* opacity, Image* out = nullptr);

  bool Empty() const { return pixels.empty(); }
  unsigned BytesPerPixel() const { return bits / 8; }
  size_t RowBytes() const { return static_cast<size_t>(width) * BytesPerPixel(); }
  // Whether the pixel bytes cover width x height pixels of the stated depth, so that the
  // operations may walk them.
  bool Consistent() const;

  unsigned width = 0;
  unsigned height = 0;
  unsigned bits = 0;
  ImagePixels pixels;

 private:
  // The result of an operation goes to out, or replaces this image when out is null.
  static void Take(Image& target, Image& result);
  void Size(unsigned width, unsigned height, unsigned bits, bool zeroed);
  void Deliver(Image& result, Image* out);
};

// Copies pixels of 3 or 4 bytes with the first and third bytes exchanged (R, G, B and
// B, G, R turn into each other); the two never overlap.
void CopySwappingRedAndBlue(uint8_t* __restrict to, const uint8_t* __restrict from, size_t pixels, unsigned bpp);
