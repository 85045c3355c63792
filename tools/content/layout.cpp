/*
 * Reads a <layout> source into a form tree and a flat list of models, then writes these out as
 * engine data. ReadLayout takes the fade times from the root first, because Reader needs them for
 * every window with a "rect". Reader walks the windows depth first, copying plain attributes into
 * the form and turning rect, picture, clips and motion into a LayoutModel. From these, ModelOf
 * builds the mesh of one model, and FormResourceXml declares all models, their shaders and the
 * form in one resource. Window, model and shader are tied together by the same short name.
 */
#include "tools/content/layout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace content {

namespace {
// Sources measure y down from the top of a screen this high, models measure it up from the bottom,
// so every y is subtracted from it.
constexpr float kScreenHeight = 768.0f;
// The fade's clips on every model of a fading layout: appear runs over frames 0 to 10,
// disappear over 10 to 20, and the alpha keys follow those frames.
constexpr int kFadeFrames = 10;

const std::set<std::string>& WindowTypes() {
  static const std::set<std::string> kTypes = {"window", "button", "radiobutton", "checkbox", "editbox",     "scroll",
                                               "slider", "static", "menuitem",    "text",     "button_shop", "icon"};
  return kTypes;
}

// Windows whose model only places or measures text and is never drawn.
bool PlacesText(const std::string& type) {
  // Window lets these types have a "rect" without a "picture"; any other type would then be an
  // error.
  return type == "static" || type == "text" || type == "editbox" || type == "menuitem";
}

bool ShortName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Takes exactly four numbers with a width and height above 0. On failure `v` may be partly filled,
// so callers must not use it.
bool ParseRect(const std::string& text, float v[4]) {
  std::istringstream in(text);
  for (int i = 0; i < 4; ++i)
    if (!(in >> v[i])) return false;
  std::string rest;
  return !(in >> rest) && v[2] > 0 && v[3] > 0;
}

bool ParseClip(const std::string& name, const std::string& text, int line, LayoutClip& clip) {
  std::istringstream in(text);
  clip.name = name;
  clip.line = line;
  if (!(in >> clip.start >> clip.end >> clip.seconds)) return false;
  std::string word;
  // The fourth word is optional but can only be "loop". The last read must then find nothing, so
  // "0 10 0.5 loop x" is refused.
  if (in >> word) {
    if (word != "loop") return false;
    clip.loop = true;
  }
  return !(in >> word);
}

// "frame,percent frame,percent ...", frames not falling.
bool ParseAlphaKeys(const std::string& text, std::vector<std::string>& out) {
  // `last` starts at 0, so a negative first frame is refused. Equal frames pass, which allows a
  // sudden step such as "10,100 10,0". Keys are kept as written, and those before a bad one stay
  // in `out`.
  std::istringstream in(text);
  std::string key;
  float last = 0;
  while (in >> key) {
    const size_t comma = key.find(',');
    if (comma == std::string::npos) return false;
    char* end = nullptr;
    const std::string frame = key.substr(0, comma), percent = key.substr(comma + 1);
    const float f = std::strtof(frame.c_str(), &end);
    // The empty test is needed besides the end test: for ",50" nothing is converted, yet `end`
    // already stands at the terminator.
    if (frame.empty() || *end != '\0' || f < last) return false;
    const float p = std::strtof(percent.c_str(), &end);
    if (percent.empty() || *end != '\0' || p < 0 || p > 100) return false;
    last = f;
    out.push_back(key);
  }
  return !out.empty();
}

// `out` is written even when the text is refused. Window relies on this: "none" converts to 0,
// which it takes as no fade.
bool ParseSeconds(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && *end == '\0' && out >= 0 && out <= 10;
}

// Holds references only, so the file name, layout and diagnostics must outlive it. Problems go to
// the diagnostics and reading mostly goes on; ReadLayout judges success by them.
class Reader {
 public:
  Reader(const std::string& file, Layout& out, Diagnostics& d) : m_file(file), m_out(out), m_d(d) {}

  // Copies the children of `parent` into `into`, one level per call. Names must differ among
  // siblings here; Window further demands that names of windows with models differ across the
  // whole form.
  void Windows(const SourceElement& parent, formats::XmlElement& into) {
    std::set<std::string> names;
    for (const SourceElement& e : parent.children) {
      formats::XmlElement w{e.name, {}, {}};
      if (!WindowTypes().count(e.name)) {
        Fail(e.line, "window-type", "unknown window type <" + e.name + ">");
        // Skips the unknown window together with everything inside it, so its children are not
        // reported.
        continue;
      }
      const std::string name = e.Get("name");
      if (name.empty()) Fail(e.line, "layout", "every window needs a \"name\"");
      else if (!names.insert(name).second)
        Fail(e.LineOf("name"), "layout", "two windows named \"" + name + "\" side by side");
      w.Set("name", name);
      // The window comes before its children, so in the model list a parent precedes what lies
      // inside it.
      Window(e, w);
      Windows(e, w);
      into.children.push_back(std::move(w));
    }
  }

