// The resource kinds of the engine core, registered as at start-up, and "using" a
// resource as its users do: a reference loads it, its whole payload is read, and the last
// reference unloads it.
#pragma once

#include <cstdlib>

#include "engine/core/level_resource.h"
#include "engine/core/resource_manager.h"
#include "engine/core/sound/sound_resource.h"
#include "fuzz/sound_fuzz.h"
#include "fuzz/xml_walk.h"

namespace fuzz {

// "xml" comes with the manager; "sound" (with its decoders) and "blf" as the sound
// system and the program's start-up register them, before any group is added.
inline void RegisterCoreKinds() {
  RegisterSoundResourceKind(*Singletone<cResourceManager>::Instance());
  RegisterLevelResourceKind();
}

inline void TouchLevel(const LevelResource& level) {
  Touch(level.cells);
  Touch(level.connections);
  for (const auto& lists : {&level.move_lines, &level.links})
    for (const auto& list : *lists) Touch(list);
  Touch(level.tail, sizeof level.tail);
  Touch(level.bytes, sizeof level.bytes);
  Touch(&level.value_a, sizeof level.value_a);
  Touch(&level.value_b, sizeof level.value_b);
}

// At most a few pieces of a sound: the decoders have targets of their own.
inline void TouchSound(cSoundResource& sound) {
  cSoundDecoder* decoder = sound.GetDecoder();
  if (!decoder) return;
  const WAVEFORMATEX* format = decoder->GetFormat();
  Touch(format, sizeof(WAVEFORMATEX) + format->cbSize);
  std::vector<uint8_t> buffer(kChunk);
  SoundReadState state;
  decoder->Rewind(state);
  for (int i = 0; i < 4 && !state.at_end; ++i) Touch(buffer.data(), decoder->Read(state, buffer.data(), kChunk));
}

inline bool IsCoreKind(cResource& resource) {
  return dynamic_cast<cDataResource*>(&resource) || dynamic_cast<cXmlResource*>(&resource) ||
         dynamic_cast<cSoundResource*>(&resource) || dynamic_cast<LevelResource*>(&resource);
}

inline void UseResource(cResource& resource) {
  Touch(resource.Name());
  Touch(std::string(resource.GetTypeName()));
  resource.AddRef();
  if (auto* data = dynamic_cast<cDataResource*>(&resource)) {
    Touch(data->Stream().buffer, data->Stream().size);
  } else if (auto* xml = dynamic_cast<cXmlResource*>(&resource)) {
    CheckTree(xml->Document().root);
  } else if (auto* sound = dynamic_cast<cSoundResource*>(&resource)) {
    TouchSound(*sound);
  } else if (auto* level = dynamic_cast<LevelResource*>(&resource)) {
    TouchLevel(*level);
  }
  resource.Release();
  if (resource.GetRefCount() != 0) std::abort();
}

}  // namespace fuzz
