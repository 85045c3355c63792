/*
 * Turns a folder of source descriptions into the files a game loads, and keeps the output folder
 * in step with them. Sources are scanned and read into one shared content set, with pointers kept
 * into the parsed documents, then cross-checked as a whole. Only a set without errors goes on to
 * production. Costly products are skipped when a hash of their inputs matches the record left by
 * the previous build, while cheap ones are rebuilt in memory and compared with the disk. Nothing
 * is written until everything has been made, and the new record is written last, after stale files
 * are removed.
 */
#include "tools/content/builder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/content/effects.h"
#include "tools/content/minigame_layouts.h"
#include "tools/content/sounds.h"
#include "tools/formats/font.h"
#include "tools/formats/scene.h"
#include "tools/formats/texts.h"

namespace content {

namespace fs = std::filesystem;

namespace {
// The top-level folders that are scanned. The group name also starts each output path, so the
// output has the same two folders. A group that is absent from the source is skipped without an
// error.
const char* const kGroups[] = {"data", "localization"};
// Lies at the root of the output folder and links one build to the next: Produce reads it first
// and rewrites it last.
const char kManifest[] = "content_build.txt";

// Binary mode keeps the bytes exact, which hashing and comparing need. A file that cannot be
// opened reads as an empty string; ReadManifest relies on this when there is no earlier build.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each byte is mixed in by an xor and a multiplication that wraps at 64 bits. Bytes are taken as
// unsigned, so text above 127 hashes the same whether or not char is signed. The results are
// stored in the manifest and feed the sound rendering, so a change here remakes every keyed
// product and alters the sounds.
uint64_t Fnv(const std::string& bytes, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Sixteen zero-padded digits and the terminator fill the buffer exactly. The result never holds a
// space, so ReadManifest can take a key as one word.
std::string Hex(uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
  return buffer;
}

// Made products depend on the builder's own code too.
const std::string& BuilderId() {
  // Hashes the running executable through Linux's /proc, once per process because of the static. A
  // rebuilt builder gets another id, which changes every key that Made computes.
  static const std::string id = Hex(Fnv(ReadFile("/proc/self/exe")));
  return id;
}

// Changes only the ASCII letters, whatever the locale, so the bytes of UTF-8 text pass through
// unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "menu_2" passes; "Menu", "menu-2" and "menu 2" fail, and so does an empty name. As a name can
// hold neither a space nor a slash, names built from such parts can be split again at the
// backslash and stored as one word in the manifest.
bool LowerName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// A canonical text of an element and its subtree (no lines), the key of what it makes.
std::string Canonical(const SourceElement& e) {
  // The length in front of each value keeps different elements from giving the same text: a width
  // of 64 becomes " width=2:64", and a value that itself contains " width=" cannot pass for a
  // second attribute. Attribute order counts, so reordering attributes makes the product again.
  // Leaving out line numbers means that moving an element within its file does not.
  std::string out = "<" + e.name;
  for (const SourceAttribute& a : e.attributes)
    out += " " + a.name + "=" + std::to_string(a.value.size()) + ":" + a.value;
  out += ">";
  for (const SourceElement& c : e.children) out += Canonical(c);
  return out + "</>";
}

formats::XmlElement ToXml(const SourceElement& e) {
  formats::XmlElement out{e.name, {}, {}};
  for (const SourceAttribute& a : e.attributes) out.Set(a.name, a.value);
  for (const SourceElement& c : e.children) out.children.push_back(ToXml(c));
  return out;
}

// Walks the whole subtree and goes on after an error, so that one build reports every such
// attribute at its own line.
void CheckEngineXml(const SourceElement& e, const std::string& file, Diagnostics& d) {
  for (const SourceAttribute& a : e.attributes)
    if (!FitsEngineXml(a.value))
      d.Error(file, a.line, "engine-xml", "a double quote cannot be written in the engine's XML");
  for (const SourceElement& c : e.children) CheckEngineXml(c, file, d);
}

// A source file: its group, the folder inside the group and its stem.
struct SourceFile {
  // Identifies the source in messages and is also the key of its parsed document in the content
  // set.
  std::string shown;  // relative to the content folder
  fs::path path;
  std::string group;   // "data" or "localization"
  std::string folder;  // '/'-separated, inside the group
  std::string stem, extension;
  // Resource names use backslashes where paths use slashes: the folder "gui/menu" gives
  // "gui\menu".
  std::string Prefix() const {
    std::string p = folder;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
  }
  std::string NameOf(const std::string& short_name) const { return Prefix() + "\\" + short_name; }
  // Relative to the output folder: "hat.tga" for a source in data/gui becomes "data/gui/hat.tga",
  // and for a source directly in the group "data/hat.tga" without a doubled slash. These strings
  // are also the keys of the outputs map and the file lines of the manifest, so all three must be
  // spelled alike.
  std::string OutputPath(const std::string& file_name) const {
    return group + "/" + (folder.empty() ? "" : folder + "/") + file_name;
  }
};

// Directory iteration has no set order, so the sort is what makes reading order, messages and the
// indexed lists the same from run to run. A badly named file is reported and left out, and the
// scan carries on.
std::vector<SourceFile> ScanSources(const fs::path& root, Diagnostics& d) {
  std::vector<SourceFile> files;
  for (const char* group : kGroups) {
    const fs::path base = root / group;
    if (!fs::is_directory(base)) continue;
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(base))
      if (entry.is_regular_file()) found.push_back(entry.path());
    // Listings are sorted case-insensitively, as everywhere in the program.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
      const std::string la = Lower(a.generic_string()), lb = Lower(b.generic_string());
      // Names that differ only in case fold to the same text; the plain comparison then decides,
      // which keeps their order fixed.
      return la != lb ? la < lb : a < b;
    });
    for (const fs::path& p : found) {
      SourceFile f;
      f.path = p;
      f.group = group;
      const fs::path rel = fs::relative(p, base);
      f.shown = std::string(group) + "/" + rel.generic_string();
      f.folder = rel.parent_path().generic_string();
      f.stem = p.stem().string();
      f.extension = p.extension().string();
      // The stem and each folder on the way must pass. A second dot stays in the stem, so
      // "a.b.xml" is refused. The extension is not looked at here; Run reports unknown ones.
      bool lower = LowerName(f.stem);
      for (const auto& part : rel.parent_path()) lower = lower && LowerName(part.string());
      if (!lower) {
        d.Error(f.shown, 0, "resource-name",
                "folders and file names are lower-case ASCII (a-z, 0-9, _), as the game loads them");
        continue;
      }
      files.push_back(f);
    }
  }
  return files;
}

