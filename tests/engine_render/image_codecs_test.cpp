/*
 * Checks that pictures held in memory decode to the right Image bytes, and that TGA pictures
 * survive saving and loading. Sources are described top row first, encoded, wrapped in a stream
 * and decoded; the result is compared with the same pixels laid out bottom row first. TGA results
 * must match exactly, while lossy JPEG results only have to lie within a tolerance. Damaged, cut
 * off or oversized input is built by hand-editing headers and bodies, and where a load is refused
 * the target image must end up empty. The size limit is global state, so the tests that set it
 * have to put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/render/image.h"
#include "engine/render/image_codecs.h"
#include "tests/support/jpeg_encode.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/tga.h"

namespace {
using Bytes = std::vector<uint8_t>;
using formats::Rgba;

// Goes through the stream constructor of Image, which returns no success flag: a failed decode
// shows only in the image's contents.
Image Decode(const std::string& bytes) {
  test_support::BytesStream m(bytes);
  return Image(m);
}

// A 3 x 2 picture with a run (for repeat packets) and distinct pixels (for literal ones);
// the top row differs from the bottom row, so row order shows.
const std::vector<Rgba> kPicture = {
    {255, 0, 0, 255}, {255, 0, 0, 255},  {255, 0, 0, 255},  // top
    {0, 128, 64, 0},  {8, 16, 248, 200}, {40, 80, 120, 100},
};
// kPicture must hold exactly kW x kH entries, because it is indexed by row x width + column.
constexpr unsigned kW = 3, kH = 2;

// What a decoder must deliver: rows bottom first, bytes R, G, B (, A).
Bytes ExpectedOf(const std::vector<Rgba>& picture, unsigned w, unsigned h, unsigned depth) {
  Bytes out;
  // The test comes before the decrement, so an unsigned r visits h - 1 down to 0 and stops there.
  // With h = 2 the rows are 1, then 0.
  for (unsigned r = h; r-- > 0;) {
    for (unsigned x = 0; x < w; ++x) {
      const Rgba& p = picture[r * w + x];
      switch (depth) {
        // One byte per pixel is left, and the comparison expects it to be the red one.
        case 8: out.push_back(p.r); break;
        case 16:
          // A 16-bit file keeps five bits per colour and one of alpha, but is delivered as four
          // bytes. {8, 16, 248, 200} comes out as 8, 16, 248, 255, while an alpha of 100 becomes
          // 0.
          out.insert(out.end(), {static_cast<uint8_t>(p.r & 0xF8), static_cast<uint8_t>(p.g & 0xF8),
                                 static_cast<uint8_t>(p.b & 0xF8), static_cast<uint8_t>(p.a >= 128 ? 255 : 0)});
          break;
        case 24: out.insert(out.end(), {p.r, p.g, p.b}); break;
        default: out.insert(out.end(), {p.r, p.g, p.b, p.a}); break;
      }
    }
  }
  return out;
}

Bytes Expected(unsigned depth) { return ExpectedOf(kPicture, kW, kH, depth); }

// Builds the 18-byte TGA header with sizes stored low byte first: a width of 300 would be 0x2C,
// 0x01. Bytes not set here stay zero, which means no ID field and no colour map. Bit 0x20 of the
// descriptor marks rows stored top first.
std::string Header(unsigned type, unsigned w, unsigned h, unsigned depth, unsigned descriptor = 0) {
  std::string s(18, '\0');
  s[2] = static_cast<char>(type);
  s[12] = static_cast<char>(w & 0xFF);
  s[13] = static_cast<char>(w >> 8);
  s[14] = static_cast<char>(h & 0xFF);
  s[15] = static_cast<char>(h >> 8);
  s[16] = static_cast<char>(depth);
  s[17] = static_cast<char>(descriptor);
  return s;
}

// Sets the limit for one scope. The destructor also runs when a failed ASSERT leaves the test
// early, so the limit cannot leak into later tests.
class SizeLimit {
 public:
  explicit SizeLimit(unsigned side) { SetImageSizeLimit(side); }
  ~SizeLimit() { SetImageSizeLimit(0); }
};
}  // namespace

struct TgaCase {
  unsigned depth;
  bool rle;
  bool top_down;
  bool colour_map;
};

class TgaDecode : public ::testing::TestWithParam<TgaCase> {};

TEST_P(TgaDecode, GivesRowsBottomFirstInRgbaOrder) {
  const TgaCase& c = GetParam();
  Image img = Decode(formats::EncodeTga(kW, kH, kPicture, {c.depth, c.rle, c.top_down, c.colour_map}));
  EXPECT_EQ(img.width, kW);
  EXPECT_EQ(img.height, kH);
  // 16-bit files are widened on loading; the other depths keep their own.
  EXPECT_EQ(img.bits, c.depth == 16 ? 32u : c.depth);
  EXPECT_EQ(img.pixels, Expected(c.depth));
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, TgaDecode,
                         ::testing::Values(TgaCase{8, false, false, false}, TgaCase{8, true, true, false},
                                           TgaCase{8, false, true, true}, TgaCase{8, true, false, true},
                                           TgaCase{16, false, false, false}, TgaCase{16, true, true, false},
                                           TgaCase{24, false, false, false}, TgaCase{24, false, true, false},
                                           TgaCase{24, true, false, false}, TgaCase{24, true, true, false},
                                           TgaCase{32, false, false, false}, TgaCase{32, false, true, false},
                                           TgaCase{32, true, false, false}, TgaCase{32, true, true, false}),
                         [](const auto& info) {
                           const TgaCase& c = info.param;
                           // The test framework needs names that are unique and made of letters,
                           // digits and underscores. {16, true, true, false} gives
                           // Depth16_Rle_TopDown.
                           return "Depth" + std::to_string(c.depth) + (c.rle ? "_Rle" : "_Raw") +
                                  (c.top_down ? "_TopDown" : "_BottomUp") + (c.colour_map ? "_ColourMap" : "");
                         });

TEST(TgaDecodeBytes, PicturesAreWholeOverMemoryEarlierPicturesLeft) {
  // The decoders take their memory unzeroed, and it may hold what the last picture left
  // there: every byte must be the file's. Rows of runs and of distinct pixels.
  constexpr unsigned w = 32, h = 32;
  std::vector<Rgba> picture(w * h);
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) {
      // Rows 0 to 3, 8 to 11 and so on begin with 20 equal pixels followed by 12 distinct ones, so
      // a single row needs both kinds of packet.
      const bool run = (y / 4) % 2 == 0 && x < 20;
      picture[y * w + x] = run ? Rgba{static_cast<uint8_t>(y), 9, 200, 128}
                               : Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y),
                                      static_cast<uint8_t>(x + y)};
    }
  }
  for (const TgaCase& c :
       {TgaCase{24, false, false, false}, TgaCase{24, true, false, false}, TgaCase{32, true, false, false},
        TgaCase{32, false, true, false}, TgaCase{16, true, true, false}, TgaCase{8, true, false, false}}) {
    const unsigned bits = c.depth == 16 ? 32 : c.depth;
    {
      // The inner scope frees this image before the decode, and it has the decoded picture's size,
      // so the heap is likely to hand the same block back. A byte the decoder missed would then
      // show as 0x77.
      Image dirty;
      dirty.AllocateForOverwrite(w, h, bits);
      std::fill(dirty.pixels.begin(), dirty.pixels.end(), uint8_t{0x77});
    }
    const Image img = Decode(formats::EncodeTga(w, h, picture, {c.depth, c.rle, c.top_down, c.colour_map}));
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of bytes.
    EXPECT_TRUE(img.pixels == ExpectedOf(picture, w, h, c.depth))
        << c.depth << " bits" << (c.rle ? ", RLE" : "") << (c.top_down ? ", top-down" : "");
  }
}

TEST(TgaDecodeBytes, RepeatAndLiteralPackets) {
  for (int descriptor : {0, 32}) {
    SCOPED_TRACE(descriptor ? "top down" : "bottom up");
    // The top bit of a packet's first byte means repeat, and the low seven bits hold the count
    // less one: 0x82 is three copies, 0x01 is two literal pixels. Colours are stored blue first,
    // so 01 02 03 becomes 3, 2, 1. With a single row, both row orders must give the same bytes.
    std::string file = Header(10, 5, 1, 24, descriptor);
    file += std::string("\x82\x01\x02\x03", 4);              // one pixel, three times
    file += std::string("\x01\x04\x05\x06\x07\x08\x09", 7);  // two pixels as they are
    EXPECT_EQ(Decode(file).pixels, (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7}));
    file = Header(10, 3, 1, 32, descriptor);
    file += std::string("\x81\x01\x02\x03\x04", 5);
    // The length is passed explicitly because this packet begins with a zero byte, which would
    // otherwise end the string at once.
    file += std::string("\x00\x05\x06\x07\x08", 5);
    EXPECT_EQ(Decode(file).pixels, (Bytes{3, 2, 1, 4, 3, 2, 1, 4, 7, 6, 5, 8}));
  }
}

TEST(TgaDecodeBytes, RepeatPacketIsCutAtTheImageEnd) {
  std::string file = Header(10, 2, 1, 8);
  // 0xFF stands for 127 + 1 copies. The surplus is dropped and the load still counts as good.
  file += std::string("\xFF\x2A", 2);  // 128 copies announced, two fit
  EXPECT_EQ(Decode(file).pixels, (Bytes{42, 42}));
}

TEST(TgaDecodeBytes, SixteenBitAlphaComesFromBitFifteen) {
  std::string file = Header(2, 2, 1, 16);
  // Low byte first, these are 0x8000 and 0x7FFF. The first has only the alpha bit, giving 0, 0, 0,
  // 255; the second has 31 in each colour, and 31 x 8 = 248, with alpha 0.
  file += std::string("\x00\x80\xFF\x7F", 4);
  EXPECT_EQ(Decode(file).pixels, (Bytes{0, 0, 0, 255, 248, 248, 248, 0}));
}

TEST(TgaDecodeBytes, SkipsIdFieldAndColourMapAndStartsAtTheStreamPosition) {
  std::string file = Header(1, 1, 1, 8);
  file[0] = 3;       // ID length
  file[5] = 2;       // two colour map entries ...
  file[7] = 24;      // ... of 24 bits
  file += "abc";     // ID
  file += "RGBrgb";  // colour map, never applied
  file += "\x05";    // the index
  // The six bytes of prefix check that the decoder counts from the stream's position and not from
  // its start. After the header it must pass 3 ID bytes and 2 x 3 colour map bytes to reach the
  // index.
  test_support::BytesStream m("prefix" + file);
  m.Seek(6, kSeekBegin);
  Image img;
  ASSERT_TRUE(ImageCodecs::Instance()->Load(&img, m));
  EXPECT_EQ(img.bits, 8u);
  EXPECT_EQ(img.pixels, Bytes{5});
}

TEST(TgaDecodeBytes, UnsupportedDepthGivesAnEmptyImage) {
  // The body holds 2 x 2 x 2 = 8 bytes, enough for two bytes a pixel, so the depth alone is the
  // reason for the empty result.
  std::string file = Header(2, 2, 2, 15) + std::string(8, 'x');
  test_support::BytesStream m(file);
  Image img;
  img.Allocate(1, 1, 8);
  // An unsupported depth still reports success, unlike the damaged files below, so callers have to
  // look at the pixels as well.
  EXPECT_TRUE(TgaCodec().Load(&img, m));
  EXPECT_TRUE(img.pixels.empty());
}

// A file of no pixels (0 wide, rows given) loads as an empty picture, plain or packed, of
// every depth: nothing is read, converted or pointed into.
TEST(TgaDecodeBytes, NoPixelsGiveAnEmptyImage) {
  for (unsigned type : {2u, 10u})
    for (unsigned depth : {8u, 16u, 24u, 32u}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " depth " << depth);
      for (int top_down : {0, 1}) {
        // The stream ends right after the header, and that must not count as a body cut short when
        // the width is 0.
        test_support::BytesStream m(Header(type, 0, 11, depth, top_down ? 0x20 : 0));
        Image img;
        EXPECT_TRUE(TgaCodec().Load(&img, m));
        EXPECT_TRUE(img.pixels.empty());
      }
    }
}

// One damaged file; what also becomes the test's name.
struct BadTga {
  const char* what;
  std::string bytes;
};

class TgaRejects : public ::testing::TestWithParam<BadTga> {};

TEST_P(TgaRejects, WithAnEmptyImage) {
  // Small enough for the 65-pixel-wide case to be refused for its size alone, as its body is
  // complete.
  SizeLimit limit(64);
  test_support::BytesStream m(GetParam().bytes);
  Image img;
  // Starts with pixels in place, so an empty image afterwards proves that the failed load cleared
  // it.
  img.Allocate(2, 2, 24);
  EXPECT_FALSE(TgaCodec().Load(&img, m));
  EXPECT_TRUE(img.pixels.empty());
  EXPECT_EQ(img.width, 0u);
  // The load may have moved the stream, so it is rewound before the remaining codecs get their
  // chance through the constructor.
  m.Seek(0, kSeekBegin);
  EXPECT_TRUE(Image(m).pixels.empty()) << "no codec takes it";
}

// Each file breaks one promise of its header. A 4 x 4 picture of 24 bits needs 48 bytes and gets
// 47 in one case. The 64 x 64 case has 40 bytes, at most eight repeat packets of five bytes, which
// is 8 x 128 = 1024 of the 4096 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, TgaRejects,
    ::testing::Values(BadTga{"empty", ""}, BadTga{"short header", Header(2, 4, 4, 24).substr(0, 17)},
                      BadTga{"header only", Header(2, 4, 4, 24)},
                      BadTga{"body one byte short", Header(2, 4, 4, 24) + std::string(47, 'x')},
                      BadTga{"id field past the end",
                             [] {
                               std::string s = Header(2, 1, 1, 24) + "abc";
                               // Announces 100 ID bytes where only three follow.
                               s[0] = 100;
                               return s;
                             }()},
                      BadTga{"colour map past the end",
                             [] {
                               std::string s = Header(1, 1, 1, 8) + "x";
                               // Bytes 5 and 6 give 255 entries of 24 bits, 765 bytes in all,
                               // while a single byte follows the header.
                               s[5] = '\xFF';
                               s[6] = '\x00';
                               s[7] = 24;
                               return s;
                             }()},
                      BadTga{"rle data runs out", Header(10, 4, 4, 24) + std::string("\x8F\x01\x02", 3)},
                      BadTga{"rle literal runs out", Header(10, 2, 1, 24) + std::string("\x01\x01\x02\x03\x04", 5)},
                      BadTga{"rle claims far more than its bytes", Header(10, 64, 64, 32) + std::string(40, '\xFF')},
                      BadTga{"wider than the device allows", Header(2, 65, 1, 8) + std::string(65, 'x')},
                      BadTga{"taller than the device allows", Header(2, 1, 65535, 8) + std::string(100, 'x')}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n) {
        // Spaces are not allowed in test names, so "short header" turns into short_header. The
        // cast matters because isalnum is undefined for negative values.
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

TEST(TgaEncode, SaveThenLoadKeepsThePixels) {
  for (unsigned bits : {8u, 24u, 32u}) {
    Image img;
    img.Allocate(3, 2, bits);
    // The multiplication wraps at 256, so neighbouring bytes differ: number 7 is 259 - 256 = 3. A
    // swapped channel or row would show.
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>(i * 37);
    cMemoryStream m;
    ASSERT_TRUE(TgaCodec().Save(&img, m));
    // Saving leaves the position behind the written bytes, so loading needs a rewind.
    m.Seek(0, kSeekBegin);
    Image back(m);
    EXPECT_EQ(back.bits, bits);
    EXPECT_EQ(back.pixels, img.pixels) << bits << " bits";
  }
  Image empty;
  cMemoryStream m;
  // An image without pixels is refused, not written as a bare header.
  EXPECT_FALSE(TgaCodec().Save(&empty, m));
}

namespace {
// 16 x 16: red grows to the right, green grows downwards, blue is flat.
std::vector<unsigned char> Gradient(int components) {
  std::vector<unsigned char> px;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (components == 1) {
        // The largest value is 15 x 16 = 240, so nothing wraps and the slope stays smooth, which
        // keeps JPEG losses small.
        px.push_back(static_cast<unsigned char>(y * 16));
      } else {
        px.insert(px.end(), {static_cast<unsigned char>(x * 16), static_cast<unsigned char>(y * 16), 96});
      }
    }
  }
  return px;
}

// Every byte within tolerance of the top-down source, with the image's rows bottom-up.
void ExpectClose(const Image& img, const std::vector<unsigned char>& source, int components, int tolerance) {
  ASSERT_EQ(img.width, 16u);
  ASSERT_EQ(img.height, 16u);
  ASSERT_EQ(img.bits, 8u * components);
  // Only the largest difference is kept, so a bad decode gives one failure instead of hundreds.
  int worst = 0;
  for (int y = 0; y < 16; ++y) {
    for (int i = 0; i < 16 * components; ++i) {
      // Source row 0 is compared with image row 15, the last one stored, because the image runs
      // bottom up.
      int got = img.pixels[(15 - y) * 16 * components + i];
      worst = std::max(worst, std::abs(got - source[y * 16 * components + i]));
    }
  }
  EXPECT_LE(worst, tolerance);
}
}  // namespace

TEST(JpegDecode, ColourFileGivesTwentyFourBitsBottomRowFirst) {
  auto px = Gradient(3);
  Image img = Decode(test_support::EncodeJpeg(16, 16, 3, px));
  ExpectClose(img, px, 3, 12);
}

TEST(JpegDecode, GreyscaleFileGivesEightBits) {
  auto px = Gradient(1);
  Image img = Decode(test_support::EncodeJpeg(16, 16, 1, px));
  ExpectClose(img, px, 1, 8);
}

TEST(JpegDecode, ExifFileIsDecodedAsJpeg) {
  auto px = Gradient(3);
  std::string file = test_support::EncodeJpeg(16, 16, 3, px, {95, true});
  // An Exif file has the marker FF E1 straight after the two start bytes. This makes sure that the
  // encoder really wrote one before the decoder is judged.
  ASSERT_EQ(static_cast<uint8_t>(file[3]), 0xE1);
  Image img;
  test_support::BytesStream m(file);
  EXPECT_TRUE(JpegCodec().Load(&img, m));
  ExpectClose(img, px, 3, 12);
}

TEST(JpegDecode, TruncatedFileEndsAtTheInsertedMarker) {
  auto px = Gradient(3);
  std::string file = test_support::EncodeJpeg(16, 16, 3, px);
  // Cut halfway through the entropy-coded data after the start-of-scan marker.
  size_t sos = file.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  // Keeps all headers and half of what follows the scan marker. The load still succeeds at full
  // size; what the lost part looks like is left unchecked.
  test_support::BytesStream m(file.substr(0, sos + (file.size() - sos) / 2));
  Image img;
  EXPECT_TRUE(JpegCodec().Load(&img, m));
  EXPECT_EQ(img.width, 16u);
  EXPECT_EQ(img.pixels.size(), 16u * 16 * 3);
}

TEST(JpegDecode, OtherStreamsAreLeftToTheTgaCodec) {
  test_support::BytesStream m(formats::EncodeTga(kW, kH, kPicture, {24}));
  Image img;
  // Refusing a foreign stream must leave its position alone, or the next codec would start reading
  // in the middle of the header.
  EXPECT_FALSE(JpegCodec().Load(&img, m));
  EXPECT_EQ(m.Seek(0, kSeekCurrent), 0u) << "the stream is where it was";
  EXPECT_TRUE(ImageCodecs::Instance()->Load(&img, m));
  EXPECT_EQ(img.pixels, Expected(24));
}

TEST(JpegDecode, DamagedFileFailsCleanly) {
  std::string file = test_support::EncodeJpeg(16, 16, 3, Gradient(3));
  // A sample precision of 3 bits: the library's fatal error comes back through our handler.
  size_t sof = file.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  std::string damaged = file;
  // The marker and the segment length take two bytes each, so the precision byte sits at offset 4.
  damaged[sof + 4] = 3;
  test_support::BytesStream m(damaged);
  Image img;
  // Gives the failed load something to clear.
  img.Allocate(4, 4, 8);
  EXPECT_FALSE(JpegCodec().Load(&img, m));
  EXPECT_TRUE(img.pixels.empty());
}

TEST(JpegDecode, OversizedHeaderFailsBeforeAllocating) {
  std::string file = test_support::EncodeJpeg(16, 16, 3, Gradient(3));
  size_t sof = file.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // Height and width of the frame header: 60000 x 60000.
  file[sof + 5] = static_cast<char>(0xEA);
  // Sizes are stored high byte first here: 0xEA60 is 60000, with the height at offsets 5 and 6 and
  // the width at 7 and 8. At three bytes a pixel that would be 10.8 billion bytes, more than 32
  // bits can count.
  file[sof + 6] = 0x60;
  file[sof + 7] = static_cast<char>(0xEA);
  file[sof + 8] = 0x60;
  test_support::BytesStream m(file);
  Image img;
  EXPECT_FALSE(JpegCodec().Load(&img, m));
  EXPECT_TRUE(img.pixels.empty());
}
