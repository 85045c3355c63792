/*
 * Keeps the codec registry and the side limit for decoders; a limit fixed by SetImageSizeLimit
 * goes before the device's own.
 */
#include "engine/render/image_codecs.h"

#include <algorithm>

#include "engine/core/stream.h"
#include "engine/core/text.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"

namespace {
unsigned g_size_limit = 0;
}  // namespace

unsigned ImageSizeLimit() {
  if (g_size_limit) return g_size_limit;
  // Nothing larger could become a texture of the device in use.
  RenderSystem* system = Renderer();
  const unsigned device = system ? system->MaxTextureSide() : 0;
  return device ? device : kDefaultImageSizeLimit;
}

void SetImageSizeLimit(unsigned side) { g_size_limit = side; }

ImageCodecs::ImageCodecs() {
  Register("tga", new TgaCodec());
  Register("jpg", new JpegCodec());
}

ImageCodecs::~ImageCodecs() = default;

void ImageCodecs::Register(const std::string& extension, ImageCodec* codec) {
  if (!codec) return;
  bool known = std::any_of(codecs.begin(), codecs.end(), [codec](const auto& c) { return c.get() == codec; });
  // Registering one codec under a second extension adds no second owner, which would delete it
  // twice.
  if (!known) codecs.emplace_back(codec);
  extensions[ToLower(extension)] = codec;
}

bool ImageCodecs::Load(Image* out, cStream& in) {
  // TGA has no leading signature, so the JPEG codec, which checks for one, goes first.
  for (auto it = codecs.rbegin(); it != codecs.rend(); ++it) {
    const uint32_t position = in.Seek(0, kSeekCurrent);
    if ((*it)->Load(out, in)) return true;
    // A failed codec may have consumed bytes; the next must start where it did.
    in.Seek(static_cast<int32_t>(position), kSeekBegin);
  }
  return false;
}
