// CNameTable: case-insensitive names to values for tables of many thousand names. It walks
// in the order of the chained hash map (buckets 0..n-1, each chain newest first), while a
// lookup goes through an index whose slots hold a hash of each name and the offset of its
// text in one arena: a probe reads one slot, confirms the name among its neighbours in the
// arena, and meanwhile fetches the record, instead of record, key string and text in turn.
// The bucket hash, slow to compute, is only taken when a name is inserted.
#pragma once

#include <cstring>
#include <utility>

#include "core/hash_index.h"
#include "core/name_arena.h"
#include "core/name_hash.h"
#include "core/node_chains.h"
#include "core/strings.h"
#include "platform/types.h"

namespace name_table_detail {

// A power of two up to a cache line: nodes of that stride never straddle two lines.
constexpr std::size_t NodeAlignment(std::size_t bytes) {
  std::size_t alignment = 8;
  while (alignment < bytes && alignment < 64) alignment *= 2;
  return alignment;
}

}  // namespace name_table_detail

template <class V>
class CNameTable {
 public:
  struct alignas(name_table_detail::NodeAlignment(sizeof(V) + 16)) Node {
    V value{};
    Node* next = nullptr;
    u32 bucket = 0;
    u32 keyOffset = 0;  // into the table's arena
  };
  static constexpr u32 kNodesPerBlock = 64;

  CNameTable() = default;
  CNameTable(const CNameTable&) = delete;
  CNameTable& operator=(const CNameTable&) = delete;
  ~CNameTable() { RemoveAll(); }

  // Only before the first insert; false (and nothing changed) once buckets exist or for 0.
  bool SetBucketCount(u32 count) { return chains.SetBucketCount(count); }
  u32 GetBucketCount() const { return chains.GetBucketCount(); }
  i32 GetCount() const { return chains.GetCount(); }
  bool IsEmpty() const { return chains.GetCount() == 0; }
  bool IsIndexed() const { return index.IsBuilt(); }

  // The stored spelling of the node's name; valid until the next insert or removal.
  const char* KeyOf(const Node* node) const { return names.At(node->keyOffset); }

  Node* Find(const char* key) const {
    const CProbe probe(key);
    return FindProbe(probe);
  }
  // Replaces the value of an existing name (its stored spelling stays), else inserts at the
  // head of its chain. Null only when the arena is full.
  Node* SetAt(const char* key, V value) {
    const CProbe probe(key);
    if (Node* n = FindProbe(probe)) {
      n->value = std::move(value);
      return n;
    }
    return Insert(probe, std::move(value));
  }
  // SetAt for a name the caller has just looked up in vain: no second probe.
  Node* AddAbsent(const char* key, V value) { return Insert(CProbe(key), std::move(value)); }
  // Room in the index for total names without growing on the way.
  void Reserve(u32 total) {
    if (index.IsBuilt() || IsEmpty()) index.Reserve(total);
  }
  bool RemoveKey(const char* key) {
    const CProbe probe(key);
    Node* found = FindProbe(probe);
    if (!found) return false;
    index.Remove(probe.hash, found);
    names.Release(found->keyOffset);
    chains.Remove(found);
    if (names.IsMostlyReleased()) RebuildNames();
    return true;
  }
  // Frees every node, the names and the index; the bucket count stays.
  void RemoveAll() {
    chains.RemoveAll();
    index.Clear();
    names.Clear();
  }

  // Iteration in the internal order: buckets 0..n-1, each chain from its head. Next may be
  // called with any live node, so a node can serve as a resumable cursor.
  Node* First() const { return chains.First(); }
  Node* Next(const Node* node) const { return chains.Next(node); }

 private:
  struct CProbe {
    explicit CProbe(const char* name)
        : key(name ? name : ""),
          length(u32(std::strlen(key))),
          hash(HashFoldedName(key, length)) {}
    const char* key;
    u32 length;
    u32 hash;
  };

  Node* Insert(const CProbe& probe, V value) {
    const u32 offset = names.Add(probe.key, probe.length);
    if (offset == CNameArena::kNoName) return nullptr;
    Node* n = chains.AddAtHead(chains.BucketOfHash(HashNarrowKey(probe.key)));
    n->keyOffset = offset;
    n->value = std::move(value);
    // An index that once failed to grow stays off: the chains answer until the table empties.
    if (index.IsBuilt() || GetCount() == 1) index.Insert(probe.hash, n, offset);
    return n;
  }
  // Most probes match the stored spelling exactly; the case-folding compare is the fallback.
  bool Matches(u32 offset, const CProbe& probe) const {
    const char* stored = names.At(offset);
    return names.LengthAt(offset) == probe.length &&
           (std::memcmp(stored, probe.key, probe.length) == 0 ||
            CompareNarrowKey(stored, probe.key));
  }
  Node* FindProbe(const CProbe& probe) const {
    if (index.IsBuilt()) {
      return static_cast<Node*>(
          index.FindByTag(probe.hash, [&](u32 offset) { return Matches(offset, probe); }));
    }
    if (!chains.HasBuckets()) return nullptr;
    for (Node* n = chains.Head(chains.BucketOfHash(HashNarrowKey(probe.key))); n; n = n->next)
      if (Matches(n->keyOffset, probe)) return n;
    return nullptr;
  }
  // Copies the live names into a fresh arena in walk order and indexes them again.
  void RebuildNames() {
    CNameArena fresh;
    for (Node* n = First(); n; n = Next(n))
      n->keyOffset = fresh.Add(KeyOf(n), names.LengthAt(n->keyOffset));
    names.TakeFrom(fresh);
    const bool indexed = index.IsBuilt();
    index.Clear();
    if (!indexed || !index.Reserve(u32(GetCount()))) return;
    for (Node* n = First(); n; n = Next(n)) {
      const u32 length = names.LengthAt(n->keyOffset);
      if (!index.Insert(HashFoldedName(KeyOf(n), length), n, n->keyOffset)) return;
    }
  }

  CNodeChains<Node, kNodesPerBlock> chains;
  CNameArena names;
  // Three quarters full at most: a smaller index stays in the caches longer.
  CHashIndex index{3};
};