struct Product {
  std::string id;    // kind:name
  std::string key;   // what it was made from
  std::string meta;  // a value the cheap outputs need (a font's size)
  // Relative to the output folder. The order matters, because Made compares this list with the new
  // one element by element.
  std::vector<std::string> files;
};

// The products serve to decide what can be reused. The files hold everything the last build
// listed, whether or not a keyed product made it, and serve to find what has to be removed.
struct Manifest {
  std::map<std::string, Product> products;
  std::set<std::string> files;
};

// Each file line belongs to the product line above it. Lines that start with any other word, such
// as the "#" heading, are passed over. No manifest gives an empty result, and then everything is
// made.
Manifest ReadManifest(const fs::path& path) {
  Manifest m;
  std::istringstream in(ReadFile(path));
  std::string line;
  Product* current = nullptr;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "product") {
      Product p;
      words >> p.id >> p.key;
      // The rest of the line is the meta value, which may be empty: most products have none, and
      // p.meta then stays empty.
      std::getline(words >> std::ws, p.meta);
      // The pointer stays valid while more products are added, since a std::map does not move its
      // entries.
      current = &(m.products[p.id] = p);
    } else if (what == "file") {
      std::string file;
      std::getline(words >> std::ws, file);
      m.files.insert(file);
      if (current) current->files.push_back(file);
    }
  }
  return m;
}

// Files are replaced whole: written beside, flushed, renamed over the old one.
bool WriteIfChanged(const fs::path& path, const std::string& bytes, bool& changed) {
  changed = false;
  std::error_code ec;
  // The size is compared first, so a file of another length is not read at all. An identical file
  // is left alone and keeps its modification time.
  if (fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size() && ReadFile(path) == bytes) return true;
  // A failure here is not tested, because it shows up just below when the temporary file cannot be
  // opened. The temporary lies in the same folder as its target, so the rename stays within one
  // file system and readers see either the old file or the new one.
  fs::create_directories(path.parent_path(), ec);
  const fs::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // Leaving here keeps the old file as it was. On success the end of the block closes the stream
    // before the file is renamed.
    if (!out) return false;
  }
  fs::rename(temporary, path, ec);
  if (ec) return false;
  changed = true;
  return true;
}

// Meant for one build: the lists and counters are filled as Run goes and never cleared. The
// options and the report are held by reference and must outlive the object.
class Builder {
 public:
  Builder(const BuildOptions& options, BuildReport& report)
      : m_options(options), m_report(report), m_d(report.diagnostics) {}

  // Works in stages, with a gate after reading and another after the checks. Within a stage errors
  // pile up, so that one run shows as many as possible.
  bool Run() {
    const fs::path root = m_options.source;
    if (!fs::is_directory(root)) {
      m_d.Error(m_options.source, 0, "missing-source", "the content folder does not exist");
      return false;
    }
    std::vector<SourceFile> files = ScanSources(root, m_d);
    // This list lies beside the group folders, outside the scan. Its names are only collected here
    // and are looked up once all sources have been read.
    ReadNames(root / "names.txt");
    // Pictures first: layouts take their sizes.
    for (const char* kind :
         {".pictures", ".fonts", ".sounds", ".texts", ".xml", ".layout", ".models", ".level", ".shaders", ".particles"})
      for (const SourceFile& f : files)
        if (f.extension == kind) Read(f);
    // Read ignores an extension it does not know, so this pass is what reports it.
    for (const SourceFile& f : files) {
      static const std::set<std::string> kKnown = {".pictures", ".fonts",  ".sounds", ".texts",   ".xml",
                                                   ".layout",   ".models", ".level",  ".shaders", ".particles"};
      if (!kKnown.count(f.extension))
        m_d.Error(f.shown, 0, "source-kind",
                  "unknown source kind \"" + f.extension +
                      "\" (.xml .texts .fonts .pictures .sounds .layout .models .level .shaders .particles)");
    }
    // The checks look names up across sources. After a failed read they would add errors about
    // names that are missing only because their source was not taken in.
    if (!m_d.Ok()) return false;
    for (const ContentCheck& check : ContentChecks()) check(m_set, m_d);
    if (!m_d.Ok()) return false;
    return Produce();
  }

