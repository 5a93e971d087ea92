// The table of declared record types, registered in table order.
#include "gamedata/record_types.h"

#include <initializer_list>

#include "gamedata/field_descriptors.h"

namespace {

// One record type: what identifies it, its size in bytes and the byte offsets of its name words.
// Values are 32-bit, so a size of 372 means 93 values.
struct CRecordTypeRow {
  const char* type = nullptr;  // documents the row only
  bool byKind = false;
  // A group kind when byKind is set, otherwise a class id. Several rows share kGroupKindNamedData
  // with different sizes, so a kind alone does not single out a row.
  u32 match = 0;
  u32 size = 0;
  // The list only refers to its offsets, which live as long as the table it is initialised in; a
  // copied row would still depend on the table.
  std::initializer_list<u16> nameOffsets;  // each resolves into the word after it
};

// A class id carries the id it extends in its low digits, and a row lists only the names beyond
// that shorter record. CBomber (0x1040101) extends CAircraft (0x40101, 352 bytes) and lists just
// 364. Each name needs its following word inside the size too: 364 resolves into 368, the last
// word of 372 bytes.
const CRecordTypeRow kRecordTypes[] = {
    {"CRaceInfoData", true, kGroupKindRaces, 156,
     {28, 36, 44, 52, 60, 68, 76, 84, 92, 100, 108, 116, 124, 132}},
    {"CSoundPackData", true, kGroupKindNamedData, 32, {}},
    {"CTalkPackData", true, kGroupKindNamedData, 24, {}},
    {"CPlayerTalkPackData", true, kGroupKindNamedData, 76, {}},
    {"CTalkPackDelaysData", true, kGroupKindNamedData, 72, {}},
    {"CPlayerTalkPackDelaysData", true, kGroupKindNamedData, 228, {}},
    {"CMusicPackData", true, kGroupKindNamedData, 112, {}},
    {"CMeshButtonData", true, kGroupKindNamedData, 20, {}},
    {"CPlayerInterfaceMeshesData", true, kGroupKindNamedData, 16, {}},
    {"CExperienceLevelData", true, kGroupKindNamedData, 16, {}},
    {"CSpecialUpdateLinkData", true, kGroupKindSpecialUpdates, 8, {0}},
    {"CAnimationData", true, kGroupKindNamedData, 164, {}},
    {"CGeneric", false, 0x0, 68, {36, 44, 52, 60}},
    {"CMapObject", false, 0x1, 156, {}},
    {"COwnedObject", false, 0x101, 344,
     {160, 168, 176, 184, 192, 200, 248, 256, 264, 272, 280, 288, 296, 304, 312, 320, 328, 336}},
    {"CBuilding", false, 0x10101, 508, {356, 364, 372, 380, 392, 408, 416, 440, 448, 468, 476}},
    {"CAircraft", false, 0x40101, 352, {}},
    {"CBomber", false, 0x1040101, 372, {364}},
    {"CDeliveryAircraft", false, 0x2040101, 404, {}},
    {"CPlayerStructure", false, 0x80101, 348, {}},
    {"CTrain", false, 0x200101, 360, {352}},
    {"CUnit", false, kClassUnit, 440, {388, 396, 404, 412, 420, 428}},
    {"CSupplyUnit", false, 0xD00101, 464, {}},
    {"CBuildRobot", false, 0x1500101, 588, {440, 448, 580}},
    {"CMiner", false, 0x2500101, 476, {440, 468}},
    {"CToolUnit", false, 0x4500101, 440, {}},
    {"CMovingBuilding", false, 0x8500101, 448, {440}},
    {"CBasicUnit", false, 0x10500101, 440, {}},
    {"CHumanSquad", false, 0x20500101, 440, {}},
    {"CTransport", false, 0x40500101, 460, {}},
    {"CPassive", false, 0x201, 180, {160, 172}},
    {"CConstructionSite", false, 0x10201, 180, {}},
    {"CTriggerPassive", false, 0x20201, 180, {}},
    {"CEffectPassive", false, 0x40201, 180, {}},
    {"CPassiveTrain", false, 0x100201, 192, {184}},
    {"CArtefact", false, 0x1020201, 192, {}},
    {"CSimpleTriggerPassive", false, 0x2020201, 180, {}},
    {"CProductionPoint", false, 0x4020201, 180, {}},
    {"CEffectObject", false, 0x401, 156, {}},
    {"CProjectile", false, 0x10401, 220, {168, 212}},
    {"CEffect", false, 0x20401, 164, {}},
    {"CFlyingEffect", false, 0x40401, 224, {160, 172, 184, 196}},
    {"CAttachedEffect", false, 0x80401, 204, {}},
    {"CBoundEffect", false, 0x1020401, 164, {}},
    {"CMine", false, 0x801, 176, {}},
    {"CSubObject", false, 0x2, 88, {80}},
    {"CWeapon", false, 0x102, 176, {108, 168}},
    {"CHuman", false, 0x10102, 276, {176, 184, 192, 268}},
    {"CTool", false, 0x202, 132, {}},
    {"CRotatingSubObject", false, 0x402, 112, {}},
    {"CEffectSequencer", false, 0x10004, 240, {80, 100, 120, 140, 160, 180, 200, 220}},
    {"CObjectAttachment", false, 0x80000000, 68, {}},
};

// Nothing resets this, so the registrations are made once per process.
bool registered = false;

}  // namespace

void RegisterRecordTypes() {
  if (registered) return;
  // Set ahead of the loop, so AreRecordTypesRegistered already answers true while the rows are
  // still going in.
  registered = true;
  for (const CRecordTypeRow& row : kRecordTypes) {
    // A row's size goes in before its references; a row with an empty list registers its size
    // alone.
    RegisterRecordSize(row.byKind, row.match, row.size);
    for (u16 offset : row.nameOffsets) RegisterRecordReference(row.byKind, row.match, offset, offset + 4u);
  }
}

bool AreRecordTypesRegistered() { return registered; }
