// The canonical form of corner patterns and the tile-transition table of the loaded set.
#include "gamedata/tile_transitions.h"

#include "core/grow_array.h"
#include "core/hash_map.h"

namespace {

using CTileWords = CGrowArray<u16>;

// The map holds plain pointers to word lists that this table owns, so Reset deletes each list
// before it drops the entries.
struct CTransitionTable {
  CTransitionTable() { map.SetBucketCount(kTileTransitionBuckets); }
  ~CTransitionTable() { Reset(); }
  void Reset() {
    for (auto* node = map.First(); node; node = map.Next(node)) delete node->value;
    map.RemoveAll();
  }
  CHashMap<CU16KeyTraits, CTileWords*> map;
};

CTransitionTable& Table() {
  static CTransitionTable table;
  return table;
}

}  // namespace

// Tries the four rotations of the pattern and the four of its mirror image, and keeps the smallest
// value. The answer holds the rotation in bits 0 and 1 and the mirror in bit 2. On a tie the
// earlier candidate stays, so unmirrored and less rotated forms win. The top four bits pass
// through unchanged.
u32 CanonicalizeCornerPattern(u16& pattern) {
  const u16 q = pattern & kCornerBits;
  u16 best = q;
  u32 transform = 0;
  for (u32 r = 0; r < 4; ++r) {
    const u16 v = RotateCornerPattern(q, r);
    if (v < best) best = v, transform = r;
  }
  const u16 m = MirrorCornerPattern(q);
  for (u32 r = 0; r < 4; ++r) {
    const u16 v = RotateCornerPattern(m, r);
    if (v < best) best = v, transform = 4 | r;
  }
  pattern = u16((pattern & 0xF000) | best);
  return transform;
}

void ResetTileTransitions() { Table().Reset(); }

void AddTileTransition(u16 pattern, u32 tileNumber) {
  const u32 t = CanonicalizeCornerPattern(pattern);
  auto& map = Table().map;
  CTileWords* words = nullptr;
  if (!map.Lookup(pattern, words)) {
    words = new CTileWords();
    map.SetAt(pattern, words);
  }
  // Tiles with the same canonical pattern collect as variants in the order added. Transform 5 with
  // tile 3 packs to 0xA03.
  words->Add(u16(t << 9 | (tileNumber & 0x1FF)));
}

i32 GetTileTransitionEntry(u16 canonicalPattern, const u16** words) {
  CTileWords* entry = nullptr;
  if (!Table().map.Lookup(canonicalPattern, entry)) return 0;
  *words = entry->begin();
  // The pointer leads into the table's own list, so it must not be kept across a reset or a
  // further add.
  return entry->GetSize();
}

i32 GetTerrainTileVariants(const u8 corners[4], i32 flag, u16* out, i32 outCapacity, u32 forced) {
  u16 key = MakeCornerPattern(corners[0], corners[1], corners[2], corners[3], flag != 0);
  const bool same = corners[0] == corners[1] && corners[1] == corners[2] && corners[2] == corners[3];
  const u32 t = CanonicalizeCornerPattern(key);
  const u32 rot = t & 3;
  const bool mir = (t & 4) != 0;
  const u16* words = nullptr;
  const i32 count = GetTileTransitionEntry(key, &words);
  i32 written = 0;
  for (i32 i = 0; i < count && written < outCapacity; ++i) {
    const u16 w = words[i];
    const u32 vr = (w >> 9) & 3;
    const bool vm = (w & 0x800) != 0;
    // Takes the wanted rotation from the stored one modulo 4; a mirrored tile turns the other way,
    // so 1 becomes 3. Two mirrorings cancel out.
    u32 r = (vr - rot) & 3;
    if (vm) r = (4 - r) & 3;
    const bool mirror = vm != mir;
    u16 word = u16(u32(mirror) << 11 | (w & 0x1FF) | r << 9);
    // Four equal corners fit in any orientation, so the caller's three bits decide it instead.
    if (same) word = u16((word & 0x1FF) | (forced & 7) << 9);
    out[written++] = word;
  }
  return written;
}
