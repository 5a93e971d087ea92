// The target searches of owned objects: what their arguments mean, and the one target list
// of the game that CollectTargets fills, SortTargets orders and NextTarget reads.
// The searches themselves are COwnedObject's operations (owned_object.h); they answer an
// object without keeping a reference, and a caller that keeps it takes its own.
#pragma once

#include <utility>
#include <vector>

#include "core/base_objects.h"
#include "core/sorted_array.h"
#include "platform/types.h"

class CGeneric;

// Filter bits: which kinds of objects qualify.
inline constexpr u32 kTargetWater = 1u << 0;
inline constexpr u32 kTargetLandedAircraft = 1u << 1;
inline constexpr u32 kTargetGround = 1u << 2;
inline constexpr u32 kTargetAllBuildings = 1u << 3;  // together with kTargetGround
inline constexpr u32 kTargetAllUnits = 1u << 4;      // units other than squads
inline constexpr u32 kTargetCrews = 1u << 5;
inline constexpr u32 kTargetPassivesA = 1u << 8;     // passives with record flag 0x20000
inline constexpr u32 kTargetPassivesB = 1u << 9;     // passives with record flag 0x40000
inline constexpr u32 kTargetAnyCombatant = 63;       // bits 0 to 5

// Side selection bits, taken from the searcher's owner.
inline constexpr u32 kSideEnemies = 1u << 0;
inline constexpr u32 kSideAllies = 1u << 1;
inline constexpr u32 kSideNeutrals = 1u << 2;
inline constexpr u32 kSideOwn = 1u << 3;

// Kinds bits by the target's armed flags.
inline constexpr u8 kKindUnarmed = 1u << 0;
inline constexpr u8 kKindArmed = 1u << 1;
inline constexpr u8 kKindArmedBit1 = 1u << 2;
inline constexpr u8 kKindArmedBit3 = 1u << 3;
inline constexpr u8 kKindAll = 15;

// Choice rules of FindBestTarget; any other value accepts nothing.
inline constexpr u32 kRuleNearest = 1;
inline constexpr u32 kRuleFewestHitPoints = 2;
inline constexpr u32 kRuleMostHitPoints = 4;
inline constexpr u32 kRuleMostDamaged = 8;
inline constexpr u32 kRuleMostDamagedToo = 16;

inline constexpr i32 kTargetCursorUnset = 0x7FFFFFFF;

// One entry of the target list: higher priority scores lower, then the nearer.
struct CTargetEntry {
  CObjectRef<> object;
  i32 score = 0x7FFFFFFF;
};

struct CTargetEntryTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(CTargetEntry* entry) { new (entry) CTargetEntry(); }
  static void Destroy(CTargetEntry* entry) { entry->~CTargetEntry(); }
  // Never part of a stream.
  static void Load(CStream&, CTargetEntry&) {}
  static void Save(CStream&, const CTargetEntry&) {}
};

bool TargetScoreBelow(const CTargetEntry& a, const CTargetEntry& b);

class CTargetList : public CSortedArray<CTargetEntry, CTargetEntryTraits> {
 public:
  CTargetList() : CSortedArray(&TargetScoreBelow) {}
  // Releases every object and empties the list; the cursor is left unset.
  void Clear();
  // The quicksort the list is always ordered with, so equal scores end where it leaves them.
  void Sort();
  bool Rewind();
  // The object at the cursor (the cursor advances), or null at the end or before Rewind.
  CGeneric* Next();

  i32 cursor = kTargetCursorUnset;

 private:
  void SortRange(i32 lo, i32 hi);
};

extern CTargetList targetList;

// A target list's entries, taken out of it (the list is left empty), read in the order its Sort
// gives them. Each part of them is put in order only when the reading reaches it, so a search
// that takes the first target it may fire at leaves the rest as they were collected.
class CTargetsInOrder {
 public:
  explicit CTargetsInOrder(CTargetList& list);
  // The next entry's object, or null after the last.
  CGeneric* Next();

 private:
  std::vector<CTargetEntry> entries;
  // The ranges the sort has yet to order, the leftmost last.
  std::vector<std::pair<i32, i32>> unsorted;
  i32 cursor = 0;
};

// What the game shell calls when a game starts, is loaded or saved, or ends.
void ClearTargetList();
