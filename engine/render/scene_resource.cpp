/*
 * Turns a scene's description into model and shader tables and back. The XML readers and
 * ReadStored both keep the first definition of a name and end with LinkShaders, which lets a model
 * share the descriptor of the entry that bears its name. Save writes raw values in the order
 * ReadStored takes them, with no version or field tags, so the two must change together.
 */
#include "engine/render/scene_resource.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/resource_manager.h"
#include "engine/core/stream.h"
#include "engine/core/string_readers.h"
#include "engine/core/text.h"
#include "engine/core/xml.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/shader_descriptor.h"

namespace {
// state: name length, start, end, loop, speed
constexpr uint32_t kStateMinBytes = 4 + 4 + 4 + 1 + 4;
// model: name length, state count, speed, order, two name lengths, shader size
constexpr uint32_t kModelMinBytes = 4 + 4 + 4 + 4 + 4 + 4 + 4;
// entry: key length, name length, size
constexpr uint32_t kEntryMinBytes = 4 + 4 + 4;

// Fills v with raw bytes, so T must be trivially copyable. After a short read v must not be used.
template <class T>
bool ReadValue(cStream& in, T& v) {
  return in.Read(&v, sizeof(T)) == sizeof(T);
}

// Writes as many bytes as T has, so callers cast sizes and flags to fixed-width types: a bare
// size_t would take eight bytes on a 64-bit build where the reader expects four.
template <class T>
void WriteValue(cStream& out, const T& v) {
  out.Write(&v, sizeof(T));
}

// A four-byte length, then the characters without a terminator: "ab" takes six bytes.
void WriteText(cStream& out, const std::string& text) {
  WriteValue(out, static_cast<uint32_t>(text.size()));
  if (!text.empty()) out.Write(text.data(), static_cast<uint32_t>(text.size()));
}

bool ReadText(cStream& in, std::string& out) { return BytesLeft(in) >= 4 && ReadStringChecked(in, out); }

// A QVSRF blob: its size, then its bytes; size 0 without a descriptor.
void WriteShaderBlob(cStream& out, const ShaderDescriptor* descriptor) {
  // Saved to memory first, because the size that goes ahead of the bytes is known only once they
  // are written.
  cMemoryStream blob;
  if (descriptor) descriptor->Save(blob);
  WriteValue(out, blob.size);
  if (blob.size > 0) out.Write(blob.buffer, blob.size);
}

// Reads a blob into a descriptor named `name`; size 0 gives none.
bool ReadShaderBlob(cStream& in, const std::string& name, SmartPtr<ShaderDescriptor>& out) {
  uint32_t size = 0;
  // A size larger than the rest of the stream fails here, before any copying and before the old
  // descriptor is released.
  if (!ReadValue(in, size) || size > BytesLeft(in)) return false;
  out.Release();
  if (size == 0) return true;
  // The descriptor is built from a copy of just its own bytes, so its constructor cannot read on
  // into the next record.
  cMemoryStream blob;
  blob.CopyFrom(in, size);
  blob.Seek(0, kSeekBegin);
  out.Reset(new ShaderDescriptor(name, blob));
  return true;
}

bool ReadState(cStream& in, SceneState& s) {
  uint8_t loop = 0;
  if (!ReadText(in, s.name) || !ReadValue(in, s.start) || !ReadValue(in, s.end) || !ReadValue(in, loop) ||
      !ReadValue(in, s.speed)) {
    return false;
  }
  s.loop = loop != 0;
  return true;
}

bool ReadModelRecord(cStream& in, SceneModel& m) {
  uint32_t states = 0;
  // A state takes at least 17 bytes, so the count can be checked against the data left before
  // resize allocates for it.
  if (!ReadText(in, m.name) || !ReadValue(in, states) || !CountFits(in, states, kStateMinBytes)) return false;
  m.states.resize(states);
  for (SceneState& s : m.states) {
    if (!ReadState(in, s)) return false;
  }
  // The operands run left to right in stored order, so m.after is already filled when it names the
  // descriptor. The blob must be read to reach the next record, though LinkShaders later puts the
  // shader table's descriptor, or none, in its place.
  return ReadValue(in, m.speed) && ReadValue(in, m.order) && ReadText(in, m.after) && ReadText(in, m.before) &&
         ReadShaderBlob(in, m.after, m.shader);
}

// "a_b_c" gives before "a" and after "b_c"; "tree" gives an empty before and after "tree".
void SplitName(SceneModel& m) {
  const size_t cut = m.name.find('_');
  if (cut == std::string::npos) {
    m.before.clear();
    m.after = m.name;
  } else {
    m.before = m.name.substr(0, cut);
    m.after = m.name.substr(cut + 1);
  }
}

int ReadIntAttribute(XmlNode* node, const char* name) { return ParseInt(ReadStringAttribute(node, name, "0")); }

bool ReadBoolAttribute(XmlNode* node, const char* name) { return ParseBool(ReadStringAttribute(node, name, "")); }
}  // namespace

