// CMesh: the named, counted base of models and effects (footprint, animation counters, points,
// lights, attachment slots, extents), its binary form and the shared mesh cache operations.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "objects/object_mesh.h"
#include "platform/types.h"

class CGeneric;
class CStream;
class CTexture;

inline constexpr i32 kMeshSlotCount = 60;
inline constexpr i16 kUndefinedSlot = i16(-32768);  // x of a slot that is not defined
inline constexpr u32 kMeshMagic = 0x4853454Du;       // "MESH"
inline constexpr u32 kMeshBinaryVersion = 1;
inline constexpr u32 kMeshKindObject = 0;
inline constexpr u32 kMeshKindEffect = 1;

// One attachment slot; positions in 1/256 cell. Laid out as its 44-byte binary record.
struct CMeshSlot {
  i16 x = 0;
  i16 y = 0;
  i16 z = 0;
  u8 direction = 0;
  u8 elevation = 0;  // 128 when not given
  u32 offsetPair = 0;
  u32 kindFlags = 0;
  i16 x2 = 0;
  i16 y2 = 0;
  i16 z2 = 0;
  u16 spare1 = 0;  // kept and written back as stored
  float parameters[4]{};
  u8 parameterCount = 0;
  u8 angle2 = 0;
  u16 spare2 = 0;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
static_assert(sizeof(CMeshSlot) == 44);

// Game objects hold meshes as the object model's mesh type, without knowing the kind.
class CMesh : public CSerializable, public CObjectMesh {
 public:
  CMesh();
  // The cache entry under its name goes with the mesh.
  ~CMesh() override;
  CMesh(const CMesh&) = delete;
  CMesh& operator=(const CMesh&) = delete;
  // The loader rebuilds a mesh in place and puts its count back.
  friend struct CMeshRebuild;

  u32 GetClassId() const override;
  // What the object model reads of a mesh.
  u32 GetFrameCount() const override { return frameCounts[0]; }
  CMeshPoint GetPoint(i32 point, u8 direction) const override;
  u32 GetFootprintCode(i32 quadrant) const override { return rotatedMasks[quadrant & 3]; }
  u64 GetCornerMask(i32 quadrant) const override { return rotatedSides[quadrant & 3]; }
  // The mesh height is the height over footprint cell 0, the one cell of a model without boxes.
  u16 GetHeight() const override { return cellHeights[0]; }
  // What passives read of their footprint cells.
  u16 GetCellHeight(i32 index) const override { return cellHeights[index & 15]; }
  u16 GetTrackFrameCount(i32 track) const override { return frameCounts[track & 3]; }
  u16 GetTrackFrame(i32 track) const override { return currentFrames[track & 3]; }
  void SetTrackFrame(i32 track, u16 frame) override { currentFrames[track & 3] = frame; }
  // The body height comes with the mesh objects.
  void GetExtents(u16 out[4], u16* height) const override;
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // The base part of the binary form; derived kinds read and write theirs after it.
  virtual bool LoadBinary(CStream& stream);
  virtual bool SaveBinary(CStream& stream);
  // Drawing and texture work belongs to the two mesh kinds, which override these. Render
  // answers non-zero when a part it drew (a crew member, a weapon) reported a hit.
  virtual i32 Render(CMesh* mesh, CGeneric* object, i32 variant, i32 pass, i32 nested);
  // Null here; an effect answers its texture with one more reference.
  virtual CTexture* GetTexture();
  virtual void GetFrameTexCoords(CGeneric* object, float& left, float& right, float& bottom,
                                 float& top);
  virtual void ProjectOmniLights(CGeneric* object);
  virtual void DrawOmniFlares(CGeneric* object);
  virtual void ProjectHeadLights(CGeneric* object);
  virtual void DrawHeadLightCones(CGeneric* object);
  // Reloads the mesh from its file in place, keeping its name and count; 0 when it cannot.
  // When the file now asks for the other kind, a fresh mesh takes the cache entry instead.
  virtual i32 Reload();
  virtual void ReloadTextures();
  virtual i32 GetSeatPosition(u16 frame0, u16 frame1, u16 frame2, u16 frame3, i32 slot,
                              i16 out[3]);

  // The cached mesh of key name (variant < 0) or name followed by the variant in decimal,
  // with one more reference; loads it when not cached. Null when it cannot be had or the
  // key would be longer than 259 characters.
  static CMesh* GetByName(const char* name, i32 variant);
  // Builds a mesh (existing null) or reloads existing in place from the binary or text file
  // of name, else of the default mesh. Null when no file opens or the file is malformed (a
  // message names the file); a rebuilt existing then stays empty.
  static CMesh* LoadFile(const char* name, i32 variant, CMesh* existing);
  static i32 GetPreloadedCount();
  static void ReloadAll();
  static void ReloadAllTextures();

  // out = the slot's position turned by direction; 0 (and the raw values) for an undefined
  // slot. A slot number outside 0..59 counts as undefined and gives (-32768, 0, 0).
  i32 GetSlotPosition(u32 slot, u8 direction, i16 out[3]) const;
  // The same by exact quarter turns: 0, 64, 128, and every other direction as 192.
  bool GetSlotPositionSnapped(u32 slot, u8 direction, i16 out[3]) const;

  CNarrowString name;  // the cache key
  u32 kind = kMeshKindObject;
  i32 variant = -1;
  u32 footprintMask = 0;  // bit 15 - c for each occupied cell c = column + 4 * row
  u16 frameCounts[4] = {};
  u16 currentFrames[4] = {};
  u16 formatVersion = 0;  // 133 and above: the newer line layouts of the text form
  float slotPointsA[4][3] = {};
  float slotPointsB[9][3] = {};
  float headLights[4][12] = {};
  float omniLights[4][7] = {};
  u16 cellHeights[16] = {};
  u8 cellSides[16] = {};
  u32 rotatedMasks[4] = {};
  u64 rotatedSides[4] = {};
  CMeshSlot slots[kMeshSlotCount];
  u16 extents[4] = {};

  // What effects read of a mesh (mesh_poses.cpp).
  u16 GetPoseCount() const override;
  i32 GetPosePoint(i32 pose, i32 kind, CMapPos* out) const override;

  // What weapons read of a mesh (mesh_firing_points.cpp): firing point i is the point of
  // kind 4 + i raised by the elevation; the "Barrel" entry gives the highest elevation.
  i32 GetFiringPoint(i32 index, i8 elevation, CMapPos* out) const override;
  i8 GetBarrelElevation() const override;
  // What buildings read of a mesh (mesh_dock_angle.cpp).
  u8 GetDockAngle() const override;
  u8 GetPointAngle(i32 point) const override;
};