 private:
  void Fail(int line, const std::string& rule, const std::string& message) { m_d.Error(m_file, line, rule, message); }

  // Sorts the attributes into those that shape the model and those passed on to the form. Since
  // they may come in any order, checks that need several of them wait until after the loop.
  void Window(const SourceElement& e, formats::XmlElement& w) {
    LayoutModel model;
    bool has_model = false;
    std::vector<LayoutClip> clips;
    std::vector<std::string> alpha_keys;
    int alpha_keys_line = 0;
    for (const SourceAttribute& a : e.attributes) {
      if (a.name == "name") continue;
      // These names are refused because the code below writes "model" and "alpha" itself, and a
      // source value would clash with them.
      if (a.name == "model" || a.name == "alpha" || a.name == "helper") {
        Fail(a.line, "reserved-property", "\"" + a.name + "\" is made by the builder from \"rect\" and the fade");
        continue;
      }
      if (!FitsEngineXml(a.value)) {
        Fail(a.line, "engine-xml", "a double quote cannot be written in the engine's XML");
        continue;
      }
      if (a.name == "rect") {
        float v[4];
        if (!ParseRect(a.value, v)) {
          Fail(a.line, "layout", "\"rect\" is \"x y width height\" in screen pixels");
          continue;
        }
        // A rect "100 200 50 30" becomes x 100 to 150 and y 538 to 568: its top edge, 200 from the
        // top of the screen, is the larger y.
        model.x0 = v[0];
        model.x1 = v[0] + v[2];
        model.y0 = kScreenHeight - (v[1] + v[3]);
        model.y1 = kScreenHeight - v[1];
        has_model = true;
      } else if (a.name == "picture") {
        model.picture = a.value;
        m_out.references.push_back({"picture", a.value, a.line});
      } else if (a.name == "mesh") {
        if (a.value != "static" && a.value != "animated") Fail(a.line, "layout", "\"mesh\" is static or animated");
        model.animated = a.value != "static";
      } else if (a.name == "motion") {
        if (!ParseMotion(a.value, a.line, model.motion)) {
          Fail(a.line, "layout",
               "a motion is \"rotate clip x y degrees\", \"pie clip degrees\", \"fill clip\", "
               "\"rise clip pixels\" or \"slide clip pixels\"");
          continue;
        }
        model.has_motion = true;
      } else if (a.name == "alpha_keys") {
        if (!ParseAlphaKeys(a.value, alpha_keys)) {
          Fail(a.line, "layout", "\"alpha_keys\" is \"frame,percent ...\" with frames rising from 0");
          continue;
        }
        alpha_keys_line = a.line;
      } else if (a.name.rfind("clip_", 0) == 0) {
        // The clip's name is what follows the prefix: "clip_open" makes the clip "open".
        LayoutClip clip;
        if (!ParseClip(a.name.substr(5), a.value, a.line, clip)) {
          Fail(a.line, "layout", "a clip is \"first last seconds [loop]\"");
          continue;
        }
        clips.push_back(clip);
      } else {
        // References are noted with their lines beside the form, and the attribute itself is still
        // passed on unchanged.
        if (a.name == "text_id") m_out.references.push_back({"text_id", a.value, a.line});
        if (a.name == "font_id" || a.name == "select_font_id") m_out.references.push_back({"font_id", a.value, a.line});
        if (a.name == "click_sound" || a.name == "select_sound") m_out.references.push_back({"sound", a.value, a.line});
        if (a.name == "visible" && (a.value == "false" || a.value == "0")) model.hidden = true;
        w.Set(a.name, a.value);
      }
    }
    if (!model.picture.empty() && !has_model) Fail(e.LineOf("picture"), "layout", "a picture needs a \"rect\"");
    if (!clips.empty() && !has_model) Fail(e.line, "layout", "clips need a model: give the window a \"rect\"");
    if ((model.has_motion || !alpha_keys.empty()) && !has_model)
      Fail(e.line, "layout", "motions and alpha keys follow a model: give the window a \"rect\"");
    if (has_model && model.picture.empty() && !PlacesText(e.name))
      Fail(e.LineOf("rect"), "layout",
           "a <" + e.name + "> with a \"rect\" needs a \"picture\" (it would draw a white box)");
    // Without a rect the window is only a form entry, and its name need not follow the rules for
    // resource names.
    if (!has_model) return;
    const std::string short_name = e.Get("name");
    if (!ShortName(short_name)) {
      Fail(e.LineOf("name"), "resource-name", "a window with a model needs a lower-case ASCII name (a-z, 0-9, _)");
      return;
    }
    // Siblings were compared already; this also finds equal names at different depths, whose
    // models and shaders would collide in the one resource.
    for (const LayoutModel& other : m_out.models)
      if (other.name == short_name)
        Fail(e.LineOf("name"), "layout", "a second model named \"" + short_name + "\" in the form");
    model.name = short_name;
    model.window = short_name;
    model.window_type = e.name;
    model.line = e.line;
    float appear = 0, disappear = 0;
    // Results are ignored because ReadLayout has already checked the texts; "none" leaves 0 and so
    // adds no clip.
    ParseSeconds(m_out.appear, appear);
    ParseSeconds(m_out.disappear, disappear);
    if (appear > 0) model.clips.push_back({"appear", 0, kFadeFrames, appear, false, m_out.appear_line});
    if (disappear > 0)
      model.clips.push_back({"disappear", kFadeFrames, 2 * kFadeFrames, disappear, false, m_out.disappear_line});
    for (const LayoutClip& c : clips) {
      // A clip of the same name replaces the earlier one in place, so "clip_appear" overrides the
      // fade's frames and time. Names thus stay unique in the list, but the alpha keys below still
      // follow the layout's fade.
      auto same = std::find_if(model.clips.begin(), model.clips.end(),
                               [&](const LayoutClip& k) { return k.name == c.name; });
      if (same != model.clips.end()) *same = c;
      else model.clips.push_back(c);
    }
    if (model.has_motion) {
      // Pivots are written in screen pixels like the rect; the model's units are y up.
      if (model.motion.kind == "rotate") model.motion.y = kScreenHeight - model.motion.y;
      // Looked up only now that the fade's clips are in the list, so a motion may also run over
      // "appear" or "disappear".
      auto clip = std::find_if(model.clips.begin(), model.clips.end(),
                               [&](const LayoutClip& k) { return k.name == model.motion.clip; });
      if (clip == model.clips.end())
        Fail(model.motion.line, "layout",
             "the motion runs over clip \"" + model.motion.clip + "\", which \"" + short_name + "\" does not have");
      if (!model.animated) Fail(model.motion.line, "layout", "a motion needs an animated mesh");
    }
    if (!alpha_keys.empty()) {
      if (appear > 0 || disappear > 0)
        Fail(alpha_keys_line, "layout", "\"alpha_keys\" on a layout that fades: the fade's keys would mix with them");
      for (const std::string& key : alpha_keys) w.Set("alpha", key);
    }
    // The middle key serves both halves: a layout that only appears gets 0,0 and 10,100, one that
    // only disappears gets 10,100 and 20,0.
    if (appear > 0) w.Set("alpha", "0,0");
    if (appear > 0 || disappear > 0) w.Set("alpha", std::to_string(kFadeFrames) + ",100");
    if (disappear > 0) w.Set("alpha", std::to_string(2 * kFadeFrames) + ",0");
    w.Set("model", short_name);
    m_out.models.push_back(model);
  }