// Orders 1, 0, 1 on models a, b, c give b, a, c.
void SortSceneModels(std::vector<SceneModel>& models) {
  std::stable_sort(models.begin(), models.end(),
                   [](const SceneModel& a, const SceneModel& b) { return a.order < b.order; });
}

cSceneResource::cSceneResource(const std::string& name, const ResourceSource& source) : cResourceOfKind(name, source) {}

// A virtual call in a destructor runs this class's own Unload. It empties m_instances, so a scene
// unloaded earlier has no instance left to delete twice.
cSceneResource::~cSceneResource() { Unload(); }

cResource* cSceneResource::Create(const std::string& name, const ResourceSource& source) {
  return new cSceneResource(name, source);
}

void cSceneResource::RegisterType() { cResourceManager::Instance()->RegisterType("scene", &Create); }

void cSceneResource::ReadXml(XmlNode* element) {
  if (!element) return;
  for (XmlNode* child = element->first_child; child; child = child->next) {
    if (child->name == "models") {
      ReadModelsXml(child);
    } else if (child->name == "shaders") {
      ReadShadersXml(child);
    }
  }
  // Linking waits until all sections are read, so "shaders" may stand before or after "models".
  LinkShaders();
}

void cSceneResource::ReadModelsXml(XmlNode* models) {
  for (XmlNode* e = models->first_child; e; e = e->next) {
    if (e->name != "model") continue;
    SceneModel m;
    m.name = ReadStringAttribute(e, "name", "");
    // The first definition of a name wins.
    const bool known = std::any_of(m_models.begin(), m_models.end(),
                                   [&](const SceneModel& other) { return other.name == m.name; });
    // The later definition is dropped whole; its states are not merged into the first.
    if (known) continue;
    m.order = ReadIntAttribute(e, "order");
    // Read before the states, which fall back on it: with a model speed of 2, a state that names
    // none lasts 2 seconds.
    m.speed = ReadFloatAttribute(e, "speed", 1.0f);
    SplitName(m);
    for (XmlNode* s = e->first_child; s; s = s->next) {
      if (s->name != "state") continue;
      SceneState state;
      state.name = ReadStringAttribute(s, "name", "");
      // Both numbers or neither: a half-read pair keeps the defaults.
      int start = 0, end = 0;
      if (std::sscanf(ReadStringAttribute(s, "frames", "").c_str(), "%d %d", &start, &end) == 2) {
        state.start = start;
        state.end = end;
      }
      state.loop = ReadBoolAttribute(s, "loop");
      state.speed = ReadFloatAttribute(s, "speed", m.speed);
      m.states.push_back(state);
    }
    m_models.push_back(m);
  }
  SortSceneModels(m_models);
}

