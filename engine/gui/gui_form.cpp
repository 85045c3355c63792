/*
 * Turns a description of nested windows into live ones. The tree of FormNode comes from XML
 * through ReadFormXml or from the binary form through ReadNode, and WriteNode writes the binary
 * form back. CreateWindows then walks the tree, makes the windows, sets their properties and
 * finishes the layout. In the stream the tree follows the data of cSceneResource, so the base
 * class loads and saves first.
 */
#include "engine/gui/gui_form.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/resource_manager.h"
#include "engine/core/stream.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_factory.h"

namespace {
// The smallest node: four zero counts and lengths.
constexpr uint32_t kSmallestNode = 16;
// The smallest property: two zero lengths.
constexpr uint32_t kSmallestProperty = 8;

// ReadFormXml puts the form's own name before the values of these attributes: "arrow" in the form
// "menu" becomes "menu\arrow".
bool IsModelName(const std::string& attribute) {
  return attribute == "model" || attribute == "helper" || attribute == "toddler_model" || attribute == "inc_model" ||
         attribute == "dec_model";
}

void WriteU32(cStream& out, uint32_t value) { out.Write(&value, 4); }

void WriteBytes(cStream& out, const std::string& bytes) {
  WriteU32(out, static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// smallest is the fewest bytes one item can take, so a count that the data cannot hold is refused
// before a loop or an allocation relies on it.
bool ReadCount(cStream& in, uint32_t& count, uint32_t smallest) {
  return in.Read(&count, 4) == 4 && CountFits(in, count, smallest);
}

// A length that is missing (the data ended) is damage too, not an empty string.
bool ReadBytes(cStream& in, std::string& out) {
  uint32_t length = 0;
  if (!ReadCount(in, length, 1)) return false;
  out.resize(length);
  return length == 0 || in.Read(out.data(), length) == length;
}

// The order of children, properties, name and type must match WriteNode. The depth check bounds
// the recursion; the root is depth 0.
bool ReadNodeAt(cStream& in, FormNode& node, int depth) {
  if (depth > kMaxFormDepth) return false;
  uint32_t count = 0;
  if (!ReadCount(in, count, kSmallestNode)) return false;
  // One child at a time: what is allocated follows what was actually read, however the
  // counts of the nodes above claim the bytes left.
  for (uint32_t i = 0; i < count; ++i) {
    FormNode child;
    if (!ReadNodeAt(in, child, depth + 1)) return false;
    node.children.push_back(std::move(child));
  }
  if (!ReadCount(in, count, kSmallestProperty)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key, value;
    if (!ReadBytes(in, key) || !ReadBytes(in, value)) return false;
    node.properties.emplace(std::move(key), std::move(value));
  }
  return ReadBytes(in, node.name) && ReadBytes(in, node.type);
}

using Property = std::multimap<std::string, std::string>::value_type;

// Key order, with the range of a ranged widget moved before its value.
std::vector<const Property*> ApplyOrder(const FormNode& node) {
  // The keys cur, max, min, text come out as max, min, cur, text, where plain key order would set
  // cur first. Without cur nothing moves. The pointers lead into node.properties, so node must
  // outlive the result unchanged.
  std::vector<const Property*> order;
  const bool has_value = node.properties.count("cur") != 0;
  auto is_range = [](const std::string& key) { return key == "max" || key == "min"; };
  bool range_placed = false;
  for (const Property& p : node.properties) {
    if (has_value && is_range(p.first)) continue;
    if (p.first == "cur" && !range_placed) {
      for (const Property& range : node.properties)
        if (is_range(range.first)) order.push_back(&range);
      range_placed = true;
    }
    order.push_back(&p);
  }
  return order;
}
}  // namespace

cGUIFormResource::cGUIFormResource(const std::string& name, const ResourceSource& source)
    : cSceneResource(name, source) {}

cResource* cGUIFormResource::Create(const std::string& name, const ResourceSource& source) {
  return new cGUIFormResource(name, source);
}

bool cGUIFormResource::Load() {
  cSceneResource::Load();
  // An empty stream leaves root as it is. A damaged tree leaves root empty and is logged, and Load
  // still returns true.
  if (Stream().GetSize() != 0 && !ReadNode(Stream(), root))
    LOG_ERROR("Incorrect \"%s\" file format: its window tree is damaged", GetName());
  return true;
}

bool cGUIFormResource::Unload() { return cSceneResource::Unload(); }

// The form is entered in two registries, so Unregister has to take it out of both.
void cGUIFormResource::Register() {
  cResource::Register();
  RegisterIn(cResourceManager::FormRegistry());
}

void cGUIFormResource::Unregister() {
  cResource::Unregister();
  UnregisterFrom(cResourceManager::FormRegistry());
}

void cGUIFormResource::Save(cStream& out) {
  cSceneResource::Save(out);
  WriteNode(out, root);
}

void cGUIFormResource::ReadXml(XmlNode* element) {
  cSceneResource::ReadXml(element);
  if (!element) return;
  for (XmlNode* child = element->first_child; child; child = child->next)
    if (child->name == "form") ReadFormXml(child, root);
}

void cGUIFormResource::ReadFormXml(XmlNode* element, FormNode& parent) const {
  if (!element) return;
  // The stored form takes no tree deeper than kMaxFormDepth, and every step down here is
  // a call: elements below that depth are left out, so a deep document neither exhausts
  // the stack nor gives a tree that its own stored form could not read back.
  bool cut = false;
  // The lambda is handed itself as self, since its own name cannot be used inside its body. They
  // all share cut, so the log line appears once however many elements are left out.
  auto read = [&](auto& self, XmlNode* from, FormNode& into, int depth) -> void {
    for (XmlNode* e = from->first_child; e; e = e->next) {
      if (depth > kMaxFormDepth) {
        cut = true;
        return;
      }
      FormNode n;
      for (XmlNode* a = e->first_attribute; a; a = a->next) {
        if (a->name == "name") n.name = a->value;
        else if (IsModelName(a->name)) n.properties.emplace(a->name, m_name + "\\" + a->value);
        else n.properties.emplace(a->name, a->value);
      }
      n.type = e->name;
      self(self, e, n, depth + 1);
      into.children.push_back(std::move(n));
    }
  };
  // Windows directly under the form are depth 1, as in ReadNodeAt, so both readers put the limit
  // at the same level.
  read(read, element, parent, 1);
  if (cut)
    LOG_ERROR("Form \"%s\" nests windows deeper than %d levels; the deeper ones are left out", GetName(),
              kMaxFormDepth);
}

void cGUIFormResource::WriteNode(cStream& out, const FormNode& node) {
  WriteU32(out, static_cast<uint32_t>(node.children.size()));
  for (const FormNode& child : node.children) WriteNode(out, child);
  WriteU32(out, static_cast<uint32_t>(node.properties.size()));
  for (const auto& [key, value] : node.properties) {
    WriteBytes(out, key);
    WriteBytes(out, value);
  }
  WriteBytes(out, node.name);
  WriteBytes(out, node.type);
}

bool cGUIFormResource::ReadNode(cStream& in, FormNode& out) {
  out = FormNode();
  if (ReadNodeAt(in, out, 0)) return true;
  // Drops what was read before the damage, so that no windows are made from half a tree.
  out = FormNode();
  return false;
}

void cGUIFormResource::CreateWindowsFromNode(GUIWindow* parent, const FormNode& node) {
  std::vector<std::pair<GUIWindow*, const FormNode*>> created;
  for (const FormNode& child : node.children) {
    GUIWindow* w = GUIWindowFactory::Instance()->Create(child.type, child.name, parent);
    // A node for which the factory gives no window is skipped together with its children.
    if (!w) continue;
    created.emplace_back(w, &child);
    CreateWindowsFromNode(w, child);
  }
  // Properties are set once all siblings and their subtrees exist; nested windows get theirs
  // before the window around them does.
  for (const auto& [w, child] : created)
    for (const Property* p : ApplyOrder(*child)) w->SetProperty(p->first.c_str(), p->second);
}

void cGUIFormResource::CreateWindows(GUIWindow* parent) {
  // The root node makes no window of its own: its children go directly under parent. The layout is
  // finished once, after the windows and their properties are in place.
  CreateWindowsFromNode(parent, root);
  if (parent) parent->FinishLayout();
}

void RegisterGUIFormResourceType() { cResourceManager::Instance()->RegisterType("form", &cGUIFormResource::Create); }
