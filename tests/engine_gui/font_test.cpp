// Fonts: "QVFNT" glyph tables and their damaged forms, the "font" resource in XML and
// stored form, glyph quads and texture coordinates, widths, lower-case aliases and the
// font list.
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include "engine/core/resource_handle.h"
#include "engine/core/xml.h"
#include "engine/core/xml_parser.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/buffers.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "tests/engine_gui/font_test_util.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/formats/scene.h"
#include "tools/formats/texts.h"

namespace {
using font_test::OwnedResources;
using font_test::SourceOf;
using formats::FontGlyph;

// Follows text from stored bytes to mesh quads: the format writers encode glyph tables and fonts,
// the engine reads them, a GUIFont takes the glyphs and then measures text or writes it into a
// text model. Resources must be registered under their names before a handle looks them up, and
// AddRef loads them. These three glyphs serve the file tests and the ThreeGlyphFont fixture. Each
// ends with its aspect, the width per unit of height, so 'a' is 5 wide at size 10. Space has a
// glyph and 'x' has none, which separates blank characters from missing ones.
const std::vector<FontGlyph> kThreeGlyphs = {
    {'a', 0.0f, 0.5f, 0.25f, 0.5f, 0.5f},
    {' ', 0.25f, 0.5f, 0.25f, 0.5f, 0.25f},
    {'b', 0.5f, 0.5f, 0.25f, 0.5f, 0.75f},
};

// An absent version becomes kFontFileVersion, while an absent size or count is passed on as no
// override. Each case can therefore damage one header field and leave the others as the writer
// makes them.
formats::FontFileOptions Options(std::optional<int32_t> version, std::optional<uint32_t> size = std::nullopt,
                                 std::optional<uint32_t> count = std::nullopt, const char* magic = "QVFNT") {
  formats::FontFileOptions o;
  o.magic = magic;
  o.version = version.value_or(formats::kFontFileVersion);
  o.size_override = size;
  o.count_override = count;
  return o;
}

// Exact comparison is right here: the values are stored and read as floats with no arithmetic in
// between.
bool SameGlyph(const GUIGlyph& g, const FontGlyph& f) {
  return g.u == f.u && g.v == f.v && g.du == f.du && g.dv == f.dv && g.aspect == f.aspect;
}

// A font made from the three glyphs above, size 10, space 0.4, shift 2.
class ThreeGlyphFont : public ::testing::Test {
 protected:
  // The order matters: the resource kinds come first, then both resources, and the GUIFont last,
  // because its handle finds "font" by name and that resource in turn names "glyphs".
  void SetUp() override {
    RegisterGUIFontResourceTypes();
    owned.Add(new cGUIFontDataResource("glyphs", SourceOf(formats::EncodeFontFile(kThreeGlyphs))));
    formats::FontResourceData data{"glyphs", "tex", "", 10.0f, 0.4f, 2.0f, false};
    owned.Add(new cGUIFontResource("font", SourceOf(formats::EncodeFontResource(data))));
    font = std::make_unique<GUIFont>(FontHandle("font"));
  }
  // Declared before the font so that it is destroyed after it: members go in reverse order, and
  // the GUIFont must be gone before its resources are unregistered and deleted.
  OwnedResources owned;
  std::unique_ptr<GUIFont> font;
};

TEST(FontFileTest, ReadsEveryRecordAndKeepsTheFirstOfADuplicateCode) {
  std::vector<FontGlyph> glyphs = kThreeGlyphs;
  // A fourth record that reuses the code 'a'. The table must still hold three entries, with u 0
  // from the first 'a' and not 9 from this one.
  glyphs.push_back({'a', 9, 9, 9, 9, 9});
  GUIGlyphTable table;
  test_support::BytesStream in(formats::EncodeFontFile(glyphs));
  ASSERT_TRUE(ReadGlyphTable("f", in, table));
  ASSERT_EQ(table.size(), 3u);
  for (const FontGlyph& g : kThreeGlyphs) EXPECT_TRUE(SameGlyph(table.at(g.code), g)) << char(g.code);
}

// Each case spoils one thing and expects a refusal, an empty table and the matching message; a
// wrong version has a message of its own. The count of 4 asks for one record more than the three
// stored. The count 0xFFFFFFFF would wrap if it were multiplied by a record size in 32 bits, so it
// has to be refused as well.
TEST(FontFileTest, DamagedFilesAreRefusedWithTheirMessage) {
  const std::string good = formats::EncodeFontFile(kThreeGlyphs);
  const uint32_t size = static_cast<uint32_t>(good.size());
  formats::Bytes header_only;
  // Nothing is written between BeginFile and FinishFile, so the header is complete but the file
  // ends where the glyph count should start.
  formats::BeginFile(header_only, "QVFNT", 201);
  const std::string kFormat = "Incorrect \"f\" file format";
  const std::string kVersion = "Incorrect \"f\" version, current is 201";
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"size one more", formats::EncodeFontFile(kThreeGlyphs, Options(std::nullopt, size + 1)), kFormat},
      {"size one less", formats::EncodeFontFile(kThreeGlyphs, Options(std::nullopt, size - 1)), kFormat},
      {"magic", formats::EncodeFontFile(kThreeGlyphs, Options(std::nullopt, std::nullopt, std::nullopt, "QVFNX")),
       kFormat},
      {"version 200", formats::EncodeFontFile(kThreeGlyphs, Options(200)), kVersion},
      {"version 202", formats::EncodeFontFile(kThreeGlyphs, Options(202)), kVersion},
      {"one glyph more than the file holds",
       formats::EncodeFontFile(kThreeGlyphs, Options(std::nullopt, std::nullopt, 4)), kFormat},
      {"huge glyph count", formats::EncodeFontFile(kThreeGlyphs, Options(std::nullopt, std::nullopt, 0xFFFFFFFFu)),
       kFormat},
      {"no glyph count", formats::FinishFile(header_only), kFormat},
      {"shorter than the header", good.substr(0, 12), kFormat},
      {"empty", "", kFormat},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so a message logged by an earlier one cannot satisfy this
    // check.
    test_support::LogCapture log;
    GUIGlyphTable table;
    test_support::BytesStream in(c.bytes);
    EXPECT_FALSE(ReadGlyphTable("f", in, table)) << c.what;
    EXPECT_TRUE(table.empty()) << c.what;
    EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.Text();
  }
}

