// Stored window trees: the nodes of a form resource, read from a form's XML or from its
// stored form, and the windows made from them.
#pragma once

#include <map>
#include <string>
#include <vector>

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

namespace gui_form {
// Each child element of element becomes a node appended to parent: the tag is its type,
// "name" its name, every other attribute a property. The model-naming attributes ("model",
// "helper", "toddler_model", "inc_model", "dec_model") are qualified with form_name + "\".
void ReadFormXml(XmlNode* element, FormNode& parent, const std::string& form_name);

// The node layout: child count and children, property count and properties, name, type.
void WriteNode(cStream& out, const FormNode& node);
// Reads one node into out (emptied first). Counts and lengths are checked against the bytes
// left and nesting against kMaxFormDepth: damaged data gives false with out emptied.
bool ReadNode(cStream& in, FormNode& out);

// Creates the windows of node's children below parent, each with its whole subtree, then
// sets their properties sibling by sibling, each node's in key order, except that "min"
// and "max" go right before "cur" (a range is set before the value it clamps).
void CreateWindowsFromNode(GUIWindow* parent, const FormNode& node);
// CreateWindowsFromNode, then the text flows of linked statics that had to wait for their
// chain to be configured.
void CreateWindows(GUIWindow* parent, const FormNode& root);
}  // namespace gui_form
