// The memory of an XML document: its nodes and texts are carved from a few large blocks
// and freed all together, so building and destroying a tree costs no allocation per node.
//
// Every node that is not itself carved from an arena (a document's root, a node on the
// stack or made with new, the root ParseXml returns) holds one arena; nodes it creates
// below it come from there. Moving nodes between trees (AddChild, Swap) would leave them
// in the memory of the tree they left, so the two arenas are then merged: a merged group
// lives until the last node holding any of it is gone. Nodes never leave a group's trees
// any other way, so a group with a single holder that never took in a node from outside
// the arenas ("pure") is freed whole without visiting its nodes.
//
// Freed blocks are kept for the next documents of the thread, up to a bound: fresh memory
// from the system costs a page fault for every 4 KiB touched, more than building the tree
// itself.
#pragma once

#include <cstddef>
#include <cstdint>

struct XmlArenaBlock;

class XmlArena {
 public:
  // A new arena with one holder; first_block bytes are reserved at once when not 0. Later
  // blocks start at next_block bytes and grow.
  static XmlArena* Create(size_t first_block = 0, size_t next_block = 1024);
  XmlArena(const XmlArena&) = delete;
  XmlArena& operator=(const XmlArena&) = delete;

  // The arena that stands for the whole group.
  XmlArena* Root() {
    XmlArena* a = this;
    while (a->m_forward) {
      if (a->m_forward->m_forward) a->m_forward = a->m_forward->m_forward;
      a = a->m_forward;
    }
    return a;
  }

  // Memory that lives as long as the group. Call on the root.
  void* Allocate(size_t bytes, size_t align) {
    uintptr_t at = (reinterpret_cast<uintptr_t>(m_cursor) + align - 1) & ~(uintptr_t{align} - 1);
    if (at + bytes <= reinterpret_cast<uintptr_t>(m_limit)) {
      m_cursor = reinterpret_cast<char*>(at + bytes);
      return reinterpret_cast<void*>(at);
    }
    return AllocateInNewBlock(bytes, align);
  }
  // Memory for one node; nodes destroyed one at a time are used again. Call on the root.
  template <class Node>
  void* AllocateNode() {
    if (m_free_nodes) {
      FreeNode* n = m_free_nodes;
      m_free_nodes = n->next;
      return n;
    }
    // 16 bytes apart at least: a node's paired stores never straddle two cache lines.
    return Allocate((sizeof(Node) + 15) & ~size_t{15}, 16);
  }
  void RecycleNode(void* node) {
    FreeNode* n = static_cast<FreeNode*>(node);
    n->next = m_free_nodes;
    m_free_nodes = n;
  }

  // Root only: one more or one less holder. The last release frees the whole group.
  void AddHolder() { ++m_holders; }
  void ReleaseHolder() {
    if (--m_holders == 0) Free();
  }
  // Root only: whether the group can be freed without visiting its nodes when its single
  // holder goes.
  bool IsSoleAndPure() const { return m_holders == 1 && !m_mixed; }
  // Root only: a node from outside the arenas is now in one of the group's trees.
  void MarkMixed() { m_mixed = true; }
  // Joins the groups of a and b.
  static void Merge(XmlArena* a, XmlArena* b);

 private:
  struct FreeNode {
    FreeNode* next;
  };

  explicit XmlArena(size_t next_block) : m_next_block(next_block) {}
  void* AllocateInNewBlock(size_t bytes, size_t align);
  void AddBlock(size_t bytes);
  void Free();

  char* m_cursor = nullptr;
  char* m_limit = nullptr;
  XmlArenaBlock* m_blocks = nullptr;
  size_t m_next_block;
  FreeNode* m_free_nodes = nullptr;
  XmlArena* m_forward = nullptr;   // the arena this one was merged into
  XmlArena* m_absorbed = nullptr;  // every arena merged into this one (freed with it)
  XmlArena* m_next_absorbed = nullptr;
  uint32_t m_holders = 1;
  bool m_mixed = false;
};
