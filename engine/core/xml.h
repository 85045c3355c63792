// The XML tree of the engine's text data, with its reader and writer.
//
// The dialect is plain: values and element text are taken and written byte for byte (no
// escaping, entities kept as they are), attribute values only in double quotes (a single-
// quoted value is an error), element text only right after a start tag, comments from
// "<!--" to "-->" (with or without white space around their text); document types, CDATA
// sections and processing instructions other than the declaration are errors. A line break
// directly after an element, attribute or closing-tag name becomes part of the name. A
// second top-level element is merged into the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/maths.h"

class cStream;

// One element or one attribute. An element owns its children and its attributes.
class XmlNode {
 public:
  explicit XmlNode(const std::string& name_ = std::string());
  // Destroys the children and attributes, and leaves the parent's list if it is in one.
  virtual ~XmlNode();
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  // Moves child from its old parent (if any) to the end of this element's children.
  // Adding this element or one of its ancestors under itself is refused.
  void AddChild(XmlNode* child);
  // A new attribute at the end of the list; an existing one of that name is not looked for.
  XmlNode* AddAttribute(const std::string& attribute_name);
  // The first attribute of exactly that name, or null.
  XmlNode* FindAttribute(const std::string& attribute_name) const;
  // Backslash-separated element names; at each level only the first child of a name is
  // searched. The empty path gives the first child.
  XmlNode* FindByPath(const std::string& path) const;
  // Always creates the element of the last component, reusing existing elements for the
  // components before it.
  XmlNode* AddByPath(const std::string& path);
  // Destroys every child, then every attribute; name and value stay.
  void ClearChildren();
  // Exchanges name, value, children and attributes with other (their own parent and
  // sibling links stay).
  void Swap(XmlNode& other);

  std::string name;
  std::string value;
  XmlNode* parent = nullptr;
  XmlNode* next = nullptr;
  XmlNode* previous = nullptr;
  XmlNode* first_child = nullptr;
  XmlNode* first_attribute = nullptr;

 private:
  friend class XmlDocument;
  friend XmlNode* ParseXml(const uint8_t* data, size_t size);
  // A new element at the end of the children, without AddChild's ancestor walk.
  XmlNode* AppendNewChild(const std::string& child_name);
  void Unlink();
  void Append(XmlNode*& head, XmlNode*& tail, XmlNode* node);

  XmlNode* m_last_child = nullptr;
  XmlNode* m_last_attribute = nullptr;
  bool m_is_attribute = false;
};

class XmlDocument {
 public:
  XmlDocument();  // root named "default"
  explicit XmlDocument(const std::string& name);
  // An unnamed root, then Load(in).
  explicit XmlDocument(cStream& in);
  virtual ~XmlDocument();

  // Reads the whole stream from its start. On a parse error the message goes to standard
  // output, false is returned and root keeps its name and value with no children and no
  // attributes. A stream that cannot be read loads as an empty, unnamed element.
  bool Load(cStream& in);
  // Truncates out, then writes the declaration line and root with tab indents. False when
  // the stream did not take every byte.
  bool Save(cStream& out) const;

  XmlNode root;
};

// Attribute readers of the loaders; node may be null. Numbers are read with "." as the
// decimal point whatever the C locale.
std::string ReadStringAttribute(XmlNode* node, const std::string& name, const std::string& fallback);
float ReadFloatAttribute(XmlNode* node, const std::string& name, const float& fallback);
// Two white-space separated numbers ("%f %f"); a missing one keeps the fallback's.
Vec2* ReadVec2Attribute(Vec2* out, XmlNode* node, const std::string& name, const Vec2& fallback);