// The entry for 'a' is planted before AddRef loads the file. Loading adds ' ' and 'b' but leaves
// the planted 'a' with u 1, which makes three entries and not four.
TEST(FontFileTest, ResourceAddsOnlyNewCodesOnASecondLoad) {
  cGUIFontDataResource file("glyphs", SourceOf(formats::EncodeFontFile(kThreeGlyphs)));
  file.glyphs['a'] = GUIGlyph{1, 1, 1, 1, 1};
  file.AddRef();
  EXPECT_EQ(file.glyphs.size(), 3u);
  EXPECT_EQ(file.glyphs.at('a').u, 1.0f);
  file.Release();
  EXPECT_EQ(file.glyphs.size(), 3u);  // unloading keeps the table
}

// The caller owns the returned tree. The length is passed along, so the parser does not depend on
// a terminating zero.
std::unique_ptr<XmlNode> Parse(const std::string& text) {
  return std::unique_ptr<XmlNode>(ParseXml(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// ReadXml is called directly on a font with an empty source, so nothing is loaded and only the
// attribute parsing is tested. Absent numbers become 1 and absent strings stay empty. For
// upper_case both "1" and "true" switch it on, while "yes" counts as false.
TEST(FontResourceTest, XmlAttributesAndTheirDefaults) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string fnt, diffuse, opacity;
    float size, space, shift;
    bool upper_case;
  } cases[] = {
      {{}, "", "", "", 1.0f, 1.0f, 1.0f, false},
      {{{"fnt", "fonts\\Main_glyphs"},
        {"diffuse", "fonts\\main_tex"},
        {"opacity", "o"},
        {"size", "24"},
        {"space", "0.3"},
        {"shift", "1.5"},
        {"upper_case", "1"}},
       "fonts\\Main_glyphs",
       "fonts\\main_tex",
       "o",
       24.0f,
       0.3f,
       1.5f,
       true},
      {{{"upper_case", "true"}}, "", "", "", 1.0f, 1.0f, 1.0f, true},
      {{{"upper_case", "yes"}}, "", "", "", 1.0f, 1.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    auto element = Parse(formats::XmlText(formats::ResourceElement("fonts\\main", "font", c.attributes)));
    cGUIFontResource font("fonts\\main", ResourceSource());
    font.ReadXml(element.get());
    EXPECT_EQ(font.fnt, c.fnt);
    EXPECT_EQ(font.diffuse, c.diffuse);
    EXPECT_EQ(font.opacity, c.opacity);
    EXPECT_FLOAT_EQ(font.size, c.size);
    EXPECT_FLOAT_EQ(font.space, c.space);
    EXPECT_FLOAT_EQ(font.shift, c.shift);
    EXPECT_EQ(font.upper_case, c.upper_case);
  }
}

// Compares the engine's Save with the format writer byte for byte, then reads the same bytes back.
// Of the 25 fixed bytes 12 are the three floats; the rest is the flag and the overhead of the
// three strings. With 6, 3 and 2 characters that gives 36 bytes. The sample floats are exact in
// binary, so plain equality holds.
TEST(FontResourceTest, StoredFormIsTwentyFiveBytesPlusTheStringsAndReadsBack) {
  formats::FontResourceData data{"glyphs", "tex", "op", 24.0f, 0.25f, 1.5f, true};
  cGUIFontResource original("f", ResourceSource());
  original.fnt = data.fnt;
  original.diffuse = data.diffuse;
  original.opacity = data.opacity;
  original.size = data.size;
  original.space = data.space;
  original.shift = data.shift;
  original.upper_case = true;
  cMemoryStream out;
  original.Save(out);
  const std::string bytes = test_support::BytesOf(out);
  EXPECT_EQ(bytes.size(), 25u + 6 + 3 + 2);
  EXPECT_EQ(bytes, formats::EncodeFontResource(data));

  cGUIFontResource back("f", ResourceSource());
  test_support::BytesStream in(bytes);
  ASSERT_TRUE(back.ReadFields(in));
  EXPECT_EQ(back.fnt, "glyphs");
  EXPECT_EQ(back.diffuse, "tex");
  EXPECT_EQ(back.opacity, "op");
  EXPECT_EQ(back.size, 24.0f);
  EXPECT_EQ(back.space, 0.25f);
  EXPECT_EQ(back.shift, 1.5f);
  EXPECT_TRUE(back.upper_case);
}

// Tries every length from 0 up to one byte short of the full form. The encoded flag is true and a
// new font starts with false, so a true value after a failed read would mean that the flag was
// taken from incomplete data.
TEST(FontResourceTest, EveryTruncatedStoredFormIsLoggedAndReadsNoMore) {
  const std::string bytes = formats::EncodeFontResource({"glyphs", "tex", "op", 24.0f, 0.25f, 1.5f, true});
  for (size_t length = 0; length < bytes.size(); ++length) {
    test_support::LogCapture log;
    cGUIFontResource font("f", ResourceSource());
    test_support::BytesStream in(bytes.substr(0, length));
    EXPECT_FALSE(font.ReadFields(in)) << length;
    EXPECT_TRUE(log.Contains("Incorrect \"f\" file format")) << length;
    EXPECT_FALSE(font.upper_case) << length;
  }
}

TEST(FontResourceTest, LoadCopiesTheNamedGlyphTableOrLogsItMissing) {
  RegisterGUIFontResourceTypes();
  OwnedResources owned;
  cGUIFontResource* font = font_test::AddTestFont(owned);
  // This font is itself well formed; only the glyph table it names is not registered.
  cGUIFontResource* lost = owned.Add(new cGUIFontResource(
      "lost", SourceOf(formats::EncodeFontResource({"fonts\\no_such_glyphs", "", "", 1, 1, 1, false}))));
  test_support::LogCapture log;
  // The first reference triggers the load, which looks up the glyph table by name and copies it
  // into the font.
  font->AddRef();
  EXPECT_EQ(font->glyphs.size(), font_test::TestFontCodes().size());
  EXPECT_EQ(font->size, 20.0f);
  // The glyph table was only borrowed for the copy.
  EXPECT_EQ(cResourceManager::FontFileRegistry().at("fonts\\test_glyphs")->GetRefCount(), 0);
  font->Release();
  EXPECT_EQ(font->glyphs.size(), font_test::TestFontCodes().size());
  // A missing table is logged and does not stop the load: the font simply ends up without glyphs.
  lost->AddRef();
  EXPECT_TRUE(lost->glyphs.empty());
  EXPECT_TRUE(log.Contains("Resource:fonts\\no_such_glyphs not found")) << log.Text();
  lost->Release();
}

// A character with a glyph advances by height x shift x aspect, one without by height x space. At
// size 10 and shift 2, "a b" is 20 x 1.5 = 30 wide, and 12 wide at height 4. A newline has no
// glyph here and counts like any missing character, so "a\nx" gives 10 + 4 + 4 = 18.
TEST_F(ThreeGlyphFont, WidthsOfTexts) {
  struct Case {
    std::u16string text;
    float height;
    float width;
  } cases[] = {
      {u"", -1, 0},
      {u"a b", -1, 10 * 2 * (0.5f + 0.25f + 0.75f)},
      {u"a b", 4, 4 * 2 * (0.5f + 0.25f + 0.75f)},
      {u"a", 10, 10 * 2 * 0.5f},  // height -1 is the font's size
      {u"x", -1, 10 * 0.4f},      // no glyph: space x size, without shift
      {u"a\nx", -1, 10 * 2 * 0.5f + 2 * 10 * 0.4f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(font->GetTextWidth(c.text, c.height), c.width);
  EXPECT_EQ(font->GetTextSize(u"ab").x, font->GetTextWidth(u"ab", 10));
  EXPECT_EQ(font->GetTextSize(u"ab").y, 10.0f);
  EXPECT_EQ(font->GetTextSize(u"ab").z, 1.0f);
  EXPECT_TRUE(font->HasCharacter(u' '));
  EXPECT_FALSE(font->HasCharacter(u'x'));
}

TEST_F(ThreeGlyphFont, WhiteSpaceAndMissingGlyphsWriteNoQuad) {
  Vertex quad[4] = {};
  // A marker value: if it is still 7 at the end, none of the calls wrote to the first vertex.
  quad[0].u = 7;
  test_support::LogCapture log;
  // Space has a glyph in this font and the other two have none, yet all three are passed over
  // without a log line. Only a missing character that is not white space is reported.
  for (char16_t ch : std::u16string(u" \n\t")) EXPECT_FALSE(font->AddCharacter(quad, Vec2{1, 2}, ch));
  EXPECT_FALSE(log.Contains("unknown character"));
  EXPECT_FALSE(font->AddCharacter(quad, Vec2{1, 2}, u'x'));
  EXPECT_TRUE(log.Contains("GUIFont::AddCharacter: unknown character \"x\" (code: 120 )")) << log.Text();
  EXPECT_EQ(quad[0].u, 7.0f);
}

// With no glyphs each character takes the missing-glyph width of size x space, here 1 x 1, so two
// characters measure 2.
TEST(FontTest, EmptyHandleGivesNoGlyphsAndUnitFactors) {
  GUIFont font{ResourceHandle()};
  EXPECT_TRUE(font.glyphs.empty());
  EXPECT_EQ(font.size, 1.0f);
  EXPECT_EQ(font.space, 1.0f);
  EXPECT_EQ(font.shift, 1.0f);
  EXPECT_EQ(font.GetTextWidth(u"ab", -1), 2.0f);
}

// The quad of 'A' in the test sheet, and what the image holds where its corners point:
// images keep their bottom row first, so v = 0 is the picture's bottom edge and the glyph's
// baseline bar sits just above the quad's bottom texture coordinate.
TEST(FontTest, GlyphQuadCornersAndTextureCoordinatesFollowTheSheet) {
  RegisterGUIFontResourceTypes();
  OwnedResources owned;
  font_test::AddTestFont(owned);
  GUIFont font{FontHandle("fonts\\test")};
  Vertex quad[4] = {};
  // The pen is the quad's lower left corner. The test font has size 20 and aspect 0.5, so the quad
  // is 10 wide and 20 high and spans (100, 50) to (110, 70).
  ASSERT_TRUE(font.AddCharacter(quad, Vec2{100, 50}, u'A'));
  // 'A' is cell 33: column 1, row 2 of a 128 x 128 sheet of 8 x 16 cells.
  const float u = 8 / 128.0f, du = 8 / 128.0f, v = 80 / 128.0f, dv = 16 / 128.0f;
  // Corners run top left, bottom left, top right, bottom right. Code 65 less the first code 32 is
  // cell 33, and with 16 cells to a row that is row 2, column 1. The cell's lower edge lies 48
  // pixels below the top of the picture, which is 128 - 48 = 80 rows above the bottom, hence v =
  // 80 / 128.
  const struct {
    float x, y, u, v;
  } expected[4] = {{100, 70, u, v + dv}, {100, 50, u, v}, {110, 70, u + du, v + dv}, {110, 50, u + du, v}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(quad[i].position.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(quad[i].position.y, expected[i].y) << i;
    EXPECT_EQ(quad[i].position.z, 0.0f) << i;
    EXPECT_FLOAT_EQ(quad[i].u, expected[i].u) << i;
    EXPECT_FLOAT_EQ(quad[i].v, expected[i].v) << i;
  }

  test_support::BytesStream tga(font_test::TestSheet().Tga());
  Image sheet(tga);
  ASSERT_EQ(sheet.width, 128u);
  ASSERT_EQ(sheet.bits, 32u);
  // Reads the fourth byte of a 32-bit pixel, the alpha. The coordinates are truncated to a texel,
  // with no filtering.
  auto alpha_at = [&](float tu, float tv) {
    const unsigned x = static_cast<unsigned>(tu * sheet.width), y = static_cast<unsigned>(tv * sheet.height);
    return sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 4 + 3];
  };
  // The half-texel offsets aim at texel centres, so rounding cannot slip into a neighbour. For
  // example u + 3.5 texels is column 11 and v + 1.5 texels is row 81, one above the cell's lowest
  // row.
  const float texel = 1 / 128.0f;
  EXPECT_EQ(alpha_at(u + 3.5f * texel, v + 0.5f * texel), 0);    // the empty margin under the bar
  EXPECT_EQ(alpha_at(u + 3.5f * texel, v + 1.5f * texel), 255);  // the baseline bar
  EXPECT_EQ(alpha_at(u + 3.5f * texel, v + 2.5f * texel), 0);
  EXPECT_EQ(alpha_at(u + 1.5f * texel, v + dv - 1.5f * texel), 255);  // the left column reaches the top
  EXPECT_EQ(alpha_at(u + 1.5f * texel, v + dv - 0.5f * texel), 0);
}

TEST(FontTest, UpperCaseFontsLendMissingLowerCaseLettersTheirGlyphs) {
  RegisterGUIFontResourceTypes();
  OwnedResources owned;
  // The u values 1, 2 and 3 only mark which glyph is which. 'a' is missing and must borrow u 1
  // from 'A', while 'b' exists and must keep 3 rather than take 2 from 'B'.
  const std::vector<FontGlyph> glyphs = {{'A', 1, 0, 0, 0, 1}, {'B', 2, 0, 0, 0, 1}, {'b', 3, 0, 0, 0, 1}};
  owned.Add(new cGUIFontDataResource("g", SourceOf(formats::EncodeFontFile(glyphs))));
  owned.Add(new cGUIFontResource("upper", SourceOf(formats::EncodeFontResource({"g", "", "", 1, 1, 1, true}))));
  owned.Add(new cGUIFontResource("plain", SourceOf(formats::EncodeFontResource({"g", "", "", 1, 1, 1, false}))));
  GUIFont upper{FontHandle("upper")};
  ASSERT_TRUE(upper.HasCharacter('a'));
  EXPECT_EQ(upper.glyphs.at('a').u, 1.0f);
  EXPECT_EQ(upper.glyphs.at('b').u, 3.0f);  // its own glyph stays
  GUIFont plain{FontHandle("plain")};
  EXPECT_FALSE(plain.HasCharacter('a'));
}

// Under a Unicode C locale the Kelvin sign lowers to 'k' as 'K' does; the first noted
// (the lower code) lends its glyph.
TEST(FontTest, OfTwoUpperCaseLettersWithOneLowerCaseTheFirstWins) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  GUIFont font{ResourceHandle()};
  // Inserted before 'K' although its code is higher, so the result cannot come from insertion
  // order.
  font.glyphs[u'\u212A'] = GUIGlyph{2, 0, 0, 0, 1};
  font.glyphs[u'K'] = GUIGlyph{1, 0, 0, 0, 1};
  // Called by hand, because the glyphs were added after the font was built from an empty handle.
  font.AddLowerCaseAliases();
  // The locale is shared by the whole process, so it is put back before the checks: a failing
  // ASSERT leaves the test at once.
  std::setlocale(LC_CTYPE, "C");
  ASSERT_TRUE(font.HasCharacter(u'k'));
  EXPECT_EQ(font.glyphs.at(u'k').u, 1.0f);
}

// Setting slot 5 in an empty list makes six slots, and those in between read as null. Ids past the
// end and negative ids also read as null, so callers need no range check before GetFont. Setting a
// lower slot does not shrink the list.
TEST(FontListTest, SlotsGrowOnDemandAndTheListOwnsItsFonts) {
  GUIFontList list;
  EXPECT_EQ(list.GetFont(0), nullptr);
  GUIFont* five = new GUIFont(ResourceHandle());
  list.SetFont(5, five);
  EXPECT_EQ(list.Size(), 6u);
  EXPECT_EQ(list.GetFont(5), five);
  EXPECT_EQ(list.GetFont(3), nullptr);
  EXPECT_EQ(list.GetFont(6), nullptr);
  EXPECT_EQ(list.GetFont(-1), nullptr);
  GUIFont* replacement = new GUIFont(ResourceHandle());
  list.SetFont(5, replacement);  // the old font is released (the sanitizer sees a leak otherwise)
  list.SetFont(1, new GUIFont(ResourceHandle()));
  EXPECT_EQ(list.Size(), 6u);
  EXPECT_EQ(list.GetFont(5), replacement);
}

// 4095 is the highest id accepted, which caps the list at 4096 slots. The list takes ownership
// even of a font it refuses, so the caller must not delete it. The id 0xFFFFFFFF also covers the
// case where id + 1 would wrap to 0 in 32 bits.
TEST(FontListTest, AWildIdFromContentDoesNotSizeTheList) {
  GUIFontList list;
  list.SetFont(4095, new GUIFont(ResourceHandle()));
  EXPECT_EQ(list.Size(), 4096u);
  list.SetFont(0xFFFFFFFFu, new GUIFont(ResourceHandle()));  // dropped and freed, not a 4 G list
  list.SetFont(4096, new GUIFont(ResourceHandle()));
  EXPECT_EQ(list.Size(), 4096u);
}
}  // namespace

namespace {
// A quad is two triangles, so six indices. The mesh's index count is thus the measure of how much
// text it currently draws.
int QuadsIn(ModelInstance* model) { return model->mesh.Get()->index_count / 6; }

// The index buffer is filled once for the full capacity: 4096 vertices make 1024 quads, which need
// 6144 indices. Adding text then only has to write vertices and raise index_count, which starts at
// 0.
TEST(TextMeshTest, FontModelHasIndicesForEveryQuadAndDrawsNothingYet) {
  std::unique_ptr<ModelInstance> model(CreateTextModel());
  Mesh* mesh = model->mesh.Get();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name, "font_model");
  EXPECT_EQ(mesh->vertex_count, 4096);
  EXPECT_EQ(mesh->flags, 0x100009u);
  EXPECT_EQ(mesh->index_count, 0);
  EXPECT_EQ(model->index_buffer->Count(), 6144);
  uint16_t* indices = model->index_buffer->Lock(IndexRange{0, 6144});
  ASSERT_NE(indices, nullptr);
  // Both triangles share the edge between vertices 1 and 2. The last quad starts at vertex 1023 x
  // 4 = 4092 and at index 1023 x 6 = 6138.
  const uint16_t first[6] = {0, 1, 2, 2, 1, 3};
  const uint16_t last[6] = {4092, 4093, 4094, 4094, 4093, 4095};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(indices[i], first[i]);
    EXPECT_EQ(indices[6138 + i], last[i]);
  }
  model->index_buffer->Unlock();
}

// The first call draws 'a' and 'b' and moves the pen from 5 to 35; the space only moves it. In the
// second call 'x' adds 4 without a quad, so the last 'a' starts at 39. That makes three quads, or
// twelve vertices.
TEST_F(ThreeGlyphFont, AppendTextWritesAfterWhatIsThereAndMovesThePen) {
  std::unique_ptr<ModelInstance> model(CreateTextModel());
  Vec2 pen{5, 7};
  EXPECT_TRUE(font->AppendText(pen, model.get(), u"a b"));
  EXPECT_EQ(QuadsIn(model.get()), 2);
  EXPECT_FLOAT_EQ(pen.x, 5 + 10 * 2 * (0.5f + 0.25f + 0.75f));
  EXPECT_FLOAT_EQ(pen.y, 7);
  EXPECT_TRUE(font->AppendText(pen, model.get(), u"xa"));  // x has no glyph: space x size
  EXPECT_EQ(QuadsIn(model.get()), 3);
  Vertex* v = model->vertex_buffer->Lock(0, 12);
  // The second vertex of a quad is its lower left corner, where the pen stood when the character
  // was added.
  EXPECT_FLOAT_EQ(v[1].position.x, 5);
  EXPECT_FLOAT_EQ(v[4 + 1].position.x, 5 + 10 * 2 * (0.5f + 0.25f));
  EXPECT_FLOAT_EQ(v[8 + 1].position.x, 5 + 30 + 10 * 0.4f);
  EXPECT_FLOAT_EQ(v[8 + 1].position.y, 7);
  EXPECT_FLOAT_EQ(v[8 + 3].position.x - v[8 + 1].position.x, 5);  // width is aspect x size, no shift
  model->vertex_buffer->buffer->Unlock();
}

// PrepareText sets the index count back to 0, so text appended earlier is no longer drawn and new
// text starts at the first quad. A font from an empty handle has no material to give, and the
// model's shader stays null.
TEST_F(ThreeGlyphFont, PrepareTextColoursAndEmptiesTheMesh) {
  std::unique_ptr<ModelInstance> model(CreateTextModel());
  Vec2 pen;
  font->AppendText(pen, model.get(), u"ab");
  font->PrepareText(model.get(), Color(0.5f, 0.25f, 1, 0.75f));
  EXPECT_EQ(QuadsIn(model.get()), 0);
  EXPECT_EQ(model->colour.g, 0.25f);
  EXPECT_NE(model->texture_animation.shader.Get(), nullptr);  // the font material
  GUIFont bare{ResourceHandle()};
  std::unique_ptr<ModelInstance> other(CreateTextModel());
  bare.PrepareText(other.get(), Color(1, 1, 1, 1));
  EXPECT_EQ(other->texture_animation.shader.Get(), nullptr);
}

// RenderText replaces what the mesh held: the three quads appended first appear in none of the
// expected counts, not even for an empty text. It keeps at most 1023 characters, one fewer than
// the mesh has quads, and logs when it cuts, so 1023 passes silently and 1024 does not.
TEST_F(ThreeGlyphFont, RenderTextCutsTextsOf1024CharactersAndMore) {
  struct Case {
    size_t length;
    int quads;
    bool logged;
  } cases[] = {{0, 0, false}, {1023, 1023, false}, {1024, 1023, true}, {5000, 1023, true}};
  for (const Case& c : cases) {
    std::unique_ptr<ModelInstance> model(CreateTextModel());
    Vec2 pen;
    font->AppendText(pen, model.get(), u"aaa");
    test_support::LogCapture log;
    font->RenderText(model.get(), Color(1, 1, 1, 1), std::u16string(c.length, u'a'));
    EXPECT_EQ(QuadsIn(model.get()), c.quads) << c.length;
    EXPECT_EQ(log.Contains("Font: characters buffer is overflowed"), c.logged) << c.length;
  }
}

TEST_F(ThreeGlyphFont, AppendTextStopsAtTheMeshCapacityAndSaysSoOnce) {
  std::unique_ptr<ModelInstance> model(CreateTextModel());
  Vec2 pen;
  EXPECT_TRUE(font->AppendText(pen, model.get(), std::u16string(1000, u'a')));
  test_support::LogCapture log;
  // Only 24 quads are free after the first 1000, so 76 of these characters are left out. The call
  // returns false and logs a single line, not one for each lost character.
  EXPECT_FALSE(font->AppendText(pen, model.get(), std::u16string(100, u'b')));
  EXPECT_EQ(QuadsIn(model.get()), 1024);
  const std::string text = log.Text();
  const size_t first = text.find("characters buffer is overflowed");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("characters buffer is overflowed", first + 1), std::string::npos);
  // The pen still moves over what was left out.
  EXPECT_FLOAT_EQ(pen.x, 1000 * 10 + 100 * 15);
  log.Clear();
  // The last argument turns off the log line only; the return value still tells that text was
  // lost.
  EXPECT_FALSE(font->AppendText(pen, model.get(), u"a", false));
  EXPECT_FALSE(log.Contains("overflowed"));
  EXPECT_TRUE(font->AppendText(pen, model.get(), u" "));  // nothing to draw, nothing lost
}
}  // namespace

