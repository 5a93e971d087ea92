// The effect tests' fixture: a 64 x 64 world on the shared maps, the effect classes, meshes
// with poses, records whose ids are their places in the one group, and the level's tick.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "effects/attached_effect.h"
#include "effects/bound_effect.h"
#include "effects/effect.h"
#include "effects/flying_effect.h"
#include "core/random.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "objects/map_object_fixture.h"
#include "support/effect_form_writer.h"

namespace testing_support {

class TPosedMesh : public FakeMesh {
 public:
  TPosedMesh(std::string name, u16 poseCount) : FakeMesh(std::move(name)), poses(poseCount) {}
  u16 GetPoseCount() const override { return poses; }
  u16 poses = 0;
};

// Record field values by index, the rest 0; fields 12, 14 and 16 none unless given.
inline ParRecord EffectRecord(const std::string& name, u32 classId,
                              std::initializer_list<std::pair<u32, u32>> values,
                              const std::string& mesh = "Small") {
  ParRecord record = MeshRecord(name, classId, {mesh});
  record.fields.resize(60, Num(0));
  for (u32 field : {12u, 14u, 16u}) record.fields[field] = Num(u32(-1));
  for (const auto& [field, value] : values) record.fields[field] = Num(value);
  return record;
}

class EffectTest : public MapObjectTest {
 protected:
  EffectTest() {
    level.SetRectangle(0, 0, 64, 64);
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.floor, 0, sizeof cellMaps.floor);
    classes.Add<CMapObject>(kClassMapObject)
        .Add<CEffect>(kClassEffect, &CreatePooledEffect<CEffect>)
        .Add<CBoundEffect>(kClassBoundEffect, &CreatePooledEffect<CBoundEffect>)
        .Add<CAttachedEffect>(kClassAttachedEffect, &CreatePooledEffect<CAttachedEffect>)
        .Add<CFlyingEffect>(kClassFlyingEffect, &CreatePooledEffect<CFlyingEffect>);
    FakeMeshes()["Posed"] = new TPosedMesh("Posed", 5);
    for (const char* name : {"Trail0", "Trail1", "Trail2"}) AddMesh(name);
  }

  // Points record field of `from` at record `to` (none for an empty name), after loading.
  static void Link(const char* from, u32 field, const char* to) {
    GetMutableRecordEntry(GetRecordIdByName(from))
        ->SetValue(i32(field), *to ? u32(GetRecordIdByName(to)) : u32(-1));
  }

  static CMapPos CellCentre(i32 x, i32 y, u16 z = 0) {
    return CMapPos{u16(x << 8 | 128), u16(y << 8 | 128), z};
  }

  // Every object the block grid holds whose class id is exactly classId, in grid order.
  template <class T>
  static std::vector<T*> OnMap(u32 classId) {
    std::vector<T*> found;
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* entry) {
        if (entry->GetClassId() == classId) found.push_back(static_cast<T*>(entry));
      });
    return found;
  }
  static i32 CountOnMap(u32 classId) { return i32(OnMap<CObjectBase>(classId).size()); }

  // One level tick: every object the grid held at its start, once.
  static void TickWorld() {
    std::vector<CRefPtr<CGeneric>> held;
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* entry) {
        if (CGeneric* object = AsGeneric(entry)) held.emplace_back(object);
      });
    for (CRefPtr<CGeneric>& object : held)
      if (object->IsInitialized() && object->IsActive()) object->Tick(0);
  }

  // A state for the effects' generator whose next draw modulo count is wanted.
  static u32 SeedForDraw(u32 wanted, u32 count) {
    for (u32 seed = 0;; ++seed) {
      u32 state = seed;
      if (StepRandom(state) % count == wanted) return seed;
    }
  }

  // The map-object part of an object's form, field by field.
  static MapObjectForm MapFormOf(CMapObject& object, const std::string& record) {
    MapObjectForm form;
    form.generic.base.flags = object.flags;
    form.generic.base.referenceCount = object.GetRefCount();
    form.generic.record = record;
    form.generic.variant = object.variant;
    form.generic.flagByte = object.flagByte;
    form.generic.flagTick = object.flagTick;
    form.generic.x = object.position.x;
    form.generic.y = object.position.y;
    form.generic.z = object.position.z;
    for (i32 i = 0; i < 3; ++i) form.generic.angles[i] = object.angles.values[i];
    form.generic.animationFrame = object.animationFrame;
    for (i32 i = 0; i < 3; ++i) form.generic.further[i] = object.extraValues[i];
    form.generic.byteValue = object.lightsLevel;
    form.hitPoints = object.hitPoints;
    form.maxHitPoints = object.maxHitPoints;
    // The drawing and sound walks' stamps are not saved: the form holds 0 for both.
    form.visitStamps[0] = 0;
    form.visitStamps[1] = 0;
    form.mapFlags = object.mapFlags;
    form.visibleMask = object.visibleMask;
    form.lastDamageEffectTick = object.lastDamageEffectTick;
    form.coverLevel = object.coverLevel;
    return form;
  }

  ScopedClasses classes;
};

}  // namespace testing_support
