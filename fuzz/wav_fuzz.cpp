// The WAV decoder, through the sound resource as the game loads and plays it: the same
// path as the Ogg Vorbis target (the Ogg probe comes first, as in the game), steered by
// its seeds and dictionary towards RIFF data.
#include "fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzSound(data, size);
  return 0;
}
