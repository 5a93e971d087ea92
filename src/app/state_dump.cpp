// The dump walks the players' lists and each world's free objects; the named fields are those
// that move a unit, aim and fire a weapon and run an order, the rest is the saved form.
#include "app/state_dump.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "app/player_state_values.h"
#include "app/state_hash.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "core/object_list.h"
#include "core/random.h"
#include "core/strings.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/path_regions.h"
#include "gamedata/region_node.h"
#include "gamedata/worlds.h"
#include "objects/commandable_object.h"
#include "objects/free_objects.h"
#include "objects/owned_object.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "subobjects/weapon.h"
#include "units/unit.h"

namespace state_report {

namespace {

using CNames = std::unordered_map<const CGeneric*, std::string>;

std::string Hex(u32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// An archive that writes one object's own data: what it refers to goes in as the class id.
class CShallowArchive final : public CArchiveStream {
 public:
  using CArchiveStream::CArchiveStream;
  // The first call comes from SavedFormOf with the object itself and goes on to the base class,
  // which writes it. References met while that object writes its members come back here with top
  // set and shrink to a class id, so a change inside one object doesn't show up in the saved form
  // of another that refers to it.
  bool WriteObjectRef(CSerializable* object) override {
    if (top && object) {
      WriteU32(object->GetClassId());
      return IsGood();
    }
    // Set before the base call, because the nested references arrive during that call.
    top = true;
    return CArchiveStream::WriteObjectRef(object);
  }
  bool WriteObjectPtr(CSerializable* object) override { return WriteObjectRef(object); }

 private:
  // Not reset after the object, so each object needs an archive of its own.
  bool top = false;
};

std::vector<u8> SavedFormOf(CSerializable& object) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    // The inner block ends the archive and its stream before buffer and size are read; both are
    // filled in through the addresses given here.
    CShallowArchive archive(new CMemoryStream(&buffer, &size, kModeWrite));
    archive.WriteObjectRef(&object);
    archive.Close();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  // The stream leaves the buffer to its caller, so it is released here once the bytes are copied.
  delete[] buffer;
  return bytes;
}

// Turns values of several types into named i64 fields. It holds references to the vector and the
// names, so both must outlive it, and it must not be used once the CObjectState that owns the
// vector has been moved into the state.
class CFieldList {
 public:
  CFieldList(std::vector<CStateField>& fields, const CNames& names) : fields(fields), names(names) {}
  void Add(const std::string& name, i64 value) { fields.push_back(CStateField{name, value}); }
  void Add(const std::string& name, const CMapPos& pos) {
    Add(name + ".x", pos.x);
    Add(name + ".y", pos.y);
    Add(name + ".z", pos.z);
  }
  // A reference counts by the object it names: objects of the lists by their place, others by
  // their class.
  void Add(const std::string& name, const CGeneric* object) {
    // The cast picks the i64 overload: a plain 0 would fit the pointer one as well, and the call
    // would be ambiguous.
    if (!object) return Add(name, i64(0));
    // The address itself would be no use as a value, since the same object can lie elsewhere in
    // the other game.
    const auto it = names.find(object);
    // A hash of the name stands for it; the report prints both names.
    const std::string text = it != names.end() ? it->second : "class " + Hex(object->GetClassId());
    Add(name + " -> " + text, i64(HashStateBytes(text.data(), text.size())));
  }