 private:
  // -- Reading ---------------------------------------------------------------------------
  const SourceElement* Parse(const SourceFile& f, const std::string& root_name) {
    // The document stays in the content set, and recipes keep pointers to its elements until
    // Produce uses them, so entries must not be removed or replaced in between. An empty root_name
    // accepts any document element, as .xml and .layout sources need.
    SourceElement& doc = m_set.documents[f.shown];
    if (!LoadSourceXml(f.path.string(), f.shown, doc, m_d)) return nullptr;
    if (!root_name.empty() && doc.name != root_name) {
      m_d.Error(f.shown, doc.line, "source-kind",
                "the document element of a " + f.extension + " file is <" + root_name + ">");
      return nullptr;
    }
    return &doc;
  }

  void AddResource(const std::string& kind, const std::string& name, const std::string& file, int line) {
    // Names are unique within a kind, so a font and a texture may share one. The first maker stays
    // recorded when a second turns up, and the message can point to both places.
    auto [at, added] = m_set.resources.emplace(ResourceKey{kind, name}, Origin{file, line});
    if (!added)
      m_d.Error(file, line, "duplicate-name",
                kind + " \"" + name + "\" is also made by " + at->second.file + ":" + std::to_string(at->second.line));
  }

  bool ShortNameOf(const SourceElement& e, const std::string& file, std::string& out) {
    out = e.Get("name");
    if (!LowerName(out)) {
      m_d.Error(file, e.LineOf("name"), "resource-name", "\"name\" is a lower-case ASCII short name (a-z, 0-9, _)");
      return false;
    }
    return true;
  }

  // Each branch registers every resource its source will yield before anything is made, which lets
  // the checks run without producing files. A source that fails as a whole returns early; in lists
  // of pictures, fonts or sounds only the bad element is skipped.
  void Read(const SourceFile& f) {
    if (f.extension == ".xml") {
      const SourceElement* doc = Parse(f, "");
      if (!doc) return;
      CheckEngineXml(*doc, f.shown, m_d);
      const std::string name = f.NameOf(f.stem);
      AddResource("xml", name, f.shown, doc->line);
      m_xml.push_back({f, doc});
      // This one document is both written out like other XML and read for its languages and fonts,
      // which the later checks need.
      if (f.group == "data" && name == "game_init\\game_init") ReadGameInit(f, *doc);
    } else if (f.extension == ".pictures") {
      const SourceElement* doc = Parse(f, "pictures");
      if (!doc) return;
      for (const SourceElement& e : doc->children) {
        std::string short_name;
        if (e.name != "picture") {
          m_d.Error(f.shown, e.line, "source-kind", "a .pictures file holds <picture> elements");
          continue;
        }
        if (!ShortNameOf(e, f.shown, short_name)) continue;
        PictureRecipe r;
        r.name = f.NameOf(short_name);
        r.painter = e.Get("painter");
        // Text that is not a number gives 0, and CheckPictureRecipe then gets that size to judge.
        r.width = std::atoi(e.Get("width").c_str());
        r.height = std::atoi(e.Get("height").c_str());
        r.element = &e;
        r.file = f.shown;
        if (!CheckPictureRecipe(r, m_d)) continue;
        // A picture yields a colour and an opacity texture. Registering both catches a clash
        // between a picture "hat" and another called "hat_alpha" in the same folder.
        AddResource("texture", r.name, f.shown, e.line);
        AddResource("texture", r.name + "_alpha", f.shown, e.line);
        m_set.pictures[r.name] = r;
        m_picture_files[r.name] = f;
      }
    } else if (f.extension == ".fonts") {
      const SourceElement* doc = Parse(f, "fonts");
      if (!doc) return;
      for (const SourceElement& e : doc->children) {
        std::string short_name;
        if (e.name != "font") {
          m_d.Error(f.shown, e.line, "source-kind", "a .fonts file holds <font> elements");
          continue;
        }
        if (!ShortNameOf(e, f.shown, short_name)) continue;
        FontRecipe r;
        if (!ReadFontRecipe(e, f.shown, r, m_d)) continue;
        r.name = f.NameOf(short_name);
        // A missing face is reported but the font is still recorded, so references to it do not
        // raise further errors.
        if (!fs::exists(fs::path(m_options.faces) / r.face))
          m_d.Error(f.shown, e.LineOf("face"), "missing-source", "no face \"" + r.face + "\" in " + m_options.faces);
        // These three names must match the ones Produce puts into the font's resource element,
        // where the glyph file and the atlas are referred to by name.
        AddResource("font", r.name, f.shown, e.line);
        AddResource("font_file", r.name + "_glyphs", f.shown, e.line);
        AddResource("texture", r.name + "_atlas", f.shown, e.line);
        // The two lists grow together: entry i of one belongs to entry i of the other. Adding to
        // only one would pair every later font with the wrong source file. Layouts, model sets and
        // levels follow the same rule.
        m_set.fonts.push_back(r);
        m_font_files.push_back(f);
      }
    } else if (f.extension == ".sounds") {
      const SourceElement* doc = Parse(f, "sounds");
      if (!doc) return;
      for (const SourceElement& e : doc->children) {
        std::string short_name;
        if (!CheckSoundRecipe(e, f.shown, m_d) || !ShortNameOf(e, f.shown, short_name)) continue;
        SoundRecipe s{f.NameOf(short_name), &e, f.shown, f.OutputPath(short_name + ".ogg")};
        AddResource("sound", s.name, f.shown, e.line);
        m_set.sounds.push_back(s);
      }
    } else if (f.extension == ".texts") {
      ReadTexts(f);
    } else if (f.extension == ".models") {
      const SourceElement* doc = Parse(f, "models");
      if (!doc) return;
      ModelSet set;
      const std::string name = f.NameOf(f.stem);
      if (!ReadModelSet(*doc, f.shown, name, set, m_d)) return;
      AddResource("form", name, f.shown, doc->line);
      for (const SetModel& m : set.models) {
        AddResource("model", name + "\\" + m.name, f.shown, m.line);
        // The model's name is part of the clip's, so two models in a form may each have an
        // "appear" clip, but one model may not have two.
        for (const ModelClip& c : m.clips) AddResource("clip", name + "\\" + m.name + ":" + c.name, f.shown, c.line);
      }
      m_set.model_sets.push_back(std::move(set));
      m_model_set_files.push_back(f);
    } else if (f.extension == ".level") {
      LevelSource level;
      const std::string name = f.NameOf(f.stem);
      if (!ReadLevelSource(ReadFile(f.path), f.shown, name, level, m_d) || !CheckLevel(level, m_d)) return;
      AddResource("blf", name, f.shown, 1);
      m_level_files.push_back(f);
      m_set.levels.push_back(std::move(level));
    } else if (f.extension == ".shaders" || f.extension == ".particles") {
      ReadEffects(f);
    } else if (f.extension == ".layout") {
      const SourceElement* doc = Parse(f, "");
      if (!doc) return;
      Layout layout;
      const std::string name = f.NameOf(f.stem);
      if (!ReadLayout(*doc, f.shown, name, layout, m_d)) return;
      AddResource("form", name, f.shown, doc->line);
      for (const LayoutModel& m : layout.models) {
        AddResource("model", name + "\\" + m.name, f.shown, m.line);
        for (const LayoutClip& c : m.clips) AddResource("clip", name + "\\" + m.name + ":" + c.name, f.shown, c.line);
      }
      m_set.layouts.push_back(layout);
      m_layout_files.push_back(f);
    }
  }

