// JPEG decoding through libjpeg's 6b interface. The library reports fatal errors through
// a callback that must not return; ours leaves the decode with longjmp, so nothing in the
// frames between setjmp and the library holds a destructor (no C++ objects live there and
// no exception ever crosses the library's C frames).
#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "engine/core/log.h"
#include "engine/core/stream.h"
#include "engine/render/image.h"
#include "engine/render/image_codecs.h"

namespace {
constexpr size_t kSourceBufferSize = 4096;

struct JpegStreamSource {
  jpeg_source_mgr pub;
  cStream* stream;
  JOCTET* buffer;
  boolean start_of_file;
  bool ended;  // the stream gave nothing more; the buffer holds the inserted end marker
};

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

JpegStreamSource* SourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<JpegStreamSource*>(cinfo->src); }

void InitSource(j_decompress_ptr cinfo) { SourceOf(cinfo)->start_of_file = TRUE; }

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  JpegStreamSource* src = SourceOf(cinfo);
  size_t n = src->stream->Read(src->buffer, kSourceBufferSize);
  if (n == 0) {
    // A stream that ends early is finished as if its end-of-image marker were there.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
    src->ended = true;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->start_of_file = FALSE;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  JpegStreamSource* src = SourceOf(cinfo);
  size_t n = static_cast<size_t>(count);
  while (n > src->pub.bytes_in_buffer) {
    n -= src->pub.bytes_in_buffer;
    FillInputBuffer(cinfo);
    // Past the end there is only the inserted marker, which must stay to be read.
    if (src->ended) return;
  }
  src->pub.next_input_byte += n;
  src->pub.bytes_in_buffer -= n;
}

void TermSource(j_decompress_ptr) {}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void OutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  LOG_WARNING("JPEG decoder: %s", text);
}

// Only trivially destructible objects live in this frame (see the file comment).
bool Decode(Image* out, cStream& in) {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);

  auto* src = static_cast<JpegStreamSource*>(
      (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(JpegStreamSource)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, kSourceBufferSize));
  src->stream = &in;
  src->start_of_file = TRUE;
  src->ended = false;
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInputBuffer;
  src->pub.skip_input_data = SkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo.src = &src->pub;

  jpeg_read_header(&cinfo, TRUE);
  const unsigned limit = ImageSizeLimit();
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > limit || cinfo.image_height > limit) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // Colour files come out as RGB and greyscale ones as one channel; anything else (CMYK)
  // has no meaning for an image.
  if (cinfo.output_components != 1 && cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Every scan line is read into it (a failure leaves through the error handler).
  out->AllocateForOverwrite(cinfo.output_width, cinfo.output_height,
                            8 * static_cast<unsigned>(cinfo.output_components));
  const size_t row_bytes = out->RowBytes();
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->pixels.data() + static_cast<size_t>(cinfo.output_scanline) * row_bytes;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}
}  // namespace

bool JpegCodec::Load(Image* out, cStream& in) {
  const uint32_t start = in.Seek(0, kSeekCurrent);
  uint8_t magic[4] = {};
  const uint32_t got = in.Read(magic, sizeof(magic));
  in.Seek(static_cast<int32_t>(start), kSeekBegin);
  // The start-of-image marker and the first marker's lead byte; JFIF and Exif files alike.
  if (got < 3 || magic[0] != 0xFF || magic[1] != 0xD8 || magic[2] != 0xFF) return false;
  if (!Decode(out, in)) {
    out->Allocate(0, 0, 0);
    return false;
  }
  out->FlipVertical();  // scan lines arrive top row first
  return true;
}

bool JpegCodec::Save(const Image*, cStream&) { return true; }