void cSceneResource::ReadShadersXml(XmlNode* shaders) {
  for (XmlNode* e = shaders->first_child; e; e = e->next) {
    if (e->name != "shader") continue;
    const std::string name = ReadStringAttribute(e, "name", "");
    if (m_shaders.count(name)) continue;
    const std::string diffuse = ReadStringAttribute(e, "diffuse", "");
    const std::string opacity = ReadStringAttribute(e, "opacity", "");
    const bool mipmap = ReadBoolAttribute(e, "mipmap");
    const bool clamp = ReadBoolAttribute(e, "clamp");
    SceneShaderEntry entry;
    entry.name = name;
    // The presence of "sanim", whatever its value, selects the animated descriptor; without it the
    // size, frame count and speed attributes are not read.
    if (e->FindAttribute("sanim")) {
      const int kind = ParseShaderAnimation(ReadStringAttribute(e, "sanim", ""));
      entry.descriptor.Reset(
          new ShaderDescriptor(mipmap, kind, ReadIntAttribute(e, "swidth"), ReadIntAttribute(e, "sheight"),
                               BoundedFrameCount(m_name + "\\" + name, kind, ReadIntAttribute(e, "sfcount")),
                               ReadFloatAttribute(e, "sspeed", 0.0f), diffuse, opacity, clamp));
    } else {
      entry.descriptor.Reset(new ShaderDescriptor(mipmap, diffuse, opacity, clamp));
    }
    m_shaders[name] = entry;
  }
}

void cSceneResource::LinkShaders() {
  for (SceneModel& m : m_models) {
    auto it = m_shaders.find(m.name);
    if (it == m_shaders.end()) {
      // The shader table alone decides: a model with no entry also loses the descriptor that came
      // with its own stored record.
      m.shader.Release();
    } else {
      m.shader = it->second.descriptor;
    }
  }
}

bool cSceneResource::ReadStored(cStream& in) {
  // Both tables are built in locals and moved into the members only after the last entry has been
  // read, so a failure halfway leaves no partial scene.
  std::vector<SceneModel> models;
  std::map<std::string, SceneShaderEntry> shaders;
  uint32_t count = 0;
  bool ok = ReadValue(in, count) && CountFits(in, count, kModelMinBytes);
  for (uint32_t i = 0; ok && i < count; ++i) {
    SceneModel m;
    ok = ReadModelRecord(in, m);
    // A second record of a name is skipped, as XML skips a second definition.
    const bool known = std::any_of(models.begin(), models.end(),
                                   [&](const SceneModel& other) { return other.name == m.name; });
    if (ok && !known) models.push_back(m);
  }
  uint32_t entries = 0;
  ok = ok && ReadValue(in, entries) && CountFits(in, entries, kEntryMinBytes);
  for (uint32_t i = 0; ok && i < entries; ++i) {
    SceneShaderEntry entry;
    std::string key;
    ok = ReadText(in, key) && ReadText(in, entry.name) && ReadShaderBlob(in, entry.name, entry.descriptor);
    // A repeated key is dropped only after its entry has been read in full, which leaves the
    // stream at the next entry.
    if (ok && !shaders.count(key)) shaders[key] = entry;
  }
  if (!ok) {
    LOG_ERROR("Scene \"%s\": the stored form is damaged; no models are made", GetName());
    // Skips the rest, so that nobody reading on from this stream takes the damaged remainder for
    // data that follows the scene.
    in.Seek(0, kSeekEnd);
    return false;
  }
  m_models = std::move(models);
  m_shaders = std::move(shaders);
  LinkShaders();
  return true;
}

void cSceneResource::Save(cStream& out) {
  WriteValue(out, static_cast<uint32_t>(m_models.size()));
  for (const SceneModel& m : m_models) {
    WriteText(out, m.name);
    WriteValue(out, static_cast<uint32_t>(m.states.size()));
    for (const SceneState& s : m.states) {
      WriteText(out, s.name);
      WriteValue(out, s.start);
      WriteValue(out, s.end);
      WriteValue(out, static_cast<uint8_t>(s.loop ? 1 : 0));
      WriteValue(out, s.speed);
    }
    WriteValue(out, m.speed);
    WriteValue(out, m.order);
    WriteText(out, m.after);
    WriteText(out, m.before);
    // A descriptor shared by a model and its entry is written twice, here and in the shader table
    // below; reading links the two again. A model without one writes just a size of 0.
    WriteShaderBlob(out, m.shader.Get());
  }
  WriteValue(out, static_cast<uint32_t>(m_shaders.size()));
  for (const auto& [key, entry] : m_shaders) {
    WriteText(out, key);
    WriteText(out, entry.name);
    WriteShaderBlob(out, entry.descriptor.Get());
  }
}
