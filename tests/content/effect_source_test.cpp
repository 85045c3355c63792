// The effect sources: a particle system's keys as the engine reads them back, the
// lightning shader's frame grid and its seamless frames, and the faults of both sources.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/image.h"
#include "engine/render/particle_file.h"
#include "tests/support/stream_bytes.h"
#include "tools/content/effects.h"

namespace {
using content::Diagnostics;
using content::EffectSet;
using content::SourceElement;

// Joins the errors one to a line, for the failure messages of the tests below.
std::string AllErrors(const Diagnostics& d) {
  std::string out;
  for (const content::Diagnostic& e : d.Errors()) out += e.Text() + "\n";
  return out;
}

// Parses the text, then picks the reader by the root element; any root other than "particles" goes
// to the shader reader. The third argument of each reader is the folder put before the names, so
// "burst" becomes "particle systems\burst". If parsing fails, the set is left as it was and the
// reasons are in the diagnostics.
bool Read(const std::string& xml, EffectSet& out, Diagnostics& d, SourceElement& doc) {
  if (!content::ParseSourceXml(xml, "fx.src", doc, d)) return false;
  return doc.name == "particles" ? content::ReadParticles(doc, "fx.src", "particle systems", out, d)
                                 : content::ReadShaders(doc, "fx.src", "connections", out, d);
}

// Follows one system all the way: source text, EffectSet, encoded file, and the parameters the
// engine reads from it. The attributes have one, two, three or six values, which shows how each
// count is spread over six keys.
TEST(EffectSourceTest, AParticleSystemsKeysReachTheEngineAsWritten) {
  SourceElement doc;
  EffectSet set;
  Diagnostics d;
  ASSERT_TRUE(
      Read("<particles>\n"
           "<sprite name=\"dot\" painter=\"glow\" size=\"32\"/>\n"
           "<system name=\"burst\" sprite=\"dot\" start=\"point\" capacity=\"30\" duration=\"0.5\"\n"
           "  emission=\"burst\" rate=\"10 0 0 0 0 0\" lifetime=\"0.6\" size=\"8 2\"\n"
           "  colour=\"#ffffffff #ff000080 #00000000\" direction=\"0 1 0, 0 -1 0\" shape=\"box\"\n"
           "  box=\"-4 -2 0 4 2 0\" speed=\"1 2 3 4 5 6\"/>\n"
           "</particles>",
           set, d, doc))
      << AllErrors(d);
  // The checks below index the first element, so a wrong count has to stop the test here.
  ASSERT_EQ(set.systems.size(), 1u);
  EXPECT_EQ(set.systems[0].name, "particle systems\\burst");
  EXPECT_TRUE(set.systems[0].started_at_point);
  // The system draws with the shader of its own name, on its sprite.
  ASSERT_EQ(set.shaders.size(), 1u);
  EXPECT_EQ(set.shaders[0].name, "particle systems\\burst");
  EXPECT_EQ(set.shaders[0].texture, "particle systems\\dot");

  // Going through the encoded bytes tests the encoder and the engine's reader against each other;
  // looking at the set alone would miss a disagreement about the file's layout.
  test_support::BytesStream stream(formats::EncodeParticleSystem(set.systems[0].file));
  ParticleParameters p;
  ASSERT_TRUE(ReadParticleFile("burst", stream, p));
  EXPECT_EQ(p.capacity, 30);
  EXPECT_FLOAT_EQ(p.duration, 0.5f);
  EXPECT_FALSE(p.interpolate_emission);
  EXPECT_EQ(p.shape, kEmitterBox);
  EXPECT_FLOAT_EQ(p.box_min.x, -4);
  EXPECT_FLOAT_EQ(p.box_max.y, 2);
  // Two values are spread evenly over the six keys: from 8 to 2 in five steps of -1.2, which gives
  // 6.8, 5.6, 4.4 and 3.2 in between.
  const float sizes[6] = {8, 6.8f, 5.6f, 4.4f, 3.2f, 2};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(p.size[k], sizes[k], 1e-5) << k;
    // Six values fill the six keys one to one, without any interpolation.
    EXPECT_FLOAT_EQ(p.speed[k], static_cast<float>(k + 1));
    EXPECT_FLOAT_EQ(p.rate[k], k == 0 ? 10.0f : 0.0f);
  }
  // Three colours over six keys: the middle one falls between keys 2 and 3.
  EXPECT_FLOAT_EQ(p.colour[0].a, 1.0f);
  // Key k lies at 2k/5 along the three colours. Key 2 is at 0.8, so it is 80% of the way from the
  // first to the second: green falls from 1 to 0.2, and alpha from 1 towards 128/255, reaching
  // about 0.60.
  EXPECT_NEAR(p.colour[2].r, 1.0f, 1e-5);
  EXPECT_NEAR(p.colour[2].g, 0.2f, 1e-5);
  EXPECT_NEAR(p.colour[2].a, 1.0f - 0.8f * (1.0f - 128.0f / 255.0f), 1e-5);
  // Key 3 is at 1.2, which is 20% of the way from the second colour to the third, so red falls
  // from 1 to 0.8.
  EXPECT_NEAR(p.colour[3].r, 0.8f, 1e-5);
  EXPECT_NEAR(p.colour[5].a, 0.0f, 1e-6);
  // The comma separates whole vectors. The first lands on key 0 and the last on key 5, so the y
  // component goes from 1 to -1.
  EXPECT_FLOAT_EQ(p.direction[0].y, 1.0f);
  EXPECT_FLOAT_EQ(p.direction[5].y, -1.0f);
}

