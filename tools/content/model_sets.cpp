/*
 * Turns the elements of two source kinds into records for a builder: <model> elements become
 * models of a Layout, <shader> elements become recipes that ShadersXml later writes as a resource
 * list. The readers report faults to the shared Diagnostics and carry on with the next element, so
 * one run can show many errors. Their result compares the error count on entry with the count at
 * the end, which keeps errors of earlier files out of the verdict. ReadModelSet adds to the Layout
 * it is given, so passing the same one for each file of a folder gathers their models.
 */
#include "tools/content/model_sets.h"

#include <algorithm>
#include <sstream>

namespace content {

namespace {
// The character ranges are compared directly, so the answer does not depend on the locale. A
// backslash is refused, which matters because ReadShaders puts one between prefix and name.
bool ShortName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Needs exactly two numbers: the last read must find nothing, so "64 32" passes while "64" and "64
// 32 1" fail. w and h may already be changed when it returns false.
bool ParseSize(const std::string& text, float& w, float& h) {
  std::istringstream in(text);
  std::string rest;
  return static_cast<bool>(in >> w >> h) && !(in >> rest) && w > 0 && h > 0 && w <= 1024 && h <= 1024;
}
}  // namespace

bool ReadModelSet(const SourceElement& root, const std::string& file, Layout& form, Diagnostics& d) {
  const size_t errors = d.Errors().size();
  if (root.name != "models") {
    d.Error(file, root.line, "source-kind", "the document element of a .models file is <models>");
    return false;
  }
  for (const SourceAttribute& a : root.attributes) {
    if (a.name == "working" && (a.value == "none" || a.value == "loop" || a.value == "finite")) {
      // A non-zero working_line marks that "working" was given before for this form. Repeating the
      // same value is accepted; a different one is an error.
      if (form.working_line && form.working != a.value)
        d.Error(file, a.line, "layout", "the folder's other .models files give \"working\" " + form.working);
      form.working = a.value;
      form.working_line = a.line;
    } else {
      d.Error(file, a.line, "layout", "a <models> element takes only \"working\" (none, loop or finite)");
    }
  }
  for (const SourceElement& e : root.children) {
    if (e.name != "model") {
      d.Error(file, e.line, "source-kind", "a .models file holds <model> elements");
      continue;
    }
    LayoutModel m;
    m.name = e.Get("name");
    m.window = m.name;
    m.window_type = "window";
    m.line = e.line;
    if (!ShortName(m.name)) {
      d.Error(file, e.LineOf("name"), "resource-name", "\"name\" is a lower-case ASCII short name (a-z, 0-9, _)");
      continue;
    }
    bool duplicate = false;
    // form.models also holds the models of files read earlier into the same form, so a name must
    // be unique across them all. A model dropped for an error is not in the list and does not
    // count.
    for (const LayoutModel& other : form.models) duplicate = duplicate || other.name == m.name;
    if (duplicate) {
      d.Error(file, e.LineOf("name"), "duplicate-name", "a second model \"" + m.name + "\" in the form " + form.name);
      continue;
    }
    float w = 0, h = 0;
    if (!ParseSize(e.Get("size"), w, h)) {
      d.Error(file, e.LineOf("size"), "layout", "\"size\" is \"width height\" in GUI units, 1 to 1024");
      continue;
    }
    // For example, "100 40" gives x from -50 to 50 and y from -20 to 20.
    m.x0 = -w * 0.5f;
    m.x1 = w * 0.5f;
    m.y0 = -h * 0.5f;
    m.y1 = h * 0.5f;
    bool ok = true;
    for (const SourceAttribute& a : e.attributes) {
      if (a.name == "name" || a.name == "size") continue;
      if (a.name == "picture") {
        m.picture = a.value;
        // Recorded on the form at once, so the reference stays even if the model is dropped
        // further down.
        form.references.push_back({"picture", a.value, a.line});
      } else if (a.name == "mesh" && (a.value == "static" || a.value == "animated")) {
        m.animated = a.value == "animated";
      } else if (a.name == "motion") {
        ok = ParseMotion(a.value, a.line, m.motion) && ok;
        m.has_motion = true;
        if (!ok)
          d.Error(file, a.line, "layout",
                  "a motion is \"rotate clip x y degrees\", \"pie clip degrees\", "
                  "\"fill clip\", \"rise clip units\" or \"spin clip [turns]\"");
      } else if (a.name.rfind("clip_", 0) == 0) {
        // The clip's name is what follows the five characters of "clip_": clip_open="0 30 1.5
        // loop" gives clip "open" over frames 0 to 30 in 1.5 seconds, looping.
        LayoutClip c;
        c.name = a.name.substr(5);
        c.line = a.line;
        std::istringstream in(a.value);
        std::string word;
        bool good = static_cast<bool>(in >> c.start >> c.end >> c.seconds);
        // The fourth word is optional, but when present it must be "loop" with nothing after it.
        if (good && in >> word) {
          c.loop = word == "loop";
          good = c.loop && !(in >> word);
        }
        if (!good) {
          d.Error(file, a.line, "layout", "a clip is \"first last seconds [loop]\"");
          ok = false;
          continue;
        }
        m.clips.push_back(c);
      } else {
        d.Error(file, a.line, "layout",
                "unknown model attribute \"" + a.name + "\" (name, size, picture, mesh, motion, clip_*)");
        ok = false;
      }
    }
    if (m.picture.empty()) {
      d.Error(file, e.line, "layout", "a model needs a \"picture\"");
      ok = false;
    }
    // Checked after the attribute loop because a motion may stand before the clip it names. After
    // an earlier error the clip list may be incomplete, so the check is skipped.
    if (m.has_motion && ok) {
      const bool has_clip = std::any_of(m.clips.begin(), m.clips.end(),
                                        [&](const LayoutClip& c) { return c.name == m.motion.clip; });
      if (!has_clip) {
        d.Error(file, m.motion.line, "layout",
                "the motion runs over clip \"" + m.motion.clip + "\", which \"" + m.name + "\" does not have");
        ok = false;
      }
      if (!m.animated) {
        d.Error(file, m.motion.line, "layout", "a motion needs an animated mesh");
        ok = false;
      }
    }
    if (ok) form.models.push_back(m);
  }
  return d.Errors().size() == errors;
}

bool ReadShaders(const SourceElement& root, const std::string& file, const std::string& prefix,
                 std::vector<ShaderRecipe>& out, Diagnostics& d) {
  const size_t errors = d.Errors().size();
  if (root.name != "shaders") {
    d.Error(file, root.line, "source-kind", "the document element of a .shaders file is <shaders>");
    return false;
  }
  for (const SourceElement& e : root.children) {
    if (e.name != "shader") {
      d.Error(file, e.line, "source-kind", "a .shaders file holds <shader> elements");
      continue;
    }
    const std::string name = e.Get("name");
    if (!ShortName(name)) {
      d.Error(file, e.LineOf("name"), "resource-name", "\"name\" is a lower-case ASCII short name (a-z, 0-9, _)");
      continue;
    }
    ShaderRecipe s;
    // With prefix "chips", the name "glow" becomes "chips\glow"; an empty prefix leaves the short
    // name as it is.
    s.name = prefix.empty() ? name : prefix + "\\" + name;
    s.line = e.line;
    for (const SourceAttribute& a : e.attributes) {
      if (a.name == "name") continue;
      if (a.name == "diffuse" || a.name == "opacity") {
        // A texture is kept twice: here with its line, so that a later message can point at it,
        // and below among the attributes that are written out.
        s.textures.push_back({a.value, a.line});
      } else if (a.name == "clamp" || a.name == "mipmap") {
        if (a.value != "true" && a.value != "false")
          d.Error(file, a.line, "shader", "\"" + a.name + "\" is true or false");
      } else {
        d.Error(file, a.line, "shader",
                "unknown shader attribute \"" + a.name + "\" (diffuse, opacity, clamp, mipmap)");
        continue;
      }
      s.attributes.push_back({a.name, a.value});
    }
    if (!e.Has("diffuse")) d.Error(file, e.line, "shader", "a shader needs a \"diffuse\" texture");
    // The recipe is added even when its attributes had errors, so the caller must go by the
    // returned value before using the list.
    out.push_back(s);
  }
  return d.Errors().size() == errors;
}

std::string ShadersXml(const std::vector<ShaderRecipe>& shaders) {
  std::vector<formats::XmlElement> elements;
  for (const ShaderRecipe& s : shaders) elements.push_back(formats::ResourceElement(s.name, "shader", s.attributes));
  return formats::ResourceListXml(elements);
}

}  // namespace content
