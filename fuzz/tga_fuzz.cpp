// The TGA decoder, through the "texture" kind as the game loads and prepares a picture:
// the same path as the JPEG target, steered by its seeds and dictionary towards TGA files
// of every type, depth and row order.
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
