// Image file decoding: TGA and JPEG (libjpeg, the 6b interface) behind one interface,
// and the registry that decodes a stream by trying its codecs in turn.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/singleton.h"

class Image;
class cStream;

class ImageCodec {
 public:
  virtual ~ImageCodec() = default;
  // Decodes from the stream's current position. On failure the image is empty.
  virtual bool Load(Image* out, cStream& in) = 0;
  virtual bool Save(const Image* image, cStream& out) = 0;
};

class TgaCodec : public ImageCodec {
 public:
  // Fails with an empty image when the header or the pixel data it announces is not all
  // in the stream, or when a side exceeds ImageSizeLimit(). An unsupported pixel depth
  // decodes to an empty image and succeeds.
  bool Load(Image* out, cStream& in) override;
  // Uncompressed, top-down rows; 8-bit images with a grey colour map.
  bool Save(const Image* image, cStream& out) override;
};

class JpegCodec : public ImageCodec {
 public:
  // Takes streams that start with a start-of-image marker (FF D8 FF). Colour files give
  // 24-bit images, greyscale files 8-bit ones. A stream that ends early is finished as
  // if it had ended there; a damaged one fails.
  bool Load(Image* out, cStream& in) override;
  // Writes nothing.
  bool Save(const Image* image, cStream& out) override;
};

class ImageCodecs : public Singletone<ImageCodecs> {
 public:
  ImageCodecs();
  ~ImageCodecs() override;

  // Tries the codecs from the last registered to the first (JPEG, then TGA), each from
  // the stream's position at the call.
  bool Load(Image* out, cStream& in);
  // Appends the codec (owned) and enters it under the lower-case extension.
  void Register(const std::string& extension, ImageCodec* codec);

  std::map<std::string, ImageCodec*> extensions;
  std::vector<std::unique_ptr<ImageCodec>> codecs;
};

// The largest side a decoder accepts: the device's maximum texture size once a device
// exists, otherwise kDefaultImageSizeLimit.
constexpr unsigned kDefaultImageSizeLimit = 4096;
unsigned ImageSizeLimit();
// Fixes the limit (tests); 0 goes back to the device's maximum.
void SetImageSizeLimit(unsigned side);
