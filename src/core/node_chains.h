// CNodeChains: the storage of a chained hash table. The bucket array is allocated at the
// first insert, nodes come from blocks through a free list, and the walk goes over buckets
// 0..n-1, each chain from its head (the latest insert first), so the order depends only on
// the hashes and the history of inserts and removals. Node has `Node* next` and `u32 bucket`
// and is default-constructible.
#pragma once

#include <cstdint>
#include <new>

#include "core/memory.h"
#include "platform/types.h"

template <class Node, u32 kNodesPerBlock>
class CNodeChains {
 public:
  static constexpr u32 kDefaultBucketCount = 17;

  CNodeChains() = default;
  CNodeChains(const CNodeChains&) = delete;
  CNodeChains& operator=(const CNodeChains&) = delete;
  ~CNodeChains() { RemoveAll(); }

  // Only before the first insert; false (and nothing changed) once buckets exist or for 0.
  bool SetBucketCount(u32 count) {
    if (buckets || count == 0) return false;
    bucketCount = count;
    return true;
  }
  u32 GetBucketCount() const { return bucketCount; }
  bool HasBuckets() const { return buckets != nullptr; }
  i32 GetCount() const { return count; }
  u32 GetNodeBlockCount() const {
    u32 blocks = 0;
    for (Block* b = blockChain; b; b = b->next) ++blocks;
    return blocks;
  }
  u32 BucketOfHash(u32 hash) const { return hash % bucketCount; }
  Node* Head(u32 bucket) const { return buckets ? buckets[bucket] : nullptr; }

  // A default-constructed node at the head of the bucket's chain.
  Node* AddAtHead(u32 bucket) {
    if (!buckets) buckets = static_cast<Node**>(AllocateZeroed(sizeof(Node*) * bucketCount));
    Node* n = NewNode();
    n->bucket = bucket;
    n->next = buckets[bucket];
    buckets[bucket] = n;
    return n;
  }
  // Unlinks a live node and gives it back to the free list.
  void Remove(Node* node) {
    for (Node** link = &buckets[node->bucket]; *link; link = &(*link)->next) {
      if (*link != node) continue;
      *link = node->next;
      node->~Node();
      node->next = freeList;
      freeList = node;
      --count;
      return;
    }
  }
  // Frees every node block and the bucket array; the bucket count stays.
  void RemoveAll() {
    for (Node* n = First(); n;) {
      Node* next = Next(n);
      n->~Node();
      n = next;
    }
    FreeAllocated(buckets);
    buckets = nullptr;
    while (blockChain) {
      Block* next = blockChain->next;
      FreeAllocated(blockChain);
      blockChain = next;
    }
    freeList = nullptr;
    count = 0;
  }

  // Next may be called with any live node, so a node can serve as a resumable cursor.
  Node* First() const { return FirstFrom(0); }
  Node* Next(const Node* node) const {
    return node->next ? node->next : FirstFrom(node->bucket + 1);
  }

 private:
  struct Block {
    Block* next = nullptr;
  };

  Node* FirstFrom(u32 bucket) const {
    if (!buckets) return nullptr;
    for (; bucket < bucketCount; ++bucket)
      if (buckets[bucket]) return buckets[bucket];
    return nullptr;
  }
  // A new block pushes its nodes last to first, so its first node is taken first.
  Node* NewNode() {
    if (!freeList) {
      auto* block = static_cast<Block*>(
          AllocateZeroed(sizeof(Block) + alignof(Node) + sizeof(Node) * kNodesPerBlock));
      block->next = blockChain;
      blockChain = block;
      const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block + 1);
      Node* nodes = reinterpret_cast<Node*>((first + alignof(Node) - 1) & ~(alignof(Node) - 1));
      for (u32 i = kNodesPerBlock; i-- > 0;) {
        nodes[i].next = freeList;
        freeList = &nodes[i];
      }
    }
    Node* n = freeList;
    freeList = n->next;
    ++count;
    return new (n) Node();
  }

  Node** buckets = nullptr;
  u32 bucketCount = kDefaultBucketCount;
  i32 count = 0;
  Node* freeList = nullptr;
  Block* blockChain = nullptr;
};
