// The "sound" resource kind (extensions "wav" and "ogg"): its payload is the decoder
// that every channel playing the resource shares.
#pragma once

#include <string>

#include "engine/core/resource.h"
#include "engine/core/sound/sound_decoder.h"

class cSoundResource : public cResourceOfKind<kSoundKind> {
 public:
  static constexpr uint32_t kCompressibleBelow = 500000;

  cSoundResource(const std::string& name, const ResourceSource& source);
  ~cSoundResource() override;

  // Packed data are unpacked into memory; anything else is streamed from its file or
  // pack as it plays.
  bool Load() override;
  bool Unload() override;
  // Only sounds below 500000 bytes may be compressed in a pack.
  bool IsCompressible() override;

  // Null while not loaded, or when no decoder accepted the data.
  cSoundDecoder* GetDecoder() const { return m_decoder; }

  static cResource* Create(const std::string& name, const ResourceSource& source);

 private:
  cSoundDecoder* m_decoder = nullptr;
};

class cResourceManager;

// The decoder of a loaded sound resource; null for anything else.
cSoundDecoder* DecoderOfSound(cResource* resource);

// Adds the decoder factories, Ogg Vorbis first, then WAV.
void RegisterSoundDecoders();
// The "sound" type with the extensions "wav" and "ogg", and the decoder factories.
void RegisterSoundResourceKind(cResourceManager& manager);
