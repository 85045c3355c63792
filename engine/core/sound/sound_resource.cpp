/*
 * Connects sound files to the resource system: a loaded resource holds one decoder, chosen by the
 * registered factories. Load prepares a seekable stream and hands it to OpenSoundDecoder; Unload
 * deletes the decoder.
 */
#include "engine/core/sound/sound_resource.h"

#include "engine/core/log.h"
#include "engine/core/memory_stream.h"
#include "engine/core/resource_manager.h"
#include "engine/core/sub_stream.h"

void RegisterSoundDecoders() {
  // The order decides which decoder is tried first. Registering again changes nothing, since
  // duplicates are skipped.
  AddSoundDecoderFactory(OpenOggDecoder);
  AddSoundDecoderFactory(OpenWavDecoder);
}

cSoundDecoder* DecoderOfSound(cResource* resource) {
  // The cast also yields null for a null resource, so callers need no check of their own.
  auto* sound = dynamic_cast<cSoundResource*>(resource);
  return sound ? sound->GetDecoder() : nullptr;
}

void RegisterSoundResourceKind(cResourceManager& manager) {
  manager.RegisterType("sound", &cSoundResource::Create);
  manager.RegisterExtension("wav", "sound");
  manager.RegisterExtension("ogg", "sound");
  RegisterSoundDecoders();
}

cResource* cSoundResource::Create(const std::string& name, const ResourceSource& source) {
  return new cSoundResource(name, source);
}

cSoundResource::cSoundResource(const std::string& name, const ResourceSource& source)
    : cResourceOfKind<kSoundKind>(name, source) {}

cSoundResource::~cSoundResource() { delete m_decoder; }

bool cSoundResource::Load() {
  cStream* stream = nullptr;
  if (m_source.stream && !m_source.method.empty()) {
    auto* memory = new cMemoryStream();
    m_source.ReadInto(*memory);
    stream = memory;
  } else if (SmartPtr<cStream>& source = m_source.OpenStream()) {
    // The decoder deletes its stream, so it gets a wrapper of its own instead of the source's
    // shared stream.
    stream = new cSubStream(source.Get(), 0, source->GetSize());
  }
  // On failure the stream is already deleted, so nothing is left to free here.
  cSoundDecoder* decoder = stream ? OpenSoundDecoder(stream) : nullptr;
  if (decoder != m_decoder) delete m_decoder;
  m_decoder = decoder;
  if (!m_decoder) LOG_WARNING("Sound:%s is not a sound that can be played", GetName());
  return m_decoder != nullptr;
}

bool cSoundResource::Unload() {
  // Channels keep plain pointers to this decoder, so none may still use it at this point.
  delete m_decoder;
  m_decoder = nullptr;
  return true;
}

bool cSoundResource::IsCompressible() { return m_source.GetSize() < kCompressibleBelow; }
