// The XML document parser, as the game loads an "xml" resource: the bytes are a stored
// pack entry read into memory and parsed. The tree is walked and checked; every attribute
// goes through the attribute readers the loaders use; lookups by path find what the walk
// found; and a document written by the writer reads back as the same tree.
#include <cstdlib>
#include <memory>

#include "engine/core/memory_stream.h"
#include "engine/core/resource_manager.h"
#include "fuzz/xml_walk.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  return 0;
}

namespace {
void ReadAttributes(XmlNode& element) {
  for (XmlNode* a = element.first_attribute; a; a = a->next) {
    volatile float f = ReadFloatAttribute(&element, a->name, 0.5f);
    Vec2 v;
    ReadVec2Attribute(&v, &element, a->name, Vec2{1, 2});
    volatile float sum = v.x + v.y;
    (void)f;
    (void)sum;
    if (ReadStringAttribute(&element, a->name, "") != element.FindAttribute(a->name)->value) std::abort();
  }
}

// The first child of each name is what a one-component path finds; names holding a
// backslash are paths themselves and are left out.
void CheckPaths(XmlNode& element) {
  for (XmlNode* c = element.first_child; c; c = c->next) {
    if (c->name.find('\\') != std::string::npos) continue;
    XmlNode* first = element.first_child;
    while (first->name != c->name) first = first->next;
    if (element.FindByPath(c->name) != first) std::abort();
    if (c->first_child && c->first_child->name.find('\\') == std::string::npos && first == c &&
        element.FindByPath(c->name + "\\" + c->first_child->name) != c->first_child)
      std::abort();
  }
  if (element.FindByPath("") != element.first_child) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceSource source;
  source.stream.Reset(fuzz::NewMemoryStream(data, size));
  cXmlResource resource("fuzz\\document", source);
  resource.AddRef();
  XmlNode& root = resource.Document().root;
  fuzz::CheckTree(root);
  fuzz::ForEachElement(root, [](const XmlNode& n) {
    ReadAttributes(const_cast<XmlNode&>(n));
    CheckPaths(const_cast<XmlNode&>(n));
  });

  // The writer's output is the dialect the reader takes: it reads back as the same tree.
  // An unnamed root (what an empty or comment-only file gives) has no tag to write; and
  // the tab indentation grows with the square of the depth, so documents nested deeper
  // than anything the game writes are not written back.
  if (!root.name.empty() && fuzz::IndentBytes(root) < (16u << 20)) {
    cMemoryStream saved;
    if (!resource.Document().Save(saved)) std::abort();
    XmlDocument again("");
    if (!again.Load(saved) || !fuzz::SameTree(root, again.root)) std::abort();
  }
  resource.Release();
  return 0;
}
