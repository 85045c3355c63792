// Packing methods: the stored form, "Zlib", the modes, and damaged blobs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/archiver.h"
#include "engine/core/memory_stream.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/pack.h"

namespace {
using namespace formats;
using namespace test_support;

cArchiver* Archiver() { return Singletone<cArchiver>::Instance(); }

std::string RandomBytes(size_t n) {
  std::mt19937 random(7);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct Packed {
  std::string bytes;
  std::string method;
};

Packed Compress(const std::string& input, int mode) {
  BytesStream in(input);
  cMemoryStream out;
  Packed result{{}, "unset"};
  EXPECT_TRUE(Archiver()->Compress(in, out, mode, result.method));
  result.bytes = BytesOf(out);
  return result;
}

TEST(ArchiverTest, MethodNamesStartWithStored) {
  std::vector<std::string> names = {"kept"};
  Archiver()->GetMethodNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "", "Zlib"}));
}

TEST(ArchiverTest, ModesChooseTheMethod) {
  const std::string text(5000, 'a');
  const std::string noise = RandomBytes(5000);
  struct Case {
    const char* what;
    const std::string& input;
    int mode;
    const char* method;
  } cases[] = {
      {"default on compressible", text, kArchiveDefaultMethod, "Zlib"},
      {"default on noise still packs", noise, kArchiveDefaultMethod, "Zlib"},
      {"smallest on compressible", text, kArchiveSmallest, "Zlib"},
      {"smallest on noise stores", noise, kArchiveSmallest, ""},
      {"stored", text, kArchiveStored, ""},
      {"any other mode stores", text, 7, ""},
  };
  for (const Case& c : cases) {
    Packed packed = Compress(c.input, c.mode);
    EXPECT_EQ(packed.method, c.method) << c.what;
    std::string unpacked;
    ASSERT_TRUE(UnpackBlob(packed.method, packed.bytes, unpacked)) << c.what;
    EXPECT_EQ(unpacked, c.input) << c.what;
    if (packed.method.empty()) {
      EXPECT_EQ(packed.bytes, c.input) << c.what;
    }
  }
}

TEST(ArchiverTest, EmptyInputGivesSizeZeroAndAValidStream) {
  Packed packed = Compress("", kArchiveDefaultMethod);
  EXPECT_EQ(packed.method, "Zlib");
  ASSERT_GE(packed.bytes.size(), 4u + 8u);
  EXPECT_EQ(GetU32(packed.bytes, 0), 0u);
  std::string unpacked = "x";
  EXPECT_TRUE(UnpackBlob("Zlib", packed.bytes, unpacked));
  EXPECT_TRUE(unpacked.empty());
}

TEST(ArchiverTest, LargeIncompressibleDataStillPacks) {
  // Beyond a few megabytes zlib's worst case exceeds a fixed margin of 1000 bytes.
  const std::string noise = RandomBytes(6 << 20);
  LogCapture log;
  Packed packed = Compress(noise, kArchiveDefaultMethod);
  EXPECT_EQ(packed.method, "Zlib");
  EXPECT_FALSE(log.Contains("zlib compression failed"));
  std::string unpacked;
  ASSERT_TRUE(UnpackBlob("Zlib", packed.bytes, unpacked));
  EXPECT_EQ(unpacked, noise);
}

TEST(ArchiverTest, DecompressRoundTripsAndAppends) {
  const std::string input = "hello hello hello hello";
  BytesStream blob(ZlibBlob(input));
  BytesStream out("prefix:");
  out.Seek(0, 2);
  EXPECT_TRUE(Archiver()->Decompress(blob, out, "Zlib"));
  EXPECT_EQ(BytesOf(out), "prefix:" + input);

  BytesStream stored("as is");
  cMemoryStream copy;
  EXPECT_TRUE(Archiver()->Decompress(stored, copy, ""));
  EXPECT_EQ(BytesOf(copy), "as is");
}

