// Form resources: a scene (the layout's models and shaders) that also carries a stored
// window tree, read from a form's XML or from its stored form, and the windows made from
// that tree.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/render/scene_resource.h"

class cStream;
class GUIWindow;
class XmlNode;

// One window of a stored tree. The properties are sorted by key; a key may repeat (one
// "alpha" per fade key), its values kept in document order.
struct FormNode {
  std::vector<FormNode> children;
  std::multimap<std::string, std::string> properties;
  std::string name;
  std::string type;
};

// Stored forms nest no deeper than this below the root.
constexpr int kMaxFormDepth = 64;

class cGUIFormResource : public cSceneResource {
 public:
  cGUIFormResource(const std::string& name, const ResourceSource& source);
  static cResource* Create(const std::string& name, const ResourceSource& source);

  // The scene part, then, for a form loaded from its stored form, the tree that follows
  // it. Always true.
  bool Load() override;
  // The scene part only (its instances and stored bytes): the tree stays.
  bool Unload() override;
  // The global registry and the form registry (not the scene registry).
  void Register() override;
  void Unregister() override;
  void Save(cStream& out) override;
  // The scene's "models" and "shaders", then every "form" child into the root.
  void ReadXml(XmlNode* element) override;
  const char* GetTypeName() override { return "form"; }

  // The tree's windows below parent; then parent's layout is finished (FinishLayout), so
  // linked statics flow the texts that had to wait for their chain to be configured.
  void CreateWindows(GUIWindow* parent);

  // Each child element of element becomes a node appended to parent: the tag is its type,
  // "name" its name, every other attribute a property. The model-naming attributes
  // ("model", "helper", "toddler_model", "inc_model", "dec_model") are qualified with the
  // form's name + "\". Elements nested deeper than kMaxFormDepth below parent are left
  // out, with an error in the log.
  void ReadFormXml(XmlNode* element, FormNode& parent) const;

  // Creates the windows of node's children below parent, each with its whole subtree, then
  // sets their properties sibling by sibling, each node's in key order, except that "min"
  // and "max" go right before "cur" (a range is set before the value it clamps).
  static void CreateWindowsFromNode(GUIWindow* parent, const FormNode& node);
  // The node layout: child count and children, property count and properties, name, type.
  static void WriteNode(cStream& out, const FormNode& node);
  // Reads one node into out (emptied first). Counts and lengths are checked against the
  // bytes left and nesting against kMaxFormDepth: damaged data gives false, out emptied.
  static bool ReadNode(cStream& in, FormNode& out);

  FormNode root;
};

// The kind "form".
void RegisterGUIFormResourceType();
