// Ogg Vorbis encoding of interleaved samples, for the content builder and the tests'
// fixtures (links libvorbisenc).
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace formats {

// `sample(frame, channel)` gives a sample in -1..1. Links of a chained file need serial
// numbers of their own. Empty when the encoder refuses the format.
template <typename Sample>
std::string EncodeOgg(size_t frames, int channels, long rate, float quality, int serial, Sample sample) {
  std::string out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Nothing but vi has been set up when this fails, so it is the one structure cleared before the
  // empty string goes back.
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_page page;
  ogg_packet packet;
  auto write_page = [&] {
    // header and body point into memory owned by the stream state, so the bytes are copied out
    // before the next page is asked for.
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
  };
  {
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    // Flushing closes the page after the three headers, because Vorbis in Ogg requires the first
    // audio packet to start on a fresh page.
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &page)) write_page();
  }
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) write_page();
      }
    }
  };
  // Samples go in by slices: 10000 frames are submitted as 4096, 4096 and 1808, with blocks
  // drained after each to keep the encoder's buffer small.
  constexpr size_t kChunk = 4096;
  for (size_t at = 0; at < frames; at += kChunk) {
    const size_t n = std::min(kChunk, frames - at);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) buffer[c][i] = static_cast<float>(sample(at + i, c));
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // A count of zero marks the end of the stream. The encoder then releases the samples it still
  // holds and flags the last packet, so drain must run once more.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page)) write_page();
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace formats
