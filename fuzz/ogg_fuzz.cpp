// The Ogg Vorbis decoder over the engine's stream callbacks, through the sound resource
// as the game loads and plays it.
#include "fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzSound(data, size);
  return 0;
}