// Small blobs are read into a buffer that is kept between calls: blobs of every size in
// a row, larger and smaller than the one before and than what is kept, each unpack to
// their own bytes, a damaged short blob after a long one still fails, and the next one
// unpacks again.
TEST(ArchiverTest, BlobsOfEverySizeInARowUnpackToTheirOwnBytes) {
  const std::string noise = RandomBytes(3 << 20);
  std::string repeated;
  for (int i = 0; i < 2000; ++i) repeated += "ember " + std::to_string(i);
  const std::vector<std::string> inputs = {repeated, "k", noise, repeated.substr(0, 700), "", noise.substr(0, 5000),
                                           "keys"};
  for (const std::string& input : inputs) {
    BytesStream blob(ZlibBlob(input));
    cMemoryStream out;
    ASSERT_TRUE(Archiver()->Decompress(blob, out, "Zlib")) << input.size();
    EXPECT_EQ(BytesOf(out), input) << input.size();
  }
  LogCapture log;
  BytesStream damaged(ZlibBlob(repeated).substr(0, 3));
  cMemoryStream out;
  EXPECT_FALSE(Archiver()->Decompress(damaged, out, "Zlib"));
  EXPECT_TRUE(log.Contains("zlib uncompression failed"));
  // Nor does a failure spoil the next blob.
  BytesStream good(ZlibBlob(repeated));
  cMemoryStream again;
  ASSERT_TRUE(Archiver()->Decompress(good, again, "Zlib"));
  EXPECT_EQ(BytesOf(again), repeated);
}

TEST(ArchiverTest, DamagedBlobsFailWithTheirLogLine) {
  const std::string twelve = "abcdefghijkl";
  std::string says_ten = ZlibBlob(twelve);
  ByteWriter patched;
  patched.Raw(says_ten);
  patched.PatchU32(0, 10);
  std::string says_more = ZlibBlob(twelve);
  ByteWriter more;
  more.Raw(says_more);
  more.PatchU32(0, 100);
  std::string not_zlib = ByteWriter().U32(5).Raw("garbage data").bytes();

  struct Case {
    const char* what;
    std::string blob;
  } cases[] = {
      {"empty", ""},
      {"shorter than its size field", std::string("\x05\x00", 2)},
      {"size field only", ByteWriter().U32(5).bytes()},
      {"header says 10 over a 12-byte stream", patched.bytes()},
      {"header says more than the stream holds", more.bytes()},
      {"size 0xFFFFFFFF", ByteWriter().U32(0xFFFFFFFF).Raw(ZlibBlob(twelve).substr(4)).bytes()},
      {"size beyond zlib's ratio", ByteWriter().U32(50u << 20).Raw(ZlibBlob(twelve).substr(4)).bytes()},
      {"not a zlib stream", not_zlib},
  };
  for (const Case& c : cases) {
    LogCapture log;
    BytesStream in(c.blob);
    BytesStream out("kept");
    out.Seek(0, 2);
    EXPECT_FALSE(Archiver()->Decompress(in, out, "Zlib")) << c.what;
    EXPECT_TRUE(log.Contains("zlib uncompression failed")) << c.what;
    EXPECT_EQ(BytesOf(out), "kept") << c.what;
  }
}