namespace {
// The GUI's kinds as content reaches them: a glyph table file by its extension, a font and
// a text table from resource lists, in the groups "data" and "localization".
TEST(GuiContentTest, FontsAndTextsFromGroups) {
  test_support::TempDir dir;
  // Has to come before the groups are added, since the files in them can only become resources
  // once their kinds are known.
  GUISystem::Instance();  // registers the GUI's resource kinds
  test_support::WriteWholeFile(dir / "data/fonts/main_glyphs.fnt", font_test::TestSheet().FontFile());
  test_support::WriteWholeFile(
      dir / "data/fonts/fonts.resource",
      formats::ResourceListXml({formats::ResourceElement(
          "fonts\\main", "font", {{"fnt", "fonts\\main_glyphs"}, {"size", "24"}, {"space", "0.3"}})}));
  // The doubled backslash puts a backslash and an 'n' into the file, and the text read back has a
  // real line break there. The keys are looked up below in the opposite case, so letter case does
  // not matter for them.
  test_support::WriteWholeFile(dir / "localization/en.resource",
                               formats::ResourceListXml({formats::TextTableElement(
                                   "en", {{"menu", {{"play", "Play"}, {"EXIT_TITLE", "Quit?\\nSure"}}}})}));
  cResourceManager::Instance()->AddGroup("data");
  cResourceManager::Instance()->AddGroup("localization");
  {
    // This inner block ends the font and the text manager before DestroySingletons runs, so their
    // handles do not outlive the resource manager.
    GUIFont font{FontHandle("fonts\\main")};
    EXPECT_EQ(font.glyphs.size(), font_test::TestFontCodes().size());
    // The list sets no shift, so it stays 1 and "ab" is 24 x (0.5 + 0.5) = 24 wide. The accented
    // letter lies outside the sheet's ASCII range and takes size x space, 7.2.
    EXPECT_FLOAT_EQ(font.GetTextWidth(u"ab", -1), 24);
    EXPECT_FLOAT_EQ(font.GetTextWidth(u"\u00e9", -1), 24 * 0.3f);
    GUITextManager texts;
    texts.SetResource(TypedResourceHandle<kTextKind>("en"));
    EXPECT_EQ(texts.GetText("exit_title"), u"Quit?\nSure");
    EXPECT_EQ(texts.GetSectionText("menu", "PLAY"), u"Play");
  }
  DestroySingletons();
}
}  // namespace
