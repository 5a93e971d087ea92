// CHashMap: the chained hash map with buckets allocated at the first insert and nodes taken
// from blocks of 10 through a free list, so the iteration order is reproducible. Once the
// chains grow long, an index by full hash beside them answers lookups in constant time.
#pragma once

#include <new>
#include <utility>

#include "core/base_objects.h"
#include "core/hash_index.h"
#include "core/memory.h"
#include "core/node_chains.h"
#include "core/strings.h"
#include "platform/types.h"

// h = h * 33 + byte over the 16 bytes in stream order.
u32 HashGuid(const CInt4& guid);

// Key traits: the stored key, the argument lookups take (hashed without allocating), the
// full hash, the part of it whose remainder by the bucket count is the bucket, and the
// equality test.
struct CNarrowKeyTraits {
  using Key = CNarrowString;
  using LookupArg = const char*;
  static LookupArg AsLookup(const Key& key) { return key.Text(); }
  static u32 Hash(LookupArg key) { return HashNarrowKey(key); }
  static u32 BucketHash(u32 hash) { return hash; }
  static bool Equal(const Key& stored, LookupArg key) { return CompareNarrowKey(stored.Text(), key); }
};

struct CWideKeyTraits {
  using Key = CWideString;
  using LookupArg = const char16_t*;
  static LookupArg AsLookup(const Key& key) { return key.Text(); }
  static u32 Hash(LookupArg key) { return HashWideKey(key); }
  static u32 BucketHash(u32 hash) { return hash; }
  static bool Equal(const Key& stored, LookupArg key) { return CompareWideKey(stored.Text(), key); }
};

template <class I>
struct CIntegerKeyTraits {
  using Key = I;
  using LookupArg = I;
  static LookupArg AsLookup(const Key& key) { return key; }
  static u32 Hash(LookupArg key) { return u32(key); }
  static u32 BucketHash(u32 hash) { return hash >> 4; }
  static bool Equal(const Key& stored, LookupArg key) { return stored == key; }
};
using CU16KeyTraits = CIntegerKeyTraits<u16>;
using CU32KeyTraits = CIntegerKeyTraits<u32>;

struct CGuidKeyTraits {
  using Key = CInt4;
  using LookupArg = const CInt4&;
  static LookupArg AsLookup(const Key& key) { return key; }
  static u32 Hash(LookupArg key) { return HashGuid(key); }
  static u32 BucketHash(u32 hash) { return hash; }
  static bool Equal(const Key& stored, LookupArg key) { return stored == key; }
};

// Values: u32 or counted references (CRefPtr), anything default-constructible and
// assignable. Its stream form belongs to each user, so Load/Save are the base's.
template <class KeyTraits, class V>
class CHashMap : public CSerializable {
 public:
  using Key = typename KeyTraits::Key;
  using LookupArg = typename KeyTraits::LookupArg;
  struct Node {
    Node* next = nullptr;
    u32 bucket = 0;
    Key key{};
    V value{};
  };
  static constexpr u32 kNodesPerBlock = 10;
  static constexpr u32 kDefaultBucketCount = CNodeChains<Node, kNodesPerBlock>::kDefaultBucketCount;
  // Average chain length above which the index is kept.
  static constexpr u32 kIndexedChainLength = 2;

  CHashMap() = default;
  CHashMap(const CHashMap&) = delete;
  CHashMap& operator=(const CHashMap&) = delete;
  ~CHashMap() override { RemoveAll(); }

  // Only before the first insert; false (and nothing changed) once buckets exist or for 0.
  bool SetBucketCount(u32 count) { return chains.SetBucketCount(count); }
  u32 GetBucketCount() const { return chains.GetBucketCount(); }
  bool HasBuckets() const { return chains.HasBuckets(); }
  i32 GetCount() const { return chains.GetCount(); }
  bool IsEmpty() const { return chains.GetCount() == 0; }
  u32 GetNodeBlockCount() const { return chains.GetNodeBlockCount(); }