  const std::string& m_file;
  Layout& m_out;
  Diagnostics& m_d;
};
}  // namespace

// Success means that no error was added during this call, so errors already in `d` from other
// sources don't count. `out` is reset first, and after a failure may be partly filled.
bool ReadLayout(const SourceElement& root, const std::string& file, const std::string& form_name, Layout& out,
                Diagnostics& d) {
  const size_t errors = d.Errors().size();
  out = Layout();
  out.name = form_name;
  out.file = file;
  out.line = root.line;
  if (root.name != "layout") {
    d.Error(file, root.line, "layout", "a layout's document element is <layout>");
    return false;
  }
  // Must run before the windows are read, as Window turns the fade times into clips and alpha
  // keys.
  for (const SourceAttribute& a : root.attributes) {
    float seconds = 0;
    if (a.name == "appear" || a.name == "disappear") {
      if (a.value != "none" && !ParseSeconds(a.value, seconds)) {
        d.Error(file, a.line, "layout", "\"" + a.name + "\" is none or seconds from 0 to 10");
        continue;
      }
      (a.name == "appear" ? out.appear : out.disappear) = a.value;
      (a.name == "appear" ? out.appear_line : out.disappear_line) = a.line;
    } else if (a.name == "working") {
      if (a.value != "none" && a.value != "loop" && a.value != "finite") {
        d.Error(file, a.line, "layout", "\"working\" is none, loop or finite");
        continue;
      }
      out.working = a.value;
      out.working_line = a.line;
    } else {
      d.Error(file, a.line, "layout", "unknown layout attribute \"" + a.name + "\" (appear, disappear, working)");
    }
  }
  Reader reader(file, out, d);
  reader.Windows(root, out.form);
  return d.Errors().size() == errors;
}

