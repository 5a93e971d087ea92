// What the object model needs of the subsystems above it (meshes, sound packs, effects,
// object creation, the session's tick), filled in at start-up by those subsystems.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

class CGeneric;

// Meshes and sound packs are counted resources owned by their caches; the object model only
// holds references. A mesh point whose x offset is kUndefinedMeshPoint is not defined.
inline constexpr i16 kUndefinedMeshPoint = i16(-32768);
inline constexpr i32 kDestructionEffectPoint = 55;

struct CMeshPoint {
  i16 x = kUndefinedMeshPoint;
  i16 y = 0;
  i16 z = 0;
};

struct CObjectServices {
  // A new reference to the mesh of that name, or null.
  CRefCounted* (*getMesh)(const char* name) = nullptr;
  u32 (*getMeshFrameCount)(CRefCounted* mesh) = nullptr;
  CMeshPoint (*getMeshPoint)(CRefCounted* mesh, i32 point, u8 direction) = nullptr;
  // A new reference to the loaded sounds of a sound-pack record, or null.
  CRefCounted* (*getSoundPack)(i32 soundPackRecordId) = nullptr;
  // Shows a destruction effect or starts an effect sequence for an effect record.
  void (*spawnEffect)(i32 effectRecordId, CGeneric& source, const CMapPos& position,
                      const CByte3& angles) = nullptr;
  // Starts an attached effect of the record, visible to the mask; attachTo (may be null) is
  // the unit or aircraft it follows.
  void (*spawnAttachedEffect)(i32 effectRecordId, u16 visibleMask, const CMapPos& position,
                              const CByte3& angles, CGeneric* attachTo) = nullptr;
  // A new object for the record owned by player (may be null), created with one reference.
  CGeneric* (*createObjectFromRecord)(i32 recordId, CObjectBase* player, i32 flag) = nullptr;
  // Launches a flying remains object from a position and angles.
  void (*launchFlyingEffect)(CGeneric& object, const CMapPos& position,
                             const CByte3& angles) = nullptr;
  u32 (*currentTick)() = nullptr;
  // The footprint code of a mesh for a direction quadrant 0..3 (default: one cell).
  u32 (*getFootprintCode)(CRefCounted* mesh, i32 quadrant) = nullptr;
  // 4 bits a footprint cell (north-west, north-east, south-east, south-west) from bit 63 down;
  // a set bit keeps that corner's diagonal open. Null: every corner closes.
  u64 (*getCornerMask)(CRefCounted* mesh, i32 quadrant) = nullptr;
  // Body half-extents E0..E3 and height of a mesh, in 1/256 cell.
  void (*getMeshExtents)(CRefCounted* mesh, u16 extents[4], u16* height) = nullptr;
  // The height of a mesh above the object's position, in height units.
  u16 (*getMeshHeight)(CRefCounted* mesh) = nullptr;
  // A player's IFF number 0..15, or -1.
  i32 (*playerIffNumber)(CObjectBase* player) = nullptr;
  bool (*isMultiplayerGame)() = nullptr;  // default false
  // A projectile's shooter (the object that fired it, or null) and its credited player.
  CGeneric* (*projectileShooter)(CGeneric& projectile) = nullptr;
  CObjectBase* (*projectilePlayer)(CGeneric& projectile) = nullptr;
  // The roll a unit of movement class 3 leans by: its lean byte, 0 while it stands still.
  i8 (*unitLeanRoll)(CGeneric& unit) = nullptr;
};

extern CObjectServices objectServices;
extern u32 liveGenericCount;

// Resets the object model's globals at game start-up.
void InitObjectGlobals();
u32 CurrentGameTick();
