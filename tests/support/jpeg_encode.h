// Test-only JPEG encoding with libjpeg's compressor, into memory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace test_support {

struct JpegEncodeOptions {
  int quality = 95;
  bool exif = false;  // an APP1 "Exif" marker first, and no JFIF marker
};

// pixels: width x height x components bytes (1 = grey, 3 = RGB), top row first.
inline std::string EncodeJpeg(unsigned width, unsigned height, int components, const std::vector<unsigned char>& pixels,
                              const JpegEncodeOptions& options = {}) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // The standard handler ends the process on a fatal libjpeg error, so no error result comes back
  // to the caller. It has to be in place before the compressor is created.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself and leaves it to the caller to free.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space set above and overwrite quality and the JFIF
  // flag, so both are set afterwards.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (options.exif) cinfo.write_JFIF_header = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg accepts extra markers only between the start of compression and the first scanline.
  if (options.exif) {
    static const unsigned char kExif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, kExif, sizeof(kExif));
  }
  std::vector<unsigned char> row;
  while (cinfo.next_scanline < cinfo.image_height) {
    const size_t stride = static_cast<size_t>(width) * components;
    // With width 2 and 3 components the stride is 6, so row 1 copies bytes 6 to 11.
    row.assign(pixels.begin() + cinfo.next_scanline * stride, pixels.begin() + (cinfo.next_scanline + 1) * stride);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The size is final only after jpeg_finish_compress.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace test_support