  void ReadTexts(const SourceFile& f) {
    const SourceElement* doc = Parse(f, "texts");
    if (!doc) return;
    const std::string language = doc->Get("language");
    if (!LowerName(language)) {
      m_d.Error(f.shown, doc->LineOf("language"), "resource-name", "\"language\" is a lower-case code such as en");
      return;
    }
    // The language is the resource name, so a second .texts file for the same language is reported
    // as a duplicate.
    AddResource("text", language, f.shown, doc->line);
    // Creates the table even if the file has no sections, so the language counts as present in the
    // later checks. The ids of all its sections go into this one table.
    auto& ids = m_set.texts[language];
    for (const SourceElement& section : doc->children) {
      if (section.name != "section") {
        m_d.Error(f.shown, section.line, "source-kind", "a .texts file holds <section> elements");
        continue;
      }
      std::set<std::string> in_section;
      for (const SourceElement& t : section.children) {
        const std::string id = t.Get("id");
        bool ascii = !id.empty();
        // Accepts the codes 33 to 126, which shuts out spaces, control characters and anything
        // beyond ASCII. An empty id has already failed.
        for (char c : id) ascii = ascii && static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127;
        if (t.name != "text" || !ascii) {
          m_d.Error(f.shown, t.line, "texts", "a <text> needs an ASCII \"id\"");
          continue;
        }
        // Ids are compared without regard to case, and only within a section. The same id may
        // appear in two sections; the shared table then keeps the place of the first.
        if (!in_section.insert(Lower(id)).second)
          m_d.Error(f.shown, t.LineOf("id"), "texts", "\"" + id + "\" is given twice in the section");
        if (!FitsEngineXml(t.Get("text")))
          m_d.Error(f.shown, t.LineOf("text"), "engine-xml",
                    "a double quote cannot be written in the engine's XML; use “ ”");
        ids.emplace(Lower(id), Origin{f.shown, t.line});
      }
    }
    m_text_files.push_back({f, doc});
  }

  void ReadGameInit(const SourceFile& f, const SourceElement& doc) {
    m_set.game_init_file = f.shown;
    bool lang_seen = false;
    std::string active;
    for (const SourceElement& e : doc.children) {
      if (e.name == "active_language") {
        if (lang_seen)
          m_d.Error(f.shown, e.line, "game-init",
                    "\"active_language\" after a \"lang\" element is never read; put it first");
        active = e.Get("lang", "en");
      } else if (e.name == "lang") {
        lang_seen = true;
        const std::string language = e.Get("name");
        m_set.game_init_languages.insert(language);
        // A select without an id takes its position among the font selects. An explicit id does
        // not move that count: no id, id 7, no id gives 0, 7 and 2. A select with a bad id still
        // uses up a position, while one of another type does not.
        int next = 0;
        for (const SourceElement& s : e.children) {
          if (s.name != "select") continue;
          if (s.Get("type", "default") != "font") {
            m_d.Error(f.shown, s.LineOf("type"), "game-init", "the game reads only \"select\" elements of type font");
            continue;
          }
          int id = next;
          if (s.Has("id")) {
            const std::string text = s.Get("id");
            char* end = nullptr;
            const long v = std::strtol(text.c_str(), &end, 10);
            // The end pointer must reach the terminator, so "7a" is refused. A number too large
            // for long comes back as the largest long and fails the upper limit.
            if (text.empty() || *end != '\0' || v < 0 || v > 4095) {
              m_d.Error(f.shown, s.LineOf("id"), "game-init", "a font \"id\" is a number from 0 to 4095");
              ++next;
              continue;
            }
            id = static_cast<int>(v);
          }
          ++next;
          m_set.game_init_fonts.push_back({language, s.Get("name", "default"), id, s.line});
        }
      } else {
        m_d.Error(f.shown, e.line, "game-init", "unknown element <" + e.name + "> (active_language, lang)");
      }
    }
    // Tested after the loop, because the active language has to be named before the "lang"
    // elements that define it.
    if (!active.empty() && !m_set.game_init_languages.count(active))
      m_d.Error(f.shown, doc.line, "game-init", "no \"lang\" element for the active language \"" + active + "\"");
  }

