// The QVPSF reader on files made by tools/formats: every version's layout, the header
// errors with their messages, and the capacity guards.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/particle_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/particle.h"

namespace {
using namespace formats;
using test_support::BytesStream;
using test_support::LogCapture;

// Every key and field different, so a field read from the wrong offset shows.
ParticleFile Distinct(int version) {
  ParticleFile p;
  p.version = version;
  p.capacity = 77;
  p.duration = 2.5f;
  p.gravity_on = true;
  p.gravity = 9.5f;
  p.floor_on = true;
  p.floor = -3.0f;
  p.bounce = 0.5f;
  p.die_when_stopped = true;
  p.minimum_speed = 0.2f;
  p.interpolate = true;
  // Each field gets its own range of values: rate runs 10 to 15, direction 40 to 47, colour 60 to
  // 68, spin_spread 110 to 115. A wrong value in a failure therefore tells which field was read
  // instead. A new field needs a range that none of these touch.
  for (int k = 0; k < 6; ++k) {
    const float b = static_cast<float>(k);
    p.rate[k] = 10 + b;
    p.lifetime[k] = 20 + b;
    p.lifetime_spread[k] = 30 + b;
    p.direction[k] = {40 + b, 41 + b, 42 + b};
    p.direction_spread[k] = {50 + b, 51 + b, 52 + b};
    p.colour[k] = {60 + b, 61 + b, 62 + b, 63 + b};
    p.size[k] = 70 + b;
    p.speed[k] = 80 + b;
    p.speed_spread[k] = 90 + b;
    p.spin[k] = 100 + b;
    p.spin_spread[k] = 110 + b;
  }
  p.shape = 1;
  p.box_min = {-1, -2, -3};
  p.box_max = {1, 2, 3};
  return p;
}

// The name is fixed because the error tests look for it, quoted, in the captured log.
bool Read(const std::string& bytes, ParticleParameters& out) {
  BytesStream s(bytes);
  return ReadParticleFile("fx\\spark", s, out);
}

class ParticleFileVersion : public testing::TestWithParam<int> {};

// A round trip through the encoder and the reader. The length is checked first, so a wrong
// encoding stops the test before any field is compared.
TEST_P(ParticleFileVersion, ReadsEveryFieldOfItsLayout) {
  const int version = GetParam();
  const ParticleFile p = Distinct(version);
  const std::string bytes = EncodeParticleSystem(p);
  ASSERT_EQ(bytes.size(), ParticleFileSize(version));
  ParticleParameters got;
  ASSERT_TRUE(Read(bytes, got));
  EXPECT_EQ(got.capacity, 77);
  EXPECT_FLOAT_EQ(got.duration, 2.5f);
  EXPECT_TRUE(got.gravity_on);
  EXPECT_FLOAT_EQ(got.gravity, 9.5f);
  EXPECT_TRUE(got.floor_on);
  EXPECT_FLOAT_EQ(got.floor, -3.0f);
  EXPECT_FLOAT_EQ(got.bounce, 0.5f);
  EXPECT_TRUE(got.die_when_stopped);
  EXPECT_FLOAT_EQ(got.minimum_speed, 0.2f);
  EXPECT_TRUE(got.interpolate_emission);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(got.rate[k], p.rate[k]);
    EXPECT_FLOAT_EQ(got.lifetime[k], p.lifetime[k]);
    EXPECT_FLOAT_EQ(got.lifetime_spread[k], p.lifetime_spread[k]);
    // One component stands for the whole vector. At key 0 the expected z is 42, while x and y are
    // 40 and 41, so a read shifted within the triple fails.
    EXPECT_FLOAT_EQ(got.direction[k].z, p.direction[k].z);
    EXPECT_FLOAT_EQ(got.direction_spread[k].x, p.direction_spread[k].x);
    EXPECT_FLOAT_EQ(got.colour[k].g, p.colour[k].g);
    EXPECT_FLOAT_EQ(got.colour[k].a, p.colour[k].a);
    EXPECT_FLOAT_EQ(got.size[k], p.size[k]);
    EXPECT_FLOAT_EQ(got.speed[k], p.speed[k]);
    // Distinct fills this field for every version, with 93 at key 3, so the 0 expected for 203
    // cannot have come from the input.
    EXPECT_FLOAT_EQ(got.speed_spread[k], version >= 204 ? p.speed_spread[k] : 0.0f);
    // The test is for equality because 206 goes back to a layout without spin; with >= it would
    // wrongly expect 100 to 105 there.
    EXPECT_FLOAT_EQ(got.spin[k], version == 205 ? p.spin[k] : 0.0f);
    EXPECT_FLOAT_EQ(got.spin_spread[k], version == 205 ? p.spin_spread[k] : 0.0f);
  }
  EXPECT_EQ(got.shape, 1);
  EXPECT_FLOAT_EQ(got.box_min.y, -2.0f);
  EXPECT_FLOAT_EQ(got.box_max.z, 3.0f);
}

