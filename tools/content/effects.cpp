/*
 * Turns the <shader> and <sprite>/<system> elements of parsed documents into checked records,
 * paints the textures they ask for, and writes the resource list that ties them together.
 * ReadShaders and ReadParticles check elements through one helper class and append what passes to
 * an EffectSet, reporting faults as they go, so one run can show many. PaintEffectTexture and
 * EffectListXml then work from those records and do no checks of their own, so reading must come
 * first. A texture record keeps a pointer to its source element, so the document has to stay alive
 * until painting is done.
 */
#include "tools/content/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "tools/content/canvas.h"
#include "tools/formats/scene.h"

namespace content {

namespace {
constexpr float kPi = 3.14159265358979f;
// A point effect's particles live at most this long: it must be over soon after it starts.
constexpr float kPointEffectLife = 4.0f;
constexpr int kMaxCapacity = 16384;  // the engine's bound on one system's particles

// Compares against ASCII ranges directly, so the result does not depend on the locale. A leading
// digit is allowed, an empty name is not.
bool LowerName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Empty parts in the middle are kept, but a trailing separator adds none: "a,,b" gives three
// parts, "a," gives one, and empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) out.push_back(part);
  return out;
}

// Words separated by spaces or commas.
std::vector<std::string> Words(std::string text) {
  // The text is taken by value so that its commas can be overwritten here. Blank text gives no
  // words, which Keys later refuses.
  std::replace(text.begin(), text.end(), ',', ' ');
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole text must be used up, so "1.5x" fails. Empty text is refused first because strtof
// would stop at its terminator and pass it as 0. strtof also reads "inf" and "nan" and overflows
// to infinity, hence the isfinite test. `out` may be overwritten even on failure.
bool Number(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return *end == '\0' && std::isfinite(out);
}

// Reads through float, so "16.0" and "1e3" count as whole numbers. The bound of one million lies
// well inside the range where float holds whole numbers exactly, and keeps the cast defined. `out`
// is untouched on failure.
bool Integer(const std::string& text, int& out) {
  float v = 0;
  if (!Number(text, v) || v != std::floor(v) || std::fabs(v) > 1e6f) return false;
  out = static_cast<int>(v);
  return true;
}

// One value for every key, or two to six spread evenly over the keys, the keys between them
// interpolated.
template <class T>
bool Keys(const std::vector<T>& given, T (&out)[6], T (*lerp)(const T&, const T&, float)) {
  if (given.empty() || given.size() > 6) return false;
  for (int k = 0; k < 6; ++k) {
    // A single value has no neighbour to interpolate towards; the code below would read given[1],
    // past the end.
    if (given.size() == 1) {
      out[k] = given[0];
      continue;
    }
    // Maps key 0-5 onto the given values. With 10, 20, 40, key 1 falls at 0.4 and gives 14, and
    // key 3 falls at 1.2 and gives 24.
    const float at = static_cast<float>(k) / 5.0f * static_cast<float>(given.size() - 1);
    // The last key lands exactly on the last value; the cap makes it the end of the final pair (t
    // = 1) instead of reading beyond the vector.
    const size_t i = std::min(static_cast<size_t>(at), given.size() - 2);
    out[k] = lerp(given[i], given[i + 1], at - static_cast<float>(i));
  }
  return true;
}

// Takes its floats by reference only because the function pointer in Keys has that form for each
// type.
float LerpFloat(const float& a, const float& b, float t) { return a + (b - a) * t; }
formats::ParticleVec3 LerpVec(const formats::ParticleVec3& a, const formats::ParticleVec3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
formats::ParticleColour LerpColour(const formats::ParticleColour& a, const formats::ParticleColour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The painters of effect textures and their colours with defaults.
const std::map<std::string, std::map<std::string, std::string>>& EffectPainters() {
  // The outer keys are the painter names Texture accepts, the inner ones the colour attributes it
  // checks. A new painter also needs a branch where textures are painted, since PaintSprite draws
  // unknown names as grain, and a new colour key must join the attribute list of the reader that
  // should accept it.
  static const std::map<std::string, std::map<std::string, std::string>> kPainters = {
      {"lightning", {{"core", "#fffbe8"}, {"glow", "#ffb347"}}},
      {"glow", {{"colour", "#fff1c8"}}},
      {"spark", {{"colour", "#fff4d0"}}},
      {"star", {{"colour", "#ffe9a0"}}},
      {"bubble", {{"colour", "#fff6e8"}}},
      {"leaf", {{"colour", "#e8742c"}, {"vein", "#a8401a"}}},
      {"grain", {{"colour", "#e9c88a"}}},
      {"sand", {{"colour", "#f7d98f"}, {"deep", "#c48a3e"}}},
  };
  return kPainters;
}

// ParseColour's result can be ignored because Texture has already reported bad colours. The at()
// calls throw if a painter asks for a key that its table entry lacks, so the two must agree.
Colour ColourOf(const EffectTexture& t, const std::string& key) {
  Colour c;
  ParseColour(
      t.element ? t.element->Get(key, EffectPainters().at(t.painter).at(key)) : EffectPainters().at(t.painter).at(key),
      c);
  return c;
}

// The checks both readers share. Each check reports its own fault and returns false, and the
// caller decides whether to skip the element.
class Reader {
 public:
  Reader(const std::string& file, const std::string& prefix, EffectSet& out, Diagnostics& d, const char* rule)
      : m_file(file), m_prefix(prefix), m_out(out), m_d(d), m_rule(rule) {}

  bool ok = true;

  // `ok` is never set back to true, so one fault anywhere makes the whole read return false even
  // though later elements are still read.
  void Fail(int line, const std::string& message) {
    m_d.Error(m_file, line, m_rule, message);
    ok = false;
  }

  // Joins with a backslash: prefix "fx" and name "spark" give "fx\spark" as the full name.
  std::string Qualified(const std::string& short_name) const { return m_prefix + "\\" + short_name; }

  bool Name(const SourceElement& e, std::string& out) {
    out = e.Get("name");
    if (LowerName(out)) return true;
    Fail(e.LineOf("name"), "\"name\" is a lower-case ASCII short name (a-z, 0-9, _)");
    return false;
  }

  // Reports each unknown attribute and lets the caller carry on with the element. Without this a
  // misspelt optional attribute would silently take its default.
  void Known(const SourceElement& e, const std::set<std::string>& known) {
    for (const SourceAttribute& a : e.attributes)
      if (!known.count(a.name)) Fail(a.line, "<" + e.name + "> has no attribute \"" + a.name + "\"");
  }

  // The attribute is required here; for an optional one the caller tests Has first, as ReadShaders
  // does for "frames". Both limits are inclusive. After a range fault `out` can hold the refused
  // number, so callers must not use it.
  bool Int(const SourceElement& e, const std::string& key, int& out, int least, int most) {
    if (!e.Has(key)) {
      Fail(e.line, "<" + e.name + " name=\"" + e.Get("name") + "\"> needs \"" + key + "\"");
      return false;
    }
    if (!Integer(e.Get(key), out) || out < least || out > most) {
      Fail(e.LineOf(key),
           "\"" + key + "\" is a whole number from " + std::to_string(least) + " to " + std::to_string(most));
      return false;
    }
    return true;
  }

  // A texture painted for the effects; `frames` cells of width x height side by side.
  bool Texture(const SourceElement& e, const std::string& name, int width, int height, int frames) {
    EffectTexture t;
    t.name = name;
    t.painter = e.Get("painter");
    t.width = width;
    t.height = height;
    t.frames = frames;
    // Points into the document rather than copying, because ColourOf looks the colours up only
    // when painting.
    t.element = &e;
    auto painter = EffectPainters().find(t.painter);
    if (painter == EffectPainters().end()) {
      Fail(e.LineOf("painter"),
           "unknown painter \"" + t.painter + "\" (lightning, sand, glow, spark, star, bubble, leaf, grain)");
      return false;
    }
    // Only the chosen painter's own colours are checked. A bad one is reported without returning,
    // so further colours are checked too; the texture still joins the set, but `ok` is already
    // false.
    for (const auto& [key, fallback] : painter->second) {
      Colour c;
      if (e.Has(key) && !ParseColour(e.Get(key), c))
        Fail(e.LineOf(key), "colour \"" + key + "\" is not #rrggbb or #rrggbbaa");
    }
    // n & (n - 1) clears the lowest set bit and is zero only for a power of two (or 0): 64 & 63 is
    // 0, while 48 & 47 is 32. With both cell width and frame count powers of two, the sheet's
    // width is one as well.
    if (width < 8 || height < 8 || width > 256 || height > 256 || (width & (width - 1)) || (height & (height - 1)) ||
        (frames & (frames - 1))) {
      Fail(e.line, "\"" + name + "\": a cell is 8 to 256 pixels a side and a power of two, and so is the frame count");
      return false;
    }
    m_out.textures.push_back(t);
    return true;
  }

  // Borrowed from the reading function's arguments, so a Reader must not outlive that call.
  const std::string& m_file;
  const std::string& m_prefix;
  EffectSet& m_out;
  Diagnostics& m_d;
  const char* m_rule;
};

// -- Painting ----------------------------------------------------------------------------
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float l2 = dx * dx + dy * dy;
  // The nearest point on the line is clamped to the segment, so beyond an end the distance is to
  // that end. Two equal points would divide by zero and use t = 0 instead.
  const float t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Mixes the bits with wrapping unsigned arithmetic and scales the low 16 to 0-1, both ends
// included. The same input always gives the same value, so a texture is painted alike in each
// build.
float Hash01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<float>(x & 0xFFFF) / 65535.0f;
}

// One frame of the lightning strip: a jagged bolt along the cell's height that joins its own
// ends, so the strip repeats without a seam; the frames differ in their jags.
void PaintBolt(Canvas& c, const EffectTexture& t, int frame) {
  const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  const Colour core = ColourOf(t, "core"), glow = ColourOf(t, "glow");
  const int joints = 5;
  std::vector<std::pair<float, float>> points;
  for (int k = 0; k <= joints; ++k) {
    // The first and last joints stay on the centre line so that the strip meets itself when
    // repeated. The others shift by up to a quarter of the width: at most 16 pixels in a cell 64
    // wide.
    const float jag = k == 0 || k == joints ? 0.0f : (Hash01(static_cast<uint32_t>(frame * 97 + k * 13 + 5)) - 0.5f);
    points.push_back({w / 2 + jag * w * 0.5f, h * static_cast<float>(k) / joints});
  }
  // Measures against the bolt and its copies one height above and below, so the glow near the top
  // edge also sees the bolt continuing across the seam.
  auto distance = [=](float x, float y) {
    float best = 1e9f;
    for (float shift : {-h, 0.0f, h})
      for (size_t k = 0; k + 1 < points.size(); ++k)
        best = std::min(best, SegmentDistance(x, y + shift, points[k].first, points[k].second, points[k + 1].first,
                                              points[k + 1].second));
    return best;
  };
  // For a width of 64 this is 31: coverage is 0 at x = 1 and full from x = 2, and the same on the
  // right.
  const float edge = w / 2 - 1;  // the cell's rim stays clear: neighbours share the sheet
  auto inside = [=](float x) { return std::clamp(edge - std::fabs(x - w / 2), 0.0f, 1.0f); };
  // The glow reaches 0.42 of the width from the bolt. Added to the largest jag it would cross the
  // cell's side, which is why inside() multiplies the coverage.
  c.Fill([=](float x, float y) { return inside(x) * std::clamp(1.0f - distance(x, y) / (w * 0.42f), 0.0f, 1.0f); },
         [=](float x, float y) {
           const float d = distance(x, y) / (w * 0.42f);
           return WithAlpha(Mix(glow, Shade(glow, -0.35f), d), 0.85f * (1 - d) * (1 - d));
         });
  // Painted after the glow so that it lies on top. Its half-width is 1.6 pixels whatever the
  // cell's size.
  c.Fill([=](float x, float y) { return inside(x) * EdgeCoverage(distance(x, y) - 1.6f); }, core);
}

// The sand pile's texture: the pile's strip takes v up the glass (0 at the bottom), so the
// image's rows are heights: deeper sand below, sunlit grains on top, faint layers between.
void PaintSand(Canvas& c, const EffectTexture& t) {
  const float h = static_cast<float>(t.height);
  const Colour light = ColourOf(t, "colour"), dark = ColourOf(t, "deep");
  // Full coverage everywhere, so unlike the sprites this texture has no shape cut out of it.
  c.Fill([](float, float) { return 1.0f; },
         [=](float x, float y) {
           const float depth = y / h;  // 0 at the top of the image, the top of the glass
           // Bands repeat about every 14 rows (2 pi / 0.45); the noise shifts their phase so that
           // they waver instead of running straight.
           const float layer = std::sin(y * 0.45f + Noise(x * 0.02f, y * 0.1f, 3) * 4) * 0.04f;
           const float grain = Noise(x * 0.9f, y * 0.9f, 29) * 0.18f - 0.09f;
           return Shade(Mix(Shade(light, 0.1f), dark, depth * 0.6f), grain + layer);
         });
}

void PaintSprite(Canvas& c, const EffectTexture& t) {
  // All shapes are measured from the width, which equals the height for sprites. radius() is 1 at
  // the middle of each side and about 1.41 in the corners, so a fade ending at 1 never touches the
  // cell's edge.
  const float s = static_cast<float>(t.width), m = s / 2;
  auto radius = [=](float x, float y) { return std::hypot(x - m, y - m) / m; };
  if (t.painter == "glow") {
    const Colour colour = ColourOf(t, "colour");
    c.Fill([=](float x, float y) { return std::clamp(1.0f - radius(x, y), 0.0f, 1.0f); },
           [=](float x, float y) {
             const float r = radius(x, y);
             return WithAlpha(Mix(Colour{1, 1, 0.97f, 1}, colour, r * 1.6f), std::pow(1 - r, 1.5f));
           });
  } else if (t.painter == "spark") {
    const Colour colour = ColourOf(t, "colour");
    c.Fill([=](float x, float y) { return std::clamp(1.0f - radius(x, y), 0.0f, 1.0f); },
           [=](float x, float y) {
             const float r = radius(x, y);
             // Two thin bars along the axes, falling to 1/e within 3% of the size, about 2 pixels
             // at 64. The factor (1 - r) below fades them out towards the rim.
             const float rays = std::max(std::exp(-std::fabs(x - m) / (s * 0.03f)),
                                         std::exp(-std::fabs(y - m) / (s * 0.03f)));
             const float a = std::clamp(std::pow(1 - r, 3.0f) + rays * (1 - r) * 0.8f, 0.0f, 1.0f);
             return WithAlpha(Mix(Colour{1, 1, 1, 1}, colour, r * 2), a);
           });
  } else if (t.painter == "star") {
    const Colour colour = ColourOf(t, "colour");
    auto star = [=](float x, float y) {
      const float a = std::atan2(y - m, x - m) + kPi / 2;
      // |cos(2.5a)| peaks every 72 degrees, which makes five arms. The reach is 1 at a tip and
      // 0.45 midway between two, and the sixth power narrows the arms. The quarter turn added to
      // the angle points one tip up, and the absolute value hides atan2's jump of a full turn.
      const float reach = 0.45f + 0.55f * std::pow(std::fabs(std::cos(a * 2.5f)), 6.0f);
      return radius(x, y) / reach;
    };
    c.Fill([=](float x, float y) { return std::clamp((1.0f - star(x, y)) * 6.0f, 0.0f, 1.0f); },
           [=](float x, float y) {
             return Mix(Colour{1, 1, 0.95f, 1}, colour, star(x, y) * 1.4f);
           });
    // A faint halo over the whole disc, from 0.35 alpha in the middle to nothing at the rim,
    // softens the star's outline.
    c.Fill([=](float x, float y) { return std::clamp(1.0f - radius(x, y), 0.0f, 1.0f); },
           [=](float x, float y) { return WithAlpha(colour, 0.35f * std::pow(1 - radius(x, y), 2.0f)); });
  } else if (t.painter == "bubble") {
    const Colour colour = ColourOf(t, "colour");
    c.Fill([=](float x, float y) { return std::clamp((0.92f - radius(x, y)) * m, 0.0f, 1.0f); },
           [=](float x, float y) {
             const float r = radius(x, y);
             // Nearly clear inside and dense at the rim: alpha is about 0.13 halfway out and 0.87
             // at r = 0.92, where the bubble ends.
             return WithAlpha(colour, 0.12f + 0.75f * std::pow(r / 0.92f, 6.0f));
           });
    c.Fill(Ellipse(m - s * 0.17f, m - s * 0.2f, s * 0.12f, s * 0.08f, s * 0.05f), Colour{1, 1, 1, 0.85f});
  } else if (t.painter == "leaf") {
    const Colour colour = ColourOf(t, "colour"), vein = ColourOf(t, "vein");
    // A pointed leaf along the diagonal, its vein darker.
    auto along = [=](float x, float y) { return ((x - m) + (y - m)) / (s * 0.95f); };
    // With along() this forms axes turned by 45 degrees; the leaf runs from -0.5 to 0.5 on the
    // first, and this one is the offset from its vein.
    auto across = [=](float x, float y) { return ((x - m) - (y - m)) / (s * 0.95f); };
    c.Fill(
        [=](float x, float y) {
          const float u = along(x, y), v = across(x, y);
          // The half-width falls to 0 at u = -0.5 and 0.5, giving the two points. The last factor
          // makes one end fuller: 0.2475 at u = 0.25 against 0.2025 at u = -0.25.
          const float half = 0.3f * std::max(0.0f, 1.0f - 4.0f * u * u) * (1.0f + 0.4f * u);
          return std::clamp((half - std::fabs(v)) * s, 0.0f, 1.0f);
        },
        [=](float x, float y) {
          return Shade(Mix(Shade(colour, 0.2f), Shade(colour, -0.2f), along(x, y) + 0.5f),
                       Noise(x * 0.3f, y * 0.3f, 3) * 0.1f - 0.05f);
        });
    c.Fill(
        [=](float x, float y) {
          const float u = along(x, y), v = across(x, y);
          return std::fabs(u) < 0.5f ? std::clamp(1.0f - std::fabs(v) * s * 0.9f, 0.0f, 1.0f) : 0.0f;
        },
        WithAlpha(vein, 0.8f));
  } else {  // grain
    // Mixes from lighter at the top to darker at the bottom, so the grain looks lit from above.
    const Colour colour = ColourOf(t, "colour");
    c.Fill([=](float x, float y) { return std::clamp((0.7f - radius(x, y)) * m * 0.5f, 0.0f, 1.0f); },
           [=](float, float y) { return Mix(Shade(colour, 0.3f), Shade(colour, -0.3f), (y - m) / s + 0.5f); });
  }
}
}  // namespace

// Each accepted element adds one texture and one shader. A faulty one is skipped and reading goes
// on, so `out` can hold entries even when the result is false.
bool ReadShaders(const SourceElement& doc, const std::string& file, const std::string& prefix, EffectSet& out,
                 Diagnostics& d) {
  Reader r(file, prefix, out, d, "shader");
  for (const SourceElement& e : doc.children) {
    if (e.name != "shader") {
      r.Fail(e.line, "a .shaders file holds <shader> elements");
      continue;
    }
    r.Known(e, {"name", "painter", "width", "height", "frames", "speed", "core", "glow", "colour", "deep"});
    std::string name;
    int width = 0, height = 0, frames = 1;
    if (!r.Name(e, name) || !r.Int(e, "width", width, 8, 256) || !r.Int(e, "height", height, 8, 256)) continue;
    // Optional: without it the shader keeps one frame and stands still.
    if (e.Has("frames") && !r.Int(e, "frames", frames, 1, 64)) continue;
    float speed = 0;
    // The speed is read only for an animated shader; otherwise it stays 0 and EffectListXml writes
    // none.
    if (frames > 1 && (!Number(e.Get("speed"), speed) || speed <= 0)) {
      r.Fail(e.LineOf("speed"), "an animated shader needs a \"speed\" (frames a second) above 0");
      continue;
    }
    // The texture must be accepted before the shader is added, so that no shader names a texture
    // missing from the set.
    if (!r.Texture(e, r.Qualified(name + "_map"), width, height, frames)) continue;
    out.shaders.push_back({r.Qualified(name), r.Qualified(name + "_map"), frames, speed, e.line});
  }
  return r.ok;
}

bool ReadParticles(const SourceElement& doc, const std::string& file, const std::string& prefix, EffectSet& out,
                   Diagnostics& d) {
  Reader r(file, prefix, out, d, "particle");
  // Sprites are gathered in a pass of their own, so a system may stand before its sprite in the
  // document. Only accepted sprites enter, so a system using a refused one is reported too.
  std::set<std::string> sprites;
  for (const SourceElement& e : doc.children) {
    if (e.name != "sprite") continue;
    r.Known(e, {"name", "painter", "size", "colour", "vein"});
    std::string name;
    int size = 0;
    if (!r.Name(e, name) || !r.Int(e, "size", size, 8, 256)) continue;
    if (r.Texture(e, r.Qualified(name), size, size, 1)) sprites.insert(name);
  }
  static const std::set<std::string> kKnown = {
      "name",   "sprite",    "start",           "capacity", "duration", "emission",     "shape", "box",
      "rate",   "lifetime",  "lifetime_spread", "size",     "speed",    "speed_spread", "spin",  "spin_spread",
      "colour", "direction", "direction_spread"};
  for (const SourceElement& e : doc.children) {
    // Already handled by the first pass. Elements of other kinds are reported in this pass alone,
    // so each appears once.
    if (e.name == "sprite") continue;
    if (e.name != "system") {
      r.Fail(e.line, "a .particles file holds <sprite> and <system> elements");
      continue;
    }
    r.Known(e, kKnown);
    EffectSystem s;
    std::string name;
    if (!r.Name(e, name)) continue;
    s.name = r.Qualified(name);
    s.line = e.line;
    // Refers into `s`, so filling `p` fills the system that is copied into the set at the end.
    formats::ParticleFile& p = s.file;
    p.version = 205;
    const std::string start = e.Get("start");
    if (start != "point" && start != "copied") {
      r.Fail(e.LineOf("start"), "\"start\" is point (started at a point, stops by itself) or copied (driven by code)");
      continue;
    }
    s.started_at_point = start == "point";
    if (!sprites.count(e.Get("sprite"))) {
      r.Fail(e.LineOf("sprite"), "no <sprite name=\"" + e.Get("sprite") + "\"> in this file");
      continue;
    }
    s.sprite = r.Qualified(e.Get("sprite"));
    if (!r.Int(e, "capacity", p.capacity, 1, kMaxCapacity)) continue;
    if (!Number(e.Get("duration"), p.duration) || p.duration <= 0 || p.duration > 60) {
      r.Fail(e.LineOf("duration"), "\"duration\" is the emission cycle, above 0 and at most 60 seconds");
      continue;
    }
    const std::string emission = e.Get("emission", "stream");
    if (emission != "stream" && emission != "burst") {
      r.Fail(e.LineOf("emission"), "\"emission\" is stream or burst");
      continue;
    }
    p.interpolate = emission == "stream";
    const std::string shape = e.Get("shape", "point");
    if (shape == "box") {
      const std::vector<std::string> w = Words(e.Get("box"));
      float v[6];
      bool good = w.size() == 6;
      for (size_t i = 0; good && i < 6; ++i) good = Number(w[i], v[i]);
      if (!good) {
        r.Fail(e.LineOf("box"), "a box emitter needs box=\"x0 y0 z0 x1 y1 z1\"");
        continue;
      }
      p.shape = 1;
      p.box_min = {v[0], v[1], v[2]};
      p.box_max = {v[3], v[4], v[5]};
    } else if (shape != "point") {
      r.Fail(e.LineOf("shape"), "\"shape\" is point or box");
      continue;
    }
    // Cleared by the blocks below instead of leaving the loop at once, so all bad key lists of a
    // system are reported together before it is dropped.
    bool good = true;
    auto floats = [&](const char* key, float(&keys)[6], float fallback) {
      if (!e.Has(key)) {
        for (float& k : keys) k = fallback;
        return;
      }
      std::vector<float> given;
      bool numbers = true;
      for (const std::string& w : Words(e.Get(key))) {
        float v = 0;
        // After the first bad word the rest are not parsed; the list is refused whatever it then
        // holds.
        numbers = numbers && Number(w, v);
        given.push_back(v);
      }
      if (!numbers || !Keys(given, keys, LerpFloat)) {
        r.Fail(e.LineOf(key), std::string("\"") + key + "\" takes one to six numbers");
        good = false;
      }
    };
    auto vectors = [&](const char* key, formats::ParticleVec3(&keys)[6], formats::ParticleVec3 fallback) {
      if (!e.Has(key)) {
        for (auto& k : keys) k = fallback;
        return;
      }
      std::vector<formats::ParticleVec3> given;
      // Here commas separate whole vectors, whereas in number lists they count as spaces: "0 1 0,
      // 1 0 0" is two vectors, spread over six keys.
      for (const std::string& part : Split(e.Get(key), ',')) {
        const std::vector<std::string> w = Words(part);
        formats::ParticleVec3 v;
        if (w.size() != 3 || !Number(w[0], v.x) || !Number(w[1], v.y) || !Number(w[2], v.z)) {
          // An empty list makes Keys fail, so a malformed vector and a wrong count share the one
          // message below.
          given.clear();
          break;
        }
        given.push_back(v);
      }
      if (!Keys(given, keys, LerpVec)) {
        r.Fail(e.LineOf(key), std::string("\"") + key + "\" takes one to six \"x y z\", separated by commas");
        good = false;
      }
    };
    // A missing rate becomes 0, which the later check refuses for a system started at a point but
    // allows for a copied one.
    floats("rate", p.rate, 0);
    floats("lifetime", p.lifetime, 1);
    floats("lifetime_spread", p.lifetime_spread, 0);
    floats("size", p.size, 8);
    floats("speed", p.speed, 0);
    floats("speed_spread", p.speed_spread, 0);
    floats("spin", p.spin, 0);
    floats("spin_spread", p.spin_spread, 0);
    vectors("direction", p.direction, {0, 1, 0});
    vectors("direction_spread", p.direction_spread, {0, 0, 0});
    {
      std::vector<formats::ParticleColour> given;
      for (const std::string& w : Words(e.Get("colour", "#ffffffff"))) {
        Colour c;
        if (!ParseColour(w, c)) {
          given.clear();
          break;
        }
        given.push_back({c.r, c.g, c.b, c.a});
      }
      if (!Keys(given, p.colour, LerpColour)) {
        r.Fail(e.LineOf("colour"), "\"colour\" takes one to six #rrggbb or #rrggbbaa");
        good = false;
      }
    }
    if (!good) continue;
    // The longest life counts the whole spread: a lifetime of 3 with a spread of 1.5 gives 4.5,
    // too long for a point effect.
    float most_life = 0, most_rate = 0;
    for (int k = 0; k < 6; ++k) {
      most_life = std::max(most_life, p.lifetime[k] + std::fabs(p.lifetime_spread[k]));
      most_rate = std::max(most_rate, p.rate[k]);
      if (p.lifetime[k] <= 0 || p.size[k] < 0 || p.rate[k] < 0) {
        r.Fail(e.line, "\"" + s.name + "\": lifetimes are above 0, sizes and rates not below 0");
        good = false;
        // One message per system is enough, even if several keys break the rule.
        break;
      }
    }
    if (!good) continue;
    // Copied systems are exempt because code drives them.
    if (s.started_at_point && (most_rate <= 0 || most_life > kPointEffectLife)) {
      r.Fail(e.line, "\"" + s.name +
                         "\" is started at a point and must end by itself: it emits, and its particles live " +
                         "at most " + std::to_string(static_cast<int>(kPointEffectLife)) + " seconds");
      continue;
    }
    out.systems.push_back(s);
    // The particles draw with the shader of the system's own name.
    out.shaders.push_back({s.name, s.sprite, 1, 0, s.line});
  }
  return r.ok;
}

// Returns the colour picture and then the alpha as a grey picture of the same size. Both readers'
// textures come through here; the painter must be one that Texture accepted.
std::pair<std::string, std::string> PaintEffectTexture(const EffectTexture& t) {
  const int sheet_w = t.width * t.frames, sheet_h = t.height;
  std::vector<formats::Rgba> sheet(static_cast<size_t>(sheet_w) * sheet_h, formats::Rgba{0, 0, 0, 0});
  for (int f = 0; f < t.frames; ++f) {
    // A fresh canvas per frame keeps one frame's paint out of the next. Only the bolt uses the
    // frame number, so other painters repeat the same picture in each cell.
    Canvas c(t.width, t.height);
    if (t.painter == "lightning") PaintBolt(c, t, f);
    else if (t.painter == "sand") PaintSand(c, t);
    else PaintSprite(c, t);
    // Each cell goes in at column f * width: with cells 32 wide, frame 3 starts at column 96.
    const std::vector<formats::Rgba> px = c.Pixels();
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x)
        sheet[static_cast<size_t>(y) * sheet_w + f * t.width + x] = px[static_cast<size_t>(y) * t.width + x];
  }
  std::vector<formats::Rgba> grey(sheet.size());
  // The alpha is repeated in all three channels with full opacity, because the colour picture is
  // written with 24 bits, which leave no room for it.
  for (size_t i = 0; i < sheet.size(); ++i) grey[i] = {sheet[i].a, sheet[i].a, sheet[i].a, 255};
  return {formats::EncodeTga(static_cast<unsigned>(sheet_w), static_cast<unsigned>(sheet_h), sheet, {24, true}),
          formats::EncodeTga(static_cast<unsigned>(sheet_w), static_cast<unsigned>(sheet_h), grey, {8, true})};
}

// The "_alpha" name stands for the second picture of PaintEffectTexture, so whoever stores the
// pair must use the same suffix.
std::string EffectListXml(const std::vector<EffectShader>& shaders, const std::vector<EffectSystem>& systems) {
  std::vector<formats::XmlElement> elements;
  for (const EffectShader& s : shaders) {
    std::vector<std::pair<std::string, std::string>> a = {{"diffuse", s.texture}, {"opacity", s.texture + "_alpha"}};
    // The grid has to match the painted sheet, whose frames lie in a single row: 8 frames give a
    // net of 8 by 1 and a count of 8.
    if (s.frames > 1) {
      a.push_back({"animation", "SSAT_NET"});
      a.push_back({"net_width", std::to_string(s.frames)});
      a.push_back({"net_height", "1"});
      a.push_back({"fcount", std::to_string(s.frames)});
      a.push_back({"speed", formats::FloatText(s.speed)});
    }
    elements.push_back(formats::ResourceElement(s.name, "shader", a));
  }
  // Users take the "particles" resource of a system's name, which binds the template of
  // the "particle" file to the shader of that name.
  for (const EffectSystem& s : systems) elements.push_back(formats::ResourceElement(s.name, "particles"));
  return formats::ResourceListXml(elements);
}

}  // namespace content
