// CRegionNode: one region of a path-finding sector, with its two-way links to the regions of
// neighbouring sectors. Nodes come from their own pool and live while a sector list, a
// neighbour or a unit's route holds them.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/ref_ptr_array.h"
#include "platform/types.h"

// Link word: bits 0-13 cost, bit 14 passage link, bit 15 disabled.
inline constexpr u16 kLinkCostMask = 0x3FFF;
inline constexpr u16 kLinkPassage = 0x4000;
inline constexpr u16 kLinkDisabled = 0x8000;

// Node flags: bit 0 layer, bits 1-2 movement pass, bit 7 built (cleared when its sector is rebuilt).
inline constexpr u8 kNodeBuilt = 0x80;

class CRegionNode : public CRefCounted {
 public:
  CRegionNode() = default;
  ~CRegionNode() override;

  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  i32 Layer() const { return flags & 1; }
  i32 Pass() const { return (flags >> 1) & 3; }
  // Region map of the node's pass on its layer (k + 2 x layer).
  i32 RegionMap() const { return (Pass() & 1) + 2 * Layer(); }
  bool IsBuilt() const { return (flags & kNodeBuilt) != 0; }
  i32 LinkCount() const { return links.GetSize(); }
  CRegionNode* Neighbour(i32 i) const { return neighbours[i].Get(); }

  // Both nodes get the same word and a counted reference to each other, each link in its place
  // by the neighbour (sector, layer and pass, cell) and the word, not by the order of linking.
  static void Link(CRegionNode& a, CRegionNode& b, u16 word);
  // The same with b's word for its way back to a.
  static void Link(CRegionNode& a, CRegionNode& b, u16 word, u16 returnWord);
  // Removes this node's last link to node; answers 1 also when there is none.
  i32 RemoveLink(const CRegionNode* node);
  // The index of the last link to node, or -1.
  i32 FindLink(const CRegionNode* node) const;
  void SetLinkDisabled(i32 i, i32 on);
  // Drops every link of this node and the matching back links, last first.
  void UnlinkAll();

  i32 x = 0;
  i32 y = 0;
  u8 flags = 0;
  u32 distance = 0;  // of the last sector-graph search, valid while stamp is current
  u16 stamp = 0;
  i32 heapSlot = -1;  // position in the sector-graph search's open list
  i32 x0 = 0;
  i32 y0 = 0;
  i32 x1 = 0;
  i32 y1 = 0;
  CRefPtrArray<CRegionNode> neighbours;
  CGrowArray<u16> links;
};

// Nodes alive in the pool (a leak check for tests and benchmarks).
i32 LiveRegionNodes();