// Whatever stream the data go to, and wherever it stands, unpacking writes them at its
// position (going on past its end) and a damaged blob leaves it as it was: an empty memory
// stream (which the zlib method fills in place), one at its end, one in its middle, and
// the zlib method called on its own.
TEST(ArchiverTest, UnpackingWritesAtThePositionAndFailingLeavesTheStreamAlone) {
  const std::string input(5000, 'z');
  const std::string damaged = ByteWriter().U32(5000).Raw("garbage data").bytes();
  struct Case {
    const char* what;
    std::string before;
    uint32_t position;
    bool method_alone;
    std::string after;
  } cases[] = {
      {"empty", "", 0, false, input},
      {"at its end", "prefix:", 7, false, "prefix:" + input},
      {"in its middle", "0123456789", 3, false, "012" + input},
      {"zlib alone, empty", "", 0, true, input},
      {"zlib alone, at its end", "prefix:", 7, true, "prefix:" + input},
      {"zlib alone, in its middle", "0123456789", 3, true, "012" + input},
  };
  cZlibArchiver zlib;
  for (const Case& c : cases) {
    for (bool good : {true, false}) {
      LogCapture log;
      BytesStream blob(good ? ZlibBlob(input) : damaged);
      BytesStream out(c.before);
      out.Seek(static_cast<int32_t>(c.position), kSeekBegin);
      const bool done = c.method_alone ? zlib.Decompress(blob, out) : Archiver()->Decompress(blob, out, "Zlib");
      EXPECT_EQ(done, good) << c.what;
      EXPECT_EQ(out.position, good ? c.position + input.size() : c.position) << c.what;
      EXPECT_EQ(BytesOf(out), good ? c.after : c.before) << c.what << (good ? "" : ", damaged");
    }
  }
  // Unpacking over the middle of a stream longer than the data keeps its tail.
  BytesStream blob(ZlibBlob("abc"));
  BytesStream out("0123456789");
  out.Seek(2, kSeekBegin);
  ASSERT_TRUE(Archiver()->Decompress(blob, out, "Zlib"));
  EXPECT_EQ(BytesOf(out), "01abc56789");
}

// A method fills the caller's own stream when that is an empty memory stream (no second
// copy of what it unpacked), a stream of its own otherwise; and whatever a failing method
// wrote is not left in the caller's stream.
class RecordingMethod : public cArchiverBase {
 public:
  const char* GetName() override { return "Zlib"; }
  bool Compress(cStream&, cStream&) override { return false; }
  bool Decompress(cStream&, cStream& out) override {
    given = &out;
    out.Write("one", 3);
    return succeed;
  }
  cStream* given = nullptr;
  bool succeed = true;
};

TEST(ArchiverTest, AnEmptyMemoryStreamIsHandedToTheMethodItself) {
  auto* method = new RecordingMethod;
  Archiver()->Register(method);
  struct Case {
    const char* what;
    std::string before;
    bool succeed;
    bool given_itself;
    std::string after;
  } cases[] = {
      {"empty", "", true, true, "one"},
      {"empty, failing", "", false, true, ""},
      {"holding bytes", "prefix:", true, false, "prefix:one"},
      {"holding bytes, failing", "prefix:", false, false, "prefix:"},
  };
  for (const Case& c : cases) {
    method->succeed = c.succeed;
    BytesStream in("packed");
    BytesStream out(c.before);
    out.Seek(0, kSeekEnd);
    EXPECT_EQ(Archiver()->Decompress(in, out, "Zlib"), c.succeed) << c.what;
    EXPECT_EQ(method->given == &out, c.given_itself) << c.what;
    EXPECT_EQ(BytesOf(out), c.after) << c.what;
  }
  Archiver()->Register(new cZlibArchiver);  // the real method back for the tests after
}

TEST(ArchiverTest, UnknownMethodIsReported) {
  LogCapture log;
  BytesStream in("data");
  cMemoryStream out;
  EXPECT_FALSE(Archiver()->Decompress(in, out, "Lzma"));
  EXPECT_TRUE(log.Contains("archiver method not found "));
  EXPECT_EQ(out.GetSize(), 0u);
}

// A second method of the same name replaces the first; mode 1 then picks by size.
class ShrinkToOne : public cArchiverBase {
 public:
  const char* GetName() override { return "Zlib"; }
  bool Compress(cStream&, cStream& out) override { return out.Write("1", 1) == 1; }
  bool Decompress(cStream&, cStream& out) override { return out.Write("one", 3) == 3; }
};

TEST(ArchiverTest, RegisteringANameAgainReplacesIt) {
  Archiver()->Register(new ShrinkToOne);
  Packed packed = Compress("anything at all", kArchiveDefaultMethod);
  EXPECT_EQ(packed.method, "Zlib");
  EXPECT_EQ(packed.bytes, "1");
  std::vector<std::string> names;
  Archiver()->GetMethodNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"", "Zlib"}));
}
}  // namespace