// Builds the quad of one model. A picture not found in `pictures` keeps the full texture range of
// 0 to 1.
formats::ModelFile ModelOf(const LayoutModel& m, const std::map<std::string, PictureRecipe>& pictures) {
  float u1 = 1, v0 = 0;
  auto found = pictures.find(m.picture);
  if (found != pictures.end()) {
    const PictureLayout l = LayoutOf(found->second);
    // A picture 100 x 60 on a canvas of 128 x 64 gives u1 = 0.78125 and v0 = 0.0625. The picture
    // sits at the canvas's top, where v is 1, so v0 cuts off the unused bottom.
    u1 = static_cast<float>(found->second.width) / l.canvas_width;
    v0 = 1.0f - static_cast<float>(found->second.height) / l.canvas_height;
  }
  formats::ModelFile file = formats::QuadModel(m.x0, m.y0, m.x1, m.y1);
  // The picture's first cell fills the quad; the rest of a power-of-two sheet is unused.
  for (formats::ModelVertex& v : file.vertices) {
    v.u = v.u > 0 ? u1 : 0.0f;
    v.v = v.v > 0 ? 1.0f : v0;
  }
  // Bounds follow the vertices every frame: hit tests and text placement read them.
  file.flags = formats::kModelStatic | formats::kModelList | 0x8000;
  int frames = 1;
  // Clip ends are inclusive, so the count is one more than the highest: a fade ending at frame 20
  // needs 21 frames.
  for (const LayoutClip& c : m.clips) frames = std::max(frames, c.end + 1);
  if (m.animated && !m.clips.empty()) {
    // A colour track makes the mesh an animated kind, so its clips advance.
    file.flags |= formats::kModelColour;
    file.frame_count = frames;
    file.first_frame = 0;
  }
  // The motion's clip supplies the moving frames, while `frames` still covers all clips. If no
  // clip has that name, the quad is returned without motion.
  if (m.has_motion && m.animated)
    for (const LayoutClip& c : m.clips)
      if (c.name == m.motion.clip) return MorphOf(file, m.motion, c.start, c.end, frames);
  return file;
}

// Writes each model with its clips as states, then its shader, and puts the form tree last in the
// same resource.
std::string FormResourceXml(const Layout& layout, const std::map<std::string, PictureRecipe>& pictures) {
  formats::SceneXml scene;
  scene.name = layout.name;
  int order = 0;
  for (const LayoutModel& m : layout.models) {
    formats::SceneModelXml model;
    model.name = m.name;
    // The order is the model's place in the list, so parents get lower numbers than the windows
    // inside them.
    model.order = std::to_string(order++);
    for (const LayoutClip& c : m.clips) {
      formats::SceneStateXml s = formats::SceneState(c.name, c.start, c.end, c.loop);
      // The state's speed holds the clip's duration in seconds, not a rate of frames.
      s.speed = formats::FloatText(c.seconds);
      model.states.push_back(s);
    }
    scene.models.push_back(model);
    // Models that only place text have no picture, so they get a state list but no shader.
    if (m.picture.empty()) continue;
    formats::SceneShaderXml shader;
    shader.name = m.name;
    shader.diffuse = m.picture;
    shader.opacity = m.picture + "_alpha";
    shader.clamp = "true";
    auto found = pictures.find(m.picture);
    // A picture with several cells is declared as a net of cells with speed 0, so the shader
    // doesn't step through them by time.
    if (found != pictures.end() && LayoutOf(found->second).CellCount() > 1) {
      const PictureLayout l = LayoutOf(found->second);
      shader.sanim = "SSAT_NET";
      shader.swidth = std::to_string(l.cells_x);
      shader.sheight = std::to_string(l.cells_y);
      shader.sfcount = std::to_string(l.CellCount());
      shader.sspeed = "0";
    }
    scene.shaders.push_back(shader);
  }
  formats::XmlElement resource = formats::SceneElement(scene);
  // Overwrites the second attribute by position, so this depends on the order in which
  // SceneElement writes its attributes.
  resource.attributes[1].second = "form";
  resource.children.push_back(layout.form);
  return formats::ResourceListXml({resource});
}

}  // namespace content