  // Shaders and particle systems with their painted textures; a .particles file may name
  // its resource folder, which can hold a space ("particle systems").
  void ReadEffects(const SourceFile& f) {
    const bool particles = f.extension == ".particles";
    const SourceElement* doc = Parse(f, particles ? "particles" : "shaders");
    if (!doc) return;
    std::string prefix = f.Prefix();
    // The given folder replaces the source's own folder both in resource names and in the output
    // path, but the group stays. It cannot hold a slash, so it is a single folder directly inside
    // the group.
    if (particles && doc->Has("folder")) {
      prefix = doc->Get("folder");
      bool good = !prefix.empty() && prefix.front() != ' ' && prefix.back() != ' ';
      for (char c : prefix) good = good && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ' ');
      if (!good) {
        m_d.Error(f.shown, doc->LineOf("folder"), "resource-name",
                  "\"folder\" is a lower-case ASCII folder name (a-z, 0-9, _ and spaces inside)");
        return;
      }
    }
    EffectSet set;
    const bool ok = particles ? ReadParticles(*doc, f.shown, prefix, set, m_d)
                              : ReadShaders(*doc, f.shown, prefix, set, m_d);
    if (!ok) return;
    for (const EffectTexture& t : set.textures) {
      AddResource("texture", t.name, f.shown, t.element->line);
      AddResource("texture", t.name + "_alpha", f.shown, t.element->line);
    }
    for (const EffectShader& s : set.shaders) AddResource("shader", s.name, f.shown, s.line);
    for (const EffectSystem& s : set.systems) {
      // Each system is registered under two kinds, so a required name of either kind finds it.
      AddResource("particle", s.name, f.shown, s.line);
      AddResource("particles", s.name, f.shown, s.line);
    }
    std::string folder = prefix;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    m_effects.push_back({f, f.group + "/" + folder, std::move(set)});
  }

  void ReadNames(const fs::path& path) {
    // The list is optional; without it no names are required.
    if (!fs::exists(path)) return;
    std::istringstream in(ReadFile(path));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // Everything from the "#" on is dropped, so a remark may follow an entry. A line left with
      // no word is skipped, but it still counts towards the line number in messages.
      const size_t hash = line.find('#');
      if (hash != std::string::npos) line.erase(hash);
      std::istringstream words(line);
      std::string kind, name;
      if (!(words >> kind)) continue;
      // The name is the rest of the line: resource folders may hold a space.
      std::getline(words >> std::ws, name);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r')) name.pop_back();
      if (name.empty()) {
        m_d.Error("names.txt", number, "names", "a line is a kind and a resource name");
        continue;
      }
      m_set.required.push_back({ResourceKey{kind, name}, Origin{"names.txt", number}});
    }
  }

  // -- Making -----------------------------------------------------------------------------
  // An expensive product is made only when its key changed since the last build.
  template <class Make>
  void Made(const std::string& id, const std::string& key, std::map<std::string, std::string>& outputs,
            const std::vector<std::string>& files, std::string& meta, Make make) {
    // The key covers the recipe and the builder itself. The id holds the name, so a renamed
    // product finds no earlier record and is made afresh.
    Product p{id, Hex(Fnv(BuilderId() + "|" + key)), meta, files};
    auto old = m_previous.products.find(id);
    // Reuse needs the same key, the same list of files and the presence of each file on disk, so a
    // product with a deleted output is made again.
    bool reuse = old != m_previous.products.end() && old->second.key == p.key && old->second.files == files;
    for (const std::string& file : files) reuse = reuse && fs::exists(fs::path(m_options.output) / file);
    if (reuse) {
      // The maker does not run on this path, so the caller gets the value stored by the last build
      // through meta.
      p.meta = old->second.meta;
      meta = p.meta;
      ++m_report.reused;
      // Reused files never enter the outputs map. Without this note the clean-up in Produce would
      // take them for stale and delete them.
      for (const std::string& file : files) m_kept.insert(file);
    } else {
      make(outputs);
      p.meta = meta;
      ++m_report.made;
    }
    m_products.push_back(p);
  }

  // Gathers all new bytes in memory first. An error while making therefore leaves the output
  // folder and its manifest as the last build left them.
  bool Produce() {
    const fs::path out = m_options.output;
    m_previous = ReadManifest(out / kManifest);
    std::map<std::string, std::string> outputs;  // relative path -> bytes

    for (const auto& [f, doc] : m_xml)
      outputs[f.OutputPath(f.stem + ".xml")] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" +
                                               formats::XmlText(ToXml(*doc));

    for (const auto& [name, recipe] : m_set.pictures) {
      const SourceFile& f = m_picture_files.at(name);
      // Takes what follows the last backslash: "gui\menu\hat" gives "hat".
      const std::string short_name = name.substr(name.rfind('\\') + 1);
      const std::vector<std::string> files = {f.OutputPath(short_name + ".tga"),
                                              f.OutputPath(short_name + "_alpha.tga")};
      std::string meta;
      // A structured binding cannot be captured by a lambda before C++20, so the lambda uses this
      // named copy.
      const PictureRecipe r = recipe;
      Made("picture:" + name, Canonical(*recipe.element), outputs, files, meta, [&](auto& o) {
        const DrawnPicture p = DrawPicture(r);
        o[files[0]] = ColourTga(p);
        o[files[1]] = OpacityTga(p);
      });
    }

    // All fonts of one .fonts source share one list file, so their elements are collected here and
    // written after the loop.
    std::map<std::string, std::vector<formats::XmlElement>> font_lists;  // list file -> elements
    for (size_t i = 0; i < m_set.fonts.size(); ++i) {
      const FontRecipe& r = m_set.fonts[i];
      const SourceFile& f = m_font_files[i];
      const std::string short_name = r.name.substr(r.name.rfind('\\') + 1);
      const std::vector<std::string> files = {f.OutputPath(short_name + "_glyphs.fnt"),
                                              f.OutputPath(short_name + "_atlas.tga")};
      std::string meta;
      // Carries a failure out of the lambda, whose result Made does not look at. Made records the
      // product even so, but the return below comes before anything is written, manifest included.
      bool ok = true;
      // The face's contents are part of the key, so replacing the font file makes the font again
      // even when its recipe is unchanged.
      Made("font:" + r.name, Canonical(*r.element) + "|" + Hex(Fnv(ReadFile(fs::path(m_options.faces) / r.face))),
           outputs, files, meta, [&](auto& o) {
             BuiltFont font;
             if (!BuildFont(r, m_options.faces, font, m_d)) {
               ok = false;
               return;
             }
             o[files[0]] = font.sheet.FontFile();
             o[files[1]] = formats::EncodeTga(font.sheet.width, font.sheet.height, font.sheet.pixels, {32, true});
             meta = formats::FloatText(font.size);
           });
      if (!ok) return false;
      // This element is rebuilt on every run, including when the font was reused and not built.
      // That is why the size travels through meta and the manifest.
      font_lists[f.OutputPath(f.stem + ".resource")].push_back(formats::ResourceElement(r.name, "font",
                                                                                        {{"fnt", r.name + "_glyphs"},
                                                                                         {"diffuse", r.name + "_atlas"},
                                                                                         {"size", meta},
                                                                                         {"space", "0.3"},
                                                                                         {"shift", "1"}}));
    }
    for (auto& [file, elements] : font_lists) outputs[file] = formats::ResourceListXml(elements);

    for (const SoundRecipe& s : m_set.sounds) {
      std::string meta;
      const bool music = s.element->name == "music";
      Made("sound:" + s.name, Canonical(*s.element), outputs, {s.path}, meta, [&](auto& o) {
        // The number derived from the name stays the same from build to build, so rendering is
        // given the same inputs each time, while differently named sounds get different ones.
        const Pcm pcm = RenderSound(*s.element, static_cast<uint32_t>(Fnv(s.name)));
        // The mask clears the top bit, so the value fits a non-negative int.
        o[s.path] = EncodeOgg(pcm, music ? 0.1f : 0.3f, static_cast<int>(Fnv(s.name) & 0x7fffffff));
      });
    }

    for (const auto& [f, doc] : m_text_files) {
      std::vector<formats::TextSectionXml> sections;
      for (const SourceElement& section : doc->children) {
        formats::TextSectionXml s;
        s.name = section.Get("name");
        // Ids are written as the source spells them; only the checks fold their case.
        for (const SourceElement& t : section.children) s.texts.push_back({t.Get("id"), t.Get("text")});
        sections.push_back(s);
      }
      outputs[f.OutputPath(f.stem + ".resource")] = formats::ResourceListXml(
          {formats::TextTableElement(doc->Get("language"), sections)});
    }

    for (size_t i = 0; i < m_set.layouts.size(); ++i) {
      const Layout& layout = m_set.layouts[i];
      const SourceFile& f = m_layout_files[i];
      // The form's list lies beside its source and its models in a folder named after it:
      // data/gui/menu.layout with a model "bg" gives data/gui/menu.resource and
      // data/gui/menu/bg.mlf.
      outputs[f.OutputPath(f.stem + ".resource")] = FormResourceXml(layout, m_set.pictures);
      for (const LayoutModel& m : layout.models)
        outputs[f.OutputPath(f.stem + "/" + m.name + ".mlf")] = formats::EncodeModel(ModelOf(m, m_set.pictures));
    }
    for (size_t i = 0; i < m_set.model_sets.size(); ++i) {
      const ModelSet& set = m_set.model_sets[i];
      const SourceFile& f = m_model_set_files[i];
      outputs[f.OutputPath(f.stem + ".resource")] = ModelSetResourceXml(set, m_set.pictures);
      for (const SetModel& m : set.models)
        outputs[f.OutputPath(f.stem + "/" + m.name + ".mlf")] = formats::EncodeModel(
            ModelSetModelFile(m, m_set.pictures));
    }
    for (const EffectFile& e : m_effects) {
      // Builds the path from the effect's own folder and not with OutputPath, because a .particles
      // source may have named another folder.
      auto file_of = [&](const std::string& name, const std::string& extension) {
        return e.folder + "/" + name.substr(name.rfind('\\') + 1) + extension;
      };
      for (const EffectTexture& t : e.set.textures) {
        auto [colour, opacity] = PaintEffectTexture(t);
        outputs[file_of(t.name, ".tga")] = colour;
        outputs[file_of(t.name + "_alpha", ".tga")] = opacity;
      }
      if (!e.set.shaders.empty())
        outputs[e.folder + "/" + e.source.stem + ".resource"] = EffectListXml(e.set.shaders, e.set.systems);
      for (const EffectSystem& s : e.set.systems)
        outputs[file_of(s.name, ".psf")] = formats::EncodeParticleSystem(s.file);
    }
    for (size_t i = 0; i < m_set.levels.size(); ++i)
      outputs[m_level_files[i].OutputPath(m_level_files[i].stem + ".blf")] = EncodeLevelSource(m_set.levels[i]);
    // Making can report errors too, so this is the last gate before the disk is touched.
    if (!m_d.Ok()) return false;

    // Write what changed, drop what the last build made and this one does not.
    std::set<std::string> now(m_kept);
    for (const auto& [file, bytes] : outputs) {
      bool changed = false;
      // A failure part-way leaves the files already replaced, but the old manifest stays, so the
      // next build compares its keys with the old record again.
      if (!WriteIfChanged(out / file, bytes, changed)) {
        m_d.Error(file, 0, "output", "cannot write " + (out / file).string());
        return false;
      }
      if (changed) ++m_report.written;
      now.insert(file);
    }
    // Only files named in the last manifest are candidates, so anything else in the output folder
    // is left alone. A file that is already gone, or cannot be removed, is not counted.
    for (const std::string& file : m_previous.files) {
      if (now.count(file)) continue;
      std::error_code ec;
      if (fs::remove(out / file, ec)) ++m_report.removed;
    }
    std::string manifest = "# Made by the content builder: its products and the files it wrote.\n";
    // Remembers the files written under their own products, so that the closing section lists only
    // the rest.
    std::set<std::string> listed;
    for (const Product& p : m_products) {
      manifest += "product " + p.id + " " + p.key + " " + p.meta + "\n";
      for (const std::string& file : p.files) {
        manifest += "file " + file + "\n";
        listed.insert(file);
      }
    }
    // Must come after the real products, because file lines attach to the product above them.
    // Without this entry the cheap outputs would join the last real product, whose file list would
    // then never match, and it would be made on every build. The "-" fills the place of the key.
    manifest += "product builder:outputs -\n";
    for (const std::string& file : now)
      if (!listed.count(file)) manifest += "file " + file + "\n";
    bool changed = false;
    // Written last, so a manifest never lists a new file that was not written first.
    if (!WriteIfChanged(out / kManifest, manifest, changed)) {
      m_d.Error(kManifest, 0, "output", "cannot write the build record");
      return false;
    }
    // Comes out in sorted order and covers reused files as well as written ones. The manifest
    // itself is not among them.
    m_report.files.assign(now.begin(), now.end());
    return true;
  }

  const BuildOptions& m_options;
  BuildReport& m_report;
  Diagnostics& m_d;
  // Owns the parsed documents that the element pointers in the recipes and in the lists below
  // refer to.
  ContentSet m_set;
  std::vector<std::pair<SourceFile, const SourceElement*>> m_xml, m_text_files;
  std::map<std::string, SourceFile> m_picture_files;
  // Each list runs parallel to the list of the same kind in m_set and is matched by index.
  std::vector<SourceFile> m_font_files, m_layout_files, m_model_set_files, m_level_files;
  struct EffectFile {
    SourceFile source;
    std::string folder;  // output folder of its resources
    EffectSet set;
  };
  std::vector<EffectFile> m_effects;
  Manifest m_previous;
  std::vector<Product> m_products;
  // Files of reused products, which Produce counts as current although it holds no bytes for them.
  std::set<std::string> m_kept;
};

