// The model a portrait or a production button shows: the body mesh, the four weapons and their
// first sub-weapons, and the view-values record chosen by an object record's interface look.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

class CGeneric;
class CObjectMesh;

inline constexpr i32 kPortraitMeshSlots = 9;  // 0 the body, 1-4 weapons, 5-8 their sub-weapons

struct CPortraitMeshes {
  CRefPtr<CObjectMesh> slots[kPortraitMeshSlots];
  void Clear(i32 from = 0) {
    for (i32 i = from; i < kPortraitMeshSlots; ++i) slots[i].Release();
  }
};

// The record's view values (five floats in record order), or null; portrait non-zero reads
// the group of special-update link 1, zero that of link 2.
const u32* GetButtonDataRecord(i32 recordId, i32 portrait);
// Fill the set for an object or a record and answer the view-values record (or null).
const u32* GetObjectMeshes(CGeneric* object, CPortraitMeshes& set, i32 portrait);
const u32* GetRecordMeshes(i32 recordId, CPortraitMeshes& set, i32 portrait);
// The model of construction-unit entry 0 (the wall) or 1 (the narrow bridge) of the race: slot
// 0 from the race's entry look, every other slot emptied; null for another entry or no look.
const u32* GetRobotEntryMeshes(i32 entry, i32 race, CPortraitMeshes& set, i32 portrait);

// What the portrait is handed: the set, the object's colour and variant, the five view values
// (distance, then the four angles and the scale) and the turning.
struct CPortraitModel {
  CPortraitMeshes meshes;
  u8 colour = 0, variant = 0;
  float view[5] = {2.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  float rotation[3] = {0.125f, 0.0f, 0.0f};
};
