// The XML tree of the engine's text data, with its reader and writer.
//
// The dialect is plain: values and element text are taken and written byte for byte (no
// escaping, entities kept as they are), attribute values only in double quotes (a single-
// quoted value is an error), element text only right after a start tag, comments from
// "<!--" to "-->" (with or without white space around their text); document types, CDATA
// sections and processing instructions other than the declaration are errors. A line break
// directly after an element, attribute or closing-tag name becomes part of the name. A
// second top-level element is merged into the first.
//
// A document's nodes and texts live in memory of its own (xml_arena.h): loading builds the
// tree without an allocation per node or per text, and destroying it frees that memory at
// once. Names and values are XmlString, which reads like a const std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "engine/core/maths.h"
#include "engine/core/xml_string.h"

class cStream;
class XmlArena;

// One element or one attribute. An element owns its children and its attributes.
class XmlNode {
 public:
  explicit XmlNode(const std::string& name_ = std::string());
  // Destroys the children and attributes, and leaves the parent's list if it is in one.
  virtual ~XmlNode();
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  // Any node may be destroyed with delete; the nodes a document made itself go back to its
  // memory, the others (made with new) to the heap.
  static void* operator new(size_t size) { return ::operator new(size); }
  static void operator delete(void* memory) { ::operator delete(memory); }
  static void operator delete(XmlNode* node, std::destroying_delete_t);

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

  XmlString name;
  XmlString value;
  XmlNode* parent = nullptr;
  XmlNode* next = nullptr;
  XmlNode* previous = nullptr;
  XmlNode* first_child = nullptr;
  XmlNode* first_attribute = nullptr;

 private:
  friend class XmlDocument;
  friend class XmlTreeBuilder;
  friend XmlNode* ParseXml(const uint8_t* data, size_t size);
  enum class Kind : uint8_t { kHolder, kInArena };

  // A node in arena's memory (kInArena), or one that holds arena (kHolder).
  XmlNode(XmlArena* arena, Kind kind) : name(arena), value(arena), m_in_arena(kind == Kind::kInArena) {}
  // Whether the node lives in its arena (else it holds it).
  bool InArena() const { return m_in_arena; }
  // The root arena of the node's group.
  XmlArena* Arena() const;
  // A new node in this node's memory at the end of the children or attributes.
  XmlNode* NewNode(std::string_view node_name, bool attribute);
  void Unlink();
  void Append(XmlNode*& head, XmlNode*& tail, XmlNode* node) {
    node->parent = this;
    node->next = nullptr;
    node->previous = tail;
    if (tail) tail->next = node;
    else head = node;
    tail = node;
  }
  // Visits and destroys every child and attribute.
  void DestroyChildren();
  // Destroys a detached list of nodes and everything below them.
  static void DestroyList(XmlNode* head);
  // For a holder: drops the children and attributes without visiting them when the group
  // can go whole, else destroys them one by one.
  void DropChildren();
  // For a holder: drops everything and holds arena instead, with an empty name and value.
  void Reset(XmlArena* arena);
  // Exchanges name, value, children and attributes without joining the two groups: right
  // between two holders only, whose group goes with their texts.
  void SwapContents(XmlNode& other);

  XmlNode* m_last_child = nullptr;
  XmlNode* m_last_attribute = nullptr;
  bool m_in_arena = false;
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