// -- The checks -------------------------------------------------------------------------
void CheckRequiredNames(const ContentSet& set, Diagnostics& d) {
  // Reports at the line of names.txt that asked for the name. A text key is looked up in lower
  // case, because the tables store their ids that way, and each language that lacks it gives an
  // error of its own.
  for (const auto& [key, origin] : set.required) {
    if (key.kind == "textkey") {
      // A text the game looks up by key must be in every language's table.
      for (const auto& [language, ids] : set.texts)
        if (!ids.count(Lower(key.name)))
          d.Error(origin.file, origin.line, "missing-text",
                  "the text table \"" + language + "\" has no \"" + key.name + "\"");
    } else if (!set.resources.count(key)) {
      d.Error(origin.file, origin.line, "missing-name",
              "the game loads " + key.kind + " \"" + key.name + "\", which no source makes");
    }
  }
}

void CheckGameInitNames(const ContentSet& set, Diagnostics& d) {
  for (const GameInitFont& font : set.game_init_fonts)
    if (!set.resources.count({"font", font.name}))
      d.Error(set.game_init_file, font.line, "missing-name", "no font \"" + font.name + "\"");
  // A language without a text table has no line of its own here, so the error is reported for the
  // file as a whole.
  for (const std::string& language : set.game_init_languages)
    if (!set.texts.count(language))
      d.Error(set.game_init_file, 0, "missing-name", "no text table for the language \"" + language + "\"");
}