// Checks the lightning twice: the attributes written to the effect list, and then the pixels of
// the painted opacity image.
TEST(EffectSourceTest, TheLightningIsAFrameGridOfSeamlessBolts) {
  SourceElement doc;
  EffectSet set;
  Diagnostics d;
  ASSERT_TRUE(
      Read("<shaders><shader name=\"lightning\" painter=\"lightning\" width=\"32\" height=\"32\" frames=\"8\" "
           "speed=\"20\"/></shaders>",
           set, d, doc))
      << AllErrors(d);
  ASSERT_EQ(set.shaders.size(), 1u);
  const std::string list = content::EffectListXml(set.shaders, set.systems);
  // Searched as one unbroken string, so the order of the attributes is part of what is checked.
  // Eight frames become a grid eight wide and one high.
  EXPECT_NE(list.find("name=\"connections\\lightning\" type=\"shader\" diffuse=\"connections\\lightning_map\" "
                      "opacity=\"connections\\lightning_map_alpha\" animation=\"SSAT_NET\" net_width=\"8\" "
                      "net_height=\"1\" fcount=\"8\" speed=\"20\""),
            std::string::npos)
      << list;

  ASSERT_EQ(set.textures.size(), 1u);
  const auto [colour, opacity] = content::PaintEffectTexture(set.textures[0]);
  // The second image of the pair is a complete encoded file, so the engine's own Image class
  // decodes it, just as it would a loaded one.
  test_support::BytesStream in(opacity);
  Image alpha(in);
  // Eight frames of 32 pixels side by side make 256; the height stays that of one frame.
  ASSERT_EQ(alpha.width, 256u);
  ASSERT_EQ(alpha.height, 32u);
  // The lookup below takes one byte per pixel, so any other depth must stop the test before the
  // pixels are read.
  ASSERT_EQ(alpha.bits, 8u);
  // Rows are stored one after another without padding. Nothing checks the range, so callers must
  // keep x below 256 and y below 32.
  auto at = [&](unsigned x, unsigned y) { return alpha.pixels[y * alpha.width + x]; };
  for (unsigned frame = 0; frame < 8; ++frame) {
    // Frame n covers the columns from 32n to 32n + 31; frame 2, for example, runs from 64 to 95.
    const unsigned left = frame * 32;
    int drawn = 0;
    for (unsigned y = 0; y < 32; ++y) {
      // A strip takes one cell across its width: the cells' rims stay clear, so filtering
      // never shows a neighbour's bolt.
      EXPECT_EQ(at(left, y), 0) << frame;
      EXPECT_EQ(at(left + 31, y), 0) << frame;
      // The strip repeats the cell along its length, so the bolt leaves the cell where it
      // came in: every row, the rows at the seam too, crosses one bolt, not two ends.
      int runs = 0;
      // Counts the separate stretches of bright pixels in one row. A stretch begins at a bright
      // pixel whose left neighbour is not bright, so bright columns 14 to 16 add one run and three
      // drawn pixels.
      for (unsigned x = 0; x < 32; ++x) {
        // Only values above 200 of 255 count as the bolt; fainter pixels around it neither join
        // nor split a run.
        const bool core = at(left + x, y) > 200;
        drawn += core ? 1 : 0;
        // Testing x == 0 first keeps the look to the left inside the frame. Otherwise it would
        // read the neighbouring frame, or for the very first column step outside the row.
        runs += core && (x == 0 || at(left + x - 1, y) <= 200) ? 1 : 0;
      }
      EXPECT_EQ(runs, 1) << "frame " << frame << ", row " << y;
    }
    // One run in each of the 32 rows already gives at least 32 pixels, so asking for more means
    // the bolt is wider than one pixel in at least one row.
    EXPECT_GT(drawn, 32) << frame;
  }
}

