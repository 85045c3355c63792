// The JPEG decoder over the engine's stream source, through the "texture" kind as the game
// loads and prepares a picture (the TGA target shares the path).
#include "fuzz/texture_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGraphicsResourceKinds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzTexture(data, size);
  return 0;
}
