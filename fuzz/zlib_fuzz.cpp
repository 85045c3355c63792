// The "Zlib" archiver's decompression, as a packed pack entry is read: the bytes are the
// blob (u32 unpacked size, zlib stream). What comes out is read in full, must have the
// size the header gave, and must survive being packed and unpacked again.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/archiver.h"
#include "engine/core/memory_stream.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cArchiver* archiver = Singletone<cArchiver>::Instance();
  std::unique_ptr<cMemoryStream> in(fuzz::NewMemoryStream(data, size));
  cMemoryStream out;
  if (!archiver->Decompress(*in, out, "Zlib")) {
    if (out.GetSize() != 0) std::abort();  // a failed unpack appends nothing
    return 0;
  }
  uint32_t header = 0;
  std::memcpy(&header, data, 4);  // success implies the 4 header bytes were there
  if (out.GetSize() != header) std::abort();
  fuzz::Touch(out.buffer, out.size);

  cMemoryStream packed, again;
  std::string method;
  archiver->Compress(out, packed, kArchiveDefaultMethod, method);
  if (method != "Zlib" || !archiver->Decompress(packed, again, method)) std::abort();
  if (again.GetSize() != out.GetSize() || (out.size && std::memcmp(again.buffer, out.buffer, out.size) != 0))
    std::abort();
  return 0;
}
