// Sound decoders: turn the bytes of a sound resource into 16-bit PCM on request. One
// decoder serves every channel that plays its resource; each channel passes its own read
// state, and the decoder seeks to the state's position before every read.
#pragma once

#include <cstdint>

#include "platform/dsound.h"

class cStream;

// A channel's place in a decoder's data.
struct SoundReadState {
  bool at_end = false;   // a read reached the end of non-looping data (or looping data held none)
  bool loop = false;     // a read that reaches the end goes on from the start
  int64_t position = 0;  // private to the decoder: bytes into the WAV window, frames for Ogg
};

class cSoundDecoder {
 public:
  virtual bool IsBusy() { return false; }
  virtual float GetDuration() = 0;
  virtual float GetPosition() = 0;
  virtual uint32_t GetLength() = 0;  // bytes of PCM in the whole data
  virtual const WAVEFORMATEX* GetFormat() = 0;
  virtual ~cSoundDecoder() = default;
  void Rewind(SoundReadState& state) const {
    state.at_end = false;
    state.position = m_data_start;
  }
  virtual void SeekSource(uint32_t offset) = 0;
  // Fills up to `bytes` bytes from the state's position and moves the state on. Never loops
  // for ever: a looping state whose pass from the data start yields nothing ends at its end.
  virtual uint32_t Read(SoundReadState& state, void* destination, uint32_t bytes) = 0;

 protected:
  int64_t m_data_start = 0;
};

// A factory returns a decoder that owns the stream, or null (the stream stays the caller's).
using SoundDecoderFactory = cSoundDecoder* (*)(cStream* stream);

// Adds a factory once; OpenSoundDecoder tries them in the order added.
void AddSoundDecoderFactory(SoundDecoderFactory factory);
// Tries every factory, rewinding the stream between attempts. Null, with the stream
// deleted, when none accepts it.
cSoundDecoder* OpenSoundDecoder(cStream* stream);

cSoundDecoder* OpenWavDecoder(cStream* stream);
cSoundDecoder* OpenOggDecoder(cStream* stream);