// One faulty element and the error it must raise. No line is stored, because the test places every
// element on the same line.
struct BrokenEffect {
  const char* what;
  // Must begin with the faulty tag and hold no line break before it, or the expected line no
  // longer fits.
  const char* element;  // inside the document
  const char* rule;
  const char* message;
};

void PrintTo(const BrokenEffect& c, std::ostream* os) { *os << c.what; }

const char kSprite[] = "<sprite name=\"dot\" painter=\"glow\" size=\"32\"/>\n";

const BrokenEffect kBrokenEffects[] = {
    {"unknown attribute",
     "<system name=\"a\" sprite=\"dot\" start=\"point\" capacity=\"4\" duration=\"1\" rate=\"5\" "
     "lifespan=\"1\"/>",
     "particle", "has no attribute \"lifespan\""},
    {"no start", "<system name=\"a\" sprite=\"dot\" capacity=\"4\" duration=\"1\" rate=\"5\"/>", "particle",
     "\"start\" is point"},
    {"sprite of no recipe", "<system name=\"a\" sprite=\"disc\" start=\"copied\" capacity=\"4\" duration=\"1\"/>",
     "particle", "no <sprite name=\"disc\">"},
    {"no particles", "<system name=\"a\" sprite=\"dot\" start=\"copied\" capacity=\"0\" duration=\"1\"/>", "particle",
     "\"capacity\" is a whole number from 1 to 16384"},
    {"endless cycle", "<system name=\"a\" sprite=\"dot\" start=\"copied\" capacity=\"4\" duration=\"0\"/>", "particle",
     "\"duration\" is the emission cycle"},
    {"point effect that emits nothing",
     "<system name=\"a\" sprite=\"dot\" start=\"point\" capacity=\"4\" duration=\"1\" rate=\"0\"/>", "particle",
     "must end by itself"},
    {"point effect that lives on",
     "<system name=\"a\" sprite=\"dot\" start=\"point\" capacity=\"4\" duration=\"1\" rate=\"5\" lifetime=\"9\"/>",
     "particle", "must end by itself"},
    {"seven keys",
     "<system name=\"a\" sprite=\"dot\" start=\"copied\" capacity=\"4\" duration=\"1\" size=\"1 2 3 4 5 6 7\"/>",
     "particle", "\"size\" takes one to six numbers"},
    {"bad colour", "<system name=\"a\" sprite=\"dot\" start=\"copied\" capacity=\"4\" duration=\"1\" colour=\"red\"/>",
     "particle", "\"colour\" takes one to six"},
    {"box without its corners",
     "<system name=\"a\" sprite=\"dot\" start=\"copied\" capacity=\"4\" duration=\"1\" shape=\"box\"/>", "particle",
     "box=\"x0 y0 z0 x1 y1 z1\""},
    {"lifetime of nothing",
     "<system name=\"a\" sprite=\"dot\" start=\"copied\" capacity=\"4\" duration=\"1\" lifetime=\"1 0\"/>", "particle",
     "lifetimes are above 0"},
    {"sprite of an unknown painter", "<sprite name=\"blob\" painter=\"blob\" size=\"32\"/>", "particle",
     "unknown painter \"blob\""},
    {"upper-case name", "<system name=\"Burst\" sprite=\"dot\" start=\"copied\" capacity=\"4\" duration=\"1\"/>",
     "particle", "lower-case ASCII short name"},
};

