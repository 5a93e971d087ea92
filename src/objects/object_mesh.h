// A mesh as the object model sees it: counted, with frames, attachment points, footprint and
// body extents. The mesh library's meshes are of this type; its bodies are what an object
// assumes of a mesh that tells nothing.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "platform/types.h"

// A mesh point whose x offset is kUndefinedMeshPoint is not defined.
inline constexpr i16 kUndefinedMeshPoint = i16(-32768);
inline constexpr i32 kDestructionEffectPoint = 55;

struct CMeshPoint {
  i16 x = kUndefinedMeshPoint;
  i16 y = 0;
  i16 z = 0;
};

class CObjectMesh : public CRefCounted {
 public:
  virtual u32 GetFrameCount() const { return 1; }
  // The attachment point turned by direction.
  virtual CMeshPoint GetPoint(i32 point, u8 direction) const;
  // The footprint code for a direction quadrant 0..3: one cell.
  virtual u32 GetFootprintCode(i32 quadrant) const;
  // 4 bits a footprint cell (north-west, north-east, south-east, south-west) from bit 63 down;
  // a set bit keeps that corner's diagonal open. Every corner closes.
  virtual u64 GetCornerMask(i32 quadrant) const;
  // Body half-extents E0..E3 and height, in 1/256 cell: all 0.
  virtual void GetExtents(u16 extents[4], u16* height) const;
  // The height above the object's position, in height units.
  virtual u16 GetHeight() const { return 0; }
  // The height over footprint cell index 0..15 (entry 0 the mesh height); a mesh that tells
  // only its height has it on every cell.
  virtual u16 GetCellHeight(i32 index) const { (void)index; return GetHeight(); }
  // Animation tracks 0..3 (walls show their joins on tracks 1 and 2): frame count (0 counts
  // as 1) and current frame; a mesh without tracks has one frame that never moves.
  virtual u16 GetTrackFrameCount(i32 track) const { (void)track; return 1; }
  virtual u16 GetTrackFrame(i32 track) const { (void)track; return 0; }
  virtual void SetTrackFrame(i32 track, u16 frame) { (void)track, (void)frame; }
  // The dock angle added to a depot's direction.
  virtual u8 GetDockAngle() const { return 0; }
  // The horizontal angle of an attachment point (a transport's hook is point 21).
  virtual u8 GetPointAngle(i32 point) const { (void)point; return 0; }
  // The rest direction and turning range for the part in weapon slot: straight ahead, a
  // full circle.
  virtual void GetSlotAngles(i32 slot, u8* rest, u8* range) const {
    (void)slot;
    *rest = 0;
    *range = 128;
  }

  // What effects read of their meshes: the number of key poses (0 counts as 1) and the
  // point of kind 4..12 in a pose, in 1/256 cell (0 when the mesh has none).
  virtual u16 GetPoseCount() const { return 1; }
  virtual i32 GetPosePoint(i32 pose, i32 kind, CMapPos* out) const {
    (void)pose, (void)kind, (void)out;
    return 0;
  }

  // What weapons read of their meshes: firing point index turned by an elevation, relative
  // to the weapon (0 when the mesh has none, out left at 0), and the highest elevation of
  // the "Barrel" entry (0 without one).
  virtual i32 GetFiringPoint(i32 index, i8 elevation, CMapPos* out) const {
    (void)index, (void)elevation, (void)out;
    return 0;
  }
  virtual i8 GetBarrelElevation() const { return 0; }
  // The offset of crew seat 0..8 in the owner's frame for an owner direction, in 1/256 cell:
  // three 0x8000 (undefined) when no part of the mesh carries the seat.
  virtual void GetSeatOffset(i16 out[3], i32 seat, u8 direction) const {
    (void)seat, (void)direction;
    out[0] = out[1] = out[2] = kUndefinedMeshPoint;
  }
  // The default barrel byte of the mesh's barrel part; 0 without one.
  virtual u8 GetBarrelValue() const { return 0; }
};

// The height of footprint cell (row, column) of an object facing quadrant 0..3; the mesh's
// table is laid out for quadrant 1. 0 without a mesh.
u16 MeshCellHeightFacing(const CObjectMesh* mesh, i32 row, i32 column, i32 quadrant);

class IMeshSource {
 public:
  virtual ~IMeshSource() = default;
  // A new reference to the mesh of that name, or null.
  virtual CObjectMesh* GetMesh(const char* name) { (void)name; return nullptr; }
};

extern CServiceSlot<IMeshSource> meshSource;
