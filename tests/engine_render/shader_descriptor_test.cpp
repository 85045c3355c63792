/*
 * Checks shader descriptions both as objects built by their constructors and as file bytes. The
 * file tests encode a description, often patch the bytes at fixed offsets, and read them back
 * through the stream constructor. Damage is reported by a log message and by what the object still
 * holds, so a log capture has to exist before the read it checks. The patches rely on one layout:
 * total size at 0, magic at 4, version at 9, stage count at 97, first stage at 101. A change to
 * that layout moves the numbers in several tests at once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/memory_stream.h"
#include "engine/render/shader_descriptor.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/shader.h"

namespace {
// The name is no part of the bytes; it comes back in the reader's messages, which is why the
// expected texts quote fx\glow.
ShaderDescriptor Read(const std::string& bytes, const std::string& name = "fx\\glow") {
  test_support::BytesStream m(bytes);
  return ShaderDescriptor(name, m);
}

// Copies the bytes because offsets such as 9 and 13 are not aligned for a 32-bit read. The caller
// must make sure four bytes follow the offset.
uint32_t U32At(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

// Overwrites four bytes in place and never lengthens the string, so the recorded total size stays
// right unless it is the field being patched.
void PutU32(std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

float F32At(const std::string& s, size_t at) {
  float v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

// Two stages of every optional-field shape, and non-default values everywhere.
ShaderDescriptor Rich() {
  ShaderDescriptor d(kShaderAlphaBlend | 8);
  d.colours[0] = Color(0.1f, 0.2f, 0.3f, 0.4f);
  d.colours[3] = Color(0.5f, 0.6f, 0.7f, 0.8f);
  d.values[0] = 1.5f;
  d.values[1] = -2.0f;
  d.source_blend = 2;
  d.destination_blend = 9;
  d.AddStage(kStageMipmap | kStageRandomStart, SSAT_NET, 4, 2, 8, 12.5f, "chips\\chip_red", "chips\\chip_mask", true);
  d.AddStage(0, SSAT_ROTATORY_DIFFUSE_MAP, 1, 1, 3, 2.0f, "fx\\spark", "", false);
  d.stages[0].scale_u = 0.25f;
  d.stages[0].offset_v = -0.5f;
  // Set to something other than 0 so that the restart after reading a file, and the survival in a
  // copy, can both be seen.
  d.stages[1].current_frame = 2;
  return d;
}

// Leaves out current_frame, which does not survive a write and read and is checked on its own.
void ExpectSameStage(const ShaderStage& a, const ShaderStage& b) {
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.animation, b.animation);
  EXPECT_EQ(a.net_width, b.net_width);
  EXPECT_EQ(a.net_height, b.net_height);
  EXPECT_EQ(a.frame_count, b.frame_count);
  EXPECT_EQ(a.speed, b.speed);
  EXPECT_EQ(a.colour_map, b.colour_map);
  EXPECT_EQ(a.opacity_map, b.opacity_map);
  EXPECT_EQ(a.wrap_u, b.wrap_u);
  EXPECT_EQ(a.wrap_v, b.wrap_v);
  EXPECT_EQ(a.scale_u, b.scale_u);
  EXPECT_EQ(a.scale_v, b.scale_v);
  EXPECT_EQ(a.offset_u, b.offset_u);
  EXPECT_EQ(a.offset_v, b.offset_v);
}
}  // namespace

TEST(ShaderFile, WriteThenReadGivesTheSameDescription) {
  ShaderDescriptor original = Rich();
  test_support::LogCapture log;
  ShaderDescriptor back = Read(formats::EncodeShader(original));
  EXPECT_EQ(log.Text(), "") << "a good file reads without a message";
  EXPECT_EQ(back.flags, original.flags);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(back.colours[i].r, original.colours[i].r);
    EXPECT_EQ(back.colours[i].a, original.colours[i].a);
  }
  EXPECT_EQ(back.values[0], 1.5f);
  EXPECT_EQ(back.values[1], -2.0f);
  EXPECT_EQ(back.source_blend, 2);
  EXPECT_EQ(back.destination_blend, 9);
  ASSERT_EQ(back.stage_count, 2u);
  ExpectSameStage(back.stages[0], original.stages[0]);
  ExpectSameStage(back.stages[1], original.stages[1]);
  EXPECT_EQ(back.stages[1].current_frame, 0) << "current frames restart";
}

TEST(ShaderFile, PlainOneStageLayout) {
  ShaderDescriptor d(false, "abc", "de", true);
  cMemoryStream m;
  ASSERT_TRUE(d.Save(m));
  // The header is 4 bytes of size, 5 of magic and 4 of version, 13 in all. The bytes are therefore
  // taken from the buffer itself, not from the position on.
  EXPECT_EQ(m.Seek(0, kSeekCurrent), 13u) << "left just after the header";
  std::string f(reinterpret_cast<const char*>(m.buffer), m.size);
  ASSERT_EQ(f.size(), 141u + 3 + 2);
  EXPECT_EQ(U32At(f, 0), f.size());
  EXPECT_EQ(f.substr(4, 5), "QVSRF");
  EXPECT_EQ(U32At(f, 9), 211u);
  EXPECT_EQ(U32At(f, 13), 1u) << "an opacity map turns on blending";
  // Four colours of 16 bytes start here, so the fourth is at 17 + 3 * 16 = 65 and its alpha at 77.
  // Two values follow at 81 and 85, then the blend factors.
  EXPECT_EQ(F32At(f, 17), 1.0f);
  EXPECT_EQ(F32At(f, 65), 0.0f);  // the fourth colour is opaque black
  EXPECT_EQ(F32At(f, 77), 1.0f);
  EXPECT_EQ(U32At(f, 89), 4u);
  EXPECT_EQ(U32At(f, 93), 5u);
  EXPECT_EQ(U32At(f, 97), 1u);
  EXPECT_EQ(U32At(f, 101), 0u);  // stage flags
  EXPECT_EQ(U32At(f, 105), 0u);  // animation: no frame count, speed or grid follow
  // Each map name is a length and its letters without a terminator: "abc" fills 113 to 115, the
  // next length is at 116, and "de" ends before 122.
  EXPECT_EQ(U32At(f, 109), 3u);
  EXPECT_EQ(f.substr(113, 3), "abc");
  EXPECT_EQ(U32At(f, 116), 2u);
  EXPECT_EQ(U32At(f, 122), 0u);    // wrap U off: clamped
  EXPECT_EQ(F32At(f, 130), 1.0f);  // scale U
}

struct OptionalFieldsCase {
  int animation;
  // Bytes the animation adds to a stage: 8 for frame count and speed, 16 when the grid's width and
  // height follow as well.
  size_t extra;
};

class ShaderFileOptionalFields : public ::testing::TestWithParam<OptionalFieldsCase> {};

TEST_P(ShaderFileOptionalFields, DependOnTheAnimation) {
  ShaderDescriptor d(true, GetParam().animation, 4, 4, 16, 1.0f, "ab", "", false);
  std::string f = formats::EncodeShader(d);
  EXPECT_EQ(f.size(), 141u + 2 + GetParam().extra);
  ShaderDescriptor back = Read(f);
  ASSERT_EQ(back.stage_count, 1u);
  EXPECT_EQ(back.stages[0].animation, GetParam().animation);
  // Without animation the file has no room for the 16 frames given above, so reading yields 0.
  EXPECT_EQ(back.stages[0].frame_count, GetParam().animation ? 16 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShaderFileOptionalFields,
                         ::testing::Values(OptionalFieldsCase{SSAT_NONE, 0}, OptionalFieldsCase{SSAT_NET, 16},
                                           OptionalFieldsCase{SSAT_SEQUENCE, 16},
                                           OptionalFieldsCase{SSAT_ROTATORY_DIFFUSE_MAP, 8},
                                           OptionalFieldsCase{SSAT_ROTATORY_DIFFUSE_AND_OPACITY_MAPS, 8}),
                         [](const auto& info) { return "Animation" + std::to_string(info.param.animation); });

TEST(ShaderFile, NamesLoseTheirExtensionAndCase) {
  ShaderDescriptor d(false, "x", "", false);
  d.AddStage(0, SSAT_NONE, 1, 1, 0, 0, "y", "", true);
  // Written straight into the field because the constructor puts names in lower case itself. Only
  // the last extension goes: Chip.Red.TGA keeps its ".Red", in lower case.
  d.stages[0].colour_map = "Gui\\Chip.Red.TGA";  // as an old tool may have stored it
  d.stages[0].opacity_map = "dir.v2\\mask";
  d.stages[1].colour_map = "plain";
  ShaderDescriptor back = Read(formats::EncodeShader(d));
  ASSERT_EQ(back.stage_count, 2u);
  EXPECT_EQ(back.stages[0].colour_map, "gui\\chip.red");
  EXPECT_EQ(back.stages[0].opacity_map, "dir.v2\\mask") << "a dot before the last backslash stays";
  EXPECT_EQ(back.stages[1].colour_map, "plain");
  EXPECT_EQ(back.stages[1].opacity_map, "");
}

struct BadHeaderCase {
  const char* what;
  // Added to the true file length, so 0 leaves the size field correct.
  int size_delta;
  int version;
  const char* magic;
  const char* message;
};

class ShaderFileRejects : public ::testing::TestWithParam<BadHeaderCase> {};

TEST_P(ShaderFileRejects, WithItsMessageAndTheDefaults) {
  const BadHeaderCase& c = GetParam();
  std::string f = formats::EncodeShader(Rich());
  // All three header fields are written in every case; those a case does not test get their
  // correct value again, so one field alone causes the refusal.
  PutU32(f, 0, static_cast<uint32_t>(static_cast<int>(f.size()) + c.size_delta));
  PutU32(f, 9, static_cast<uint32_t>(c.version));
  std::memcpy(f.data() + 4, c.magic, 5);
  test_support::LogCapture log;
  ShaderDescriptor back = Read(f);
  EXPECT_TRUE(log.Contains(c.message)) << log.Text();
  EXPECT_TRUE(log.Contains("ShaderDescriptor")) << log.Text();
  // Rich() has other values in these three fields, so the zeros show that nothing after the header
  // was taken over.
  EXPECT_EQ(back.flags, 0);
  EXPECT_EQ(back.stage_count, 0u);
  EXPECT_EQ(back.source_blend, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ShaderFileRejects,
    ::testing::Values(BadHeaderCase{"SizeOneShort", -1, 211, "QVSRF", "Incorrect \"fx\\glow\" file format"},
                      BadHeaderCase{"SizeOneOver", 1, 211, "QVSRF", "Incorrect \"fx\\glow\" file format"},
                      BadHeaderCase{"Magic", 0, 211, "QVMLF", "Incorrect \"fx\\glow\" file format"},
                      BadHeaderCase{"Version210", 0, 210, "QVSRF", "Incorrect \"fx\\glow\" version, current is 211"},
                      BadHeaderCase{"Version212", 0, 212, "QVSRF", "Incorrect \"fx\\glow\" version, current is 211"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ShaderFile, ShortFileIsAFormatError) {
  test_support::LogCapture log;
  ShaderDescriptor back = Read("QV");
  EXPECT_TRUE(log.Contains("Incorrect \"fx\\glow\" file format"));
  EXPECT_EQ(back.stage_count, 0u);
}

TEST(ShaderFile, ThirdStageIsAFormatErrorAndTheFirstTwoStay) {
  std::string f = formats::EncodeShader(Rich());
  // Append a copy of the second stage and announce three.
  ShaderDescriptor one(0);
  one.AddStage(0, SSAT_ROTATORY_DIFFUSE_MAP, 1, 1, 3, 2.0f, "fx\\spark", "", false);
  std::string single = formats::EncodeShader(one);
  // Offset 101 is where the first stage begins, so this appends the stage without the header and
  // shared fields in front of it.
  f += single.substr(101);
  PutU32(f, 97, 3);
  // The total size has to grow with the file. Otherwise the header check would refuse it with the
  // same message, and no stage would be read.
  PutU32(f, 0, static_cast<uint32_t>(f.size()));
  test_support::LogCapture log;
  ShaderDescriptor back = Read(f);
  EXPECT_TRUE(log.Contains("Incorrect \"fx\\glow\" file format")) << log.Text();
  ASSERT_EQ(back.stage_count, 2u);
  EXPECT_EQ(back.stages[0].colour_map, "chips\\chip_red");
  EXPECT_EQ(back.stages[1].colour_map, "fx\\spark");
}

TEST(ShaderFile, HostileCountsAndLengthsAreBoundedByTheFile) {
  std::string f = formats::EncodeShader(Rich());
  // The count promises about four billion stages, but only the two that exist are kept.
  PutU32(f, 97, 0xFFFFFFFFu);
  EXPECT_EQ(Read(f).stage_count, 2u);
  // The first stage's colour map length (after flags, animation, frame count, speed and
  // the grid) claims 2 GB.
  std::string g = formats::EncodeShader(Rich());
  // 24 bytes into the stage: flags, animation, frame count and speed take 16, the grid's width and
  // height 8.
  PutU32(g, 101 + 24, 0x7FFFFFFFu);
  test_support::LogCapture log;
  ShaderDescriptor back = Read(g);
  EXPECT_TRUE(log.Contains("file format")) << log.Text();
  EXPECT_EQ(back.stage_count, 0u);
  EXPECT_EQ(back.flags, Rich().flags) << "the fields before the damage are kept";
}

TEST(ShaderDescriptorForms, AnimatedOneStage) {
  ShaderDescriptor d(true, SSAT_SEQUENCE, 64, 32, 16, 2.0f, "Gui\\Sheet", "Gui\\Sheet_A", true);
  EXPECT_EQ(d.flags, kShaderAlphaBlend);
  EXPECT_EQ(d.source_blend, 4);
  EXPECT_EQ(d.destination_blend, 5);
  ASSERT_EQ(d.stage_count, 1u);
  const ShaderStage& s = d.stages[0];
  EXPECT_EQ(s.flags, kStageMipmap);
  EXPECT_EQ(s.net_width, 64);
  EXPECT_EQ(s.frame_count, 16);
  EXPECT_EQ(s.colour_map, "gui\\sheet");
  EXPECT_EQ(s.opacity_map, "gui\\sheet_a");
  EXPECT_EQ(s.wrap_u, 0);
  EXPECT_EQ(s.wrap_v, 0);
  EXPECT_EQ(s.scale_u, 1.0f);
  EXPECT_EQ(s.offset_u, 0.0f);
}

TEST(ShaderDescriptorForms, XmlDefaultsGiveAnEmptyGridAndNoFrames) {
  // What a resource list's shader without "net_width", "net_height", "fcount" and "speed"
  // describes; the texture animator must take it as no animation.
  ShaderDescriptor d(false, SSAT_NET, 0, 0, 0, 0.0f, "tiles", "", false);
  // The stage exists and still says SSAT_NET with a grid width of 0, so code that divides by the
  // grid has to test for zero first.
  ASSERT_EQ(d.stage_count, 1u);
  EXPECT_EQ(d.stages[0].net_width, 0);
  EXPECT_EQ(d.stages[0].frame_count, 0);
  EXPECT_EQ(d.stages[0].wrap_u, 1);
  EXPECT_EQ(d.flags, 0);
  ShaderDescriptor plain(false, "tiles", "", false);
  EXPECT_EQ(plain.stages[0].animation, SSAT_NONE);
  EXPECT_EQ(plain.stages[0].frame_count, 0);
}

TEST(ShaderDescriptorForms, PlainFormWithoutColourMapHasNoStage) {
  ShaderDescriptor d(false, "", "mask", false);
  // The colour map decides whether there is a stage; the opacity map alone still turns on
  // blending.
  EXPECT_EQ(d.stage_count, 0u);
  EXPECT_EQ(d.flags, kShaderAlphaBlend);
}

TEST(ShaderDescriptorForms, ThirdAddStageIsRefused) {
  ShaderDescriptor d = Rich();
  test_support::LogCapture log;
  // Two stages are the limit. The refused call returns -1 and leaves the count and the second
  // stage as they were.
  EXPECT_EQ(d.AddStage(0, 0, 1, 1, 0, 0, "z", "", true), -1);
  EXPECT_TRUE(log.Contains("Shader Stages: buffer is overflowed"));
  EXPECT_EQ(d.stage_count, 2u);
  EXPECT_EQ(d.stages[1].colour_map, "fx\\spark");
}

TEST(ShaderDescriptorForms, CopyKeepsAnimationFields) {
  ShaderDescriptor d = Rich();
  d.stages[0].offset_u = 0.75f;
  ShaderDescriptor copy(d);
  EXPECT_EQ(copy.stage_count, 2u);
  EXPECT_EQ(copy.stages[0].offset_u, 0.75f);
  // A copy keeps the running frame, unlike a write and read, which starts again at 0.
  EXPECT_EQ(copy.stages[1].current_frame, 2);
  EXPECT_EQ(copy.colours[0].g, 0.2f);
}
