#include "engine/core/xml.h"

#include <utility>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/text.h"
#include "engine/core/xml_parser.h"

namespace {
// Splits "a\b\c" into "a" and "b\c".
void SplitPath(const std::string& path, std::string& component, std::string& rest) {
  size_t slash = path.find('\\');
  if (slash == std::string::npos) {
    component = path;
    rest.clear();
  } else {
    component = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
}

// Destroys a detached list of nodes and everything under them without recursion, so a
// document nested a million levels deep cannot exhaust the stack.
void DestroyList(XmlNode* head) {
  std::vector<XmlNode*> work;
  for (XmlNode* n = head; n; n = n->next) work.push_back(n);
  while (!work.empty()) {
    XmlNode* n = work.back();
    work.pop_back();
    for (XmlNode* c = n->first_child; c; c = c->next) work.push_back(c);
    for (XmlNode* a = n->first_attribute; a; a = a->next) work.push_back(a);
    n->first_child = nullptr;
    n->first_attribute = nullptr;
    n->parent = nullptr;  // nothing left to unlink from
    n->next = n->previous = nullptr;
    delete n;
  }
}
}  // namespace

// ---- XmlNode ----

XmlNode::XmlNode(const std::string& name_) : name(name_) {}

XmlNode::~XmlNode() {
  ClearChildren();
  Unlink();
}

void XmlNode::Unlink() {
  if (!parent) return;
  XmlNode*& head = m_is_attribute ? parent->first_attribute : parent->first_child;
  XmlNode*& tail = m_is_attribute ? parent->m_last_attribute : parent->m_last_child;
  if (previous) previous->next = next;
  else head = next;
  if (next) next->previous = previous;
  else tail = previous;
  parent = next = previous = nullptr;
}

void XmlNode::Append(XmlNode*& head, XmlNode*& tail, XmlNode* node) {
  node->parent = this;
  node->next = nullptr;
  node->previous = tail;
  if (tail) tail->next = node;
  else head = node;
  tail = node;
}

void XmlNode::AddChild(XmlNode* child) {
  if (!child) return;
  for (XmlNode* a = this; a; a = a->parent)
    if (a == child) return;  // would make a cycle
  child->Unlink();
  child->m_is_attribute = false;
  Append(first_child, m_last_child, child);
}

XmlNode* XmlNode::AppendNewChild(const std::string& child_name) {
  XmlNode* child = new XmlNode(child_name);
  Append(first_child, m_last_child, child);
  return child;
}

XmlNode* XmlNode::AddAttribute(const std::string& attribute_name) {
  XmlNode* a = new XmlNode(attribute_name);
  a->m_is_attribute = true;
  Append(first_attribute, m_last_attribute, a);
  return a;
}

XmlNode* XmlNode::FindAttribute(const std::string& attribute_name) const {
  for (XmlNode* a = first_attribute; a; a = a->next)
    if (a->name == attribute_name) return a;
  return nullptr;
}

XmlNode* XmlNode::FindByPath(const std::string& path) const {
  if (path.empty()) return first_child;
  const XmlNode* node = this;
  std::string rest = path, component;
  while (true) {
    SplitPath(std::string(rest), component, rest);
    XmlNode* found = nullptr;
    for (XmlNode* c = node->first_child; c && !found; c = c->next)
      if (c->name == component) found = c;
    if (!found || rest.empty()) return found;
    node = found;
  }
}

XmlNode* XmlNode::AddByPath(const std::string& path) {
  XmlNode* node = this;
  std::string rest = path, component;
  while (true) {
    SplitPath(std::string(rest), component, rest);
    XmlNode* existing = nullptr;
    if (!rest.empty())
      for (XmlNode* c = node->first_child; c && !existing; c = c->next)
        if (c->name == component) existing = c;
    if (!existing) existing = node->AppendNewChild(component);
    if (rest.empty()) return existing;
    node = existing;
  }
}

void XmlNode::ClearChildren() {
  XmlNode* children = first_child;
  XmlNode* attributes = first_attribute;
  first_child = m_last_child = nullptr;
  first_attribute = m_last_attribute = nullptr;
  DestroyList(children);
  DestroyList(attributes);
}

void XmlNode::Swap(XmlNode& other) {
  std::swap(name, other.name);
  std::swap(value, other.value);
  std::swap(first_child, other.first_child);
  std::swap(m_last_child, other.m_last_child);
  std::swap(first_attribute, other.first_attribute);
  std::swap(m_last_attribute, other.m_last_attribute);
  for (XmlNode* n : {this, &other}) {
    for (XmlNode* c = n->first_child; c; c = c->next) c->parent = n;
    for (XmlNode* a = n->first_attribute; a; a = a->next) a->parent = n;
  }
}

// ---- XmlDocument ----

XmlDocument::XmlDocument() : root("default") {}

XmlDocument::XmlDocument(const std::string& name) : root(name) {}

XmlDocument::XmlDocument(cStream& in) : root("") { Load(in); }

XmlDocument::~XmlDocument() = default;

bool XmlDocument::Load(cStream& in) {
  cMemoryStream bytes(in);
  root.ClearChildren();
  XmlNode* parsed = ParseXml(bytes.buffer, bytes.GetSize());
  if (!parsed) return false;
  root.Swap(*parsed);
  delete parsed;
  return true;
}

bool XmlDocument::Save(cStream& out) const {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Writes "<name attributes" and either "/>" (nothing inside) or ">value"; true when the
  // element stays open for its children.
  auto open = [&text](const XmlNode* n, size_t depth) {
    text.append(depth, '\t');
    text += "<" + n->name;
    for (const XmlNode* a = n->first_attribute; a; a = a->next) text += " " + a->name + "=\"" + a->value + "\"";
    if (!n->first_child && n->value.empty()) {
      text += "/>";
      return false;
    }
    text += ">" + n->value;
    return true;
  };
  struct Frame {
    const XmlNode* node;
    const XmlNode* next_child;
    size_t depth;
  };
  std::vector<Frame> stack;
  if (open(&root, 0)) stack.push_back({&root, root.first_child, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (const XmlNode* child = top.next_child) {
      top.next_child = child->next;
      const size_t depth = top.depth + 1;
      text += "\n";
      if (open(child, depth)) stack.push_back({child, child->first_child, depth});  // top may move
      continue;
    }
    if (top.node->first_child) {
      text += "\n";
      text.append(top.depth, '\t');
    }
    text += "</" + top.node->name + ">";
    stack.pop_back();
  }
  out.SetSize(0);
  out.Seek(0, kSeekBegin);
  const uint32_t size = static_cast<uint32_t>(text.size());
  return out.Write(text.data(), size) == size;
}

// ---- attribute readers ----

std::string ReadStringAttribute(XmlNode* node, const std::string& name, const std::string& fallback) {
  XmlNode* a = node ? node->FindAttribute(name) : nullptr;
  return a ? a->value : fallback;
}

float ReadFloatAttribute(XmlNode* node, const std::string& name, const float& fallback) {
  XmlNode* a = node ? node->FindAttribute(name) : nullptr;
  return a ? ParseFloat(a->value) : fallback;
}

Vec2* ReadVec2Attribute(Vec2* out, XmlNode* node, const std::string& name, const Vec2& fallback) {
  *out = fallback;
  XmlNode* a = node ? node->FindAttribute(name) : nullptr;
  if (!a) return out;
  size_t pos = 0;
  if (ParseFloatAt(a->value, pos, out->x)) ParseFloatAt(a->value, pos, out->y);
  return out;
}