void CheckLayoutNames(const ContentSet& set, Diagnostics& d) {
  for (const Layout& layout : set.layouts) {
    for (const LayoutReference& r : layout.references) {
      // Looks only among the pictures, so a texture that comes from an effect or a font does not
      // satisfy a layout's picture reference.
      if (r.kind == "picture" && !set.pictures.count(r.value)) {
        d.Error(layout.file, r.line, "missing-name", "no picture \"" + r.value + "\"");
      } else if (r.kind == "sound" && !r.value.empty() && !set.resources.count({"sound", r.value})) {
        d.Error(layout.file, r.line, "missing-name", "no sound \"" + r.value + "\"");
      } else if (r.kind == "text_id") {
        for (const auto& [language, ids] : set.texts)
          if (!ids.count(Lower(r.value)))
            d.Error(layout.file, r.line, "missing-text",
                    "the text table \"" + language + "\" has no \"" + r.value + "\"");
      } else if (r.kind == "font_id") {
        char* end = nullptr;
        const long id = std::strtol(r.value.c_str(), &end, 10);
        if (r.value.empty() || *end != '\0') {
          d.Error(layout.file, r.line, "missing-font", "\"" + r.value + "\" is not a font id");
          continue;
        }
        // The id must be defined for every language, since each has its own fonts. If "en" defines
        // font 3 and "de" does not, a label using 3 gives one error, for "de".
        for (const std::string& language : set.game_init_languages) {
          bool found = false;
          for (const GameInitFont& f : set.game_init_fonts) found = found || (f.language == language && f.id == id);
          // A label whose font slot is empty draws nothing.
          if (!found)
            d.Error(layout.file, r.line, "missing-font",
                    "game_init gives the language \"" + language + "\" no font " + std::to_string(id));
        }
      }
    }
  }
}