class BrokenEffectTest : public ::testing::TestWithParam<BrokenEffect> {};

TEST_P(BrokenEffectTest, FailsWithItsRule) {
  const BrokenEffect& c = GetParam();
  SourceElement doc;
  EffectSet set;
  Diagnostics d;
  EXPECT_FALSE(Read(std::string("<particles>\n") + kSprite + c.element + "\n</particles>", set, d, doc));
  bool found = false;
  for (const content::Diagnostic& e : d.Errors())
    found = found || (e.rule == c.rule && e.line == 3 && e.message.find(c.message) != std::string::npos);
  EXPECT_TRUE(found) << "expected 3: " << c.rule << ": ..." << c.message << "\ngot:\n" << AllErrors(d);
}

// The row's description becomes the test's name with underscores for other characters, so
// descriptions must remain distinct after that.
INSTANTIATE_TEST_SUITE_P(Table, BrokenEffectTest, ::testing::ValuesIn(kBrokenEffects),
                         [](const ::testing::TestParamInfo<BrokenEffect>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Loops over its cases inside a single test, so the checks use EXPECT and print the element: one
// failing case is identified and the rest still run.
TEST(EffectSourceTest, BrokenShadersFailWithTheirRule) {
  const struct {
    const char* element;
    const char* message;
  } cases[] = {
      {"<shader name=\"l\" painter=\"lightning\" width=\"32\" height=\"32\" frames=\"6\" speed=\"9\"/>",
       "a power of two"},
      {"<shader name=\"l\" painter=\"lightning\" width=\"32\" height=\"32\" frames=\"8\"/>", "needs a \"speed\""},
      {"<shader name=\"l\" painter=\"lightning\" width=\"32\"/>", "needs \"height\""},
      {"<shader name=\"l\" painter=\"lightning\" width=\"32\" height=\"32\" glow=\"gold\"/>", "is not #rrggbb"},
      {"<effect name=\"l\"/>", "holds <shader> elements"},
      {"<shader name=\"l\" painter=\"lightning\" width=\"32\" height=\"32\" blend=\"add\"/>",
       "has no attribute \"blend\""},
      {"<shader name=\"s\" painter=\"sand\" width=\"256\" height=\"64\" deep=\"brown\"/>", "is not #rrggbb"},
  };
  for (const auto& c : cases) {
    // Created anew for each case; errors kept from an earlier case could otherwise satisfy the
    // search below.
    SourceElement doc;
    EffectSet set;
    Diagnostics d;
    EXPECT_FALSE(Read(std::string("<shaders>\n") + c.element + "\n</shaders>", set, d, doc)) << c.element;
    bool found = false;
    for (const content::Diagnostic& e : d.Errors())
      found = found || (e.rule == "shader" && e.line == 2 && e.message.find(c.message) != std::string::npos);
    EXPECT_TRUE(found) << c.element << "\n" << AllErrors(d);
  }
}

}  // namespace