// 206 and later are laid out as 204.
INSTANTIATE_TEST_SUITE_P(Versions, ParticleFileVersion, testing::Values(203, 204, 205, 206));

TEST(ParticleFile, VersionBelow203IsTheVersionError) {
  LogCapture log;
  ParticleFile p = Distinct(204);
  p.version = 202;
  ParticleParameters got;
  EXPECT_FALSE(Read(EncodeParticleSystem(p), got));
  EXPECT_TRUE(log.Contains("Incorrect \"fx\\spark\" format version, current is 205")) << log.Text();
  // The file carries 77, so 0 shows that a refused file leaves no capacity behind.
  EXPECT_EQ(got.capacity, 0);
}

struct Broken {
  // Becomes the test's name, so it must be unique in the table and hold only letters, digits and
  // underscores.
  const char* what;
  std::string bytes;
};

class ParticleFileFormatError : public testing::TestWithParam<Broken> {};

TEST_P(ParticleFileFormatError, IsTheFormatErrorNamingTheFile) {
  LogCapture log;
  ParticleParameters got;
  EXPECT_FALSE(Read(GetParam().bytes, got));
  EXPECT_TRUE(log.Contains("Incorrect \"fx\\spark\" file format")) << log.Text();
  EXPECT_TRUE(log.Contains("ParticleSystem")) << log.Text();
  EXPECT_EQ(got.capacity, 0);
}

// Changes only the declared size; p is a copy, so the caller's value stays as it was.
std::string WithSize(ParticleFile p, uint32_t size) {
  p.total_size = size;
  return EncodeParticleSystem(p);
}

std::string WrongMagic() {
  ParticleFile p = Distinct(205);
  p.magic[0] = 'X';
  return EncodeParticleSystem(p);
}

// Cuts drop bytes off the end and then makes the declared size agree with the new length. Without
// that the size mismatch alone could cause the refusal, and the check for a short body would go
// untested.
std::string Shortened(int version, size_t drop) {
  std::string b = EncodeParticleSystem(Distinct(version));
  b.resize(b.size() - drop);
  const uint32_t size = static_cast<uint32_t>(b.size());
  // The size is the first four bytes, lowest byte first: 500 is 0x1F4 and is stored as F4 01 00
  // 00.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(size >> (8 * i));
  return b;
}

// Everything else in the file is valid, so only the capacity can cause the refusal.
std::string NegativeCapacity() {
  ParticleFile p = Distinct(205);
  p.capacity = -1;
  return EncodeParticleSystem(p);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParticleFileFormatError,
    testing::Values(Broken{"empty", ""}, Broken{"header_cut", EncodeParticleSystem(Distinct(205)).substr(0, 12)},
                    Broken{"wrong_magic", WrongMagic()}, Broken{"size_larger", WithSize(Distinct(205), 502)},
                    Broken{"size_smaller", WithSize(Distinct(205), 500)}, Broken{"body_short_205", Shortened(205, 1)},
                    Broken{"body_short_203", Shortened(203, 24)}, Broken{"negative_capacity", NegativeCapacity()}),
    [](const testing::TestParamInfo<Broken>& info) { return std::string(info.param.what); });

TEST(ParticleFile, CapacityAboveTheLimitIsHeld) {
  ParticleFile p = Distinct(205);
  // Large but still positive in an int, so it is lowered to the limit, where -1 is refused.
  p.capacity = 1 << 30;
  ParticleParameters got;
  ASSERT_TRUE(Read(EncodeParticleSystem(p), got));
  EXPECT_EQ(got.capacity, kParticleMaxCapacity);
  // The limit itself is accepted unchanged.
  p.capacity = kParticleMaxCapacity;
  ASSERT_TRUE(Read(EncodeParticleSystem(p), got));
  EXPECT_EQ(got.capacity, kParticleMaxCapacity);
}

}  // namespace