// The form-animation rules: a form leaves "appearing" only when nothing in its visible tree
// animates, a finite "working" clip ends the working state, and clips advance only on
// animated meshes.
void CheckFormAnimation(const ContentSet& set, Diagnostics& d) {
  for (const Layout& layout : set.layouts) {
    const std::string form = "form \"" + layout.name + "\": ";
    for (const LayoutModel& m : layout.models) {
      for (const LayoutClip& c : m.clips) {
        const std::string clip = "clip \"" + c.name + "\" on \"" + m.name + "\"";
        // Puts the form, clip and model in front of each message. The tests below do not exclude
        // one another, so a single clip may give several errors.
        auto fail = [&](const std::string& message) {
          d.Error(layout.file, c.line, "form-animation", form + clip + " " + message);
        };
        if (!m.animated) fail("sits on a static mesh, where clips never advance; the form would wait for it for ever");
        // Start and end may be equal, which is a clip of one frame. Frames 10 to 5 are reported,
        // and so is a negative start.
        if (c.start < 0 || c.end < c.start)
          fail("has frames " + std::to_string(c.start) + " to " + std::to_string(c.end));
        // A clip of one frame may last 0 seconds, since it starts on its last frame.
        if (!c.loop && c.seconds <= 0 && c.end > c.start) fail("lasts 0 seconds and so never reaches its end");
        const bool transition = c.name == "appear" || c.name == "disappear";
        if (transition && c.loop)
          fail("loops, so the form would never finish " +
               std::string(c.name == "appear" ? "appearing" : "disappearing"));
        if (c.name == "appear" && layout.appear == "none")
          fail("is not allowed: the form must not have an appear clip");
        if (c.name == "disappear" && layout.disappear == "none")
          fail("is not allowed: the form must not have a disappear clip");
        // The layout's "working" setting decides which clips are allowed: "none" forbids them,
        // "loop" wants them looping and "finite" wants them to end. Any other value sets no limit
        // here.
        if (c.name == "working") {
          if (layout.working == "none") fail("is not allowed: the form must not have a working clip");
          else if (layout.working == "loop" && !c.loop)
            fail("is finite and would end the working state; the form keeps working until it is closed");
          else if (layout.working == "finite" && c.loop) fail("loops, so the working state would never end by itself");
        }
      }
    }
  }
}

// A comics page prompts for the answer only once its "working" clip ends: a page without a
// finite working clip would wait for ever. The pages are the forms of the locations'
// "start" lists and the forms under "gui\comics\" and "gui\credits\".
void CheckComicsPages(const ContentSet& set, Diagnostics& d) {
  std::set<std::string> pages;
  auto stages = set.documents.find("data/game_config/stages.xml");
  // The document is found by its path relative to the content folder. Without it only the two name
  // prefixes mark a form as a comics page.
  if (stages != set.documents.end())
    for (const SourceElement& location : stages->second.children)
      for (const SourceAttribute& a : location.attributes)
        if (a.name == "start") pages.insert(a.value);
  for (const Layout& layout : set.layouts) {
    // Calling rfind with position 0 tests only the beginning of the name, so the folder must come
    // first and not merely occur somewhere.
    const bool comics = pages.count(layout.name) || layout.name.rfind("gui\\comics\\", 0) == 0 ||
                        layout.name.rfind("gui\\credits\\", 0) == 0;
    if (!comics) continue;
    bool working = false;
    // One finite "working" clip on any of the form's models is enough.
    for (const LayoutModel& m : layout.models)
      for (const LayoutClip& c : m.clips) working = working || (c.name == "working" && !c.loop);
    if (!working)
      d.Error(layout.file, layout.line, "form-animation",
              "form \"" + layout.name + "\": a comics page needs a finite \"working\" clip, or its prompt never shows");
  }
}
}  // namespace

std::vector<ContentCheck>& ContentChecks() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  // The list is returned by reference, so a caller can add a check before a build; checks run in
  // the order listed.
  static std::vector<ContentCheck> checks = {CheckRequiredNames,
                                             CheckGameInitNames,
                                             CheckLayoutNames,
                                             CheckFormAnimation,
                                             CheckComicsPages,
                                             CheckLevelsInContent,
                                             CheckMinigameLayouts,
                                             [](const ContentSet& set, Diagnostics& d) {
                                               // Adapts a check that takes one model set at a time
                                               // to the signature the list expects.
                                               for (const ModelSet& m : set.model_sets)
                                                 CheckModelSetPictures(m, set.pictures, d);
                                             }};
  return checks;
}

// The report keeps its diagnostics and counts after the builder is gone. Success needs both a
// completed run and a report without errors.
bool BuildContent(const BuildOptions& options, BuildReport& report) {
  Builder builder(options, report);
  return builder.Run() && report.diagnostics.Ok();
}

}  // namespace content