 private:
  std::vector<CStateField>& fields;
  const CNames& names;
};

// The field's own name becomes the text in the report, so renaming a member changes the dump; the
// type of the member picks the Add overload.
#define STATE_FIELD(list, object, field) list.Add(#field, (object).field)

// DescribeFirstDifference compares fields by their place, so the order here may change freely
// between builds but has to be the same for both captures of one comparison.
void AddUnitFields(CFieldList& f, CUnit& u) {
  STATE_FIELD(f, u, goalX); STATE_FIELD(f, u, goalY); STATE_FIELD(f, u, goalFlags);
  STATE_FIELD(f, u, goalAltitude);
  f.Add("pathSteps", i64(u.pathSteps));
  f.Add("savedPathSteps", i64(u.savedPathSteps));
  f.Add("airLevels", i64(u.airLevels));
  STATE_FIELD(f, u, routeGoalX); STATE_FIELD(f, u, routeGoalY);
  // makeWayStamp is left out: it only memoises a cost within one make-way pass, whose numbers a
  // load starts again from 0.
  STATE_FIELD(f, u, makeWayCost);
  STATE_FIELD(f, u, waitDirs); STATE_FIELD(f, u, waitTicks);
  STATE_FIELD(f, u, stepDuration); STATE_FIELD(f, u, stepCountdown);
  STATE_FIELD(f, u, stepEndX); STATE_FIELD(f, u, stepEndY); STATE_FIELD(f, u, stepEndZ);
  STATE_FIELD(f, u, stepCurve); STATE_FIELD(f, u, stepEndDir); STATE_FIELD(f, u, stepArcEnd);
  STATE_FIELD(f, u, stepEndPose);
  STATE_FIELD(f, u, stepDeltaX); STATE_FIELD(f, u, stepDeltaY); STATE_FIELD(f, u, stepDeltaZ);
  STATE_FIELD(f, u, stepDeltaDir); STATE_FIELD(f, u, stepArcDelta); STATE_FIELD(f, u, bank);
  STATE_FIELD(f, u, stepDeltaPose); STATE_FIELD(f, u, stepEndPitch); STATE_FIELD(f, u, stepDeltaPitch);
  STATE_FIELD(f, u, animPhase); STATE_FIELD(f, u, animSpeed); STATE_FIELD(f, u, height);
  STATE_FIELD(f, u, enterCountdown); STATE_FIELD(f, u, mineSweepCountdown);
  STATE_FIELD(f, u, weaponChoiceA); STATE_FIELD(f, u, rangeA);
  STATE_FIELD(f, u, weaponChoiceB); STATE_FIELD(f, u, rangeB);
  f.Add("linkedObject", u.linkedObject.Get());
}

// A template because CaptureGameState calls it for two instances of CWeaponOf; a field added here
// must exist in both.
template <class Weapon>
void AddWeaponFields(CFieldList& f, Weapon& w) {
  STATE_FIELD(f, w, fireState); STATE_FIELD(f, w, stateTimer); STATE_FIELD(f, w, holdFire);
  STATE_FIELD(f, w, weaponFlags); STATE_FIELD(f, w, firingAnimation);
  STATE_FIELD(f, w, phaseTimer); STATE_FIELD(f, w, phaseLength);
  STATE_FIELD(f, w, retargetTimer); STATE_FIELD(f, w, burstDelay);
  STATE_FIELD(f, w, ammo); STATE_FIELD(f, w, reloadTimer); STATE_FIELD(f, w, regenTimer);
  STATE_FIELD(f, w, nextBarrel); STATE_FIELD(f, w, shotsLeft); STATE_FIELD(f, w, attackingPoint);
  STATE_FIELD(f, w, arc); STATE_FIELD(f, w, hitSide);
  f.Add("target", w.target.Get());
  f.Add("aimPoint", w.aimPoint);
  f.Add("impactPoint", w.impactPoint);
  STATE_FIELD(f, w, lineHitsTarget); STATE_FIELD(f, w, lastCarrierHeading);
  f.Add("lastCarrierPos", w.lastCarrierPos);
  f.Add("lastAimPoint", w.lastAimPoint);
  STATE_FIELD(f, w, inRange); STATE_FIELD(f, w, aimed); STATE_FIELD(f, w, rangeDirty);
  STATE_FIELD(f, w, muzzleHeight);
  f.Add("lineHitObject", w.lineHitObject.Get());
  STATE_FIELD(f, w, lineHitSomething); STATE_FIELD(f, w, lineHitIsTarget);
  f.Add("pathCacheTarget", w.pathCacheTarget.Get());
  f.Add("pathCacheAim", w.pathCacheAim);
  f.Add("pathCacheFrom", w.pathCacheFrom);
  STATE_FIELD(f, w, pathCacheHeading); STATE_FIELD(f, w, pathCacheResult);
}

void AddObjectFields(CFieldList& f, CGeneric& object) {
  f.Add("classId", object.GetClassId());
  STATE_FIELD(f, object, recordId);
  f.Add("position", object.position);
  for (i32 i = 0; i < 3; ++i) f.Add("angles[" + std::to_string(i) + "]", object.angles.values[i]);
  f.Add("hitPoints", object.GetHitPoints());
  // Separate tests rather than a choice: an object that passes several of the casts gets the
  // fields of each, with those of CGeneric first.
  if (auto* commandable = dynamic_cast<CCommandableObject*>(&object)) {
    f.Add("state", commandable->GetState());
    f.Add("waitCounter", commandable->GetWaitCounter());
    f.Add("commandTarget", commandable->GetCommandTarget());
  }
  if (auto* owned = dynamic_cast<COwnedObject*>(&object)) {
    STATE_FIELD(f, *owned, lastShotTick); STATE_FIELD(f, *owned, attackedTick);
    STATE_FIELD(f, *owned, workTick); STATE_FIELD(f, *owned, statusFlags);
    STATE_FIELD(f, *owned, statusValues); STATE_FIELD(f, *owned, crewFlags);
    STATE_FIELD(f, *owned, queueFlags); STATE_FIELD(f, *owned, controlFlag);
    f.Add("lastAttacker", owned->lastAttacker.Get());
  }
  if (auto* unit = dynamic_cast<CUnit*>(&object)) AddUnitFields(f, *unit);
}

// Visits by player slot, then world, then list, and builds the name from that path, such as
// "player 1 units[0]" or "player 1 world 2 units[0]"; world 0 is left out of the name. The fixed
// order is what lets two captures be compared entry by entry.
template <class F>
void ForEachListedObject(F&& visit) {
  for (i32 n = 0; n < kPlayerSlotCount; ++n) {
    if (!globalPlayers[n]) continue;
    for (i32 w = 0; w < kWorldCount; ++w) {
      CPlayer* player = globalPlayers[n]->GetWorldPlayer(w);
      if (!player) continue;
      const std::pair<const char*, CObjectList*> lists[] = {
          {"units", player->GetUnits()},         {"buildings", player->GetBuildings()},
          {"supplyUnits", player->GetSupplyUnits()}, {"buildRobots", player->GetBuildRobots()},
          {"trains", player->GetTrains()}};
      for (auto [listName, list] : lists) {
        i32 index = 0;
        // i is the slot in the array, index counts the live entries, so gaps in the array don't
        // change the names: live objects in slots 0 and 2 become [0] and [1]. An entry that
        // AsGenericOrNull turns down isn't visited but still uses up a number.
        for (i32 i = -1; NextLive(*list, i); ++index)
          if (CGeneric* object = AsGenericOrNull((**list)[i].Get()))
            visit(*object, "player " + std::to_string(n) + (w ? " world " + std::to_string(w) : "") +
                               " " + listName + "[" + std::to_string(index) + "]");
      }
    }
  }
}

}  // namespace

// Works in two passes. The first names the listed and free objects, the second writes the entries,
// because a field may refer to an object that comes later and needs its name by then. The entries
// follow in a fixed order: random bank, players, block grid, objects with their weapons, path
// regions, cell maps. DescribeFirstDifference stops at the first entry that differs, so this order
// also decides which of several differences is reported.
CGameState CaptureGameState() {
  CGameState state;
  state.tick = worlds[0] ? worlds[0]->tickCounter : 0;
  CNames names;
  // The map has no dependable order of iteration, so the order of the visits is kept here.
  std::vector<CGeneric*> order;
  ForEachListedObject([&](CGeneric& object, const std::string& name) {
    // An object met again keeps its first name and isn't added to the order twice, so it gets one
    // entry.
    if (names.emplace(&object, name + " record " + Hex(u32(object.recordId))).second) order.push_back(&object);
  });
  for (i32 w = 0; w < kWorldCount; ++w) {
    if (!worlds[w]) continue;
    i32 index = 0;
    ForEachFreeObject(*worlds[w], [&](CGeneric& object) {
      // The number is counted up for objects that already have a name too, so it stays the place
      // in the walk over the world's free objects, and the names that are used may skip numbers.
      const std::string name = "world " + std::to_string(w) + " free[" + std::to_string(index++) + "] class " +
                               Hex(object.GetClassId()) + " record " + Hex(u32(object.recordId));
      if (names.emplace(&object, name).second) order.push_back(&object);
    });
  }

  CObjectState bank{"random bank", {}, {}};
  CFieldList bankFields(bank.fields, names);
  for (i32 i = 0; i < kRandomStateCount; ++i) bankFields.Add("state " + std::to_string(i), randomBank[i]);
  state.objects.push_back(std::move(bank));
  // The players and their computer players by their saved forms: their queues and plans.
  for (i32 n = 0; n < kPlayerSlotCount; ++n) {
    if (!globalPlayers[n]) continue;
    for (i32 w = 0; w < kWorldCount; ++w) {
      CPlayer* player = globalPlayers[n]->GetWorldPlayer(w);
      if (!player) continue;
      const std::string name = "player " + std::to_string(n) + (w ? " world " + std::to_string(w) : "");
      CObjectState entry{name, {}, SavedFormOf(*player)};
      ForEachPlayerStateValue(*player, [&](const char* field, i32 index, i64 value) {
        // A negative index marks a single value, which keeps the bare field name; index 3 adds
        // "[3]" to it.
        entry.fields.push_back(CStateField{index < 0 ? field : std::string(field) + "[" + std::to_string(index) + "]",
                                           value});
      });
      state.objects.push_back(std::move(entry));
      // The player's saved form reduces what it refers to to class ids, so the computer player's
      // own data needs a separate entry.
      if (CComputerPlayer* computer = player->GetAIPlayer())
        state.objects.push_back(CObjectState{name + " computer player", {}, SavedFormOf(*computer)});
    }
  }

  // The block grid's lists in their order, which decides who a search meets first.
  CObjectState grid{"block grid", {}, {}};
  CFieldList gridFields(grid.fields, names);
  for (i32 block = 0; block < kBlockCount; ++block) {
    i32 k = 0;
    WalkBlockList(block, [&](CObjectBase* entry) {
      // An entry that is no CGeneric is recorded as a null reference with value 0. It still takes
      // its number k, so the entries after it keep their places.
      const auto* object = dynamic_cast<const CGeneric*>(entry);
      gridFields.Add("block " + std::to_string(block) + "[" + std::to_string(k++) + "]",
                     object ? object : nullptr);
    });
  }
  state.objects.push_back(std::move(grid));

  for (CGeneric* object : order) {
    CObjectState entry{names[object], {}, SavedFormOf(*object)};
    CFieldList fields(entry.fields, names);
    AddObjectFields(fields, *object);
    state.objects.push_back(std::move(entry));
    // A weapon's entry follows that of its carrier and is named by slot. Empty slots are skipped
    // without renumbering: weapons in slots 0 and 2 stay "weapon 0" and "weapon 2".
    for (i32 slot = 0; slot < object->GetWeaponCount(); ++slot) {
      CGeneric* weapon = object->GetWeapon(slot);
      if (!weapon) continue;
      CObjectState part{names[object] + " weapon " + std::to_string(slot), {}, SavedFormOf(*weapon)};
      CFieldList partFields(part.fields, names);
      AddObjectFields(partFields, *weapon);
      // A weapon of neither type keeps just the common fields and its saved form.
      if (auto* gun = dynamic_cast<CWeaponOf<CObjectWeapon>*>(weapon)) AddWeaponFields(partFields, *gun);
      else if (auto* human = dynamic_cast<CWeaponOf<CObjectHuman>*>(weapon)) AddWeaponFields(partFields, *human);
      state.objects.push_back(std::move(part));
    }
  }
  // The path regions a load builds anew from the cell maps: per sector one hash of its nodes,
  // their cells and their links (to which node of which sector, and the link word).
  CObjectState regions{"path regions", {}, {}};
  // Filled for all sectors before any is hashed, since a link can lead to a node of a later
  // sector. List and index stand in for the node's address, which would differ between two games.
  std::unordered_map<const CRegionNode*, std::pair<i32, i32>> places;
  for (i32 list = 0; list < kSectorListCount; ++list) {
    const CRefPtrArray<CRegionNode>& nodes = SectorRegionsAt(list);
    for (i32 i = 0; i < nodes.GetSize(); ++i) places[nodes[i].Get()] = {list, i};
  }
  for (i32 list = 0; list < kSectorListCount; ++list) {
    const CRefPtrArray<CRegionNode>& nodes = SectorRegionsAt(list);
    // A sector without nodes gets no field. If it is empty in one game alone, the fields after it
    // shift and the comparison reports two different sector names.
    if (nodes.GetSize() == 0) continue;
    std::vector<i32> words;
    for (i32 i = 0; i < nodes.GetSize(); ++i) {
      const CRegionNode* node = nodes[i].Get();
      if (!node) {
        // Marks an empty place, so the same nodes at other indices give another hash.
        words.push_back(-1);
        continue;
      }
      // Eight words a node, the last being the link count, which fixes how many link words follow.
      // Each link adds three, so a node with 2 links takes 8 + 6 = 14 words, or 56 bytes of the
      // hash's input.
      for (i32 w : {node->x, node->y, i32(node->flags), node->x0, node->y0, node->x1, node->y1, node->LinkCount()})
        words.push_back(w);
      for (i32 k = 0; k < node->LinkCount(); ++k) {
        const auto it = places.find(node->Neighbour(k));
        // A link to node 3 of sector 12 adds 12, 3 and the link word; -2 twice stands for a
        // neighbour found in no sector's list.
        words.push_back(it == places.end() ? -2 : it->second.first);
        words.push_back(it == places.end() ? -2 : it->second.second);
        words.push_back(node->links[k]);
      }
    }
    regions.fields.push_back(
        CStateField{"sector " + std::to_string(list), i64(HashStateBytes(words.data(), words.size() * 4))});
  }
  state.objects.push_back(std::move(regions));

  // Last, after the objects that mark them: the cell maps a load rebuilds, one hash a map.
  CObjectState maps{"cell maps", {}, {}};
  const auto addMap = [&](const char* name, const void* bytes, size_t size) {
    maps.fields.push_back(CStateField{name, i64(HashStateBytes(bytes, size))});
  };
// The address and sizeof cover the member's own bytes, so this suits maps stored in place; for a
// pointer or a container it would hash the handle and not the cells. The hash tells which map
// differs, not which cell.
#define STATE_MAP(field) addMap(#field, &cellMaps.field, sizeof cellMaps.field)
  STATE_MAP(cellWords); STATE_MAP(altitude); STATE_MAP(floor); STATE_MAP(heightLayer);
  STATE_MAP(squadPresence); STATE_MAP(flier); STATE_MAP(cellFlags); STATE_MAP(elevationSteps);
  STATE_MAP(flight); STATE_MAP(regions); STATE_MAP(blockPlayerCounters); STATE_MAP(blockPlayerMask);
  STATE_MAP(cover);
#undef STATE_MAP
  state.objects.push_back(std::move(maps));

  return state;
}

// Gives an empty string when the two states match. The checks run from the general to the exact:
// tick, then for each pair of entries the name, the fields and the saved form, and last the number
// of entries. Names come before values because values at the same place mean nothing once the
// entries no longer line up.
std::string DescribeFirstDifference(const CGameState& unsaved, const CGameState& loaded) {
  const std::string at = "tick " + std::to_string(loaded.tick) + ": ";
  if (unsaved.tick != loaded.tick)
    return at + "the unsaved game stands at tick " + std::to_string(unsaved.tick);
  const size_t count = std::min(unsaved.objects.size(), loaded.objects.size());
  for (size_t i = 0; i < count; ++i) {
    const CObjectState& a = unsaved.objects[i];
    const CObjectState& b = loaded.objects[i];
    if (a.name != b.name) return at + "object " + std::to_string(i) + " is " + b.name + ", unsaved " + a.name;
    // Differing values of one object are gathered into a single line, such as "hitPoints 90,
    // unsaved 100; state 2, unsaved 3". A differing field name returns at once and drops what was
    // gathered.
    std::string fields;
    for (size_t k = 0; k < std::min(a.fields.size(), b.fields.size()); ++k) {
      const CStateField& fa = a.fields[k];
      const CStateField& fb = b.fields[k];
      if (fa.name != fb.name) return at + b.name + ": field " + fb.name + ", unsaved " + fa.name;
      if (fa.value != fb.value)
        fields += (fields.empty() ? "" : "; ") + fb.name + " " + std::to_string(fb.value) + ", unsaved " +
                  std::to_string(fa.value);
    }
    if (!fields.empty()) return at + b.name + ": " + fields;
    // Tested after the shared fields, so a differing value among them, which says more, is
    // reported first.
    if (a.fields.size() != b.fields.size()) return at + b.name + ": another number of fields";
    if (a.savedForm != b.savedForm) {
      // Ends at the first byte that differs or at the end of the shorter form. Forms 10 20 30 and
      // 10 20 give k = 2, where one side prints 0x30 and the other "the end".
      size_t k = 0;
      while (k < a.savedForm.size() && k < b.savedForm.size() && a.savedForm[k] == b.savedForm[k]) ++k;
      const auto byte = [&](const std::vector<u8>& form) {
        return k < form.size() ? Hex(form[k]) : std::string("the end");
      };
      return at + b.name + ": saved form byte " + std::to_string(k) + " " + byte(b.savedForm) +
             ", unsaved " + byte(a.savedForm);
    }
  }
  if (unsaved.objects.size() != loaded.objects.size()) {
    const CGameState& longer = unsaved.objects.size() > loaded.objects.size() ? unsaved : loaded;
    // count is the size of the shorter list, so this is the first entry without a partner: with 5
    // and 7 entries, index 5.
    return at + longer.objects[count].name + " stands only in the " +
           (&longer == &unsaved ? "unsaved" : "loaded") + " game";
  }
  return {};
}

// Writes one line a field with the object's name in front, so each line can be understood alone
// when two dumps are compared as text. A saved form is cut down to its size and hash;
// DescribeFirstDifference is the one that finds the byte.
std::string StateDumpText(const CGameState& state) {
  std::string text = "tick " + std::to_string(state.tick) + "\n";
  for (const CObjectState& object : state.objects) {
    for (const CStateField& field : object.fields)
      text += object.name + ": " + field.name + " " + std::to_string(field.value) + "\n";
    // The random bank, the block grid, the path regions and the cell maps carry fields alone.
    if (object.savedForm.empty()) continue;
    // Room for the 16 digits of a 64-bit hash and the terminator.
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(HashStateBytes(object.savedForm.data(), object.savedForm.size())));
    text += object.name + ": saved form " + std::to_string(object.savedForm.size()) + " bytes " + hash + "\n";
  }
  return text;
}

}  // namespace state_report
