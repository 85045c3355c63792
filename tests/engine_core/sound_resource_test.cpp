/*
 * Loads cSoundResource objects from plain streams, packed streams and files, and reads their
 * decoders back. A reference or a direct Load creates the decoder, and the last Release or an
 * Unload removes it. The content decides which decoder is used, and data that none accepts makes
 * the load fail and leaves no decoder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/archiver.h"
#include "engine/core/memory_stream.h"
#include "engine/core/sound/ogg_decoder.h"
#include "engine/core/sound/sound_resource.h"
#include "engine/core/sound/wav_decoder.h"
#include "tests/engine_core/sound_test_util.h"
#include "tests/support/temp_dir.h"

namespace {
using namespace sound_test;

SmartPtr<cStream> StreamOf(const std::string& bytes) { return SmartPtr<cStream>(MemoryStreamOf(bytes)); }

const std::string kPcm = Bytes(Sine(1000, 2, 44100, 441));

std::string ReadEverything(cSoundDecoder& d) {
  // The state keeps its default loop flag, and the callers rely on that being off: a looping read
  // would fill the whole 1 MiB buffer instead of stopping at the data end.
  SoundReadState s;
  d.Rewind(s);
  std::string out(1 << 20, '\0');
  out.resize(d.Read(s, out.data(), static_cast<uint32_t>(out.size())));
  return out;
}

class SoundResourceTest : public ::testing::Test {
 protected:
  // Loading asks the registered factories for a decoder, so they have to be in place before a test
  // creates a resource.
  void SetUp() override { RegisterSoundDecoders(); }
};

TEST_F(SoundResourceTest, StoredDataIsStreamedAndLoadsOnFirstReference) {
  ResourceSource source;
  source.stream = StreamOf(Wav(kPcm));
  cSoundResource sound("audio\\click", source);
  EXPECT_STREQ(sound.GetTypeName(), "sound");
  EXPECT_EQ(sound.GetDecoder(), nullptr);
  sound.AddRef();
  ASSERT_NE(sound.GetDecoder(), nullptr);
  // The decoder skips the first 4 data bytes, so 3996 of the 4000 come back.
  EXPECT_EQ(ReadEverything(*sound.GetDecoder()), kPcm.substr(4));
  sound.Release();
  EXPECT_EQ(sound.GetDecoder(), nullptr) << "the last reference unloads";
}

TEST_F(SoundResourceTest, PackedDataIsUnpackedIntoMemory) {
  const std::string ogg = EncodeOgg(Sine(8000, 2, 44100, 300), 2, 44100);
  ASSERT_FALSE(ogg.empty());
  SmartPtr<cStream> plain = StreamOf(ogg);
  auto* packed = new cMemoryStream();
  std::string method;
  ASSERT_TRUE(Singletone<cArchiver>::Instance()->Compress(*plain, *packed, kArchiveDefaultMethod, method));
  // This makes sure that the data really was compressed; otherwise the load below would not
  // exercise unpacking.
  ASSERT_EQ(method, "Zlib");
  ResourceSource source;
  // The source takes over the packed stream, so the test does not delete it.
  source.stream.Reset(packed);
  source.method = method;
  cSoundResource music("audio\\music\\menu", source);
  ASSERT_TRUE(music.Load());
  ASSERT_NE(dynamic_cast<cOggDecoder*>(music.GetDecoder()), nullptr);
  EXPECT_EQ(ReadEverything(*music.GetDecoder()), Bytes(DecodeOggReference(ogg)));
}

TEST_F(SoundResourceTest, FileSourceIsProbedWhateverItsExtension) {
  test_support::TempDir dir;
  const std::string path = (dir / "click.ogg").string();  // WAV data under an Ogg name
  // The temporary ofstream is closed at the end of this statement, so the file is complete before
  // Load opens it.
  std::ofstream(path, std::ios::binary) << Wav(kPcm);
  ResourceSource source;
  source.path = path;
  cSoundResource sound("\\click", source);
  ASSERT_TRUE(sound.Load());
  EXPECT_NE(dynamic_cast<cWavDecoder*>(sound.GetDecoder()), nullptr);
  EXPECT_TRUE(sound.Unload());
  EXPECT_EQ(sound.GetDecoder(), nullptr);
}

TEST_F(SoundResourceTest, DataThatNoDecoderTakesLoadsNothing) {
  // The empty string stands for a source whose stream exists but holds nothing, unlike the last
  // case, which has no stream or path at all.
  for (const std::string& bytes : {std::string("garbage that is neither"), std::string()}) {
    ResourceSource source;
    source.stream = StreamOf(bytes);
    cSoundResource sound("bad", source);
    EXPECT_FALSE(sound.Load());
    EXPECT_EQ(sound.GetDecoder(), nullptr);
  }
  cSoundResource no_source("listed", ResourceSource{});
  EXPECT_FALSE(no_source.Load());
}

TEST_F(SoundResourceTest, OnlySoundsBelow500000BytesMayBeCompressed) {
  for (uint32_t size : {499999u, 500000u}) {
    auto* s = new cMemoryStream();
    // Only the stream's size matters here. Nothing is loaded, so the content need not be a sound,
    // and 499999 and 500000 bytes sit on either side of the limit.
    s->SetSize(size);
    ResourceSource source;
    source.stream.Reset(s);
    cSoundResource sound("big", source);
    EXPECT_EQ(sound.IsCompressible(), size < 500000u) << size;
  }
}
}  // namespace