  u32 BucketOf(LookupArg key) const { return BucketOfHash(KeyTraits::Hash(key)); }
  bool IsIndexed() const { return index.IsBuilt(); }

  Node* Find(LookupArg key) const { return FindHashed(key, KeyTraits::Hash(key)); }
  // Copies the value into out (for counted references: one reference more, out's previous
  // one released); out stays unchanged when the key is absent.
  bool Lookup(LookupArg key, V& out) const {
    Node* n = Find(key);
    if (!n) return false;
    out = n->value;
    return true;
  }
  // Replaces the value of an existing entry, else inserts at the head of its chain.
  Node* SetAt(Key key, V value) {
    const u32 hash = KeyTraits::Hash(KeyTraits::AsLookup(key));
    if (Node* n = FindHashed(KeyTraits::AsLookup(key), hash)) {
      n->value = std::move(value);
      return n;
    }
    return InsertHashed(std::move(key), std::move(value), hash);
  }
  // The entry already held, untouched, else a new one as SetAt makes it: one probe for a
  // table that keeps the first of equal keys.
  Node* AddIfAbsent(LookupArg key, V value) {
    const u32 hash = KeyTraits::Hash(key);
    if (Node* n = FindHashed(key, hash)) return n;
    return InsertHashed(Key(key), std::move(value), hash);
  }
  // Sizes the index for count entries in all when the chains would grow long, so that a
  // bulk insert does not rehash on the way; the order stays the chains'.
  void Reserve(u32 total) {
    if (total <= kIndexedChainLength * GetBucketCount()) return;
    const bool built = index.IsBuilt();
    if (!index.Reserve(total)) {
      if (!built) index.Clear();  // an empty index beside filled chains would miss them
      return;
    }
    if (!built) BuildIndex();
  }
  // The node goes back to the free list.
  bool RemoveKey(LookupArg key) {
    const u32 hash = KeyTraits::Hash(key);
    Node* found = FindHashed(key, hash);
    if (!found) return false;
    index.Remove(hash, found);
    chains.Remove(found);
    return true;
  }
  // Frees every node block and the bucket array; the bucket count stays.
  void RemoveAll() {
    chains.RemoveAll();
    index.Clear();
  }
  void Clear() { RemoveAll(); }

  // Iteration in the internal order: buckets 0..n-1, each chain from its head. Next may be
  // called with any live node, so a node can serve as a resumable cursor.
  Node* First() const { return chains.First(); }
  Node* Next(const Node* node) const { return chains.Next(node); }

 private:
  u32 BucketOfHash(u32 hash) const { return chains.BucketOfHash(KeyTraits::BucketHash(hash)); }

  Node* InsertHashed(Key key, V value, u32 hash) {
    Node* n = chains.AddAtHead(BucketOfHash(hash));
    n->key = std::move(key);
    n->value = std::move(value);
    if (index.IsBuilt()) {
      index.Insert(hash, n);
    } else if (u32(GetCount()) > kIndexedChainLength * GetBucketCount()) {
      BuildIndex();
    }
    return n;
  }
  Node* FindHashed(LookupArg key, u32 hash) const {
    if (!chains.HasBuckets()) return nullptr;
    if (index.IsBuilt()) {
      return static_cast<Node*>(index.Find(
          hash, [&](void* n) { return KeyTraits::Equal(static_cast<Node*>(n)->key, key); }));
    }
    for (Node* n = chains.Head(BucketOfHash(hash)); n; n = n->next)
      if (KeyTraits::Equal(n->key, key)) return n;
    return nullptr;
  }
  // Indexes every node; a failed allocation leaves the chains to answer alone.
  void BuildIndex() {
    for (Node* n = First(); n; n = Next(n))
      if (!index.Insert(KeyTraits::Hash(KeyTraits::AsLookup(n->key)), n)) return;
  }

  CNodeChains<Node, kNodesPerBlock> chains;
  CHashIndex index;
};

// A 16-bit key to a counted reference; destroying the map releases every object.
template <class T = CRefCounted>
using CMapWordToRef = CHashMap<CU16KeyTraits, CRefPtr<T>>;
