/*
 * Reads model sets from their source elements, checks them against the known pictures, and
 * produces the form's resource XML and a mesh for each model. ReadModelSet passes each <model> to
 * Reader, which fills a SetModel with sprites, clips and alpha keys. CheckModelSetPictures comes
 * next, because reading alone does not know which pictures exist. The two output functions report
 * no errors of their own and rely on what the earlier steps enforce, such as poses in ascending
 * frame order. Mesh and XML must agree on frame numbers: the mesh holds one block of vertices per
 * frame, and the XML's states name ranges of those frames.
 */
#include "tools/content/models.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "tools/formats/scene.h"

namespace content {

namespace {
constexpr float kPi = 3.14159265358979f;
// An exclusive bound for frame numbers: 999 is the last valid one, which makes 1000 frames at
// most.
constexpr int kMaxFrames = 1000;
constexpr int kMaxCopies = 64;

bool ShortName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Whole text as numbers; false when anything else is there or the count is off.
bool Numbers(const std::string& text, std::vector<float>& out, size_t least, size_t most) {
  std::istringstream in(text);
  out.clear();
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const float v = std::strtof(word.c_str(), &end);
    // The word must be used up to its end, so "12px" fails. strtof also accepts "inf" and "nan",
    // which the finite check turns away.
    if (*end != '\0' || !std::isfinite(v)) return false;
    out.push_back(v);
  }
  return out.size() >= least && out.size() <= most;
}

// Leaves out untouched on failure, so the field keeps its default. Empty text needs its own test,
// since strtol would return 0 with end on the terminator, just as after a good parse. Values too
// large for a long are clamped by strtol and then fail the range test.
bool Integer(const std::string& text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

// Reads one <model> element at a time into the set. Its methods report faults and mostly carry on
// with defaults, so the outcome shows in the error count kept by the Diagnostics and not in a
// return value.
class Reader {
 public:
  Reader(const std::string& file, Diagnostics& d) : m_file(file), m_d(d) {}

  // The model is stored even when it has errors. Later models are thus still checked against its
  // name, and the caller must discard the set when ReadModelSet returns false.
  void Model(const SourceElement& e, ModelSet& set) {
    SetModel m;
    m.line = e.line;
    m.name = e.Get("name");
    if (!ShortName(m.name)) Fail(e.LineOf("name"), "a model needs a lower-case ASCII \"name\" (a-z, 0-9, _)");
    for (const SetModel& other : set.models)
      if (other.name == m.name) Fail(e.LineOf("name"), "a second model named \"" + m.name + "\" in the set");
    for (const SourceAttribute& a : e.attributes) {
      if (a.name == "name") continue;
      if (a.name == "picture") {
        m.picture = a.value;
      } else if (a.name == "size") {
        std::vector<float> v;
        // One number makes a square, because v.back() is then v[0]: "64" gives 64 by 64, "64 32"
        // gives 64 by 32. Numbers has to be tested first, as it guarantees that v[0] exists.
        if (!Numbers(a.value, v, 1, 2) || v[0] <= 0 || v.back() <= 0 || v[0] > 1024 || v.back() > 1024) {
          Fail(a.line, "\"size\" is \"width [height]\" in GUI units, above 0 and up to 1024");
          continue;
        }
        m.width = v[0];
        m.height = v.back();
      } else if (a.name == "cell") {
        if (!Integer(a.value, m.cell) || m.cell < 0) Fail(a.line, "\"cell\" is the number of a cell of the sheet");
      } else if (a.name == "plane") {
        if (a.value != "xy" && a.value != "xz") Fail(a.line, "\"plane\" is xy or xz");
        m.lying = a.value == "xz";
      } else {
        Fail(a.line, "unknown model attribute \"" + a.name + "\" (name, picture, size, cell, plane)");
      }
    }
    if (m.picture.empty()) Fail(e.line, "model \"" + m.name + "\" needs a \"picture\"");
    if (m.width <= 0) Fail(e.line, "model \"" + m.name + "\" needs a \"size\"");
    ModelSprite whole;  // poses given on the model itself move one sprite that fills it
    for (const SourceElement& c : e.children) {
      if (c.name == "clip") Clip(c, m);
      else if (c.name == "sprite") m.sprites.push_back(Sprite(c));
      else if (c.name == "pose") Pose(c, whole.poses);
      else if (c.name == "alpha") Alpha(c, m);
      else Fail(c.line, "a <model> holds <clip>, <sprite>, <pose> and <alpha> elements, not <" + c.name + ">");
    }
    if (!whole.poses.empty() && !m.sprites.empty())
      Fail(e.line, "model \"" + m.name + "\": poses belong to its sprites when it has any");
    // A model without <sprite> elements still gets one sprite. Its width and height of 0 take the
    // model's size, and without poses it rests at the origin, so the mesh code needs no special
    // case.
    if (m.sprites.empty()) m.sprites.push_back(whole);
    const int frames = m.FrameCount();
    if (frames > kMaxFrames) Fail(e.line, "model \"" + m.name + "\" has more than 1000 frames");
    // Without clips ModelSetModelFile builds a single frame, and keys past frame 0 would be
    // dropped silently.
    if (m.clips.empty() && frames > 1)
      Fail(e.line, "model \"" + m.name + "\" has poses or alpha keys past frame 0 but no clip plays them");
    set.models.push_back(std::move(m));
  }

 private:
  void Fail(int line, const std::string& message) { m_d.Error(m_file, line, "models", message); }

  void Clip(const SourceElement& c, SetModel& m) {
    ModelClip clip;
    clip.line = c.line;
    clip.name = c.Get("name");
    std::vector<float> frames;
    if (clip.name.empty()) Fail(c.LineOf("name"), "a clip needs a \"name\"");
    for (const ModelClip& other : m.clips)
      if (other.name == clip.name) Fail(c.LineOf("name"), "a second clip \"" + clip.name + "\" on \"" + m.name + "\"");
    // The numbers are read as floats, so the comparison with floor is what refuses "0 9.5". Equal
    // first and last frames are allowed here; only a looping clip is refused for that further
    // down.
    if (!Numbers(c.Get("frames"), frames, 2, 2) || frames[0] < 0 || frames[1] < frames[0] || frames[1] >= kMaxFrames ||
        frames[0] != std::floor(frames[0]) || frames[1] != std::floor(frames[1])) {
      Fail(c.LineOf("frames"), "\"frames\" is \"first last\", whole frame numbers from 0 with first <= last");
      return;
    }
    clip.start = static_cast<int>(frames[0]);
    clip.end = static_cast<int>(frames[1]);
    std::vector<float> seconds;
    if (!Numbers(c.Get("seconds"), seconds, 1, 1) || seconds[0] <= 0 || seconds[0] > 60) {
      Fail(c.LineOf("seconds"), "\"seconds\" is the clip's duration, above 0 and up to 60");
      return;
    }
    clip.seconds = seconds[0];
    const std::string loop = c.Get("loop", "false");
    if (loop != "true" && loop != "false") Fail(c.LineOf("loop"), "\"loop\" is true or false");
    clip.loop = loop == "true";
    // The game waits for these to end; a looping one never would.
    if (clip.loop && (clip.name == "appear" || clip.name == "disappear"))
      Fail(c.LineOf("loop"), "clip \"" + clip.name + "\" on \"" + m.name + "\" must end: the game waits for it");
    if (clip.loop && clip.end == clip.start)
      Fail(c.LineOf("frames"), "looping clip \"" + clip.name + "\" on \"" + m.name + "\" has a single frame");
    m.clips.push_back(clip);
  }

  // Always returns a sprite. An attribute that fails to parse leaves its defaults in place: the
  // whole cell, the model's size, one copy.
  ModelSprite Sprite(const SourceElement& e) {
    ModelSprite s;
    for (const SourceAttribute& a : e.attributes) {
      std::vector<float> v;
      if (a.name == "uv") {
        // The strict left < right and top < bottom keep the cut-out from being empty or mirrored.
        // "0 0 0.5 1" takes the left half of the cell.
        if (!Numbers(a.value, v, 4, 4) || v[0] < 0 || v[1] < 0 || v[2] > 1 || v[3] > 1 || v[0] >= v[2] ||
            v[1] >= v[3]) {
          Fail(a.line, "\"uv\" is \"left top right bottom\" as fractions of the cell, left < right, top < bottom");
          continue;
        }
        s.u0 = v[0];
        s.v0 = v[1];
        s.u1 = v[2];
        s.v1 = v[3];
      } else if (a.name == "size") {
        if (!Numbers(a.value, v, 1, 2) || v[0] <= 0 || v.back() <= 0 || v[0] > 1024 || v.back() > 1024) {
          Fail(a.line, "\"size\" is \"width [height]\" in GUI units, above 0 and up to 1024");
          continue;
        }
        s.width = v[0];
        s.height = v.back();
      } else if (a.name == "copies") {
        if (!Integer(a.value, s.copies) || s.copies < 1 || s.copies > kMaxCopies)
          Fail(a.line, "\"copies\" is a number from 1 to 64");
      } else {
        Fail(a.line, "unknown sprite attribute \"" + a.name + "\" (uv, size, copies)");
      }
    }
    for (const SourceElement& c : e.children) {
      if (c.name == "pose") Pose(c, s.poses);
      else Fail(c.line, "a <sprite> holds <pose> elements, not <" + c.name + ">");
    }
    return s;
  }

  // Appends one key to the list of a sprite or of the model itself. A pose without "frame" is for
  // frame 0, so only the first pose of a list can leave it out.
  void Pose(const SourceElement& e, std::vector<ModelPose>& poses) {
    ModelPose p;
    for (const SourceAttribute& a : e.attributes) {
      std::vector<float> v;
      if (a.name == "frame") {
        if (!Integer(a.value, p.frame) || p.frame < 0 || p.frame >= kMaxFrames)
          Fail(a.line, "\"frame\" is a whole frame number from 0");
        continue;
      }
      if (!Numbers(a.value, v, 1, 1)) {
        Fail(a.line, "\"" + a.name + "\" is a number");
        continue;
      }
      if (a.name == "x") p.x = v[0];
      else if (a.name == "y") p.y = v[0];
      else if (a.name == "scale") p.scale = v[0];
      else if (a.name == "angle") p.angle = v[0];
      else if (a.name == "scale_x") {
        // Down to zero the sprite turns edge-on; below it the quad would be mirrored, its
        // winding reversed.
        if (v[0] < 0) Fail(a.line, "\"scale_x\" is a number from 0");
        else p.scale_x = v[0];
      } else Fail(a.line, "unknown pose attribute \"" + a.name + "\" (frame, x, y, scale, scale_x, angle)");
    }
    // Frames must rise strictly. PoseAt searches the keys in order and divides by the distance
    // between two neighbours, which would be zero for equal frames.
    if (!poses.empty() && p.frame <= poses.back().frame)
      Fail(e.LineOf("frame"), "poses go by frame: frame " + std::to_string(p.frame) + " after frame " +
                                  std::to_string(poses.back().frame));
    poses.push_back(p);
  }

  void Alpha(const SourceElement& e, SetModel& m) {
    ModelAlphaKey k;
    std::vector<float> v;
    // Both attributes are required here, unlike those of a pose: a missing one is expected to read
    // as empty text, which neither Integer nor Numbers accepts.
    if (!Integer(e.Get("frame"), k.frame) || k.frame < 0 || k.frame >= kMaxFrames)
      Fail(e.LineOf("frame"), "\"frame\" is a whole frame number from 0");
    if (!Numbers(e.Get("percent"), v, 1, 1) || v[0] < 0 || v[0] > 100)
      Fail(e.LineOf("percent"), "\"percent\" is the opacity from 0 to 100");
    else k.percent = v[0];
    if (!m.alpha.empty() && k.frame <= m.alpha.back().frame) Fail(e.LineOf("frame"), "alpha keys go by frame");
    m.alpha.push_back(k);
  }

  // Held by reference, so the file name must outlive the reader. ReadModelSet meets this by
  // keeping its Reader local.
  const std::string& m_file;
  Diagnostics& m_d;
};

// Samples the keys at one frame. Before the first key and after the last the nearest key holds,
// and without keys the default pose applies.
ModelPose PoseAt(const std::vector<ModelPose>& poses, int frame) {
  if (poses.empty()) return ModelPose{};
  if (frame <= poses.front().frame) return poses.front();
  if (frame >= poses.back().frame) return poses.back();
  for (size_t i = 1; i < poses.size(); ++i) {
    const ModelPose& a = poses[i - 1];
    const ModelPose& b = poses[i];
    if (frame > b.frame) continue;
    // Linear between the two neighbouring keys: with x = 0 at frame 0 and x = 20 at frame 10,
    // frame 5 has t = 0.5 and x = 10. Angles are blended as plain numbers, so 0 to 720 makes two
    // full turns and 350 to 10 goes back through 180.
    const float t = static_cast<float>(frame - a.frame) / static_cast<float>(b.frame - a.frame);
    ModelPose p;
    p.frame = frame;
    p.x = a.x + (b.x - a.x) * t;
    p.y = a.y + (b.y - a.y) * t;
    p.scale = a.scale + (b.scale - a.scale) * t;
    p.angle = a.angle + (b.angle - a.angle) * t;
    p.scale_x = a.scale_x + (b.scale_x - a.scale_x) * t;
    return p;
  }
  return poses.back();
}

struct CellRect {
  float u0, v0, u1, v1;  // texture coordinates, v up
};

// The texture coordinates of a cell of the picture: its drawn part, v = 1 at the top row.
CellRect CellOf(const PictureRecipe* recipe, int cell) {
  if (!recipe) return {0, 0, 1, 1};
  const PictureLayout l = LayoutOf(*recipe);
  // A cell of -1, meaning none was fixed, takes the first cell.
  const int c = std::max(0, cell);
  const float cw = static_cast<float>(l.canvas_width) / l.cells_x, ch = static_cast<float>(l.canvas_height) / l.cells_y;
  // Cells are numbered row by row from the top left. On a canvas of 256 by 128 with 4 by 2 cells,
  // cell 5 is column 1, row 1, so x0 = 64 and y0 = 64, which gives u0 = 0.25 and v0 = 0.5. The far
  // edges use the recipe's width and height instead of the cell's, so padding inside a cell is not
  // drawn.
  const float x0 = static_cast<float>(c % l.cells_x) * cw, y0 = static_cast<float>(c / l.cells_x) * ch;
  return {x0 / l.canvas_width, 1.0f - y0 / l.canvas_height, (x0 + recipe->width) / l.canvas_width,
          1.0f - (y0 + recipe->height) / l.canvas_height};
}

const PictureRecipe* Find(const std::map<std::string, PictureRecipe>& pictures, const std::string& name) {
  auto found = pictures.find(name);
  return found == pictures.end() ? nullptr : &found->second;
}

// True when the frame number is to pick the cell: the model fixes none and the sheet has more than
// one.
bool Stepped(const SetModel& m, const PictureRecipe* recipe) {
  return recipe && m.cell < 0 && LayoutOf(*recipe).CellCount() > 1;
}
}  // namespace

// One more than the highest frame that a clip, pose or alpha key names, so a clip ending at 9 and
// a pose at 12 give 13. A model with none of them has one frame.
int SetModel::FrameCount() const {
  int last = 0;
  for (const ModelClip& c : clips) last = std::max(last, c.end);
  for (const ModelSprite& s : sprites)
    for (const ModelPose& p : s.poses) last = std::max(last, p.frame);
  for (const ModelAlphaKey& k : alpha) last = std::max(last, k.frame);
  return last + 1;
}

bool ReadModelSet(const SourceElement& root, const std::string& file, const std::string& form_name, ModelSet& out,
                  Diagnostics& d) {
  // The Diagnostics may already hold errors of other files; only those added from here on decide
  // the result.
  const size_t errors = d.Errors().size();
  out = ModelSet();
  out.name = form_name;
  out.file = file;
  out.line = root.line;
  for (const SourceAttribute& a : root.attributes) d.Error(file, a.line, "models", "<models> takes no attributes");
  Reader reader(file, d);
  for (const SourceElement& e : root.children) {
    if (e.name != "model") {
      d.Error(file, e.line, "models", "a .models file holds <model> elements, not <" + e.name + ">");
      continue;
    }
    reader.Model(e, out);
  }
  // Reported only when nothing else was, since an empty set after other errors is merely their
  // consequence.
  if (out.models.empty() && d.Errors().size() == errors)
    d.Error(file, root.line, "models", "a model set needs a model");
  return d.Errors().size() == errors;
}

void CheckModelSetPictures(const ModelSet& set, const std::map<std::string, PictureRecipe>& pictures, Diagnostics& d) {
  for (const SetModel& m : set.models) {
    const PictureRecipe* recipe = Find(pictures, m.picture);
    if (!recipe) {
      d.Error(set.file, m.line, "missing-name", "model \"" + m.name + "\": no picture \"" + m.picture + "\"");
      continue;
    }
    const int cells = LayoutOf(*recipe).CellCount();
    // Cells count from 0, so a sheet of 8 ends at cell 7. A cell of -1 passes on any sheet.
    if (m.cell >= cells)
      d.Error(set.file, m.line, "models",
              "model \"" + m.name + "\": the picture \"" + m.picture + "\" has " + std::to_string(cells) +
                  " cells, no cell " + std::to_string(m.cell));
  }
}

// Samples the sprites at each frame and appends four vertices per copy. Each frame repeats the
// same sprites and copies in the same order, so vertex n means the same corner throughout and one
// index list serves all frames. A single sprite with 3 copies gives 12 vertices per frame and 18
// indices in total.
formats::ModelFile ModelSetModelFile(const SetModel& m, const std::map<std::string, PictureRecipe>& pictures) {
  const PictureRecipe* recipe = Find(pictures, m.picture);
  const CellRect cell = CellOf(recipe, m.cell);
  const int frames = m.clips.empty() ? 1 : m.FrameCount();
  formats::ModelFile file;
  file.flags = (frames > 1 ? formats::kModelMorph : formats::kModelStatic) | formats::kModelList;
  file.frame_count = frames;
  file.first_frame = 0;
  for (int f = 0; f < frames; ++f) {
    formats::ModelBox box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (const ModelSprite& s : m.sprites) {
      const float w = s.width > 0 ? s.width : m.width, h = s.height > 0 ? s.height : m.height;
      // Narrows the cell to the sprite's part of it: for a cell from u 0.25 to 0.5, a sprite u0 of
      // 0.5 gives 0.25 + 0.25 * 0.5 = 0.375.
      const float su0 = cell.u0 + (cell.u1 - cell.u0) * s.u0, su1 = cell.u0 + (cell.u1 - cell.u0) * s.u1;
      const float sv0 = cell.v0 + (cell.v1 - cell.v0) * s.v0, sv1 = cell.v0 + (cell.v1 - cell.v0) * s.v1;
      const ModelPose pose = PoseAt(s.poses, f);
      for (int copy = 0; copy < s.copies; ++copy) {
        // Copies are spread evenly round the origin, and both the position and the sprite's own
        // angle turn along. With 4 copies and a pose at x = 10, y = 0, copy 1 turns by 90 degrees
        // and lands at x = 0, y = 10.
        const float turn = 2.0f * kPi * static_cast<float>(copy) / static_cast<float>(s.copies);
        const float cx = pose.x * std::cos(turn) - pose.y * std::sin(turn);
        const float cy = pose.x * std::sin(turn) + pose.y * std::cos(turn);
        const float a = pose.angle * kPi / 180.0f + turn;
        const float ca = std::cos(a), sa = std::sin(a);
        // Bottom left, top left, bottom right, top right, as every quad of the engine.
        const float corners[4][4] = {
            {-0.5f, -0.5f, su0, sv1}, {-0.5f, 0.5f, su0, sv0}, {0.5f, -0.5f, su1, sv1}, {0.5f, 0.5f, su1, sv0}};
        if (f == 0) {
          const uint16_t base = static_cast<uint16_t>(file.vertices.size());
          // Two triangles that share the edge from top left to bottom right, both running
          // clockwise when seen from +z.
          for (uint16_t i : {0, 1, 2, 2, 1, 3}) file.indices.push_back(static_cast<uint16_t>(base + i));
        }
        for (const auto& c : corners) {
          // Scaling comes before the rotation, so scale_x narrows the sprite along its own width
          // whatever its angle.
          const float lx = c[0] * w * pose.scale * pose.scale_x, ly = c[1] * h * pose.scale;
          const float x = cx + lx * ca - ly * sa, y = cy + lx * sa + ly * ca;
          formats::ModelVertex v;
          v.u = c[2];
          v.v = c[3];
          // Lying models stand in x-z: a quarter turn about x brings z up the screen.
          v.position = m.lying ? formats::ModelVec3{x, 0, y} : formats::ModelVec3{x, y, 0};
          // The normal takes the same quarter turn as the position, which carries +z to -y.
          v.normal = m.lying ? formats::ModelVec3{0, -1, 0} : formats::ModelVec3{0, 0, 1};
          file.vertices.push_back(v);
          box.min = {std::min(box.min.x, v.position.x), std::min(box.min.y, v.position.y),
                     std::min(box.min.z, v.position.z)};
          box.max = {std::max(box.max.x, v.position.x), std::max(box.max.y, v.position.y),
                     std::max(box.max.z, v.position.z)};
        }
      }
    }
    file.bounds.push_back(box);
  }
  // The index list was laid out in the first frame; later frames only add vertices.
  return file;
}

// Writes one scene model and one shader per SetModel, both under the model's short name, plus a
// form element that holds the nodes for alpha keys.
std::string ModelSetResourceXml(const ModelSet& set, const std::map<std::string, PictureRecipe>& pictures) {
  formats::SceneXml scene;
  scene.name = set.name;
  formats::XmlElement form{"form", {}, {}};
  int order = 0;
  for (const SetModel& m : set.models) {
    formats::SceneModelXml model;
    model.name = m.name;
    model.order = std::to_string(order++);
    for (const ModelClip& c : m.clips) {
      formats::SceneStateXml s = formats::SceneState(c.name, c.start, c.end, c.loop);
      // The state's speed is given as the clip's duration in seconds.
      s.speed = formats::FloatText(c.seconds);
      model.states.push_back(s);
    }
    scene.models.push_back(model);
    formats::SceneShaderXml shader;
    shader.name = m.name;
    shader.diffuse = m.picture;
    // The opacity texture is expected under the picture's name with "_alpha" appended.
    shader.opacity = m.picture + "_alpha";
    shader.clamp = "true";
    const PictureRecipe* recipe = Find(pictures, m.picture);
    // A fixed cell needs no stepping, because CellOf has already put that cell into the mesh's
    // texture coordinates.
    if (Stepped(m, recipe)) {
      // The frame number (a chip colour) picks the cell; nothing steps it by time.
      const PictureLayout l = LayoutOf(*recipe);
      shader.sanim = "SSAT_NET";
      shader.swidth = std::to_string(l.cells_x);
      shader.sheight = std::to_string(l.cells_y);
      shader.sfcount = std::to_string(l.CellCount());
      shader.sspeed = "0";
    }
    scene.shaders.push_back(shader);
    if (!m.alpha.empty()) {
      // A node per faded model: the game binds its alpha keys to the model of that name.
      formats::XmlElement node{"window", {{"name", m.name + "_alpha"}, {"model", m.name}}, {}};
      for (const ModelAlphaKey& k : m.alpha)
        node.Set("alpha", std::to_string(k.frame) + "," + formats::FloatText(k.percent));
      form.children.push_back(node);
    }
  }
  formats::XmlElement resource = formats::SceneElement(scene);
  // Replaces the value of the second attribute by its position, so this depends on the order in
  // which SceneElement writes its attributes.
  resource.attributes[1].second = "form";
  resource.children.push_back(form);
  return formats::ResourceListXml({resource});
}

}  // namespace content
