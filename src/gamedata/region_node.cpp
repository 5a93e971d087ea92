// Region nodes, their links and their pool.
#include "gamedata/region_node.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Freed nodes are kept for the next sector rebuild; chunks are never returned, so the
// graph of a whole level costs no allocation once it has been built once.
struct CNodePool {
  struct CFreeBlock {
    CFreeBlock* next = nullptr;
  };
  static constexpr i32 kChunkNodes = 512;
  std::vector<void*> chunks;
  CFreeBlock* freeList = nullptr;
  i32 live = 0;

  void* Take() {
    if (!freeList) {
      auto* chunk = static_cast<unsigned char*>(::operator new(sizeof(CRegionNode) * kChunkNodes));
      chunks.push_back(chunk);
      for (i32 i = kChunkNodes - 1; i >= 0; --i) {
        auto* block = new (chunk + sizeof(CRegionNode) * std::size_t(i)) CFreeBlock;
        block->next = freeList;
        freeList = block;
      }
    }
    CFreeBlock* block = freeList;
    freeList = block->next;
    ++live;
    std::memset(static_cast<void*>(block), 0, sizeof(CRegionNode));
    return block;
  }
  void Give(void* storage) {
    auto* block = new (storage) CFreeBlock;
    block->next = freeList;
    freeList = block;
    --live;
  }
};

// Never destroyed: the sector lists may still give nodes back during static destruction.
CNodePool& Pool() {
  static CNodePool* pool = new CNodePool;
  return *pool;
}

// Removes link i from the node's two arrays, releasing the neighbour reference.
void DropLinkAt(CRegionNode& node, i32 i) {
  node.neighbours.RemoveAt(i);
  node.links.RemoveAt(i);
}

}  // namespace

void* CRegionNode::operator new(std::size_t size) {
  if (size != sizeof(CRegionNode)) return ::operator new(size);
  return Pool().Take();
}

void CRegionNode::operator delete(void* block) {
  if (block) Pool().Give(block);
}

i32 LiveRegionNodes() { return Pool().live; }

CRegionNode::~CRegionNode() { UnlinkAll(); }

namespace {

// Where a node's links stand: ordered by the neighbour's sector, layer and pass, its cell and
// the link word, whatever order the sectors were built or rebuilt in. The route searches walk
// the links in this order and keep the first of equal routes, so a level whose graph a load
// builds in one sweep routes as the running game whose sectors were rebuilt one by one.
bool LinkComesBefore(const CRegionNode& a, u16 aWord, const CRegionNode& b, u16 bWord) {
  const i32 ka[6] = {a.y0, a.x0, a.flags & 7, a.y, a.x, aWord & ~kLinkDisabled};
  const i32 kb[6] = {b.y0, b.x0, b.flags & 7, b.y, b.x, bWord & ~kLinkDisabled};
  for (i32 i = 0; i < 6; ++i)
    if (ka[i] != kb[i]) return ka[i] < kb[i];
  return false;
}

void AddLinkInOrder(CRegionNode& node, CRegionNode& neighbour, u16 word) {
  i32 at = node.LinkCount();
  while (at > 0 && LinkComesBefore(neighbour, word, *node.Neighbour(at - 1), node.links[at - 1])) --at;
  node.links.InsertAt(at, word);
  node.neighbours.InsertAt(at, CRefPtr<CRegionNode>(&neighbour));
}

}  // namespace

void CRegionNode::Link(CRegionNode& a, CRegionNode& b, u16 word) { Link(a, b, word, word); }

void CRegionNode::Link(CRegionNode& a, CRegionNode& b, u16 word, u16 returnWord) {
  AddLinkInOrder(a, b, word);
  AddLinkInOrder(b, a, returnWord);
}

i32 CRegionNode::FindLink(const CRegionNode* node) const {
  for (i32 i = neighbours.GetSize() - 1; i >= 0; --i)
    if (neighbours[i].Get() == node) return i;
  return -1;
}

i32 CRegionNode::RemoveLink(const CRegionNode* node) {
  const i32 i = FindLink(node);
  if (i >= 0) DropLinkAt(*this, i);
  return 1;
}

void CRegionNode::SetLinkDisabled(i32 i, i32 on) {
  if (i < 0 || i >= links.GetSize()) return;
  if (on)
    links[i] = u16(links[i] | kLinkDisabled);
  else
    links[i] = u16(links[i] & ~kLinkDisabled);
}

void CRegionNode::UnlinkAll() {
  for (i32 i = neighbours.GetSize() - 1; i >= 0; --i) {
    // The neighbour may hold the last other reference to this node; keep it alive meanwhile.
    CRefPtr<CRegionNode> neighbour = neighbours[i];
    if (neighbour.Get() != this) neighbour->RemoveLink(this);
    DropLinkAt(*this, i);
  }
}
