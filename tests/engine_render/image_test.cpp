#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/render/image.h"

namespace {
Image Make(unsigned w, unsigned h, unsigned bits, std::vector<uint8_t> bytes) {
  Image img;
  img.Allocate(w, h, bits);
  img.pixels.assign(bytes.begin(), bytes.end());
  // Exactly as large as the data, so that any read past the last pixel is seen by ASan.
  img.pixels.shrink_to_fit();
  return img;
}

using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(ImageAllocate, KeepsBytesAndEmptiesOnZero) {
  Image img;
  img.Allocate(2, 1, 24);
  EXPECT_EQ(img.pixels.size(), 6u);
  img.pixels[0] = 7;
  img.Allocate(2, 2, 24);
  ASSERT_EQ(img.pixels.size(), 12u);
  EXPECT_EQ(img.pixels[0], 7);
  EXPECT_EQ(img.pixels[11], 0);
  img.Allocate(0, 5, 24);
  EXPECT_TRUE(img.pixels.empty());
  EXPECT_EQ(img.height, 5u);
}

namespace {
// Leaves the memory of a picture of this size written over: the heap may give it to the
// next one as it is (and under the address sanitizer new memory comes filled anyway).
void LeaveWritten(unsigned w, unsigned h, unsigned bits) {
  Image dirty;
  dirty.AllocateForOverwrite(w, h, bits);
  std::fill(dirty.pixels.begin(), dirty.pixels.end(), uint8_t{0xEE});
}

bool AllZero(const Image& img) {
  return std::all_of(img.pixels.begin(), img.pixels.end(), [](uint8_t b) { return b == 0; });
}
}  // namespace

TEST(ImageAllocate, NewBytesAreZeroOverMemoryEarlierPicturesLeft) {
  for (unsigned side : {8u, 16u, 32u}) {
    LeaveWritten(side, side, 32);
    Image img;
    img.Allocate(side, side, 32);
    EXPECT_TRUE(AllZero(img)) << side;
  }
}

TEST(ImageAllocate, ForOverwriteKeepsTheBytesPresent) {
  Image img;
  img.Allocate(2, 1, 8);
  img.pixels[0] = 4;
  img.pixels[1] = 5;
  img.AllocateForOverwrite(3, 1, 8);
  ASSERT_EQ(img.pixels.size(), 3u);
  EXPECT_EQ(img.pixels[0], 4);
  EXPECT_EQ(img.pixels[1], 5);
  EXPECT_EQ(img.width, 3u);
  img.AllocateForOverwrite(0, 0, 8);
  EXPECT_TRUE(img.pixels.empty());
}

TEST(ImageOperations, BytesNoCaseWritesStayZeroOverMemoryEarlierPicturesLeft) {
  Image source;
  source.Allocate(32, 32, 32);
  LeaveWritten(16, 16, 32);
  Image resized;
  source.Resize(16, 16, 9, &resized);  // no such mode: the target is left as made
  ASSERT_EQ(resized.pixels.size(), 16u * 16 * 4);
  EXPECT_TRUE(AllZero(resized));
  LeaveWritten(32, 32, 16);
  Image converted;
  source.Convert(16, &converted);  // no conversion to 16 bits
  ASSERT_EQ(converted.pixels.size(), 32u * 32 * 2);
  EXPECT_TRUE(AllZero(converted));
}

struct ConvertCase {
  unsigned from;
  Bytes source;
  unsigned to;
  Bytes expected;
};

class ImageConvert : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ImageConvert, OnePixel) {
  const ConvertCase& c = GetParam();
  Image src = Make(1, 1, c.from, c.source);
  Image out;
  src.Convert(c.to, &out);
  EXPECT_EQ(out.bits, c.to);
  EXPECT_EQ(out.pixels, c.expected);
  EXPECT_EQ(src.pixels, c.source) << "the source is left alone when out is given";
  src.Convert(c.to);
  EXPECT_EQ(src.pixels, c.expected) << "in place";
  EXPECT_EQ(src.bits, c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ImageConvert,
    ::testing::Values(ConvertCase{8, {90}, 24, {90, 90, 90}}, ConvertCase{8, {90}, 32, {90, 90, 90, 90}},
                      ConvertCase{24, {100, 200, 50}, 8, {167}},  // 22.2 + 141.4 + 3.55
                      ConvertCase{24, {255, 255, 255}, 8, {255}}, ConvertCase{24, {1, 2, 3}, 32, {1, 2, 3, 255}},
                      ConvertCase{32, {1, 2, 3, 4}, 8, {4}}, ConvertCase{32, {1, 2, 3, 4}, 24, {1, 2, 3}},
                      ConvertCase{24, {9, 9, 9}, 24, {9, 9, 9}},
                      ConvertCase{24, {1, 2, 3}, 16, {0, 0}}),  // an unknown pair stays zero
    [](const auto& info) {
      return "From" + std::to_string(info.param.from) + "To" + std::to_string(info.param.to) + "_" +
             std::to_string(info.index);
    });

TEST(ImageFlip, ReversesRows) {
  Image img = Make(2, 3, 8, {1, 2, 3, 4, 5, 6});
  Image out;
  img.FlipVertical(&out);
  EXPECT_EQ(out.pixels, (Bytes{5, 6, 3, 4, 1, 2}));
  img.FlipVertical();
  EXPECT_EQ(img.pixels, out.pixels);
}

TEST(ImageOperations, EmptyImageStaysEmpty) {
  Image empty;
  Image out;
  out.Allocate(1, 1, 8);
  Color red(1, 0, 0, 1);
  empty.Convert(32, &out);
  empty.FlipVertical(&out);
  empty.Resize(4, 4, 1, &out);
  empty.Fill(&red, &out);
  empty.ApplyOpacity(&out, &out);
  EXPECT_EQ(out.pixels, Bytes{0}) << "nothing is written from an empty image";
}

TEST(ImageResize, SameSizeCopies) {
  Image img = Make(2, 1, 8, {3, 4});
  Image out;
  img.Resize(2, 1, 2, &out);
  EXPECT_EQ(out.pixels, img.pixels);
}

TEST(ImageResize, NearestPicksCornersAndCentre) {
  Image img = Make(2, 2, 8, {10, 20, 30, 40});
  Image out;
  img.Resize(3, 3, 0, &out);
  // sx = (W - 1) x / (W2 - 1) in integers: 0, 0, 1.
  EXPECT_EQ(out.pixels, (Bytes{10, 10, 20, 10, 10, 20, 30, 30, 40}));
}

TEST(ImageResize, BilinearBlendsWithEightBitFractions) {
  Image img = Make(2, 1, 8, {0, 255});
  Image out;
  img.Resize(3, 1, 1, &out);
  // Middle: fx = 128, (0 x 128 + 255 x 128) x 256 >> 16; last column: weight 0 on its
  // (clamped) right neighbour.
  EXPECT_EQ(out.pixels, (Bytes{0, 127, 255}));
}

TEST(ImageResize, BilinearLastRowBlendsFromThePreviousRow) {
  Image img = Make(1, 2, 8, {0, 255});
  Image out;
  img.Resize(1, 3, 1, &out);
  // The last target row is reduced by one fraction step: (0 x 1 + 255 x 255) >> 8.
  EXPECT_EQ(out.pixels, (Bytes{0, 127, 254}));
}

TEST(ImageResize, BilinearStaysInsideOneRowAndOneColumnSources) {
  // Sources of height or width 1 used to read past their last pixel; ASan watches.
  Image row = Make(3, 1, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  Image out;
  row.Resize(5, 4, 1, &out);
  ASSERT_EQ(out.pixels.size(), 5u * 4 * 3);
  for (unsigned y = 0; y < 4; ++y) {
    EXPECT_EQ(out.pixels[(y * 5 + 4) * 3 + 2], 9) << "row " << y;
  }
  Image column = Make(1, 3, 32, Bytes(12, 200));
  column.Resize(4, 7, 1, &out);
  for (uint8_t v : out.pixels) EXPECT_EQ(v, 200);
}

TEST(ImageResize, BicubicKeepsFlatAreasAndClamps) {
  Image flat = Make(3, 3, 24, Bytes(27, 90));
  Image out;
  flat.Resize(7, 5, 2, &out);
  for (uint8_t v : out.pixels) EXPECT_EQ(v, 90);
  // Between the two middle samples the convolution overshoots the range: above 255 for a
  // bright plateau, below 0 for a dark one; both are held to the range, not wrapped.
  Make(4, 1, 8, {0, 255, 255, 0}).Resize(13, 1, 2, &out);
  EXPECT_EQ(out.pixels[6], 255);  // sx 1, t 64: 318 before clamping
  EXPECT_EQ(out.pixels[0], 0);
  EXPECT_EQ(out.pixels[12], 0);
  Make(4, 1, 8, {255, 0, 0, 255}).Resize(13, 1, 2, &out);
  EXPECT_EQ(out.pixels[6], 0);  // -64 before clamping
}

TEST(ImageResize, HalfSizeAverages) {
  Image pair = Make(2, 1, 8, {10, 21});
  Image out;
  pair.Resize(1, 1, 3, &out);
  EXPECT_EQ(out.pixels, Bytes{16});  // (10 + 21 + 10 + 21 + 2) >> 2
  Image square = Make(2, 2, 24, {0, 0, 0, 4, 8, 12, 8, 16, 24, 12, 24, 36});
  square.Resize(1, 1, 3, &out);
  EXPECT_EQ(out.pixels, (Bytes{6, 12, 18}));
}

TEST(ImageResize, HalfSizeOfOddSizesStaysInsideBothImages) {
  Image odd = Make(3, 3, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  Image out;
  odd.Resize(1, 1, 3, &out);
  EXPECT_EQ(out.pixels, Bytes{3});  // (1 + 2 + 4 + 5 + 2) >> 2
  odd.Resize(2, 2, 3, &out);
  EXPECT_EQ(out.pixels, (Bytes{3, 5, 8, 9}));  // the last column and row used twice
}

TEST(ImageResize, InPlaceTakesTheResult) {
  Image img = Make(4, 2, 8, {0, 0, 8, 8, 0, 0, 8, 8});
  img.ResizeInPlace(2, 1, 3);
  EXPECT_EQ(img.width, 2u);
  EXPECT_EQ(img.height, 1u);
  EXPECT_EQ(img.pixels, (Bytes{0, 8}));
}

TEST(ImageFill, ByDepth) {
  Color c(1.0f, 0.5f, 0.0f, 0.25f);
  Image out;
  Make(2, 1, 8, {0, 0}).Fill(&c, &out);
  EXPECT_EQ(out.pixels, (Bytes{146, 146}));  // (0.707 x 0.5 + 0.222) x 255
  Make(1, 1, 24, {0, 0, 0}).Fill(&c, &out);
  EXPECT_EQ(out.pixels, (Bytes{255, 127, 0}));
  Image img = Make(1, 1, 32, {0, 0, 0, 0});
  img.Fill(&c);
  EXPECT_EQ(img.pixels, (Bytes{255, 127, 0, 63}));
}

TEST(ImageOpacity, EightBitMapOfAnotherSizeIsResampled) {
  Image colour = Make(3, 1, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  Image opacity = Make(2, 1, 8, {0, 255});
  Image out;
  colour.ApplyOpacity(&opacity, &out);
  EXPECT_EQ(out.bits, 32u);
  EXPECT_EQ(out.pixels, (Bytes{1, 2, 3, 0, 4, 5, 6, 127, 7, 8, 9, 255}));
  EXPECT_EQ(opacity.width, 2u) << "the opacity map itself is not changed";
}

TEST(ImageOpacity, TakesBlueOfTwentyFourBitAndAlphaOfThirtyTwoBitMaps) {
  Image colour = Make(1, 1, 24, {10, 20, 30});
  Image blue = Make(1, 1, 24, {1, 2, 77});
  colour.ApplyOpacity(&blue);
  EXPECT_EQ(colour.pixels, (Bytes{10, 20, 30, 77}));
  Image alpha = Make(1, 1, 32, {1, 2, 3, 99});
  colour.ApplyOpacity(&alpha);
  EXPECT_EQ(colour.pixels, (Bytes{10, 20, 30, 99}));
}
