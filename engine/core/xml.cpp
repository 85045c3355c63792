#include "engine/core/xml.h"

#include <cstring>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/stream.h"
#include "engine/core/text.h"
#include "engine/core/xml_arena.h"
#include "engine/core/xml_parser.h"

namespace {
// Splits "a\b\c" into "a" and "b\c".
void SplitPath(std::string_view path, std::string_view& component, std::string_view& rest) {
  size_t slash = path.find('\\');
  if (slash == std::string_view::npos) {
    component = path;
    rest = {};
  } else {
    component = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
}
}  // namespace

// ---- XmlString ----

char XmlString::s_empty[1] = {0};

XmlString& XmlString::Assign(std::string_view text) {
  if (text.size() > UINT32_MAX - 1) throw std::length_error("XmlString");
  const uint32_t size = static_cast<uint32_t>(text.size());
  if (size == 0) {
    if (m_capacity) {
      m_data[0] = 0;
      m_size = 0;
    } else {
      SetEmpty();
    }
    return *this;
  }
  if (size <= m_capacity) {
    std::memmove(m_data, text.data(), size);  // the text may be a part of this one
  } else {
    char* bytes = static_cast<char*>(m_arena->Root()->Allocate(size + 1, 1));
    std::memcpy(bytes, text.data(), size);
    m_data = bytes;
    m_capacity = size;
  }
  m_data[size] = 0;
  m_size = size;
  return *this;
}

void XmlString::SwapWith(XmlString& other) {
  std::swap(m_data, other.m_data);
  std::swap(m_size, other.m_size);
  std::swap(m_capacity, other.m_capacity);
  std::swap(m_arena, other.m_arena);
}

std::string XmlString::Join(std::string_view a, std::string_view b) {
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return joined;
}

std::ostream& operator<<(std::ostream& out, const XmlString& text) { return out << text.view(); }

// ---- XmlNode ----

XmlNode::XmlNode(const std::string& name_) : name(XmlArena::Create()), value(name.m_arena) { name = name_; }

XmlNode::~XmlNode() {
  if (InArena()) {
    DestroyChildren();
  } else {
    DropChildren();
    Arena()->ReleaseHolder();
  }
  Unlink();
}

void XmlNode::operator delete(XmlNode* node, std::destroying_delete_t) {
  if (!node->InArena()) {
    node->~XmlNode();
    ::operator delete(node);
    return;
  }
  XmlArena* arena = node->Arena();
  node->~XmlNode();
  arena->RecycleNode(node);
}

XmlArena* XmlNode::Arena() const { return name.m_arena->Root(); }

void XmlNode::Unlink() {
  if (!parent) return;
  // The node is in its parent's children or attributes; the ends of both lists are known.
  if (previous) previous->next = next;
  else if (parent->first_child == this) parent->first_child = next;
  else parent->first_attribute = next;
  if (next) next->previous = previous;
  else if (parent->m_last_child == this) parent->m_last_child = previous;
  else parent->m_last_attribute = previous;
  parent = next = previous = nullptr;
}

void XmlNode::AddChild(XmlNode* child) {
  if (!child) return;
  for (XmlNode* a = this; a; a = a->parent)
    if (a == child) return;  // would make a cycle
  // A node of another document's memory keeps that memory alive from now on; a node from
  // the heap keeps this tree from being freed without a visit.
  if (child->InArena()) XmlArena::Merge(Arena(), child->Arena());
  else Arena()->MarkMixed();
  child->Unlink();
  Append(first_child, m_last_child, child);
}

XmlNode* XmlNode::NewNode(std::string_view node_name, bool attribute) {
  XmlArena* arena = Arena();
  XmlNode* node = ::new (arena->AllocateNode<XmlNode>()) XmlNode(arena, Kind::kInArena);
  node->name = node_name;
  if (attribute) Append(first_attribute, m_last_attribute, node);
  else Append(first_child, m_last_child, node);
  return node;
}

XmlNode* XmlNode::AddAttribute(const std::string& attribute_name) { return NewNode(attribute_name, true); }

XmlNode* XmlNode::FindAttribute(const std::string& attribute_name) const {
  for (XmlNode* a = first_attribute; a; a = a->next)
    if (a->name == attribute_name) return a;
  return nullptr;
}

XmlNode* XmlNode::FindByPath(const std::string& path) const {
  if (path.empty()) return first_child;
  const XmlNode* node = this;
  std::string_view rest = path, component;
  while (true) {
    SplitPath(rest, component, rest);
    XmlNode* found = nullptr;
    for (XmlNode* c = node->first_child; c && !found; c = c->next)
      if (c->name == component) found = c;
    if (!found || rest.empty()) return found;
    node = found;
  }
}

XmlNode* XmlNode::AddByPath(const std::string& path) {
  XmlNode* node = this;
  std::string_view rest = path, component;
  while (true) {
    SplitPath(rest, component, rest);
    XmlNode* existing = nullptr;
    if (!rest.empty())
      for (XmlNode* c = node->first_child; c && !existing; c = c->next)
        if (c->name == component) existing = c;
    if (!existing) existing = node->NewNode(component, false);
    if (rest.empty()) return existing;
    node = existing;
  }
}

void XmlNode::DestroyList(XmlNode* head) {
  // Without recursion, so that a document nested a million levels deep cannot exhaust the
  // stack. A node that holds memory of its own goes only after everything below it, which
  // may live in that memory.
  struct Item {
    XmlNode* node;
    bool last_visit;
  };
  std::vector<Item> work;
  for (XmlNode* n = head; n; n = n->next) work.push_back({n, false});
  while (!work.empty()) {
    const Item item = work.back();
    work.pop_back();
    XmlNode* n = item.node;
    if (item.last_visit) {
      delete n;
      continue;
    }
    if (!n->InArena()) work.push_back({n, true});
    for (XmlNode* c = n->first_child; c; c = c->next) work.push_back({c, false});
    for (XmlNode* a = n->first_attribute; a; a = a->next) work.push_back({a, false});
    n->first_child = n->m_last_child = nullptr;
    n->first_attribute = n->m_last_attribute = nullptr;
    n->parent = nullptr;  // nothing left to unlink from
    n->next = n->previous = nullptr;
    if (n->InArena()) delete n;
  }
}

void XmlNode::DestroyChildren() {
  XmlNode* children = first_child;
  XmlNode* attributes = first_attribute;
  first_child = m_last_child = nullptr;
  first_attribute = m_last_attribute = nullptr;
  DestroyList(children);
  DestroyList(attributes);
}

void XmlNode::DropChildren() {
  if (Arena()->IsSoleAndPure()) {
    first_child = m_last_child = nullptr;
    first_attribute = m_last_attribute = nullptr;
  } else {
    DestroyChildren();
  }
}

void XmlNode::Reset(XmlArena* arena) {
  DropChildren();
  XmlArena* old = Arena();
  name.m_arena = value.m_arena = arena;
  name.SetEmpty();
  value.SetEmpty();
  old->ReleaseHolder();
}

void XmlNode::ClearChildren() {
  if (!InArena() && (first_child || first_attribute) && Arena()->IsSoleAndPure()) {
    // Everything in this node's memory hangs below it: keep the name and value in new
    // memory and let the old go whole, so that filling and clearing a node again and again
    // does not pile up.
    XmlNode fresh{std::string(name)};
    fresh.value = value;
    DropChildren();
    SwapContents(fresh);
    return;
  }
  DestroyChildren();
}

void XmlNode::SwapContents(XmlNode& other) {
  name.SwapWith(other.name);
  value.SwapWith(other.value);
  std::swap(first_child, other.first_child);
  std::swap(m_last_child, other.m_last_child);
  std::swap(first_attribute, other.first_attribute);
  std::swap(m_last_attribute, other.m_last_attribute);
  for (XmlNode* n : {this, &other}) {
    for (XmlNode* c = n->first_child; c; c = c->next) c->parent = n;
    for (XmlNode* a = n->first_attribute; a; a = a->next) a->parent = n;
  }
}

void XmlNode::Swap(XmlNode& other) {
  // The texts and nodes that change owners stay in the memory they were made in.
  XmlArena::Merge(Arena(), other.Arena());
  SwapContents(other);
}

// ---- XmlDocument ----

XmlDocument::XmlDocument() : root("default") {}

XmlDocument::XmlDocument(const std::string& name) : root(name) {}

XmlDocument::XmlDocument(cStream& in) : root("") { Load(in); }

XmlDocument::~XmlDocument() = default;

bool XmlDocument::Load(cStream& in) {
  // The bytes are read once, straight into the new document's memory, and the parser
  // takes its texts from there.
  const uint32_t size = in.GetSize();
  in.Seek(0, kSeekBegin);
  XmlArena* arena = NewXmlArena(size);
  char* text = XmlInputBuffer(arena, size);
  uint32_t got = 0;
  while (got < size) {
    const uint32_t n = in.Read(text + got, size - got);
    if (n == 0) break;
    got += n;
  }
  // The old tree goes, and root is parsed into afresh; its name and value come back when
  // the text does not parse.
  const std::string old_name = root.name, old_value = root.value;
  root.Reset(arena);
  if (ParseXmlText(text, got, root)) return true;
  XmlNode kept(old_name);
  kept.value = old_value;
  root.DropChildren();
  root.SwapContents(kept);  // kept takes the failed parse's memory along
  return false;
}

bool XmlDocument::Save(cStream& out) const {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Writes "<name attributes" and either "/>" (nothing inside) or ">value"; true when the
  // element stays open for its children.
  auto open = [&text](const XmlNode* n, size_t depth) {
    text.append(depth, '\t').append("<").append(n->name);
    for (const XmlNode* a = n->first_attribute; a; a = a->next)
      text.append(" ").append(a->name).append("=\"").append(a->value).append("\"");
    if (!n->first_child && n->value.empty()) {
      text += "/>";
      return false;
    }
    text.append(">").append(n->value);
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
    text.append("</").append(top.node->name).append(">");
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
  return a ? a->value.str() : fallback;
}

float ReadFloatAttribute(XmlNode* node, const std::string& name, const float& fallback) {
  XmlNode* a = node ? node->FindAttribute(name) : nullptr;
  return a ? ParseFloat(a->value.str()) : fallback;
}

Vec2* ReadVec2Attribute(Vec2* out, XmlNode* node, const std::string& name, const Vec2& fallback) {
  *out = fallback;
  XmlNode* a = node ? node->FindAttribute(name) : nullptr;
  if (!a) return out;
  const std::string text = a->value;
  size_t pos = 0;
  if (ParseFloatAt(text, pos, out->x)) ParseFloatAt(text, pos, out->y);
  return out;
}
