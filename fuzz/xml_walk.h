// Walking a loaded XML tree without recursion (a document may nest deeper than the stack
// allows): every name and value is touched, every link is checked against its owner, and
// two trees can be compared node for node.
#pragma once

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/core/xml.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

// Calls visit(element) for every element under and including root, parents first.
template <class Visit>
void ForEachElement(const XmlNode& root, Visit visit) {
  std::vector<const XmlNode*> work{&root};
  while (!work.empty()) {
    const XmlNode* n = work.back();
    work.pop_back();
    visit(*n);
    for (const XmlNode* c = n->first_child; c; c = c->next) work.push_back(c);
  }
}

// Touches the tree and aborts on a link that does not lead back to its owner.
inline size_t CheckTree(const XmlNode& root) {
  size_t nodes = 0;
  ForEachElement(root, [&](const XmlNode& n) {
    ++nodes;
    Touch(n.name);
    Touch(n.value);
    for (const XmlNode* list : {n.first_child, n.first_attribute}) {
      const XmlNode* previous = nullptr;
      for (const XmlNode* c = list; c; previous = c, c = c->next) {
        if (c->parent != &n || c->previous != previous) std::abort();
        if (list == n.first_attribute) {
          if (c->first_child || c->first_attribute) std::abort();  // attributes hold only text
          Touch(c->name);
          Touch(c->value);
          ++nodes;
        }
      }
    }
  });
  return nodes;
}

// The tab characters the writer's indentation takes: one per level for every element.
inline uint64_t IndentBytes(const XmlNode& root) {
  uint64_t total = 0;
  std::vector<std::pair<const XmlNode*, uint64_t>> work{{&root, 0}};
  while (!work.empty()) {
    auto [n, depth] = work.back();
    work.pop_back();
    total += depth;
    for (const XmlNode* c = n->first_child; c; c = c->next) work.push_back({c, depth + 1});
  }
  return total;
}

inline bool SameNode(const XmlNode& a, const XmlNode& b) { return a.name == b.name && a.value == b.value; }

// Same names, values, attributes and children, in the same order.
inline bool SameTree(const XmlNode& a, const XmlNode& b) {
  std::vector<std::pair<const XmlNode*, const XmlNode*>> work{{&a, &b}};
  while (!work.empty()) {
    auto [x, y] = work.back();
    work.pop_back();
    if (!SameNode(*x, *y)) return false;
    const XmlNode *p = x->first_attribute, *q = y->first_attribute;
    for (; p && q; p = p->next, q = q->next)
      if (!SameNode(*p, *q)) return false;
    if (p || q) return false;
    p = x->first_child, q = y->first_child;
    for (; p && q; p = p->next, q = q->next) work.push_back({p, q});
    if (p || q) return false;
  }
  return true;
}

}  // namespace fuzz
